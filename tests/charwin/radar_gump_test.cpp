/*
 * Builds the small radar window over a forged world and compares pixels of its picture with
 * colours worked out from the same forged data. The helpers below choose a radar colour and shade
 * it for the expected side, while the measured side is read back from the radar itself. The light
 * level, map centre and gump manager are global, so the centre is set before a radar is built and
 * the light level is reset around each fixture test. The file tests make their own writable world,
 * because the colour file has to be altered before the constructor reads it.
 */
#include "charwin/radar_gump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "charwin/object_windows.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/presentation.h"
#include "forge/spell_files.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "gumps/surroundings_messages.h"
#include "net/client_sock.h"
#include "platform/video_headless.h"
#include "scene/light_manager.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/map_manager.h"
#include "world/mobile.h"

namespace {
using thelightthingie::SetGlobalLightLevel;

// Splits a 15-bit colour into three 5-bit channels, shades each at the light level and packs them
// again. Bit 0 is forced on, so an expected colour is never 0, even for black: 0 becomes 1.
uint16_t Shaded(uint16_t c, int32_t level) {
    return uint16_t(ShadeChannel(level, (c >> 10) & 31) << 10 | ShadeChannel(level, (c >> 5) & 31) << 5 |
                    ShadeChannel(level, c & 31) | 1);
}
// Expected colour of a land tile. Tile 2 and ids above 0x3FFF take the marker, which is how tests
// ask for it with 0x8001. Full white 0x7FFF is lowered to 243 per channel before shading, not
// after.
uint16_t Land(uint16_t id, int32_t level = 0) {
    uint16_t c = id == 2 || id > 0x3FFF ? CRadarGump::kMarker : forge::ForgedRadarColour(id);
    return Shaded(c == 0x7FFF ? GraphicManager::makePixel(243, 243, 243) : c, level);
}
// Expected colour of a static; item colours start at entry 0x4000 of the radar colours. Hue 0, or
// a hue without an entry, leaves the radar colour as it is.
uint16_t Item(uint16_t graphic, int32_t level = 0, uint16_t hue = 0) {
    uint16_t c = forge::ForgedRadarColour(0x4000u + graphic);
    // A hue takes its colour at the radar colour's red channel.
    if (const HueManager::HueEntry* h = hue ? HueManager::Hue(hue) : nullptr) c = h->colours[(c >> 10) & 31];
    return Shaded(c == 0x7FFF ? GraphicManager::makePixel(243, 243, 243) : c, level);
}

class RadarTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
        SetGlobalLightLevel(0);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        SetGlobalLightLevel(0);
    }
    // The centre must be set first, because the constructor already draws the picture around it.
    // The manager owns the radar from here on, and TearDown deletes it.
    CRadarGump* At(int32_t x, int32_t y) {
        MapManager::SetCenter(x, y, 0, 0);
        auto* r = new CRadarGump(0, 0, CRadarGump::kSmallArt);
        CGumpManager::AddGump(r);
        return r;
    }
    // The picture's pixel of world cell (x, y) as the radar placed it (unwrapped).
    static uint16_t Cell(const CRadarGump* r, int32_t x, int32_t y) { return r->PicturePixel(x - r->cornerX, y - r->cornerY); }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

// A drag keeps 160 pixels of the radar inside the client area (the frame), not the desktop.
TEST_F(RadarTest, ADragKeepsTheRadarOnTheClient) {
    platform::HeadlessVideo video;
    video.desktop = {1920, 1080, 32};
    platform::SetVideoBackend(&video);
    const Size savedFrame = g_frame.size;
    // With a 640 x 480 frame the limits are 480 and 320. The 1920 x 1080 desktop would allow 1760
    // and 920, so the two cannot be confused.
    g_frame.size = {640, 480};
    CRadarGump* r = At(1000, 1000);
    r->HandleLButtonDown(10, 10);
    r->HandleMouseDrag(10 + 2000, 10 + 2000);
    EXPECT_EQ(r->x, 640 - 160);
    EXPECT_EQ(r->y, 480 - 160);
    r->HandleLButtonUp(0, 0);
    g_frame.size = savedFrame;
    // The backend is a local of this test, so the global pointer must not outlive it.
    platform::SetVideoBackend(nullptr);
}

TEST_F(RadarTest, TheSurfaceWrapsAndItsStaticsTakeTheLandsWrap) {
    // The picture is 80 cells wide, so its left edge is 10 - 40 = -30 and the cells left of 0 have
    // to come from the far side of the 5120-wide surface.
    CRadarGump* r = At(10, 996);
    ASSERT_EQ(r->pictureWidth, 80);
    EXPECT_EQ(r->cornerX, -30);
    // x -5 is 5115 of the surface's last block column, -4 its seam wall static.
    EXPECT_EQ(Cell(r, -5, 996), Land(forge::kPlainLandId));
    EXPECT_EQ(Cell(r, -4, 996), Item(forge::kWallGraphic));
    EXPECT_EQ(Cell(r, 3, 996), Land(forge::kWrapLandId));  // tile 2: the marker's shade
    EXPECT_EQ(Cell(r, 3, 1030), Land(0));  // a block the forge left empty: tile 0
}

TEST_F(RadarTest, TheFarAreaShowsOnlyItsOwnCells) {
    // The left edge is 5125 - 40 = 5085, so the picture spans the border at 5120: cells below it
    // show the marker instead of surface land or statics.
    CRadarGump* r = At(5125, 996);
    EXPECT_EQ(Cell(r, 5119, 996), Land(0x8001));  // the marker
    EXPECT_EQ(Cell(r, 5116, 996), Land(0x8001));  // no surface statics there
    EXPECT_EQ(Cell(r, 5120, 996), Land(forge::kSeamLandId));
    r = At(5200, 996);
    for (int32_t c = 0; c < r->pictureWidth; ++c)
        ASSERT_NE(r->PicturePixel(c, 40), 0) << c;  // every cell takes a colour, bit 0 set
}

TEST_F(RadarTest, StaticsAndObjectsStandWhereTheyAreHighest) {
    CRadarGump* r = At(1000, 1000);
    const int32_t bx = forge::kFeatureBlockX * 8, by = forge::kFeatureBlockY * 8;
    std::map<std::pair<int, int>, std::pair<int, uint16_t>> top;  // cell: z + 128, colour
    for (int cy = 0; cy < 8; ++cy)
        for (int cx = 0; cx < 8; ++cx) {
            const forge::ForgedCell land = forge::ForgedCellAt(uint32_t(bx + cx), uint32_t(by + cy));
            top[{cx, cy}] = {land.z + 128, Land(land.id)};
        }
    for (const forge::ForgedStatic& s : forge::ForgedStatics(forge::kFeatureBlockX, forge::kFeatureBlockY)) {
        auto& t = top[{s.x, s.y}];
        // A static wins a tie with the land, and a later static wins a tie with an earlier one.
        // Land at z 0 gives 128, and a static at z 0 also gives 128, so the static's colour
        // replaces it. Graphics from 0x4000 up are expected as graphic 1.
        if (s.z + 128 >= t.first) t = {s.z + 128, Item(s.graphic >= 0x4000 ? 1 : s.graphic, 0, s.hue)};
    }
    for (const auto& [cell, want] : top)
        EXPECT_EQ(Cell(r, bx + cell.first, by + cell.second), want.second) << cell.first << "," << cell.second;
}

TEST_F(RadarTest, ShadingFollowsTheLightLevelAndAGhostSeesNoDark) {
    SetGlobalLightLevel(12);
    CRadarGump* r = At(1000, 1000);
    EXPECT_EQ(Cell(r, 1020, 1020), Land(forge::kPlainLandId, 12));
    // The radar reads the player only when it draws, so a redraw must follow before the shade can
    // change from level 12 to 0.
    pPlayerObject = new CPlayerMobile(0x100, 402, 0);  // a ghost
    CRadarGump::Redraw(r);
    EXPECT_EQ(Cell(r, 1020, 1020), Land(forge::kPlainLandId, 0));
    delete pPlayerObject;
    pPlayerObject = nullptr;
}

TEST_F(RadarTest, ALightChangeRedrawsTheOpenRadarInItsNewShade) {
    CRadarGump* r = At(1000, 1000);
    InstallRadarLightRedraw();
    CClientSock sock;
    const int redraws = r->redrawCount;
    const uint8_t light[] = {0x4F, 12};
    PacketManager::handleGlobalLight({light, sizeof light}, sock);
    EXPECT_EQ(r->redrawCount, redraws + 1);
    EXPECT_EQ(Cell(r, 1020, 1020), Land(forge::kPlainLandId, 12));
    PacketManager::handleGlobalLight({light, sizeof light}, sock);  // the same level: nothing
    EXPECT_EQ(r->redrawCount, redraws + 1);
    // The redraw hook is global; it is taken out so that light changes in later tests do not reach
    // it.
    SetRadarRedraw(nullptr);
}

TEST_F(RadarTest, RefreshWaitsHalfASecondAndTheCentreBlinks) {
    CRadarGump* r = At(1000, 1000);
    // A reference into the window picture, read again after each redraw and blink, so a redraw
    // must keep the same pixel storage.
    uint16_t& centre = r->windowPicture.row(r->height / 2)[r->width / 2];
    EXPECT_EQ(centre, CRadarGump::kWhite);  // every redraw ends white
    const int redraws = r->redrawCount;
    clock_.clock.Advance(499);
    CRadarGump::Refresh(r);
    CRadarGump::Refresh(r);
    EXPECT_EQ(r->redrawCount, redraws);
    clock_.clock.Advance(1);
    CRadarGump::Refresh(r);
    EXPECT_EQ(r->redrawCount, redraws + 1);
    std::string seen;
    for (int i = 0; i < 10; ++i) {
        CRadarGump::BlinkPlayer(r);
        seen += centre == CRadarGump::kWhite ? 'W' : '.';
    }
    EXPECT_EQ(seen, "WWWW.....W");  // back 5 steps after the redraw, white 5 after that
    // Through the manager's tick too.
    GumpManagerHooks& hooks = WindowManagerHooksImpl();
    // The wait counts from the last redraw, and the blinks did not move the clock, so a full 500
    // is needed again.
    clock_.clock.Advance(500);
    hooks.RadarTick(r);
    EXPECT_EQ(r->redrawCount, redraws + 2);
}

TEST_F(RadarTest, TheLayInFillsOnlyMarkerPixelsDiagonally) {
    // Each picture pixel gets the value 1 + k + 100 * b. Rows are 80 wide, less than the factor
    // 100, so a wrong row or column shows up as a wrong value.
    CRadarGump* r = At(1000, 1000);
    // The picture of a known pattern, laid in again.
    for (int32_t b = 0; b < r->pictureHeight; ++b)
        for (int32_t k = 0; k < r->pictureWidth; ++k) r->frames[0]->row(b)[k] = uint16_t(1 + k + 100 * b);
    r->BuildWindowPicture();
    const int32_t W = r->width, H = r->height;
    // A golden 16 x 16 corner of the top vertex: each window pixel from its diagonal e and step k.
    for (int32_t Y = 0; Y < 16; ++Y)
        for (int32_t X = W / 2 - 8; X < W / 2 + 8; ++X) {
            // Along a diagonal going down and right X - Y is constant, so e stays and k grows by
            // 1. Two neighbouring diagonals share picture row b. For X = W/2 - 1, Y = 2: e = 2, k
            // = 2 - 1 = 1, b = 1, so the pixel wanted is 1 + 1 + 100 = 102.
            const int32_t e = W / 2 - 1 - (X - Y), k = Y - (e + 1) / 2, b = e / 2;
            const bool marker = forge::RadarFramePixel(X, Y, forge::kRadarSmallSide) == CRadarGump::kMarker;
            // Only marker pixels of the frame art are open to the picture. Column k = 0 is never
            // laid in, so the top vertex itself keeps its art.
            const bool laid = marker && e >= 0 && e < H && b < r->pictureHeight && k >= 1 && k < r->pictureWidth;
            const uint16_t want = laid ? uint16_t(1 + k + 100 * b) : forge::RadarFramePixel(X, Y, forge::kRadarSmallSide);
            ASSERT_EQ(r->windowPicture.row(Y)[X], want) << X << "," << Y;
        }
}

TEST(RadarFileTest, WithoutItsColourFileTheRadarNamesTheFileAndDrawsBitZero) {
    mvtest::ForgedWorld world(mvtest::ForgedInstall::Access::Writable);
    ASSERT_TRUE(world.ok());
    std::filesystem::remove(world.install().dir() + "/" + forge::kRadarColourFile);
    CGumpManager::startup();
    MapManager::SetCenter(1000, 1000, 0, 0);
    CRadarGump* r = nullptr;
    const std::string log = mvtest::LogDuring([&] { r = new CRadarGump(0, 0, CRadarGump::kSmallArt); });
    EXPECT_NE(log.find("cannot open file 'radarcol.mul'"), std::string::npos) << log;
    // Without the file the colours are zero, and the forced bit 0 turns that into 1.
    EXPECT_EQ(r->PicturePixel(20, 20), 1);
    delete r;
    CGumpManager::shutdown();
}

// An entry takes 2 bytes, so 11 bytes hold entries 0 to 4 and one byte of entry 5. The odd byte
// must not leak into entry 5, and the item entries far behind it stay zero too.
TEST(RadarFileTest, AShortColourFileLeavesTheRestZero) {
    mvtest::ForgedWorld world(mvtest::ForgedInstall::Access::Writable);
    ASSERT_TRUE(world.ok());
    std::filesystem::resize_file(world.install().dir() + "/" + forge::kRadarColourFile, 11);  // 5 entries and a half
    CGumpManager::startup();
    MapManager::SetCenter(1000, 1000, 0, 0);
    auto* r = new CRadarGump(0, 0, CRadarGump::kSmallArt);
    EXPECT_EQ(r->colours[4], forge::ForgedRadarColour(4));
    EXPECT_EQ(r->colours[5], 0);
    EXPECT_EQ(r->colours[0x4000 + 20], 0);
    // This radar was never given to the manager, so the test deletes it itself.
    delete r;
    CGumpManager::shutdown();
}

}  // namespace
