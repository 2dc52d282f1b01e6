// The forged body pictures leave the doll's title clear: the doll draws the body over its title.
#include <gtest/gtest.h>

#include <cstdint>

#include "charwin/paperdoll_gump.h"
#include "core/gfx/gump_art.h"
#include "forge/art_files.h"

namespace {

// The higher of the two rows is used, so the check covers both dolls.
constexpr int32_t kTitleTop = 263;  // another's doll; 264 on the player's own

TEST(ForgedDollArt, BodyPicturesLeaveTheTitleRowsClear) {
    for (const int32_t id : {CPaperdollGump::kMaleBodyArt, CPaperdollGump::kFemaleBodyArt, CPaperdollGump::kBody987Art}) {
        bool found = false;
        for (const forge::IndexedItem& item : forge::GumpItems()) {
            if (item.id != uint32_t(id)) continue;
            found = true;
            // The index entry packs the width into the upper 16 bits and the height into the
            // lower: 0x00B400F0 is 180 x 240.
            const GumpArtItem art{item.bytes.data(), uint32_t(item.bytes.size()),
                                  Size{int32_t(item.extra >> 16), int32_t(item.extra & 0xFFFF)}};
            int covered = 0;
            for (int32_t y = 0; y < art.size.height; ++y)
                for (int32_t x = 0; x < art.size.width; ++x) {
                    // Art pixels are shifted by the body's place in the window, so they can be
                    // compared with the title's window coordinates.
                    const int32_t wx = x + CPaperdollGump::kPictureX, wy = y + CPaperdollGump::kPictureY;
                    const bool onTitle = wy >= kTitleTop && wx >= 39 && wx < 39 + CPaperdollGump::kTitleWidth;
                    if (onTitle && GumpArtPixel(art, {x, y}) != 0) ++covered;
                }
            EXPECT_EQ(covered, 0) << "body art " << id << " covers the title";
        }
        // An id missing from the forged list would otherwise pass, since the loop would have
        // checked nothing.
        EXPECT_TRUE(found) << "no forged body art " << id;
    }
}

}  // namespace
