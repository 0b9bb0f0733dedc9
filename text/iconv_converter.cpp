/*
 * Runs iconv so that a conversion never stops at bad input: each failure writes the replacement
 * and skips ahead, and finish flushes output held back and resets the state.
 */
#include "iconv_converter.h"

#include <algorithm>
#include <cstring>

void IconvConverter::convertAll(std::string_view in, std::size_t step, std::string_view replacement,
                                char*& target, std::size_t& targetLeft) {
  char* source = const_cast<char*>(in.data());
  std::size_t sourceLeft = in.size();
  while (sourceLeft > 0) {
    // Any return but -1 means all the rest was converted; on -1, source stops at the sequence that
    // failed.
    if (iconv(cd_, &source, &sourceLeft, &target, &targetLeft) != static_cast<std::size_t>(-1)) break;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::memcpy(target, replacement.data(), replacement.size());
    target += replacement.size();
    targetLeft -= replacement.size();
    // The min keeps a short tail from passing the end of the input.
    const std::size_t passed = std::min(step, sourceLeft);
    source += passed;
    sourceLeft -= passed;
  }
}

void IconvConverter::finish(char*& target, std::size_t& targetLeft) {
  iconv(cd_, nullptr, nullptr, &target, &targetLeft);
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
}
