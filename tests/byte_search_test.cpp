#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "byte_search.h"

// The searches a word at a time answer as a search a byte at a time does:
// every byte value, at every place of texts shorter and longer than a word,
// once or again and again, from every start.
TEST(ByteSearch, FindsTheFirstOfEitherByte) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 16u, 19u}) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string text(length, 'x');
        // Twice in a word at times: the first must be found.
        for (std::size_t i = at; i < length; i += 3) text[i] = static_cast<char>(value);
        const std::string_view view(text);
        for (std::size_t from = 0; from <= length; ++from) {
          for (const auto& [a, b] : {std::pair{'\r', '\n'}, std::pair{' ', '\0'}, std::pair{'\'', '\n'}}) {
            std::size_t want = view.find_first_of(std::string{a, b}, from);
            if (want == std::string_view::npos) want = length;
            ASSERT_EQ(FindEitherByte(view, from, a, b), want) << "byte " << value << " at " << at << " from " << from;
          }
          std::size_t want = view.find(static_cast<char>(value), from);
          if (want == std::string_view::npos) want = length;
          ASSERT_EQ(FindByte(view, from, static_cast<char>(value)), want) << "byte " << value << " at " << at;
        }
      }
    }
  }
}

// Blocks of 64 bytes, made of either kind of block of sixteen, mark each byte
// as a byte-by-byte look does: every byte value at every place, beside
// bytes that are and are not ASCII.
template <typename Block>
void expectBlocksMarkEachByte() {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < Block::kSize; ++at) {
      std::string text(Block::kSize, 'x');
      text[at] = static_cast<char>(value);
      text[(at + 23) % Block::kSize] = '\x80';
      const Block block(text.data());
      std::uint64_t equal = 0, high = 0;
      for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == static_cast<char>(value)) equal |= std::uint64_t{1} << k;
        if (static_cast<unsigned char>(text[k]) >= 0x80) high |= std::uint64_t{1} << k;
      }
      ASSERT_EQ(block.equalTo(static_cast<char>(value)), equal) << "byte " << value << " at " << at;
      ASSERT_EQ(block.notAscii(), high) << "byte " << value << " at " << at;
      std::string stored(Block::kSize, '\0');
      block.storeTo(stored.data());
      ASSERT_EQ(stored, text);
    }
  }
}

TEST(ByteSearch, BlocksMarkEachByte) {
  expectBlocksMarkEachByte<BasicBlock64<WordBlock16>>();
  expectBlocksMarkEachByte<Block64>();
}
