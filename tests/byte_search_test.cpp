#include <gtest/gtest.h>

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
