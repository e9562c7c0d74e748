// A failed property ends the fuzzer's run like a crash, so that libFuzzer saves the input.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZT_CHECK(condition)                                                                 \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)
