/*
 * Asks the system, by madvise where MADV_HUGEPAGE exists, to back large buffers with 2 MB pages.
 * AdviseHugePages advises only the whole 2 MB pages inside a range already held,
 * AllocateInHugePages takes 2 MB-aligned memory in whole pages and advises all of it, and
 * MakeHugeBuffer wraps that memory in a buffer freed with std::free.
 */
#include "huge_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void AdviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (size < kHugePagesFrom) return;
  constexpr std::uintptr_t kHuge = kHugePage;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // The start is rounded up and the end down to 2 MB boundaries: 5 MB starting 1 MB past a
  // boundary gives begin 2 MB, end 6 MB, so 4 MB is advised.
  const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (start + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice: a failure changes nothing
#endif
}

void FreeHugeBuffer::operator()(char* data) const { std::free(data); }

void* AllocateInHugePages(std::size_t size, std::size_t* capacity) {
  // Keeps the rounding up on the next line from overflowing.
  if (size > std::numeric_limits<std::size_t>::max() - kHugePage) return nullptr;  // no such memory
  // A size of 0 still takes one page, and 5 MB becomes 6 MB; a multiple of the alignment is what
  // aligned_alloc asks for.
  const std::size_t whole = (std::max<std::size_t>(size, 1) + kHugePage - 1) / kHugePage * kHugePage;
  void* data = std::aligned_alloc(kHugePage, whole);
#ifdef MADV_HUGEPAGE
  if (data != nullptr) ::madvise(data, whole, MADV_HUGEPAGE);  // advice: a failure changes nothing
#endif
  if (capacity != nullptr) *capacity = whole;
  return data;
}

HugeBuffer MakeHugeBuffer(std::size_t size) {
  HugeBuffer buffer;
  buffer.data.reset(static_cast<char*>(AllocateInHugePages(size, &buffer.capacity)));
  if (!buffer.data) throw std::bad_alloc();
  return buffer;
}
