#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property of an input: say which and abort, so that the fuzzer keeps the input and the
// replay run fails.
#define VZ_FUZZ_CHECK(condition)                                                                             \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
