// The picture and animation-table readers on random bytes: the first byte picks the reader (and,
// for pictures, the target size), the rest is the file.
#include <cstdint>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/graphic_manager.h"
#include "fuzz_fatal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    if (size < 1) return 0;
    // An exact copy, so that a read one byte past the input is caught.
    std::vector<uint8_t> copy(data + 1, data + size);
    try {
        ByteReader bytes(copy.data(), copy.size());
        if (data[0] & 1) {
            GraphicManager::ReadAnimData(bytes);
        } else {
            const uint16_t side = uint16_t(1 + (data[0] >> 1) % 64);
            Bitmap16 target(side, uint16_t(1 + (data[0] >> 3) % 16));
            DecodeTGA(bytes, target);
        }
    } catch (const fuzzing::FatalReport&) {}
    return 0;
}
