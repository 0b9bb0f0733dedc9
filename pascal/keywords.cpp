#include "keywords.h"

#include <cstdint>

namespace {

// An open-addressing hash set over KeywordTable, built at compile time. Most
// words the scan asks about are identifiers: the hash looks at the length and
// three letters only, and nearly every keyword has a slot to itself, so that
// a word costs one slot and at most one comparison.
constexpr std::size_t kSlots = 512;

constexpr std::size_t hashOf(std::string_view word) {
  const auto at = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(word[i])); };
  return (word.size() * 61 + at(0) * 7 + at(1) * 3 + at(word.size() - 1) * 17) % kSlots;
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
  // Every keyword is two letters or more, all lower case.
  if (word.size() < 2 || word.size() > kLongest || word[0] < 'a' || word[0] > 'z') return false;
  for (std::size_t i = hashOf(word); !kSlotTable[i].empty(); i = (i + 1) % kSlots)
    if (kSlotTable[i] == word) return true;
  return false;
}
