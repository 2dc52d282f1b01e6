// The forged animation data (anim.idx / anim.mul): two human bodies, a creature that also serves
// as the mount, and the worn items a human shows, each in the actions the scene plays and in the
// five stored facings. Every frame is asymmetric (a trunk on the left, an arm reaching right) and
// carries two marks on its top rows, one at the column of its stored facing and one at the column
// of its frame index, so that a picture shows which group and frame were drawn; the trunk is grey
// so that partial hues show. Builders of single entries serve tests of hostile entries.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

// Bodies and worn animation ids of the forged data.
constexpr uint16_t kForgedMaleBody = 400, kForgedFemaleBody = 401;
constexpr uint16_t kForgedCreatureBody = 200;  // also the mount's animation
constexpr uint16_t kForgedShirtAnim = 430, kForgedHairAnim = 501, kForgedBeardAnim = 502;
constexpr uint16_t kForgedTwoHandedAnim = 621, kForgedLanternAnim = 660;

// Palette indexes of the forged frames.
constexpr uint8_t kAnimGreyIndex = 1, kAnimColourIndex = 2, kAnimFacingMark = 3, kAnimFrameMark = 4;

struct AnimRun {
    int32_t row, column;  // offsets from the anchor (signed 10 bits each)
    std::vector<uint8_t> pixels;
};
struct AnimFrameSpec {
    bool present = true;  // false: offset 0
    int16_t centreX = 0, centreY = 0;
    uint16_t width = 0, height = 0;
    std::vector<AnimRun> runs;
};
// Run headers and pixels ended by the end marker.
std::vector<uint8_t> AnimRunBytes(const std::vector<AnimRun>& runs);
// A whole entry: palette, count, offsets (from the palette's end), frames.
std::vector<uint8_t> AnimEntryBytes(const std::array<uint16_t, 256>& palette, const std::vector<AnimFrameSpec>& frames);

// The frame the forge writes for an animation id, action, stored facing and frame index.
AnimFrameSpec ForgedAnimFrame(uint16_t animId, int32_t action, int32_t storedFacing, int32_t frame);
std::array<uint16_t, 256> ForgedAnimPalette(uint16_t animId);
// Frames of an action of an animation id in the forged data; 0 when absent.
int32_t ForgedAnimFrames(uint16_t animId, int32_t action);
// Group index of (animation id, action, stored facing), as the client reads it.
uint32_t ForgedAnimGroup(uint16_t animId, int32_t action, int32_t storedFacing);

// Writes anim.idx / anim.mul (into cdClientDir when given and the file is kept on the CD).
bool WriteAnimFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
