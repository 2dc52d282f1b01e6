// Walks arbitrary bytes as an IFF file: every block is entered, chunks are read as strings or
// integers or left with the end check, chosen by their first byte. A fatal report is the normal
// end of a malformed input; it must never read outside the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/app/mv_report.h"
#include "core/text/iff.h"
#include "fuzz_fatal.h"

namespace {

void Walk(const uint8_t* data, size_t size) {
    Iff iff(data, size);
    iff.setFileName("fuzz.iff");
    std::vector<bool> isChunk;  // kind of each entered block
    for (int steps = 0; steps < 100000; ++steps) {
        if (!isChunk.empty() && iff.atEndOfBlock()) {
            if (isChunk.back())
                iff.exitChunk(0, true);
            else
                iff.exitForm(0);
            isChunk.pop_back();
            continue;
        }
        IffTag tag = iff.getCurrentTag();
        if (tag == 0) return;
        if (iff.isForm(0)) {
            iff.enterForm(0);
            isChunk.push_back(false);
            continue;
        }
        if (!isChunk.empty() && isChunk.back()) {
            const uint8_t* p = iff.getCurrentPointer();
            char text[16];
            switch (p[0] % 4) {
                case 0:
                    iff.readString(text, sizeof text);
                    break;
                case 1:
                    iff.readInt32(p[0] & 0x80);
                    break;
                case 2:
                    iff.exitChunk(tag, false);
                    isChunk.pop_back();
                    break;
                default:
                    iff.exitChunk(tag, true);
                    isChunk.pop_back();
                    break;
            }
            continue;
        }
        iff.enterChunk(tag);
        isChunk.push_back(true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    // An exact copy, so that a read one byte past the input is caught.
    std::vector<uint8_t> copy(data, data + size);
    try {
        Walk(copy.data(), copy.size());
    } catch (const fuzzing::FatalReport&) {}
    return 0;
}
