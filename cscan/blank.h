#pragma once

// A blank is a space, or the NUL that stands for a position outside the text.
// Carriage return, line feed and tab are not blank.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\0'; }
