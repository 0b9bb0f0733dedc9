#pragma once

#include <cstddef>

// Buffers of many megabytes filled at once (a long line, a whole source):
// touching fresh memory a 4 KB page at a time costs more than what is
// written into it, so the system is asked to back the buffer with 2 MB pages
// where it can. Nothing else changes; where it cannot, nothing at all.

// Buffers smaller than this are left as they are.
inline constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

// Advises the whole 2 MB pages inside [data, data + size).
void AdviseHugePages(const void* data, std::size_t size);
