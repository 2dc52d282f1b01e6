// MV_VECTOR_CLONES: put before a hot loop's function to build it twice on x86-64, for AVX2 and
// for the baseline, the loader picking one. MV_WIDE_VECTOR_CLONES adds a third build for
// x86-64-v4 (AVX-512), for the loops whose 64-byte vectors halve their time (the widening of
// presentation). ThreadSanitizer's runtime does not exist yet when the
// loader runs the choosing function, and the instrumented chooser crashes the program at load:
// that build keeps the baseline only.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define MV_NO_VECTOR_CLONES 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MV_NO_VECTOR_CLONES 1
#endif
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(MV_NO_VECTOR_CLONES)
#define MV_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#define MV_WIDE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define MV_VECTOR_CLONES
#define MV_WIDE_VECTOR_CLONES
#endif
