#pragma once

#include <cstddef>
#include <memory>

// Buffers of many megabytes filled at once (a long line, a whole source):
// touching fresh memory a 4 KB page at a time costs more than what is
// written into it, so the system is asked to back the buffer with 2 MB pages
// where it can. Nothing else changes; where it cannot, nothing at all.

// Buffers smaller than this are left as they are.
inline constexpr std::size_t kHugePagesFrom = std::size_t{4} << 20;

// Advises the whole 2 MB pages inside [data, data + size).
void AdviseHugePages(const void* data, std::size_t size);

// At least `size` bytes made of whole 2 MB pages, advised to be backed by
// them: their first use costs a fault for each 2 MB rather than for each
// 4 KB. Their count (`size` rounded up to whole pages) goes to *capacity.
// Freed with std::free; nullptr when there is no memory.
void* AllocateInHugePages(std::size_t size, std::size_t* capacity = nullptr);

// Such bytes as a buffer, for one used again and again, whatever its size.
struct FreeHugeBuffer {
  void operator()(char* data) const;
};
struct HugeBuffer {
  std::unique_ptr<char[], FreeHugeBuffer> data;
  std::size_t capacity = 0;  // `size` rounded up to whole 2 MB pages
};
HugeBuffer MakeHugeBuffer(std::size_t size);
