#include "keywords.h"

#include <cstdint>

namespace {

// An open-addressing hash set over KeywordTable, built at compile time.
constexpr std::size_t kSlots = 256;

constexpr std::size_t hashOf(std::string_view word) {
  std::uint32_t h = static_cast<std::uint32_t>(word.size());
  for (char c : word) h = h * 31 + static_cast<unsigned char>(c);
  return h % kSlots;
}

constexpr std::array<std::string_view, kSlots> kSlotTable = [] {
  std::array<std::string_view, kSlots> slots{};
  for (std::string_view word : KeywordTable) {
    std::size_t i = hashOf(word);
    while (!slots[i].empty()) i = (i + 1) % kSlots;
    slots[i] = word;
  }
  return slots;
}();

constexpr std::size_t kLongest = [] {
  std::size_t longest = 0;
  for (std::string_view word : KeywordTable) longest = word.size() > longest ? word.size() : longest;
  return longest;
}();

}  // namespace

bool IsKeyword(std::string_view word) {
  if (word.size() < 2 || word.size() > kLongest) return false;
  for (std::size_t i = hashOf(word); !kSlotTable[i].empty(); i = (i + 1) % kSlots)
    if (kSlotTable[i] == word) return true;
  return false;
}
