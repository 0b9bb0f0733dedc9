#pragma once

#include <cstdio>
#include <cstdlib>

// A property of the fuzz target that must hold on every input: when it does
// not, the run stops and says which one failed, and libFuzzer keeps the input.
#define check(condition) CheckProperty(condition, #condition, __LINE__)

inline void CheckProperty(bool holds, const char* property, int line) {
  if (holds) return;
  std::fprintf(stderr, "property failed at line %d: %s\n", line, property);
  std::abort();
}
