#include "huge_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void AdviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  if (size < kHugePagesFrom) return;
  constexpr std::uintptr_t kHuge = kHugePage;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (start + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice: a failure changes nothing
#endif
}

void FreeHugeBuffer::operator()(char* data) const { std::free(data); }

HugeBuffer MakeHugeBuffer(std::size_t size) {
  HugeBuffer buffer;
  buffer.capacity = (std::max<std::size_t>(size, 1) + kHugePage - 1) / kHugePage * kHugePage;
  buffer.data.reset(static_cast<char*>(std::aligned_alloc(kHugePage, buffer.capacity)));
  if (!buffer.data) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(buffer.data.get(), buffer.capacity, MADV_HUGEPAGE);  // advice: a failure changes nothing
#endif
  return buffer;
}
