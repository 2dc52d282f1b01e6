// MV_NO_COVERAGE on a function keeps the fuzz build's coverage tracing out of it. For the inner
// loops over pixels and buffers only: tracing every comparison of a loop that fills a row costs
// more than the rest of an input and tells the fuzzer nothing about the input, whose parsing
// (the tables and offsets a row is found by) stays traced. The sanitizers still check every
// access in them.
#pragma once

#if defined(__clang__)
#define MV_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define MV_NO_COVERAGE
#endif
