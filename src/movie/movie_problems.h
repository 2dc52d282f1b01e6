// Why the video output skipped a frame, each reason logged once per movie: a damaged movie would
// otherwise log every frame.
#pragma once
#include <cstdint>

#include "core/app/mv_report.h"

namespace movie {

enum MovieVideoProblem : uint32_t {
    kProblemKind = 1u << 0,         // a kind other than 1-4
    kProblemHeader = 1u << 1,       // a header cut short
    kProblemSize = 1u << 2,         // a side outside 1..2048
    kProblemTooLarge = 1u << 3,     // larger than the surfaces the first frame made
    kProblemNoBuffers = 1u << 4,    // flag 0x800 without the caller's buffers
    kProblemPalette = 1u << 5,      // a palette beyond 256 entries or the payload
    kProblemPicture = 1u << 6,      // an LZ picture breaking its bounds
    kProblemNoKeyFrame = 1u << 7,   // a delta frame before any key frame
    kProblemDelta = 1u << 8,        // a delta frame breaking its bounds
};

struct MovieProblemLog {
    uint32_t logged = 0;  // the reasons already reported
    void report(MovieVideoProblem problem, const char* text) {
        if (logged & problem) return;
        logged |= problem;
        MVReport::warning("%s", text);
    }
};

}  // namespace movie
