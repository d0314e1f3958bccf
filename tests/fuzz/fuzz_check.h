#pragma once
// A property that does not hold stops the run as a crash does, so that libFuzzer keeps the input.
#include <cstdlib>

inline void Check(bool condition) {
  if (!condition) std::abort();
}
