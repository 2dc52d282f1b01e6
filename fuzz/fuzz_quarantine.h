// The sanitizer's options for a target that draws windows: each input builds and frees pictures
// of hundreds of KB. With the default quarantine (256 MB of freed memory held back) every new
// picture is fresh memory to map, fault in and clear, which cost up to a third of an input; a
// use after free is still found among the last 16 MB freed (the pictures of a few windows: what
// an input freed lately). Stacks of 10 frames at each allocation, not 30, halve what recording
// them costs. ASAN_OPTIONS overrides these. Include in the target's file only (it defines the
// function the sanitizer asks for its defaults).
#pragma once

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=10"; }
