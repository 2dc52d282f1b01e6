/*
 * Builds three small tables in memory and writes each as one file. The animation table starts from
 * a short list of records, which is spread over all graphic numbers and packed into fixed-size
 * records; the frame counts and the palette are computed from the index alone. Writing stops at
 * the first file that fails, and files written before it stay.
 */
#include "forge/table_files.h"

#include "core/files/byte_reader.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "forge/world_files.h"

namespace forge {
namespace {

constexpr uint32_t kRecords = 16384, kGroupRecords = 8;

std::vector<int8_t> Frames(std::initializer_list<int> offsets) {
    std::vector<int8_t> f;
    for (int o : offsets) f.push_back(static_cast<int8_t>(o));
    return f;
}

}  // namespace

// The list is built on the first call and kept, so the reference stays valid until the program
// ends.
const std::vector<ForgedAnimRecord>& ForgedAnimRecords() {
    static const std::vector<ForgedAnimRecord> records = [] {
        std::vector<ForgedAnimRecord> r;
        // Item arts 1 and 3 step through forged arts (graphic + offset stays within 1..8).
        r.push_back({1, Frames({0, 1, 2, 3}), 0, 4, 2, 0});
        r.push_back({3, Frames({0, 2, 4}), 1, 3, 1, 1});
        // A frame count above 64 and a start frame beyond the frames, as damaged files have them.
        r.push_back({5, Frames({0, 1}), 0, 200, 4, 0});
        r.push_back({6, Frames({0, 1}), 90, 2, 3, 0});
        // The scene corner's torch flickers over its three arts.
        r.push_back({kTorchGraphic, Frames({0, 1, 2}), 0, kTorchFrames, 2, 0});
        // Frames but no interval: not animated.
        r.push_back({7, Frames({0, 1}), 0, 2, 0, 0});
        // The group that the patch data replaces holds other values here.
        for (uint32_t g = kPatchedAnimDataBlock * kGroupRecords; g < (kPatchedAnimDataBlock + 1) * kGroupRecords; ++g)
            r.push_back({g, Frames({0, 5}), 0, 2, 3, 0});
        return r;
    }();
    return records;
}

std::vector<uint8_t> AnimDataRecordBytes(const ForgedAnimRecord& record) {
    ByteWriter w;
    // Exactly 64 offset bytes are written whatever the list's length, since the four fields after
    // them sit at fixed places.
    for (size_t f = 0; f < 64; ++f) w.u8(static_cast<uint8_t>(f < record.frames.size() ? record.frames[f] : 0));
    w.u8(record.currentFrame);
    w.u8(record.frameCount);
    w.u8(record.frameInterval);
    w.u8(record.startDelay);
    return w.take();
}

std::vector<uint8_t> AnimDataFile(const std::vector<ForgedAnimRecord>& records) {
    // Indexing by graphic lets the records come in any order: of two with the same graphic the
    // later wins, and a graphic of 16384 or more is dropped.
    std::vector<const ForgedAnimRecord*> byGraphic(kRecords, nullptr);
    for (const ForgedAnimRecord& r : records)
        if (r.graphic < kRecords) byGraphic[r.graphic] = &r;
    ByteWriter w;
    const ForgedAnimRecord empty;
    for (uint32_t n = 0; n < kRecords; ++n) {
        // Each group takes 4 + 8 * 68 = 548 bytes, so record 9 starts at 548 + 4 + 68 = 620.
        if (n % kGroupRecords == 0) w.u32le(0);
        const std::vector<uint8_t> bytes = AnimDataRecordBytes(byGraphic[n] ? *byGraphic[n] : empty);
        w.bytes(bytes.data(), bytes.size());
    }
    return w.take();
}

// Other bodies get 4 to 6 frames; 990 % 3 is 0, so without its own case that body would get 4.
uint8_t ForgedWalkFrames(uint32_t body) { return body == kEightFrameBody ? 8 : static_cast<uint8_t>(4 + body % 3); }
uint8_t ForgedRunFrames(uint32_t body) { return static_cast<uint8_t>(2 + body % 2); }

std::vector<uint8_t> AnimInfoFile() {
    std::vector<uint8_t> v;
    for (uint32_t b = 0; b < 1000; ++b) {
        v.push_back(ForgedWalkFrames(b));
        v.push_back(ForgedRunFrames(b));
    }
    return v;
}

std::vector<uint8_t> PaletteFile() {
    std::vector<uint8_t> v;
    for (int i = 0; i < 256; ++i) {
        v.push_back(static_cast<uint8_t>(i));
        v.push_back(static_cast<uint8_t>(255 - i));
        v.push_back(static_cast<uint8_t>(i * 7));
    }
    return v;
}

bool WriteTableFiles(const std::string& dir, std::string* error) {
    return WriteFile(Join(dir, "palette.mul"), PaletteFile(), error) &&
           WriteFile(Join(dir, "animinfo.mul"), AnimInfoFile(), error) &&
           WriteFile(Join(dir, "animdata.mul"), AnimDataFile(ForgedAnimRecords()), error);
}

}  // namespace forge
