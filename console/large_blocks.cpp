// The console tools' blocks of a megabyte and more (the bytes read, the
// pieces of text, the reports held and written), made once and used again
// and again, start on a 2 MB page and fill whole ones, which the system is
// asked to back them with: their first use then costs a fault for each 2 MB
// instead of one for each 4 KB, which here is most of what making them
// costs. Smaller blocks are the C library's as ever, and every block goes
// back to it with std::free. Linked into the console tools only; left out
// under AddressSanitizer, whose own operator new finds mismatched deletes.
#include "large_blocks.h"

#include <cstdlib>
#include <new>

#include "huge_pages.h"

#if defined(__SANITIZE_ADDRESS__)
#define ANALYZERS_LARGE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ANALYZERS_LARGE_BLOCKS 0
#endif
#endif
#ifndef ANALYZERS_LARGE_BLOCKS
#define ANALYZERS_LARGE_BLOCKS 1
#endif

#if ANALYZERS_LARGE_BLOCKS

namespace {

constexpr std::size_t kLargeBlock = std::size_t{1} << 20;

void* allocate(std::size_t size) {
  void* block = size >= kLargeBlock ? AllocateInHugePages(size) : std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

#endif

bool LargeBlocksInHugePages() { return ANALYZERS_LARGE_BLOCKS != 0; }
