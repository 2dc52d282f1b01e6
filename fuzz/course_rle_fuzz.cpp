// The course map's density file ("mdarivup.rle"): the source window and the run walk over any
// bytes. Input: x1, y1, x2, y2 (16 bits each), the picture's width and height (a byte each, 1 to
// 256), then the file. After the walk: one count a cell, none above the highest, the highest 1 to
// 255.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "charwin/course_gump.h"
#include "fuzz_fatal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzzing::InstallThrowingFatalHandler(), true);
    (void)ready;
    if (size < 10) return 0;
    auto u16 = [&](size_t at) { return int32_t(data[at] << 8 | data[at + 1]); };
    const int32_t w = data[8] + 1, h = data[9] + 1;
    const uint8_t* file = data + 10;
    const size_t length = size - 10;
    const CourseDensityWindow win = CourseSourceWindow(file, length, u16(0), u16(2), u16(4), u16(6), w, h);
    std::vector<uint8_t> counts;
    const int32_t highest = CourseDensityCounts(file, length, win, counts);
    if (counts.size() != size_t(w) * size_t(h) || highest < 1 || highest > 255) std::abort();
    for (uint8_t c : counts)
        if (c > highest) std::abort();
    return 0;
}
