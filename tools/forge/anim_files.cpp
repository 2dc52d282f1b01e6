/*
 * Builds the animation index and data in memory and writes them as two files. ForgedSet says which
 * actions and frame counts each id has; WriteAnimFiles walks it, draws each frame with
 * ForgedAnimFrame, packs the frames of one action and facing into an entry with AnimEntryBytes,
 * and files the entry under the number from ForgedAnimGroup. The pixels are computed from the id,
 * facing and frame index alone, so a test can call the same functions to learn what a picture
 * should hold.
 */
#include "forge/anim_files.h"

#include "core/files/byte_reader.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace forge {
namespace {

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

// One animation id with its action table; an action missing from the table gets no entry in the
// files.
struct Forged {
    uint16_t animId;
    std::vector<std::pair<int32_t, int32_t>> actions;  // action, frames
};

const std::vector<Forged>& ForgedSet() {
    // Humans and what they wear: walk and run (0-3, 15), stand (4), the two idle fidgets (5, 6),
    // war (7, 8), death (21, 22: six frames, the corpse pose is frame 5), mounted (23-25). A
    // mobile at rest plays a fidget at random, and an action without frames draws nothing, so
    // every fidget the client can pick has its frames here.
    static const std::vector<std::pair<int32_t, int32_t>> kHuman = {
        {0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 1}, {5, 5}, {6, 5}, {7, 1},
        {8, 1},  {15, 10}, {21, 6}, {22, 6}, {23, 5}, {24, 5}, {25, 1}};
    // Creatures: walk, run, stand, the fidgets (9, 10), death and the rest.
    static const std::vector<std::pair<int32_t, int32_t>> kCreature = {{0, 5}, {1, 5}, {2, 1}, {8, 6},
                                                                       {9, 5}, {10, 3}, {12, 6}};
    static const std::vector<Forged> kSet = {{kForgedMaleBody, kHuman},    {kForgedFemaleBody, kHuman},
                                             {kForgedShirtAnim, kHuman},   {kForgedHairAnim, kHuman},
                                             {kForgedBeardAnim, kHuman},   {kForgedTwoHandedAnim, kHuman},
                                             {kForgedLanternAnim, kHuman}, {kForgedCreatureBody, kCreature}};
    return kSet;
}

struct Shape {
    int16_t cx, cy;
    uint16_t w, h;
    int32_t trunkLeft, trunkWidth;  // columns relative to the frame's left edge
    int32_t armTop, armRows;  // rows relative to the frame's top
};

// Values follow the field order of Shape. The male body reads as anchor (10, 0), size 20 x 60, a
// trunk 8 columns wide from column 0, and an arm on rows 20 to 25.
Shape ShapeOf(uint16_t animId) {
    if (animId == kForgedCreatureBody) return {20, 0, 40, 24, 0, 10, 6, 6};
    if (animId == kForgedMaleBody || animId == kForgedFemaleBody) return {10, 0, 20, 60, 0, 8, 20, 6};
    if (animId == kForgedHairAnim) return {10, 0, 14, 8, 2, 8, 0, 2};
    if (animId == kForgedBeardAnim) return {10, 0, 10, 6, 2, 4, 4, 1};
    if (animId == kForgedTwoHandedAnim) return {10, 0, 24, 50, 18, 4, 10, 3};
    if (animId == kForgedLanternAnim) return {10, 0, 22, 30, 16, 4, 20, 4};
    return {10, 0, 20, 26, 0, 8, 4, 4};  // the shirt
}

}  // namespace

// Packs each run as a 32-bit header followed by its palette indexes. The length field has 12 bits,
// so a run may hold at most 4095 pixels.
std::vector<uint8_t> AnimRunBytes(const std::vector<AnimRun>& runs) {
    ByteWriter w;
    for (const AnimRun& r : runs) {
        // Masking to 10 bits keeps negative offsets in two's complement. Row -60, column -10 and 8
        // pixels give 0x3C4, 0x3F6 and 8, packed as 0xFDBC4008.
        const uint32_t h = (static_cast<uint32_t>(r.column) & 0x3FF) << 22 |
                           (static_cast<uint32_t>(r.row) & 0x3FF) << 12 |
                           (static_cast<uint32_t>(r.pixels.size()) & 0xFFF);
        w.u32le(h);
        w.bytes(r.pixels.data(), r.pixels.size());
    }
    w.u32le(0x7FFF7FFF);
    return w.take();
}

std::vector<uint8_t> AnimEntryBytes(const std::array<uint16_t, 256>& palette,
                                    const std::vector<AnimFrameSpec>& frames) {
    ByteWriter w;
    for (uint16_t c : palette) w.u16le(c);
    w.u32le(static_cast<uint32_t>(frames.size()));
    std::vector<std::vector<uint8_t>> bodies;
    // Offsets count from the end of the palette, so the first frame lies past the count word and
    // one word per frame: at 8 for one frame, at 16 for three.
    uint32_t at = 4 + 4 * static_cast<uint32_t>(frames.size());
    for (const AnimFrameSpec& f : frames) {
        if (!f.present) {
            // An absent frame adds an empty body and leaves the running offset alone, so the
            // frames after it still point at their own bytes.
            w.u32le(0);
            bodies.emplace_back();
            continue;
        }
        w.u32le(at);
        ByteWriter b;
        b.u16le(static_cast<uint16_t>(f.centreX));
        b.u16le(static_cast<uint16_t>(f.centreY));
        b.u16le(f.width);
        b.u16le(f.height);
        std::vector<uint8_t> runs = AnimRunBytes(f.runs);
        b.bytes(runs.data(), runs.size());
        bodies.push_back(b.take());
        at += static_cast<uint32_t>(bodies.back().size());
    }
    for (const auto& b : bodies) w.bytes(b.data(), b.size());
    return w.take();
}

std::array<uint16_t, 256> ForgedAnimPalette(uint16_t animId) {
    std::array<uint16_t, 256> p{};
    // A gradient fills the whole palette first; the four indexes that the frames use are then
    // overwritten, so this order matters.
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = Rgb(i & 31, (i >> 3) & 31, 8);
    p[kAnimGreyIndex] = Rgb(18, 18, 18);
    // The remainders keep each channel within 5 bits and tell the ids apart: 400 gives (8, 5, 6)
    // and 430 gives (18, 7, 3).
    p[kAnimColourIndex] = Rgb(8 + animId % 20, 4 + animId % 7, 2 + animId % 11);
    p[kAnimFacingMark] = Rgb(31, 31, 0);
    p[kAnimFrameMark] = Rgb(0, 31, 31);
    return p;
}

// Draws one trunk run per row, plus an arm run on the arm's rows. The action does not alter the
// pixels, so frames of two actions with the same facing and index look alike.
AnimFrameSpec ForgedAnimFrame(uint16_t animId, int32_t action, int32_t storedFacing, int32_t frame) {
    (void)action;
    const Shape s = ShapeOf(animId);
    AnimFrameSpec f;
    f.centreX = s.cx;
    f.centreY = s.cy;
    f.width = s.w;
    f.height = s.h;
    // Run offsets are relative to the anchor. For the male body the top row is -60 and the left
    // column -10, so with a centre of 0 the lowest row is -1, just above the anchor.
    const int32_t top = -s.cy - s.h, left = -s.cx;
    for (int32_t y = 0; y < s.h; ++y) {
        AnimRun trunk{top + y, left + s.trunkLeft,
                      std::vector<uint8_t>(static_cast<size_t>(s.trunkWidth), kAnimGreyIndex)};
        // A trunk 4 columns wide has no room for facing 4, which then goes unmarked.
        if (y == 0 && storedFacing < s.trunkWidth) trunk.pixels[static_cast<size_t>(storedFacing)] = kAnimFacingMark;
        // The frame mark wraps within the trunk: on 8 columns, frame 9 is marked at column 1, as
        // frame 1 is.
        if (y == 1) trunk.pixels[static_cast<size_t>(frame % s.trunkWidth)] = kAnimFrameMark;
        f.runs.push_back(trunk);
        if (y >= s.armTop && y < s.armTop + s.armRows) {
            // One empty column separates trunk and arm. The male arm starts at column 9 and is 11
            // pixels long; the lantern's starts at 21 and is a single pixel.
            const int32_t from = s.trunkLeft + s.trunkWidth + 1;
            if (from < s.w)
                f.runs.push_back(
                    {top + y, left + from, std::vector<uint8_t>(static_cast<size_t>(s.w - from), kAnimColourIndex)});
        }
    }
    return f;
}

int32_t ForgedAnimFrames(uint16_t animId, int32_t action) {
    for (const Forged& f : ForgedSet())
        if (f.animId == animId)
            for (const auto& a : f.actions)
                if (a.first == action) return a.second;
    return 0;
}

// Three id ranges follow one another without gaps, with 22, 13 and 35 actions per id at five
// facings each: 200 * 110 = 22000, and 22000 + 200 * 65 = 35000. Body 400, action 4, facing 2
// gives 35022. An action past its range's count would land in the next id's groups.
uint32_t ForgedAnimGroup(uint16_t animId, int32_t action, int32_t storedFacing) {
    if (animId >= 400) return 35000 + (animId - 400u) * 175 + static_cast<uint32_t>(action) * 5 + storedFacing;
    if (animId >= 200) return 22000 + (animId - 200u) * 65 + static_cast<uint32_t>(action) * 5 + storedFacing;
    return animId * 110u + static_cast<uint32_t>(action) * 5 + storedFacing;
}

bool WriteAnimFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    std::vector<IndexedItem> items;
    for (const Forged& set : ForgedSet())
        for (const auto& [action, frames] : set.actions)
            for (int32_t facing = 0; facing < 5; ++facing) {
                std::vector<AnimFrameSpec> specs;
                for (int32_t i = 0; i < frames; ++i) specs.push_back(ForgedAnimFrame(set.animId, action, facing, i));
                // Each entry carries its own copy of the id's palette, so one entry can be decoded
                // without the others.
                items.push_back({ForgedAnimGroup(set.animId, action, facing),
                                 AnimEntryBytes(ForgedAnimPalette(set.animId), specs), 0});
            }
    std::vector<uint8_t> index, data;
    BuildIndexed(kAnimRecords, items, index, data);
    auto place = [&](const char* name) {
        // The folder is chosen for each file by itself, so the index and the data may end up in
        // different places.
        return Join(!cdClientDir.empty() && IsCdOnlyFile(name) ? cdClientDir : installDir, name);
    };
    // The data file is not attempted when the index fails, and a failed data write leaves the
    // index behind.
    return WriteFile(place("anim.idx"), index, error) && WriteFile(place("anim.mul"), data, error);
}

}  // namespace forge
