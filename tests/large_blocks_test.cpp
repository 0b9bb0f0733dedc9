#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "large_blocks.h"

namespace {

constexpr std::size_t kPage = std::size_t{2} << 20;

bool onAPage(const void* block) { return reinterpret_cast<std::uintptr_t>(block) % kPage == 0; }

TEST(LargeBlocks, AMegabyteAndMoreStartOnA2MBPage) {
  if (!LargeBlocksInHugePages()) GTEST_SKIP() << "the C library's operator new, under AddressSanitizer";
  const std::size_t large[] = {std::size_t{1} << 20, kPage - 1, kPage, kPage + 1, std::size_t{5} << 20};
  for (const std::size_t size : large) {
    SCOPED_TRACE(size);
    const auto block = std::make_unique_for_overwrite<char[]>(size);
    EXPECT_TRUE(onAPage(block.get()));
    block[0] = 'a';
    block[size - 1] = 'z';  // the whole block is there
  }
  std::string text;
  text.reserve(std::size_t{3} << 20);
  EXPECT_TRUE(onAPage(text.data()));
  // Below a megabyte, blocks are packed as ever: many never all start on pages.
  std::vector<std::unique_ptr<char[]>> small;
  bool allOnPages = true;
  for (int i = 0; i < 8; ++i) {
    small.push_back(std::make_unique_for_overwrite<char[]>((std::size_t{1} << 20) - 4096));
    allOnPages = allOnPages && onAPage(small.back().get());
  }
  EXPECT_FALSE(allOnPages);
  // A size past any memory is refused, not rounded round to a small block
  // (known only as the test runs: the compiler refuses it as a constant).
  volatile std::size_t pastAnyMemory = std::numeric_limits<std::size_t>::max() - 1;
  EXPECT_THROW(static_cast<void>(::operator new(pastAnyMemory)), std::bad_alloc);
  // Blocks of every kind go back, with and without their size.
  delete new int(7);
  delete[] new char[0];
  delete[] new char[std::size_t{1} << 21];
}

}  // namespace
