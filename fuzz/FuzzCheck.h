#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. libFuzzer takes a target's return value
// for nothing but a hint, so a broken property has to end the process: the
// input is then saved as a crash, and the replay test fails.
#define FUZZ_CHECK(condition, what)                                                                      \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            std::fprintf(stderr, "%s:%d: property broken: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)
