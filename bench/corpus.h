#pragma once

#include <string>
#include <vector>

// Texts to measure on. The headline figures read real sources: the Free
// Pascal sources (Debian's fpc-source, in /usr/share/fpcsrc) and the C of the
// GNU C library (Debian's glibc-source, unpacked by scripts/bench.sh into the
// folder that ANALYZERS_C_SOURCES names). Generated text, which is easier
// than real code, comes second.

// Pascal source of about `bytes` bytes, as an analysed text (CR LF lines):
// units with comments, strings, numbers and operators in the usual mix.
std::string GeneratedPascal(std::size_t bytes);

// C source of about `bytes` bytes, as an analysed text.
std::string GeneratedC(std::size_t bytes);

// Where the real sources are; empty when the system lacks them.
std::string FreePascalFolder();
std::string CFolder();

// The files under a folder whose names end with one of the extensions, in
// sorted order.
std::vector<std::string> FilesUnder(const std::string& folder, const std::vector<std::string>& extensions);

// The Free Pascal sources' .pas and .pp files, and the C library's .c files,
// joined as they are into one file in the system's temporary folder (made
// once, kept for later runs); the file's name, or empty without the sources.
std::string FreePascalAsOneFile();
std::string CAsOneFile();

// The analysed texts of every .pas, .pp and .inc file of the Free Pascal
// sources, joined; empty without them.
std::string FreePascalAnalysed();

// The analysed text of the C library's .c files, joined; empty without them.
std::string CAnalysed();

// The first `bytes` of FreePascalAsOneFile() or CAsOneFile(), cut at a
// line's end; empty without the sources.
std::string FreePascalPrefix(std::size_t bytes);
std::string CPrefix(std::size_t bytes);
