// Frames of the animation data (anim.idx / anim.mul) for mobiles, corpses and worn items. One
// entry holds one group (body, action, stored facing): a 256-colour palette, a frame count, the
// frame offsets and the frames (centre, size and a run list). Entries come through the data
// cache and are checked at every fetch; a frame is used at once and never kept, because the
// cache's bytes are valid only until its next call.
#pragma once
#include <array>
#include <cstdint>

#include "scene/run_lists.h"

namespace AnimFrames {
constexpr int32_t kPaletteColours = 256;
constexpr uint32_t kPaletteBytes = kPaletteColours * 2;
constexpr uint32_t kFrameHeaderBytes = 8;
constexpr int32_t kFacings = 5;  // stored facings per action
constexpr int32_t kMaxAction = 34;  // an action above this plays action 0 frame 0

// The first body of each range, the range's first group and its actions (group stride / 5).
struct BodyRange {
    int32_t firstBody;
    int64_t base;
    int32_t actions;
};
constexpr BodyRange kRanges[] = {{0, 0, 22}, {200, 22000, 13}, {400, 35000, 35}};
const BodyRange& RangeOf(int32_t body);

// Direction (& 7) to the stored facing and whether it is drawn mirrored.
struct Facing {
    int32_t stored;
    bool mirrored;
};
Facing FacingOf(int32_t direction);

// The group of (body, action, stored facing), or -1 for a body below 0 or 1000 and above. An
// action outside its range's count or above kMaxAction is the caller's to replace (see
// ClampAction).
int64_t GroupIndex(int32_t body, int32_t action, int32_t storedFacing);
// (action, frame) as drawn: an action above kMaxAction or past the body range's count plays
// action 0 frame 0.
void ClampAction(int32_t body, int32_t* action, int32_t* frame);

// A frame as it lies in the entry. The runs point into the cache's bytes: valid only until the
// next call into the data cache (or into this module).
struct Frame {
    int32_t centreX = 0, centreY = 0, width = 0, height = 0;
    int32_t frameCount = 0;  // of the whole group
    std::array<uint16_t, kPaletteColours> palette{};
    DrawManager::RunList runs;
};
// The frame of a group, checked: palette, count, offset table, frame header and every run inside
// the item, the list ended by its end marker. False (nothing drawn) when the group is missing,
// beyond the index, or the frame index is at or beyond the count or its offset is 0.
bool Fetch(int64_t group, int32_t frame, Frame* out);
// Only the frame count of a group (0 when missing or damaged).
int32_t FrameCount(int64_t group);

// Where entries come from: the data cache unless a source is installed (tests, the fuzz target).
class EntrySource {
  public:
    virtual ~EntrySource() = default;
    // The entry's bytes and length, or null; valid until the next call.
    virtual const uint8_t* Get(uint32_t group, uint32_t* length) = 0;
};
void SetEntrySource(EntrySource* source);  // null: the data cache
}  // namespace AnimFrames
