#pragma once

#include <string>

// Texts to measure on: generated source of a given size, and the Free Pascal
// sources when the system has them.

// Pascal source of about `bytes` bytes, as an analysed text (CR LF lines):
// units with comments, strings, numbers and operators in the usual mix.
std::string GeneratedPascal(std::size_t bytes);

// C source of about `bytes` bytes, as an analysed text.
std::string GeneratedC(std::size_t bytes);

// The analysed texts of every .pas, .pp and .inc file under `folder` (the
// Free Pascal sources live in /usr/share/fpcsrc), joined; empty when there
// are none.
std::string PascalFilesUnder(const std::string& folder);
