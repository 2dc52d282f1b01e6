// The course map, the spell icons, the quest pointer and the messages that reach them, over the
// item test world (a player wearing a backpack at the view centre).
#include <set>

#include <gtest/gtest.h>

#include "charwin/course_gump.h"
#include "charwin/pointer_gump.h"
#include "charwin/spell_icon_gump.h"
#include "charwin/spell_messages.h"
#include "charwin/spell_table.h"
#include "controls/button_gump.h"
#include "core/gfx/gump_art.h"
#include "core/files/file_manager.h"
#include "forge/spell_files.h"
#include "input/macros.h"
#include "input/speech_throttle.h"
#include "item_world.h"
#include "net/general_messages.h"
#include "net/map_messages.h"
#include "platform/double_click.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "platform/video_headless.h"

namespace {
using namespace itemtest;

// The messages carry serials with the high byte first, so this one shows up in the expected
// packets below as 0x40, 0, 3, 0.
constexpr uint32_t kMap = kItem | 0x300;

// Keeps each text command in the order it was issued, so a test can check both that a cast went
// out and that none did. The two target calls are ignored.
struct RecordingCommands : CommandOutput {
    std::vector<std::pair<int, std::string>> sent;
    void sendTextCommand(int type, const char* text) override { sent.push_back({type, text}); }
    void beginTarget() override {}
    void endTarget() override {}
};

// Builds a map display message: the map's serial, the window art, the world rectangle (x1, y1) to
// (x2, y2) and the picture size in pixels.
Bytes MapDisplay(uint32_t serial, uint16_t art, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t w,
                 uint16_t h) {
    return Msg(0x90).u32(serial).u16(art).u16(x1).u16(y1).u16(x2).u16(y2).u16(w).u16(h).b;
}
// Builds the pin message, which has the same layout in both directions. The tests use command 1 to
// append a pin, 2 to insert, 3 to move, 4 to remove, 5 to clear, 6 to ask for a change of edit
// mode, 7 to set it and 8 to deny it. Coordinates wrap to 16 bits, so -24 travels as 0xFFE8.
Bytes MapPin(uint32_t serial, uint8_t command, uint8_t pin, int32_t x, int32_t y) {
    return Msg(0x56).u32(serial).u8(command).u8(pin).u16(uint16_t(x)).u16(uint16_t(y)).b;
}

// Puts a map item into the player's backpack and drives its window both ways: server messages go
// in through Dispatch, whose result is the text logged meanwhile, and the client's answers are
// read back from the socket's pending bytes. Time moves only when a test advances the clock.
class SpellWindowsTest : public ItemWorld {
  protected:
    void SetUp() override {
        ItemWorld::SetUp();
        g_clientSock = std::make_unique<CClientSock>();
        InstallSpellWindowMessages();
        SetCommandOutput(&commands_);
        // Click advances the clock by 501, one past this limit, so the two values must change
        // together.
        platform::SetDoubleClickTime(500);
        MacroMemoryState() = MacroMemory{};
        Put(kMap, kPack, forge::kMapGraphic);
        ASSERT_NE(MapItem(), nullptr);
    }
    void TearDown() override {
        // The recorder is a member of the fixture, so the global pointer to it has to go before
        // the fixture does.
        SetCommandOutput(nullptr);
        ItemWorld::TearDown();
        g_clientSock.reset();
    }
    // Looks the item up afresh on each call, so a test holds no pointer to an item that may have
    // gone. Gives null when the serial is unknown or is not a map.
    static CMapObj* MapItem() {
        CObj* o = Find(kMap);
        return o && o->IsMap() ? static_cast<CMapObj*>(o) : nullptr;
    }
    // The open window hangs on the map item itself. Null means that the item is missing or has no
    // course window.
    static CCourseGump* Course() {
        CGump* g = MapItem() ? MapItem()->courseGump.get() : nullptr;
        return g && g->IsCourseGump() ? static_cast<CCourseGump*>(g) : nullptr;
    }
    // Opens the window over the world rectangle 0..5120 by 0..4096. Anything queued by the opening
    // is dropped, so that the next Sent() shows only what the test's own step sent. The default
    // picture of 200 x 160 gives a window of 244 x 221.
    CCourseGump* OpenMap(uint16_t w = 200, uint16_t h = 160) {
        Dispatch(MapDisplay(kMap, 5021, 0, 0, 5120, 4096, w, h));
        Sent();
        return Course();
    }
    // Reading also empties the queue: each call returns the bytes queued since the last one. A
    // test that skips a call finds the earlier packet in front of the one it expects.
    Bytes Sent() {
        auto s = g_clientSock->pendingSend();
        Bytes out(s.begin(), s.end());
        g_clientSock->clearPendingForTest();
        return out;
    }
    // A click that the window takes as one once the double-click time has passed.
    void Click(CGump* g, int32_t x, int32_t y) {
        g->HandleLButtonDown(x, y);
        g->HandleLButtonUp(x, y);
        clock_.clock.Advance(501);
        g->HandleMouseIdle();
    }
    // Edit mode is switched by the server's answer, command 7 with 1 in the pin byte. The message
    // finds its window through the map's serial, so the argument is not needed.
    void EditOn(CCourseGump*) { Dispatch(MapPin(kMap, 7, 1, 0, 0)); }
    // The pins in number order, in window coordinates: a pin the server puts at picture (10, 20)
    // reads here as (34, 51).
    static std::vector<std::pair<int, int>> Pins() {
        std::vector<std::pair<int, int>> p;
        for (const CoursePin& c : MapItem()->pins) p.push_back({c.x, c.y});
        return p;
    }
    RecordingCommands commands_;
};

// The window is the picture plus a frame of 44 by 61 pixels. With art 5021 a side of 2048 is still
// accepted and 2049 is not, while art 5022 opens even with 65535 because the message's size is not
// used for it.
TEST_F(SpellWindowsTest, MapDisplayOpensOnlyForAMapItemWithArtFrom5021AndABoundedPicture) {
    const struct {
        uint32_t serial;
        uint16_t art, w, h;
        bool opens;
    } cases[] = {{kMap, 5021, 200, 160, true},     {kMap, 5020, 200, 160, false}, {kPack, 5021, 200, 160, false},
                 {kMap, 5021, 2048, 2048, true},   {kMap, 5021, 2049, 100, false}, {kMap, 5021, 65535, 65535, false},
                 {kMap, 5022, 65535, 65535, true}};  // other art: the art's own size
    for (const auto& c : cases) {
        Dispatch(MapDisplay(c.serial, c.art, 0, 0, 5120, 4096, c.w, c.h));
        CCourseGump* w = Course();
        EXPECT_EQ(w != nullptr, c.opens) << c.art << " " << c.w;
        if (w && c.art == 5021) {
            EXPECT_EQ((std::pair{w->width, w->height}), (std::pair{c.w + 44, c.h + 61}));
        }
        // The window must be gone before the next case, or Course() would still find it and a
        // refused message would look accepted.
        if (w) CGumpManager::DeleteGump(w);
        CGumpManager::FlushClosedGumps();
    }
    EXPECT_NE(Dispatch(MapDisplay(kMap, 5021, 0, 0, 5120, 4096, 4000, 4000)).find("refused"), std::string::npos);
}

// Server coordinates count from the picture's corner, which lies 24 right of and 31 below the
// window's corner. Pin numbers start at 0, so an insert with number 1 lands between the first two
// pins.
TEST_F(SpellWindowsTest, ServerPinsLandAtPictureOffsetsAndEditPinBoundsStayInForce) {
    CCourseGump* w = OpenMap();
    ASSERT_NE(w, nullptr);
    Dispatch(MapPin(kMap, 1, 0, 10, 20));
    Dispatch(MapPin(kMap, 1, 0, 100, 20));
    Dispatch(MapPin(kMap, 2, 1, 50, 60));  // after pin 1
    EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{34, 51}, {74, 91}, {124, 51}}));
    // A move or a removal with a number past the end is dropped, whereas an insert with such a
    // number is clamped and appends.
    Dispatch(MapPin(kMap, 3, 200, 1, 1));  // beyond the count: nothing
    Dispatch(MapPin(kMap, 4, 200, 0, 0));
    EXPECT_EQ(MapItem()->pinCount(), 3);
    Dispatch(MapPin(kMap, 2, 200, 0, 0));  // clamped: at the end
    EXPECT_EQ(Pins().back(), (std::pair{24, 31}));
    // The 16 bits are read as signed: 0xFFE8 is -24 and 0xFFE1 is -31, which the offsets bring to
    // exactly (0, 0).
    Dispatch(MapPin(kMap, 3, 0, 0xFFE8, 0xFFE1));  // picture (-24, -31): the window's corner
    EXPECT_EQ(Pins().front(), (std::pair{0, 0}));
    Dispatch(MapPin(kMap, 5, 0, 0, 0));
    EXPECT_EQ(MapItem()->pinCount(), 0);
    // A byte numbers at most 255 pins: more are refused.
    for (int i = 0; i < 300; ++i) Dispatch(MapPin(kMap, 1, 0, i, 0));
    EXPECT_EQ(MapItem()->pinCount(), 255);
    // A map without its window: ignored.
    CGumpManager::DeleteGump(w);
    // The pins belong to the map item and outlive the window, so the ignored clear leaves all 255
    // in place.
    Dispatch(MapPin(kMap, 5, 0, 0, 0));
    EXPECT_EQ(MapItem()->pinCount(), 255);
}

// The server decides on edit mode: the button only sends a request, and the window changes when
// command 7 arrives. The first denial comes before any window is open, so it must log nothing.
TEST_F(SpellWindowsTest, EditModeFollowsCommandSevenAndDenialShowsOnlyWhileTheWindowIsOpen) {
    EXPECT_EQ(Dispatch(MapPin(kMap, 8, 0, 0, 0)).find("Request to edit denied."), std::string::npos);
    CCourseGump* w = OpenMap();
    ASSERT_NE(w, nullptr);
    CButtonGump* toggle = w->EditButton();
    CButtonGump* clear = w->ClearButton();
    ASSERT_TRUE(toggle && clear);
    EXPECT_EQ(clear->visible, 0);
    // The toggle asks (6) and keeps its state until the answer.
    toggle->HandleLButtonDown(1, 1);
    toggle->HandleLButtonUp(1, 1);
    // Command 6 carries no position. Window point (0, 0) goes through the usual subtraction of 24
    // and 31 and leaves as 0xFFE8, 0xFFE1.
    EXPECT_EQ(Sent(), (Bytes{0x56, 0x40, 0, 3, 0, 6, 0, 0xFF, 0xE8, 0xFF, 0xE1}));
    EXPECT_EQ(toggle->state(), 0);
    EditOn(w);
    EXPECT_EQ(w->editMode, 1);
    EXPECT_EQ(toggle->state(), 1);
    EXPECT_EQ(clear->visible, 1);
    // In edit mode the toggle is centred across the window by the width of art 5017.
    EXPECT_EQ(toggle->x, w->width / 2 - GetGumpSize(5017).width / 2);
    Dispatch(MapPin(kMap, 7, 0, 0, 0));
    EXPECT_EQ(w->editMode, 0);
    EXPECT_EQ(clear->visible, 0);
    EXPECT_NE(Dispatch(MapPin(kMap, 8, 0, 0, 0)).find("Request to edit denied."), std::string::npos);
}

// In edit mode a click does one of three things, by what lies under it: on a pin nothing, near a
// line between two pins an insert, elsewhere an append. Each change is made locally and sent to
// the server in picture coordinates.
TEST_F(SpellWindowsTest, ClicksAppendOnEmptyMapInsertNearALineAndAddNothingOnAPin) {
    CCourseGump* w = OpenMap();
    ASSERT_NE(w, nullptr);
    Click(w, 60, 60);  // not in edit mode: nothing
    EXPECT_EQ(MapItem()->pinCount(), 0);
    EditOn(w);
    Click(w, 60, 60);
    // Window (60, 60) less the offsets (24, 31) is picture (36, 29).
    EXPECT_EQ(Sent(), (Bytes{0x56, 0x40, 0, 3, 0, 1, 0, 0, 36, 0, 29}));
    Click(w, 160, 60);
    Sent();
    Click(w, 60, 60);  // on a pin: nothing
    EXPECT_EQ(MapItem()->pinCount(), 2);
    EXPECT_TRUE(Sent().empty());
    // The line runs from (60, 60) to (160, 60). The new pin takes its middle, (110, 60), and not
    // the clicked point, so picture (86, 29) is sent, with 1 as the number of the new pin.
    Click(w, 110, 65);  // 5 pixels from the line: a pin at its middle after pin 1
    EXPECT_EQ(Sent(), (Bytes{0x56, 0x40, 0, 3, 0, 2, 1, 0, 86, 0, 29}));
    EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{60, 60}, {110, 60}, {160, 60}}));
    // The marker shows over a line and not over a pin.
    w->HandleMouseMove(85, 62);
    // The insert split the line, so the nearest one now runs from x 60 to x 110 and its middle is
    // 85.
    EXPECT_TRUE(w->markerShown);
    EXPECT_EQ((std::pair{w->markerX, w->markerY}), (std::pair{85, 60}));
    w->HandleMouseMove(110, 60);
    EXPECT_FALSE(w->markerShown);
    // A double click adds nothing.
    w->HandleLButtonDown(30, 150);
    w->HandleLButtonUp(30, 150);
    w->HandleLButtonDown(30, 150);
    w->HandleLButtonUp(30, 150);
    // Waiting past the double-click time shows that the first click was dropped and not merely put
    // off.
    clock_.clock.Advance(600);
    w->HandleMouseIdle();
    EXPECT_EQ(MapItem()->pinCount(), 3);
}

// The limit of 50 is for the player's clicks only; server messages can fill a map up to 255 pins.
// The pins go in through EditPin, which takes window coordinates, in five rows of ten.
TEST_F(SpellWindowsTest, FiftyPinsTakeNoClickAndShowNoMarker) {
    CCourseGump* w = OpenMap();
    EditOn(w);
    for (int i = 0; i < 50; ++i) MapItem()->EditPin(1, 0, 30 + (i % 10) * 15, 40 + (i / 10) * 20);
    Sent();
    // This point is far from the pins, which end at x 165 and y 120, so only the count can be what
    // stops the append.
    Click(w, 200, 190);
    EXPECT_EQ(MapItem()->pinCount(), 50);
    EXPECT_TRUE(Sent().empty());
    // Between the pins at x 30 and x 45 on the first row, where a map with fewer pins would show
    // the marker.
    w->HandleMouseMove(37, 40);
    EXPECT_FALSE(w->markerShown);
}

// A drag takes the pin out of the list and remembers its number. Dropping it inside puts it back
// under that number and sends a move; dropping it outside sends a removal. The server hears
// nothing until the button is released.
TEST_F(SpellWindowsTest, ADraggedPinMovesKeepingItsNumberOrGoesWhenDroppedOutside) {
    for (const bool outside : {false, true}) {
        CCourseGump* w = OpenMap();
        EditOn(w);
        // The pins of the first pass stay on the map item after its window is gone, so they are
        // cleared before the second.
        MapItem()->EditPin(5, 0, 0, 0);
        for (int x : {40, 100, 160}) MapItem()->EditPin(1, 0, x, 60);
        Sent();
        w->HandleLButtonDown(100, 60);
        w->HandleMouseDrag(110, 80);  // past the slop: the drag starts
        EXPECT_TRUE(w->Dragging());
        EXPECT_TRUE(w->segmentHidden);
        // The middle pin, number 1, is out of the list while it is held, which leaves the two end
        // pins.
        EXPECT_EQ(MapItem()->pinCount(), 2);
        w->HandleMouseDrag(120, 100);
        // The window is 244 wide, so the outside drop is at x 249.
        const int32_t ux = outside ? w->width + 5 : 120, uy = 100;
        w->HandleLButtonUp(ux, uy);
        if (outside) {
            // The removal names pin 1 and has no position, so the offsets of window (0, 0) fill
            // the coordinates.
            EXPECT_EQ(Sent(), (Bytes{0x56, 0x40, 0, 3, 0, 4, 1, 0xFF, 0xE8, 0xFF, 0xE1}));
            EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{40, 60}, {160, 60}}));
        } else {
            // The drop at (120, 100) is picture (96, 69), and the pin is still number 1.
            EXPECT_EQ(Sent(), (Bytes{0x56, 0x40, 0, 3, 0, 3, 1, 0, 96, 0, 69}));
            EXPECT_EQ(Pins(), (std::vector<std::pair<int, int>>{{40, 60}, {120, 100}, {160, 60}}));
        }
        EXPECT_FALSE(w->Dragging());
        CGumpManager::DeleteAllGumps();  // teardown: no 6 although edit mode is on
        EXPECT_TRUE(Sent().empty());
    }
}

// A close by the player's right click sends command 6 so that the server leaves edit mode too.
// Taking all windows down at once, as in the drag test, sends nothing.
TEST_F(SpellWindowsTest, ClosingInEditModeLeavesItAndTheClearButtonClears) {
    CCourseGump* w = OpenMap();
    EditOn(w);
    MapItem()->EditPin(1, 0, 50, 50);
    BtnCourseClear(w);
    EXPECT_EQ(Sent(), (Bytes{0x56, 0x40, 0, 3, 0, 5, 0, 0xFF, 0xE8, 0xFF, 0xE1}));
    EXPECT_EQ(MapItem()->pinCount(), 0);
    w->HandleRButtonUp(5, 5);
    EXPECT_EQ(Sent(), (Bytes{0x56, 0x40, 0, 3, 0, 6, 0, 0xFF, 0xE8, 0xFF, 0xE1}));
    EXPECT_EQ(MapItem()->courseGump.get(), nullptr);
}

// CourseDensityCounts fills one land count for each picture cell and returns the highest. Counts
// are bytes, so 300 pixels in one cell stop at 255 and do not wrap to 44.
TEST_F(SpellWindowsTest, AZeroWidthSourceStillDrawsAndLandCountsCapAt255) {
    // 300 land pixels in one row of a 300 x 1 image all fall into one cell of a 1 x 1 picture.
    std::vector<uint8_t> rle = forge::DensityBytes(300, 1, [](int, int) { return true; });
    CourseDensityWindow win = CourseSourceWindow(rle.data(), rle.size(), 0, 0, 5120, 4096, 1, 1);
    std::vector<uint8_t> counts;
    EXPECT_EQ(CourseDensityCounts(rle.data(), rle.size(), win, counts), 255);
    EXPECT_EQ(counts, (std::vector<uint8_t>{255}));
    // x1 == x2: no pixel counts, the picture still draws.
    win = CourseSourceWindow(rle.data(), rle.size(), 100, 0, 100, 4096, 10, 10);
    // The result is 1 although all 100 cells are 0, so a caller can scale by it without dividing
    // by zero.
    EXPECT_EQ(CourseDensityCounts(rle.data(), rle.size(), win, counts), 1);
    EXPECT_EQ(counts, std::vector<uint8_t>(100, 0));
    // The same empty rectangle through the whole path, from the message to an open window.
    Dispatch(MapDisplay(kMap, 5021, 100, 0, 100, 4096, 100, 80));
    EXPECT_NE(Course(), nullptr);
}

// With a picture as large as the source, each cell takes exactly one pixel and the highest count
// is 1. The steps of 7 and 5 only sample the picture to keep the loop short.
TEST_F(SpellWindowsTest, TheForgedIslandReadsBackPixelForPixel) {
    const std::vector<uint8_t> file = FileManager::load(forge::kDensityFile);
    ASSERT_FALSE(file.empty());
    const int W = forge::kDensityWidth, H = forge::kDensityHeight;
    const CourseDensityWindow win = CourseSourceWindow(file.data(), file.size(), 0, 0, 5120, 4096, W, H);
    std::vector<uint8_t> counts;
    EXPECT_EQ(CourseDensityCounts(file.data(), file.size(), win, counts), 1);
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 5)
            ASSERT_EQ(counts[size_t(y) * size_t(W) + size_t(x)], forge::DensityLand(x, y) ? 1 : 0) << x << "," << y;
    // The whole world in half the pixels a side: each cell counts its 2 x 2 block's land, 4 in the
    // island's middle down to 1 at its coast, so the picture shows each density.
    const CourseDensityWindow half = CourseSourceWindow(file.data(), file.size(), 0, 0, 5120, 4096, W / 2, H / 2);
    EXPECT_EQ(CourseDensityCounts(file.data(), file.size(), half, counts), 4);
    std::set<int> seen;
    for (int y = 0; y < H / 2; y += 3)
        for (int x = 0; x < W / 2; x += 5) {
            const int got = counts[size_t(y) * size_t(W / 2) + size_t(x)];
            ASSERT_EQ(got, forge::DensityRing(2 * x, 2 * y)) << x << "," << y;
            seen.insert(got);
        }
    // Without this check the loop could agree with DensityRing while its sample points missed some
    // densities.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

// A header that makes no sense, or data that ends early, must neither crash nor hang the walk.
// Where nothing could be counted the result is still 1.
TEST_F(SpellWindowsTest, BadDensityFilesStopTheWalk) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t highest;
    } cases[] = {
        {"W 0", {0, 0, 0, 0, 4, 0, 0, 0, 0x84}, 1},
        {"H negative", {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x84}, 1},
        {"cut short", {4, 0, 0, 0, 4, 0, 0, 0, 0x82}, 1},  // 2 of 16 pixels, then the end
        {"huge W x H in 64 bits", {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}, 127},
        {"header only", {4, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        const CourseDensityWindow win = CourseSourceWindow(c.bytes.data(), c.bytes.size(), 0, 0, 5120, 4096, 4, 4);
        std::vector<uint8_t> counts;
        EXPECT_EQ(CourseDensityCounts(c.bytes.data(), c.bytes.size(), win, counts), c.highest) << c.what;
    }
}

// Pressing an icon can start a drag, a single click or a double click, and only the last casts.
// The window is not disposable, so closing the disposable ones leaves it open.
TEST_F(SpellWindowsTest, IconsCastOnADoubleClickOnlyAndDragWithoutCasting) {
    CSpellIconGump* icon = OpenSpellIcon(100, 100, 17);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width % 8, 0);
    EXPECT_GE(icon->width, forge::kSpellIconSize);
    EXPECT_FALSE(icon->IsDisposable());
    EXPECT_EQ(OpenSpellIcon(10, 10, 17), icon);  // one a spell: moved, not made again
    EXPECT_EQ((std::pair{icon->x, icon->y}), (std::pair{10, 10}));
    // Spells are numbered 0 to 63, so 64 is the first number refused.
    EXPECT_EQ(OpenSpellIcon(0, 0, 64), nullptr);
    Click(icon, 5, 5);  // press and release: nothing
    EXPECT_TRUE(commands_.sent.empty());
    icon->HandleLButtonDown(5, 5);
    // The window follows the pointer's movement from the press: from (5, 5) to (25, 15) is 20
    // right and 10 down, which takes it from (10, 10) to (30, 20).
    icon->HandleMouseDrag(25, 15);
    clock_.clock.Advance(600);
    icon->HandleMouseIdle();
    icon->HandleLButtonUp(25, 15);
    EXPECT_EQ((std::pair{icon->x, icon->y}), (std::pair{30, 20}));
    EXPECT_TRUE(commands_.sent.empty());
    // The clock does not move between the two clicks, so they count as a double click.
    icon->HandleLButtonDown(5, 5);
    icon->HandleLButtonUp(5, 5);
    icon->HandleLButtonDown(5, 5);
    icon->HandleLButtonUp(5, 5);
    // The command carries the spell number counted from 1, so spell 17 goes out as "18", while the
    // macro memory keeps 17.
    EXPECT_EQ(commands_.sent, (std::vector<std::pair<int, std::string>>{{0x56, "18"}}));
    EXPECT_EQ(MacroMemoryState().lastSpell, 17);
    // The desktop's maker: the open icon is moved, not doubled.
    EXPECT_EQ(MakeSpellIconWindow(1, 2, 17), nullptr);
    EXPECT_EQ((std::pair{icon->x, icon->y}), (std::pair{1, 2}));
    EXPECT_EQ(SpellOfIcon(icon), 17);
    CGumpManager::CloseDisposableGumps();
    EXPECT_EQ(FindSpellIcon(17), icon);
}

// Checks that each of the 64 entries has a bracketed part in its text and that each letter of its
// reagents is known. Numbers outside the table give null or a "Bad" name.
TEST_F(SpellWindowsTest, TheSpellTableFillsTheMacrosNames) {
    FillSpellNameTable();
    ASSERT_EQ(SpellNameTable().size(), 64u);
    for (int s = 0; s < 64; ++s) {
        const SpellTable::SpellEntry* e = SpellTable::Spell(s);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(std::string(e->text).find(" ("), std::string::npos) << s;
        for (const char* r = e->reagents; *r; ++r) EXPECT_STRNE(SpellTable::ReagentName(*r), "Bad reagent") << s;
    }
    EXPECT_EQ(SpellTable::Spell(64), nullptr);
    EXPECT_EQ(SpellTable::SpellName(0), "Kindle");
    EXPECT_STREQ(SpellTable::CircleName(6), "Sixth Circle");
    EXPECT_STREQ(SpellTable::CircleName(0), "Bad Circle");
    EXPECT_STREQ(SpellTable::CircleName(9), "Bad Circle");
    EXPECT_STREQ(SpellTable::ReagentName('9'), "Bad reagent");
    // Spells count from 0 and circles from 1, with eight spells to a circle: 47 / 8 is 5, plus 1
    // is 6.
    EXPECT_EQ(SpellTable::CircleOf(47), 6);
}

// Sub-command 1 fills five key slots and sub-command 2 adds one key. Taking a key empties its slot
// without moving the others, so the added key lands in slot 0 while slot 1 keeps 0xA2.
TEST_F(SpellWindowsTest, WalkKeysWaitForThePlayerAndAddFillsTheFirstFreeSlot) {
    Msg keys(0xBF, true);
    keys.u16(1);
    for (uint32_t k = 1; k <= 5; ++k) keys.u32(0xA0 + k);
    Msg add(0xBF, true);
    add.u16(2).u32(0xB0);
    CPlayerMobile* player = pPlayerObject;
    pPlayerObject = nullptr;
    Dispatch(keys.Var());  // before the player: nothing
    pPlayerObject = player;
    EXPECT_EQ(player->walkKeys[0], 0u);
    Dispatch(keys.Var());
    EXPECT_EQ(player->TakeWalkKey(), 0xA1u);  // the next walk carries the first key
    Dispatch(add.Var());
    EXPECT_EQ(player->walkKeys[0], 0xB0u);
    // Short sub-commands are logged and skipped.
    Msg shortKeys(0xBF, true);
    shortKeys.u16(1).u32(7);
    // 25 bytes are the 3 of id and length, 2 of sub-command and five keys of 4. This message has
    // only 9 and must change no slot.
    EXPECT_NE(Dispatch(shortKeys.Var()).find("needs 25 bytes"), std::string::npos);
    EXPECT_EQ(player->walkKeys[1], 0xA2u);
}

// The mail has three fields of 32 bytes, address, name and subject, followed by the body. With no
// sink set it is only logged.
TEST_F(SpellWindowsTest, AHelpMailReachesTheSinkBoundedAndIsNeverSentByDefault) {
    struct Sink : HelpMailSink {
        std::vector<HelpMail> mails;
        void HelpMailArrived(const HelpMail& m) override { mails.push_back(m); }
    } sink;
    Msg m(0xBF, true);
    m.u16(3);
    // A full field has no terminator. The reader has to stop at 32 bytes, or the address would run
    // on into the name.
    const std::string longAddress(40, 'a');  // no zero within its 32 bytes
    for (char c : longAddress.substr(0, 32)) m.u8(uint8_t(c));
    for (char c : std::string("Name")) m.u8(uint8_t(c));
    for (int i = 4; i < 32; ++i) m.u8(0);
    for (char c : std::string("Subj")) m.u8(uint8_t(c));
    m.u8(0);
    for (int i = 5; i < 32; ++i) m.u8(0);
    for (char c : std::string("Body text")) m.u8(uint8_t(c));
    const Bytes mail = m.Var();
    EXPECT_NE(Dispatch(mail).find("not sent"), std::string::npos);
    EXPECT_TRUE(Sent().empty());
    SetHelpMailSink(&sink);
    Dispatch(mail);
    Dispatch(Head(mail, 20));  // cut inside the address: skipped
    // The sink is a local object and a failed ASSERT returns at once, so the global pointer is
    // cleared before the checks.
    SetHelpMailSink(nullptr);
    ASSERT_EQ(sink.mails.size(), 1u);
    EXPECT_EQ(sink.mails[0].address, std::string(32, 'a'));
    EXPECT_EQ(sink.mails[0].name, "Name");
    EXPECT_EQ(sink.mails[0].subject, "Subj");
    EXPECT_EQ(sink.mails[0].body, "Body text");
}

// Each editor message is sent at its table length, or at 65535, the most a 16-bit length can
// state. Nothing may be logged, opened, changed or answered.
TEST_F(SpellWindowsTest, EditorMessagesOfAnyLengthChangeNothing) {
    OpenMap();
    MapItem()->EditPin(1, 0, 5, 5);
    const size_t windows = size_t(CountWindows([](CGump*) { return true; }));
    for (uint8_t id : kEditorIds) {
        Bytes m;
        const uint16_t fixed = PacketLengthOf(id);
        if (!IsVariableLength(id)) {
            m.assign(size_t(fixed), 0x5A);
            m[0] = id;
        } else {
            m.assign(65535, 0xA5);
            m[0] = id, m[1] = 0xFF, m[2] = 0xFF;
        }
        EXPECT_TRUE(Dispatch(m).empty()) << int(id);
    }
    EXPECT_EQ(size_t(CountWindows([](CGump*) { return true; })), windows);
    EXPECT_EQ(MapItem()->pinCount(), 1);
    EXPECT_TRUE(Sent().empty());
}

// A non-zero first byte shows the pointer and zero hides it. The window is kept when hidden and
// used again, so the same object must come back.
TEST_F(SpellWindowsTest, QuestArrowMakesOnePointerHidesAndClampsItsArt) {
    const Bytes on = Msg(0xBA).u8(5).u16(1010).u16(1000).b;  // active 5: the table's last row
    Dispatch(on);
    auto* p = static_cast<CPointerGump*>(CGumpManager::Singles().pointer.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->visible, 1);
    p->Update();
    EXPECT_EQ(p->shownArt, 4503) << "ten cells east of the player";
    // The arrow takes no mouse hits, so clicks go to whatever lies beneath it.
    EXPECT_FALSE(p->HitTest(1, 1));
    Dispatch(Msg(0xBA).u8(0).u16(0).u16(0).b);
    EXPECT_EQ(p->visible, 0);
    Dispatch(on);
    EXPECT_EQ(CGumpManager::Singles().pointer.get(), p);
    CGumpManager::CloseDisposableGumps();
    EXPECT_EQ(CGumpManager::Singles().pointer.get(), p);
}

TEST_F(SpellWindowsTest, PointerArtByHeadingAndItsBlink) {
    // A full turn is 256 steps, split into eight arts of 32 steps each. Heading 0 starts at 4501,
    // so 223 / 32 = 6 gives 4507, the last eighth from 224 wraps to 4500, and 256 is 0 again.
    const struct {
        int heading, art;
    } edges[] = {{0, 4501}, {31, 4501}, {32, 4502}, {64, 4503}, {223, 4507}, {224, 4500}, {255, 4500}, {256, 4501}};
    for (const auto& c : edges) EXPECT_EQ(CPointerGump::ArtForHeading(c.heading, 1), c.art) << c.heading;
    EXPECT_EQ(CPointerGump::BaseArt(-3), 4500);
    EXPECT_EQ(CPointerGump::BaseArt(5), 4500);
    // What the arrow shows after its update: the art of the heading from the player to the target.
    const struct {
        int32_t dx, dy, art;
    } targets[] = {{0, -10, 4501}, {10, 0, 4503}, {10, 10, 4504}, {0, 10, 4505}, {-10, 0, 4507}, {-10, -10, 4500}};
    for (const auto& t : targets) {
        auto* p = new CPointerGump(kCentre + t.dx, kCentre + t.dy, 1);
        CGumpManager::AddGump(p);
        p->Update();
        EXPECT_EQ(p->shownArt, t.art) << t.dx << "," << t.dy;
        CGumpManager::DeleteGump(p);
        CGumpManager::FlushClosedGumps();
    }
    auto* p = new CPointerGump(kCentre + 5, kCentre, 1);
    CGumpManager::AddGump(p);
    std::string blinks;
    for (int i = 0; i < 23; ++i) {
        p->Update();
        blinks += p->blinkDrawn ? '*' : '.';
    }
    // One update in eleven sets the blink: the 11th and the 22nd of these 23.
    EXPECT_EQ(blinks, "..........*..........*.");
}

// Over the scene, the quest arrow and a spell icon leave it where their pictures are clear: the
// arrow's art around the arrow, the icon's padding to a multiple of 8 (they once stood in black).
TEST_F(SpellWindowsTest, TheArrowAndTheIconsLetTheSceneShowThroughTheirClearPixels) {
    struct InGame : PresentationHost {
        bool isInGame() override { return true; }
    } host;
    ResetPresentationForTest();
    SetFillTestPattern(false);
    SetPresentationHost(&host);
    platform::HeadlessVideo video;
    platform::SetVideoBackend(&video);
    ASSERT_TRUE(video.CreateWindow("t", 640, 480, true));
    g_frame.size = {640, 480};
    // With the ring starting at 0, a screen pixel is simply at y * 640 + x in the surface, as the
    // check below reads it.
    g_frame.ringStart = 0;
    CGumpManager::RecreateDrawContext();
    ASSERT_TRUE(CGumpManager::DrawContextReady());
    // Any value but 0 would serve, as 0 marks a clear pixel in the windows' pictures.
    constexpr uint16_t kScene = 0x1234;
    std::fill(g_frame.surface.data(), g_frame.surface.data() + g_frame.surface.count(), kScene);
    auto* arrow = new CPointerGump(kCentre + 5, kCentre, 1);
    CGumpManager::AddGump(arrow);
    arrow->Update();
    CSpellIconGump* icon = OpenSpellIcon(300, 200, 3);
    ASSERT_NE(icon, nullptr);
    CGumpManager::DrawAllGumps({0, 0, 640, 480}, 0);
    for (CGump* g : {static_cast<CGump*>(arrow), static_cast<CGump*>(icon)}) {
        SCOPED_TRACE(g->debugName);
        const Bitmap16& f = *g->frames[0];
        int clear = 0, wrong = 0;
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x) {
                if (f.row(y)[x] != 0) continue;
                ++clear;
                const int32_t sx = g->x + x, sy = g->y + y;
                // Parts of a window beyond the screen have no surface pixel to compare, and
                // reading one would leave the buffer.
                if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
                if (g_frame.surface.data()[size_t(sy) * 640 + size_t(sx)] != kScene) ++wrong;
            }
        // A picture without clear pixels would pass the next check without testing anything.
        EXPECT_GT(clear, 0) << "the picture has clear pixels";
        EXPECT_EQ(wrong, 0) << "clear pixels drawn over the scene";
    }
    // The windows go first, while the video backend still exists. Host and backend are locals, so
    // their global pointers are cleared before the test returns.
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    ResetPresentationForTest();
    SetPresentationHost(nullptr);
    platform::SetVideoBackend(nullptr);
}

// The view's corner puts the player at the view's centre: a near target's arrow stands at its cell,
// a far one at the edge on its side, with and without the view's offset on the screen.
TEST_F(SpellWindowsTest, AFarTargetStandsAtTheViewsEdgeWithAndWithoutTheOffset) {
    const int32_t vw = GraphicManager::getGameplayWindowPixelWidth();
    const int32_t vh = GraphicManager::getGameplayWindowPixelHeight();
    const Point player = GraphicManager::worldToScreen({kCentre, kCentre}, MapManager::kMapWidth, {0, 0});
    const Point cornerBefore = DrawManager::ViewCorner();
    // Taking half the view's size from the player's world pixel puts the player in the middle, so
    // an arrow's edge depends only on the target's direction.
    DrawManager::SetViewCorner({player.x - vw / 2, player.y - vh / 2});
    enum { kAtCell = -1, kLow = -2, kHigh = -3 };
    const struct {
        // Screen x follows dx - dy and screen y follows dx + dy. So (400, -400) lies far to the
        // right at the player's height, and (-400, -400) straight above.
        int32_t dx, dy, x, y;  // x, y: kAtCell, or the view's low or high edge
    } cases[] = {{2, 1, kAtCell, kAtCell},   {400, -400, kHigh, kAtCell}, {-400, 400, kLow, kAtCell},
                 {-400, -400, kAtCell, kLow}, {400, 400, kAtCell, kHigh}};
    for (const Point offset : {Point{0, 0}, Point{40, 30}}) {
        const Point before = g_gameAreaOffset;
        g_gameAreaOffset = offset;
        for (const auto& c : cases) {
            auto* p = new CPointerGump(kCentre + c.dx, kCentre + c.dy, 1);
            CGumpManager::AddGump(p);
            p->Update();
            const Point cell = GraphicManager::worldToScreen({kCentre + c.dx, kCentre + c.dy}, MapManager::kMapWidth,
                                                             DrawManager::ViewCorner());
            // At the high edge the arrow's own size is taken off, so that all of it stays inside
            // the view. The offset moves the view's edges and the cell alike.
            const int32_t wantX = c.x == kLow ? offset.x : c.x == kHigh ? offset.x + vw - p->width : offset.x + cell.x;
            const int32_t wantY = c.y == kLow ? offset.y : c.y == kHigh ? offset.y + vh - p->height : offset.y + cell.y;
            EXPECT_EQ((std::pair{p->x, p->y}), (std::pair{wantX, wantY})) << c.dx << "," << c.dy << " offset " << offset.x;
            CGumpManager::DeleteGump(p);
            CGumpManager::FlushClosedGumps();
        }
        g_gameAreaOffset = before;
    }
    // Corner and offset are globals that other tests share. The loop uses only EXPECT, so a failed
    // check still reaches the lines that restore them.
    DrawManager::SetViewCorner(cornerBefore);
}

}  // namespace
