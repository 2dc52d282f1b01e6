// The item windows' data of a forged install read back through the client's own readers: the tile
// data records, the item and gump arts (sizes, transparent gaps) and the sounds.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/files/data_files.h"
#include "core/files/dhd_cache.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "forge/anim_files.h"
#include "forge/item_files.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "input/macros.h"
#include "platform/keyboard.h"
#include "support/forged_world.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/tile_data.h"

namespace {

using namespace TileFlags;

TEST(ForgedItemDataTest, TileDataOfTheCarriedThings) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    struct Case {
        uint16_t graphic;
        uint32_t flags;
        // The layer is compared with the record's quality field, which holds it for things that
        // are worn or held in hand. Rows for other things expect 0 there.
        uint8_t layer, height;
        uint16_t anim;
    } cases[] = {
        {forge::kBagGraphic, Container | ArticleA, 0, 2, 0},
        {forge::kChestGraphic, Container | ArticleA, 0, 4, 0},
        {forge::kBankBoxGraphic, Container | Bit400000 | ArticleA, 29, 2, 0},
        {forge::kPearlGraphic, Stackable | ArticleA, 0, 1, 0},
        {forge::kCloakGraphic, PartialHue | Bit400000 | ArticleA, 20, 1, 0},
        {forge::kLanternGraphic, Bit400000 | ArticleA, 1, 2, forge::kForgedLanternAnim},
        {forge::kStaffGraphic, Bit400000 | ArticleA, 2, 2, forge::kForgedTwoHandedAnim},
        {forge::kHelmGraphic, Bit400000 | ArticleA, 6, 1, 0},
        {forge::kPonytailGraphic, Bit400000, 11, 0, 0},
        {forge::kSashGraphic, Bit400000 | ArticleA, 16, 0, 0},
        {forge::kTableGraphic, Surface | ArticleA, 0, forge::kTableHeight, 0},
        {forge::kAnvilGraphic, Impassable | ArticleAn, 0, 10, 0},
        // Records of the world's writer stay as they were.
        {forge::kContainerGraphic, Container | ArticleA, 0, 2, 0},
        {forge::kCoinGraphic, Stackable, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TileDataItem* t = TileData::Item(c.graphic);
        // Fatal, because the lines below read through the pointer.
        ASSERT_NE(t, nullptr) << c.graphic;
        EXPECT_EQ(t->flags, c.flags) << c.graphic;
        EXPECT_EQ(t->quality, c.layer) << c.graphic;
        EXPECT_EQ(t->height, c.height) << c.graphic;
        EXPECT_EQ(t->animId, c.anim) << c.graphic;
    }
    // The graphics the windows single out by number.
    EXPECT_TRUE(IsScrollGraphic(forge::kScrollGraphic));
    EXPECT_TRUE(IsFleshGraphic(forge::kFleshGraphic));
    EXPECT_TRUE(IsBloodGraphic(forge::kBloodGraphic));
    EXPECT_TRUE(IsAmountArtGraphic(forge::kCoinGraphic));
}

TEST(ForgedItemDataTest, ContainersOpenWithTheArtsTheirWindowsNeed) {
    struct Case {
        uint16_t graphic;
        int32_t art;
    } cases[] = {{forge::kBackpackGraphic, 60},
                 {forge::kBagGraphic, 61},
                 {forge::kChestGraphic, 66},
                 {forge::kBankBoxGraphic, 9},
                 {forge::kRuneBoxGraphic, 2330}};
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    for (const Case& c : cases) {
        EXPECT_EQ(GetContainerGumpArt(c.graphic), c.art) << c.graphic;
        // The right and bottom edges of the area are exclusive, so an area that ends exactly at
        // the art's edge still fits.
        const Size s = GetGumpSize(c.art);
        const Rect area = GetGumpTextRect(c.art);
        // The item area lies inside the art, so every item the server places can be seen.
        EXPECT_GE(s.width, area.right) << c.art;
        EXPECT_GE(s.height, area.bottom) << c.art;
    }
}

TEST(ForgedItemDataTest, ItemArtsHaveTheirSizesAndCutCorners) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    std::vector<uint16_t> graphics = {forge::kBackpackGraphic,
                                      forge::kBagGraphic,
                                      forge::kChestGraphic,
                                      forge::kBankBoxGraphic,
                                      forge::kRuneBoxGraphic,
                                      forge::kPearlGraphic,
                                      forge::kCoinGraphic,
                                      uint16_t(forge::kCoinGraphic + 1),
                                      uint16_t(forge::kCoinGraphic + 2),
                                      forge::kGemGraphic,
                                      forge::kCloakGraphic,
                                      forge::kLanternGraphic,
                                      forge::kStaffGraphic,
                                      forge::kHelmGraphic,
                                      forge::kPonytailGraphic,
                                      forge::kSashGraphic,
                                      forge::kScrollGraphic,
                                      forge::kFleshGraphic,
                                      forge::kBloodGraphic,
                                      forge::kTableGraphic,
                                      forge::kAnvilGraphic};
    // The runes have consecutive graphics, so they are appended by count and go through the same
    // checks.
    for (uint16_t i = 0; i < forge::kRuneCount; ++i) graphics.push_back(uint16_t(forge::kRuneFirst + i));
    for (uint16_t g : graphics) {
        // Item arts are numbered from 0x4000 upward, so the graphic is added to that.
        const ArtItem art = GetArt(0x4000 + g);
        ASSERT_TRUE(art) << g;
        const Size s = SkipDrawHandler::size(art);
        const forge::ItemArtSize want = forge::ForgedItemArtSize(g);
        EXPECT_EQ(s.width, want.width) << g;
        EXPECT_EQ(s.height, want.height) << g;
        // A clear top-left corner shows that transparency survives the encoding, and the two solid
        // points show that the rows decode over their full length. For a 14 x 14 art the points
        // are (0, 0), (7, 7) and (12, 12).
        EXPECT_EQ(SkipDrawHandler::pixelAt(art, {0, 0}), 0) << g;
        EXPECT_NE(SkipDrawHandler::pixelAt(art, {s.width / 2, s.height / 2}), 0) << g;
        EXPECT_NE(SkipDrawHandler::pixelAt(art, {s.width - 2, s.height - 2}), 0) << g;
    }
    // The amount arts grow with the amount; the drag picture's fall-back exists.
    EXPECT_LT(forge::ForgedItemArtSize(forge::kCoinGraphic).width,
              forge::ForgedItemArtSize(forge::kCoinGraphic + 2).width);
    const ArtItem fallback = GetArt(0x4000);
    // 0x4000 is the art of graphic 0, and the drag picture falls back on it when a graphic has
    // none.
    ASSERT_TRUE(fallback);
    EXPECT_EQ(SkipDrawHandler::size(fallback).width, forge::kFallbackArtWidth);
}

TEST(ForgedItemDataTest, GumpArtsOfTheWindows) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    struct Case {
        int32_t art, width, height;
    } cases[] = {
        {60, forge::kBackpackArtWidth, forge::kBackpackArtHeight},
        {int32_t(forge::kMinimisedBackpackArt), forge::kMinimisedBackpackWidth, forge::kMinimisedBackpackHeight},
        {69, forge::kAnimationFrameWidth, forge::kAnimationFrameHeight},
        {70, forge::kAnimationFrameWidth, forge::kAnimationFrameHeight},
        {2330, forge::kRuneBoxWidth, forge::kRuneBoxHeight},
        {2331, forge::kRuneArtSize, forge::kRuneArtSize},
        {2360, forge::kRuneArtSize, forge::kRuneArtSize},
        {2140, forge::kStackWidth, forge::kStackHeight},
        {2117, forge::kStackThumbWidth, forge::kStackThumbHeight},
        {2118, forge::kStackThumbWidth, forge::kStackThumbHeight},
        {2141, forge::kStackOkWidth, forge::kStackOkHeight},
        {2142, forge::kStackOkWidth, forge::kStackOkHeight},
        {2076, forge::kStackOkWidth, forge::kStackOkHeight},
    };
    for (const Case& c : cases) {
        const Size s = GetGumpSize(c.art);
        EXPECT_EQ(s.width, c.width) << c.art;
        EXPECT_EQ(s.height, c.height) << c.art;
        // The colour follows from the art number. It tells whether the right art was read where
        // sizes can't, as for 2331 and 2360, which are equally large.
        EXPECT_EQ(GetGumpPixel(c.art, {c.width / 2, c.height / 2}), forge::ForgedItemGumpColour(uint32_t(c.art)))
            << c.art;
    }
    // Art 60 is at least 187 x 181, with gaps a pixel-exact hit test sees, and solid under the
    // minimise button (103, 161)-(123, 180).
    EXPECT_GE(forge::kBackpackArtWidth, 187);
    EXPECT_GE(forge::kBackpackArtHeight, 181);
    int gaps = 0;
    for (int y = 0; y < forge::kBackpackArtHeight; ++y)
        for (int x = 0; x < forge::kBackpackArtWidth; ++x) {
            const bool clear = GetGumpPixel(60, {x, y}) == 0;
            // The decoded picture must agree with the forge's own gap rule at every pixel, in both
            // directions: no gap filled and no solid pixel lost.
            EXPECT_EQ(clear, forge::IsBackpackGap(x, y)) << x << "," << y;
            gaps += clear;
            // Stops at the first mismatch. A shifted row would otherwise report a failure for
            // thousands of pixels.
            if (clear != forge::IsBackpackGap(x, y)) return;
        }
    // Guards against a gap rule that is false everywhere, with which the comparison above would
    // pass without testing any transparency.
    EXPECT_GT(gaps, 0);
    // Both ends are included, 21 x 20 pixels. A single clear one would let a click fall through
    // the button.
    for (int y = 161; y <= 180; ++y)
        for (int x = 103; x <= 123; ++x) ASSERT_NE(GetGumpPixel(60, {x, y}), 0) << x << "," << y;
}

TEST(ForgedItemDataTest, SoundsOfTheWindowsAndTheRefusal) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    for (uint32_t id : forge::kItemSoundIds) {
        uint32_t length = 0;
        const uint8_t* p = CDHDCache::GetCacheItem(DataFile::SoundIdx, DataFile::Sound, id, &length, nullptr);
        ASSERT_NE(p, nullptr) << id;
        // More than the 40-byte header must be there. This also keeps the name comparison inside
        // the data and the unsigned subtraction below from wrapping.
        ASSERT_GT(length, 40u) << id;
        const std::string name = "item" + std::to_string(id) + ".wav";
        // The extra byte compares the terminating zero as well, so a longer name that merely
        // begins this way doesn't match.
        EXPECT_EQ(std::memcmp(p, name.c_str(), name.size() + 1), 0) << id;
        // After the header come 16-bit samples, so the rest must be an even number of bytes.
        EXPECT_EQ((length - 40) % 2, 0u) << id;
    }
}

TEST(ForgedItemDataTest, AltBOpensTheBackpack) {
    // The install alone is enough, because the two text files are read straight from its
    // directory.
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    std::ifstream in(install.dir() + "/macros.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::ifstream namesIn(install.dir() + "/keynames.txt", std::ios::binary);
    std::array<std::string, kKeyNameCount> names;
    // The key names come first, since the macro parser needs them to turn a written key into its
    // code.
    ParseKeyNames(std::string{std::istreambuf_iterator<char>(namesIn), {}}, names);
    bool found = false;
    for (const Macro& m : ParseMacroText(text, names))
        if (m.key == 'B' && m.alt && !m.ctrl && !m.shift && m.actionCount == 1 &&
            m.actions[0].type == MacroAction::Open && m.actions[0].number == WindowKind::Backpack)
            found = true;
    EXPECT_TRUE(found) << text;
}

}  // namespace
