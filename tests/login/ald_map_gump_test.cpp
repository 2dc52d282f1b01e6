// The starting-city map, the tutorial pages and the creation request on the forged install: the
// offered cities and the hit rule, presses on a stepped clock, the city texts, paging with the
// missing third page, and the 0x00 bytes that go once per creation.
#include "login/ald_map_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/text/language_manager.h"
#include "dialogs/text/waiting_gump.h"
#include "forge/city_files.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"
#include "login/login_connect.h"
#include "login/login_gump.h"
#include "login/login_messages.h"
#include "login/login_state.h"
#include "login/tutorial_gump.h"
#include "net/client_sock.h"
#include "platform/double_click.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Shared setting for the tests: a working folder of its own, nine listed cities, a socket whose
// queued bytes can be read, and a clock that the tests move. Most tests open the map through the
// login state, press on city names, then run the accept or tutorial actions directly and look at
// the state, the waiting box and the queued bytes.
class CreationMapTest : public mvtest::ForgedArtUnicodeSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        std::filesystem::current_path(mvtest::MakeTempDir("city_map"));  // the accept saves settings
        LanguageManager::startup();
        LanguageManager::setUserLanguageCodeString("enu");
        CGumpManager::startup();
        Login::ResetStateForTest();
        // Every timed step below depends on this 300: waits of 350 or 400 fall outside a double
        // click and a wait of 100 falls inside it.
        platform::SetDoubleClickTime(300);
        g_clientSock = std::make_unique<CClientSock>();
        SetCities(9);
    }
    void TearDown() override {
        // Gumps lose focus, are deleted and are flushed while the gump manager still runs; the
        // language tables and the socket go only after them.
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        LanguageManager::shutdown();
        g_clientSock.reset();
        platform::SetDoubleClickTime(0);
        Login::ResetStateForTest();
        // g_settings outlives the test, and a sent creation writes the character's name into it,
        // so both fields are put back by hand for the next test.
        g_settings.DefaultChar = 0;
        g_settings.PlayerName.clear();
        std::filesystem::current_path(mvtest::WorkFolder());
    }
    // Replaces the server's list with n cities. The byte stored for position i is 20 + i, so a
    // position and its byte are never equal: position 4 must appear in a request as 24, and a
    // mix-up of the two shows.
    static void SetCities(size_t n) {
        Login::state().cities.clear();
        for (size_t i = 0; i < n; ++i) Login::state().cities.push_back({uint8_t(20 + i), "City"});
    }
    // Opens the map the way the login road does and reads it back from the state. When the wanted
    // choice differs from the map's own, the field is changed and the map redrawn so that its
    // picture agrees. Returns null if the state holds no map.
    static CAldMapGump* Map(bool advanced = false) {
        Login::OpenCityMapScreen();
        auto* map = dynamic_cast<CAldMapGump*>(Login::state().cityMap.get());
        if (map && advanced != map->advanced) {
            map->advanced = advanced;
            map->Redraw();
        }
        return map;
    }
    // Builds a character selection with one character per given slot, in the order given, and puts
    // it in the state, where the slot search finds it. The order matters to a test that changes
    // one entry of slotIndex.
    static CLoginGump* Selection(std::vector<int32_t> slots) {
        auto* g = new CLoginGump();
        CGumpManager::AddGump(g);
        Login::state().charSelect = GumpHandle(g);
        for (int32_t s : slots) g->AddCharacter(("C" + std::to_string(s)).c_str(), "", s);
        return g;
    }
    // A point inside the name of a city position (map coordinates).
    static Point OnName(int32_t position) {
        const MapCity& c = CAldMapGump::kCityTable[size_t(position)];
        // The name box starts at c.x and reaches one text height above and below c.y, so two to
        // the right on the same row lies well inside it.
        return {c.x + 2, c.y};
    }
    // Press and release at the same clock time. Two calls with no clock step beyond the
    // double-click time between them form a double click, which accepts the city instead of only
    // choosing it.
    static void Click(CAldMapGump* map, Point p) {
        map->HandleLButtonDown(p.x, p.y);
        map->HandleLButtonUp(p.x, p.y);
    }
    // Empties the queue after copying it, so each call returns just the bytes queued since the
    // previous one. This is how the tests show that a second action sent nothing.
    static Bytes TakeSent() {
        auto s = g_clientSock->pendingSend();
        Bytes b(s.begin(), s.end());
        g_clientSock->clearPendingForTest();
        return b;
    }
    // Gives an empty string both when no box is open and when the open gump is of another type.
    static std::string BoxText() {
        auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
        return box ? box->text : "";
    }
    // Sets just the name, the stats and the skills; sex, hues and items stay as the state holds
    // them. The skill numbers 3, 42 and 14 also decide which tutorial pages appear, so changing
    // them changes the paging test's expected lists.
    static void FillValidRequest() {
        Login::CreationRequest& r = Login::state().creation;
        r.name = "Tamsin";
        r.strength = 30, r.dexterity = 20, r.intelligence = 15;
        r.skills = {{{3, 50}, {42, 30}, {14, 20}}};
    }
    // Members are built before SetUp and destroyed after TearDown, so the clock and the text
    // windows cover the whole life of the gumps.
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows textWindows_;
};

// A city is offered when the server listed its position and, without the advanced choice, when it
// is also one of 1 to 4. With two listed and no advanced choice, positions 0 and 1 meet 1 to 4 in
// position 1 alone. The chosen city is 2 if offered, else the first offered, else 0.
TEST_F(CreationMapTest, OfferedCitiesFollowTheAdvancedChoiceAndTheServersList) {
    struct Case {
        bool advanced;
        size_t listed;
        std::vector<int32_t> offered;
        int32_t chosen;
    };
    const Case cases[] = {
        {false, 9, {1, 2, 3, 4}, 2},
        {true, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 2},
        {true, 2, {0, 1}, 0},  // the server listed two: 2 is not offered, the first offered is
        {false, 2, {1}, 1},
        {false, 1, {}, 0},  // nothing offered: position 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.advanced) + " " + std::to_string(c.listed));
        SetCities(c.listed);
        // Built directly, so the choice is known to the constructor and the starting city is
        // picked under it; changing the field afterwards would not test that pick.
        auto* map = new CAldMapGump(nullptr, CAldMapGump::kMapArt, c.advanced);
        CGumpManager::AddGump(map);
        std::vector<int32_t> offered, hit;
        for (int32_t i = 0; i < CAldMapGump::kCities; ++i) {
            if (map->IsOffered(i)) offered.push_back(i);
            // Each of the city positions is probed, offered or not, so an equal list also shows
            // that the names of cities not offered do not answer as themselves.
            if (map->CityAt(OnName(i).x, OnName(i).y) == i) hit.push_back(i);
        }
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(hit, c.offered);
        EXPECT_EQ(map->chosen, c.chosen);
        CGumpManager::DeleteGump(map);
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(CreationMapTest, TheHitRuleTakesTheNameBoxAboveAndBelowItsPosition) {
    // Position 5 is offered only with the advanced choice; without it each of these points would
    // miss.
    CAldMapGump* map = Map(true);
    ASSERT_NE(map, nullptr);
    const MapCity& c = CAldMapGump::kCityTable[5];
    const auto info = FontManager::CalcInfo(CAldMapGump::kNameFont, c.name);
    ASSERT_TRUE(info);
    const int32_t w = info->size.width, h = info->size.height;
    // The edges belong to the box: x runs from c.x to c.x + w and y from c.y - h to c.y + h. One
    // step beyond each of the four sides gives -1.
    const struct {
        Point p;
        int32_t city;
    } cases[] = {
        {{c.x, c.y}, 5},         {{c.x + w, c.y + h}, 5}, {{c.x, c.y - h}, 5},   {{c.x - 1, c.y}, -1},
        {{c.x + w + 1, c.y}, -1}, {{c.x, c.y + h + 1}, -1}, {{c.x, c.y - h - 1}, -1},
    };
    for (const auto& k : cases) EXPECT_EQ(map->CityAt(k.p.x, k.p.y), k.city) << k.p.x << "," << k.p.y;
    // The window takes points 200 to the right of and 150 below its frame.
    EXPECT_TRUE(map->HitTest(639 + 200, 479 + 150));
    // For the frame 640 wide, x 839 is still taken and 840 is the first refused. The y of 10 is
    // well inside, so the refusal comes from x alone.
    EXPECT_FALSE(map->HitTest(640 + 200, 10));
}

// Compares the map's own text box with a reference box that gets its rectangle first and its text
// second. Place, content height, pixels and scroll bar must agree, so the order in which the map
// does these steps may not show on screen.
TEST_F(CreationMapTest, TheCityTextBoxShowsWhatABoxPlacedBeforeItsTextShows) {
    CAldMapGump* map = Map();
    ASSERT_NE(map, nullptr);
    for (int32_t city : {2, 4}) {
        SCOPED_TRACE(city);
        // City 2 is already chosen when the map opens, so only city 4 needs a press.
        if (city != map->chosen) Click(map, OnName(city));
        // Read again in each round, because choosing another city replaces the box and a pointer
        // kept from the last round would be stale.
        const HTMLBox* box = map->textBox;
        ASSERT_NE(box, nullptr);
        const std::optional<std::u16string> text = LoadCityText(city);
        ASSERT_TRUE(text);
        auto* placedFirst = new HTMLBox(map, 0, CAldMapGump::kTextBoxFlags, 0);
        CGumpManager::AddGump(placedFirst, map);
        const Rect r = CAldMapGump::kTextBoxRect;
        placedFirst->SetRect(r.left, r.top, r.width(), r.height());
        placedFirst->SetHTML(*text);
        EXPECT_EQ(box->x, placedFirst->x);
        EXPECT_EQ(box->y, placedFirst->y);
        EXPECT_EQ(box->contentHeight, placedFirst->contentHeight);
        EXPECT_TRUE(box->frames[0]->pixels == placedFirst->frames[0]->pixels);
        // The parts are checked before they are used below. It also requires both texts to be long
        // enough for a scroll bar with a thumb.
        ASSERT_TRUE(box->scrollBar && placedFirst->scrollBar && box->scrollBar->thumb && placedFirst->scrollBar->thumb);
        EXPECT_EQ(box->scrollBar->height, placedFirst->scrollBar->height);
        EXPECT_EQ(box->scrollBar->thumb->y, placedFirst->scrollBar->thumb->y);
        EXPECT_TRUE(box->scrollBar->frames[0]->pixels == placedFirst->scrollBar->frames[0]->pixels);
        CGumpManager::DeleteGump(placedFirst);
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(CreationMapTest, StartsOnCityTwoWithItsTextAndAPressChoosesAnother) {
    CAldMapGump* map = Map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->chosen, 2);
    EXPECT_EQ(map->chosenName, "Thornvale");
    ASSERT_NE(map->textBox, nullptr);
    HTMLBox* first = map->textBox;
    Click(map, OnName(4));
    EXPECT_EQ(map->chosen, 4);
    EXPECT_EQ(map->chosenName, "Vessary");
    EXPECT_NE(map->textBox, first) << "a new box for the new city";
    // The marker of the chosen city is the chosen art; the name's hue is the chosen one.
    const Bitmap16& f = *map->frames[0];
    const MapCity& c = CAldMapGump::kCityTable[4];
    // The marker's top left corner stands on the city's position, so the frame's pixel at (c.x +
    // 5, c.y + 5) must equal the art's pixel (5, 5). The frame is stored row by row, 640 pixels
    // each.
    EXPECT_EQ(f.pixels[size_t(c.y + 5) * 640 + size_t(c.x + 5)], GetGumpPixel(CAldMapGump::kChosenMarkerArt, {5, 5}));
    const MapCity& other = CAldMapGump::kCityTable[1];
    EXPECT_EQ(f.pixels[size_t(other.y + 5) * 640 + size_t(other.x + 5)], GetGumpPixel(CAldMapGump::kMarkerArt, {5, 5}));
    // A press on a city that is not offered (position 0 without the advanced choice) changes nothing.
    Click(map, OnName(0));
    EXPECT_EQ(map->chosen, 4);
}

// A city whose block is empty (or missing) has no description: the previous city's goes.
TEST_F(CreationMapTest, ACityWithoutTextLeavesNoOtherCitysText) {
    CAldMapGump* map = Map();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->textBox, nullptr);
    // A handle is kept instead of the pointer: it gives null once the box is gone, so it can still
    // be asked after the deletion.
    const GumpHandle shown = map->textBox->handle();
    map->SetCityText(std::nullopt);
    EXPECT_EQ(shown.get(), nullptr) << "the previous city's text stays on screen";
    EXPECT_EQ(map->textBox, nullptr);
    // Text after a cleared box must build a new one; the cleared state is not final.
    map->SetCityText(u"Again");
    EXPECT_NE(map->textBox, nullptr);
}

TEST_F(CreationMapTest, ADoubleClickAcceptsAndALongPressDoesNot) {
    FillValidRequest();
    CAldMapGump* map = Map();
    ASSERT_NE(map, nullptr);
    // Held past the double-click time, then a quick second press: not a double click.
    map->HandleLButtonDown(OnName(3).x, OnName(3).y);
    clock_.clock.Advance(350);
    map->HandleMouseIdle();
    // The idle call is what brings the held time into longPress: 350 held against a limit of 300
    // is full, 1.0.
    EXPECT_EQ(map->longPress, 1.0f);
    map->HandleLButtonUp(OnName(3).x, OnName(3).y);
    EXPECT_FALSE(Login::state().tutorial);
    // This press follows the release at once, yet it must not pair with the long press before it.
    Click(map, OnName(3));
    clock_.clock.Advance(350);  // the second press comes too late
    map->HandleMouseIdle();
    Click(map, OnName(3));
    EXPECT_FALSE(Login::state().tutorial);
    // Two presses within the time: the accept runs at the release (the forged first page exists).
    clock_.clock.Advance(350);
    map->HandleMouseIdle();
    Click(map, OnName(1));
    clock_.clock.Advance(100);
    Click(map, OnName(1));
    EXPECT_TRUE(Login::state().tutorial);
    // The request holds the server's byte for the city, not its position on the map: position 1
    // gives 20 + 1 = 21.
    EXPECT_EQ(Login::state().creation.startCity, 21);
}

TEST_F(CreationMapTest, CityTextsAreTheBlocksAfterTheFirst) {
    const forge::LanguageSectionDesc d = forge::CityTextSection();
    ASSERT_GE(d.texts.size(), 3u);
    // A city's paragraphs are joined by one blank line, and the block before the first city is
    // passed over, so city 0 starts at text 2.
    EXPECT_EQ(LoadCityText(0), d.texts[2] + u"\n\n" + d.texts[3]);
    EXPECT_EQ(LoadCityText(4), d.texts[14] + u"\n\n" + d.texts[15]) << "after a block ended by \".end\"";
    EXPECT_EQ(LoadCityText(5), d.texts[17]) << "an empty paragraph adds nothing";
    EXPECT_FALSE(LoadCityText(9)) << "no such block";
    EXPECT_FALSE(LoadCityText(-1));
}

// The search gives the lowest free slot of 0 to 4 whatever the order of the characters: {4, 2}
// gives 0 and {0, 1, 3} gives 2. With all five taken it gives -1.
TEST_F(CreationMapTest, SlotsAreTheLowestFreeAndAFullSelectionIsRefused) {
    const struct {
        std::vector<int32_t> used;
        int32_t slot;
    } cases[] = {{{}, 0}, {{0, 1, 3}, 2}, {{0, 1, 2, 3}, 4}, {{4, 2}, 0}, {{0, 1, 2, 3, 4}, -1}};
    for (const auto& c : cases) {
        Login::DeleteScreen(Login::state().charSelect);
        CLoginGump* g = Selection(c.used);
        EXPECT_EQ(Login::FirstFreeSlot(), c.slot);
        (void)g;
    }
    // A stray -1 in the selection's table is no slot (1 << -1 would be).
    CLoginGump* g = Selection({0, 1});
    // The second character, in slot 1, loses its slot. Only slot 0 then counts as used, so the
    // answer is 1.
    g->slotIndex[1] = -1;
    EXPECT_EQ(Login::FirstFreeSlot(), 1);
    // Full: the accept refuses with a box, sends nothing and remembers nothing.
    Login::DeleteScreen(Login::state().charSelect);
    Selection({0, 1, 2, 3, 4});
    FillValidRequest();
    BtnCityMapAccept(Map());
    EXPECT_EQ(BoxText(), "You already have 5 characters.");
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_FALSE(Login::state().tutorial);
}

// The 0x00 bytes of the filled request: the map's city byte, the slot, hues as the request holds
// them (index + 1), a female's facial hair 0 whatever was chosen.
TEST_F(CreationMapTest, TheRequestGoesAsItsBytes) {
    struct Case {
        const char* what;
        uint8_t sex;
        std::vector<int32_t> used;
        int32_t city;
        uint32_t slot;
    };
    const Case cases[] = {{"male", 0, {0, 1, 3}, 4, 2}, {"female", 1, {0, 1, 2, 3}, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A creation that was sent does not send again, so the second case needs a fresh state.
        // The cities, the selection and the request are filled in after the reset.
        Login::ResetStateForTest();
        SetCities(9);
        Selection(c.used);
        // Wider than one byte on purpose of the check: the request carries only the low byte,
        // 0xFE, at offset 90.
        Login::state().chosenServerId = 0x01FE;
        FillValidRequest();
        Login::CreationRequest& r = Login::state().creation;
        r.sex = c.sex;
        r.skinHue = 1003, r.hairHue = 1103, r.facialHairHue = 1104, r.shirtHue = 3, r.pantsHue = 4;
        r.hairItem = 0x203B, r.facialHairItem = 0x2040;
        CAldMapGump* map = Map();
        Click(map, OnName(c.city));
        // 400 is past the double-click time, so the press above only chooses the city and the
        // accept comes from the direct call below.
        clock_.clock.Advance(400);
        map->HandleMouseIdle();
        BtnCityMapAccept(map);
        ASSERT_TRUE(Login::state().tutorial);
        BtnTutorialDone(Login::state().tutorial.get());
        const Bytes b = TakeSent();
        ASSERT_EQ(b.size(), 104u);
        // Starts as zeros, so each byte not set below is checked to be 0 as well, including the
        // leading 0x00 and the padding after the name.
        Bytes want(104, 0);
        want[1] = want[2] = want[3] = want[4] = 0xED;
        want[5] = want[6] = want[7] = want[8] = 0xFF;
        std::memcpy(&want[10], "Tamsin", 6);
        std::memcpy(&want[40], "enu", 3);
        want[70] = c.sex;
        want[71] = 30, want[72] = 20, want[73] = 15;
        want[74] = 3, want[75] = 50, want[76] = 42, want[77] = 30, want[78] = 14, want[79] = 20;
        // Two-byte values go high byte first: 1003 is 0x03EB and is sent as 03 EB.
        auto put16 = [&](size_t at, uint16_t v) { want[at] = uint8_t(v >> 8), want[at + 1] = uint8_t(v); };
        put16(80, 1003);
        put16(82, 0x203B);
        put16(84, 1103);
        put16(86, c.sex ? 0 : 0x2040);
        // The facial hair's hue goes out as chosen for both sexes; only the item is cleared for a
        // female.
        put16(88, 1104);
        want[90] = 0xFE;
        want[91] = uint8_t(20 + c.city);
        // Bytes 92 to 94 stay 0 and the slot stands in the last of the four.
        want[95] = uint8_t(c.slot);
        const uint32_t local = CClientSock::localAddress();
        want[96] = uint8_t(local >> 24), want[97] = uint8_t(local >> 16), want[98] = uint8_t(local >> 8);
        want[99] = uint8_t(local);
        put16(100, 3);
        put16(102, 4);
        EXPECT_EQ(b, want);
        // Sending also records the new character on this side: the selected slot, its name in the
        // list, the speech hues and the name in the settings.
        EXPECT_EQ(Login::state().selectedSlot, int32_t(c.slot));
        EXPECT_EQ(Login::state().characters[c.slot].name, "Tamsin");
        EXPECT_EQ(g_playerSpeech.speechHue, 90);
        EXPECT_EQ(g_playerSpeech.emoteHue, 549);
        EXPECT_EQ(g_settings.PlayerName, "Tamsin");
        EXPECT_EQ(BoxText(), "Creating character... ");
        Login::DeleteWaitingGump();
        Login::DeleteScreen(Login::state().tutorial);
        Login::DeleteScreen(Login::state().cityMap);
        Login::DeleteScreen(Login::state().charSelect);
        CGumpManager::FlushClosedGumps();
    }
}

// Pages: 3gen is missing (skipped both ways), the skill pages come from the request (skill 42 has
// "skill43.tga", 14 "skill15.tga", 3 none), back on page 0 closes, past the end sends once.
TEST_F(CreationMapTest, TutorialPagesSkipMissingPicturesBothWaysAndSendOnce) {
    FillValidRequest();
    CAldMapGump* map = Map();
    BtnCityMapAccept(map);
    auto* t = dynamic_cast<CTutorialGump*>(Login::state().tutorial.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->page, 0);
    // The fill and page 1gen's colour at a probe spot.
    const auto& pages = forge::TutorialPages();
    auto probe = [&] { return t->frames[0]->pixels[100 * 640 + 100]; };
    // Turns the picture's 8-bit colours into the frame's 5 bits each, with red at bit 10 and green
    // at bit 5: a full red of 255 becomes 31 << 10, or 0x7C00. A file name not in the list gives
    // 0.
    auto colourOf = [&](const char* file) {
        for (const auto& p : pages)
            if (p.file == file) {
                const forge::TgaRgb c = forge::TutorialPagePixel(p, 100, 100);
                return uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
            }
        return uint16_t(0);
    };
    EXPECT_EQ(probe(), colourOf("1gen.tga"));
    std::vector<int32_t> forward;
    // Six steps reach the last picture without passing it; the check of finished stops the loop if
    // the tutorial ends early.
    for (int i = 0; i < 6 && !t->finished; ++i) {
        BtnTutorialNext(t);
        forward.push_back(t->page);
    }
    // 1, then 3 (3gen missing), 4, 5, then 7 (the first skill, 3, has no page; 42 is the
    // second), then skill 14 on page 8.
    EXPECT_EQ(forward, (std::vector<int32_t>{1, 3, 4, 5, 7, 8}));
    EXPECT_EQ(probe(), colourOf("skill15.tga"));
    EXPECT_TRUE(TakeSent().empty());
    BtnTutorialNext(t);
    EXPECT_TRUE(t->finished);
    EXPECT_EQ(TakeSent().size(), 104u);
    EXPECT_EQ(BoxText(), "Creating character... ");
    auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
    ASSERT_NE(box, nullptr);
    // The box has no button and is modal, so the player cannot dismiss it while the server's
    // answer is awaited.
    EXPECT_TRUE(box->buttonRect().empty());
    EXPECT_EQ(CGumpManager::GetModal(), box);
    EXPECT_EQ(CGumpManager::TopGump(), box) << "the box stands over the tutorial";
    // Again the next arrow, the skip button, back and the map's accept: nothing more goes.
    BtnTutorialNext(t);
    BtnTutorialDone(t);
    BtnTutorialPrev(t);
    EXPECT_EQ(t->page, 8);
    BtnCityMapAccept(map);
    EXPECT_TRUE(TakeSent().empty());
    // Back to page 0 skips 3gen; back on page 0 closes the tutorial (the map is there).
    std::vector<int32_t> back;
    while (Login::state().tutorial) {
        BtnTutorialPrev(t);
        // The handle is asked before t is used, because the last step back closes the tutorial and
        // t may not be read after that; -1 marks the closing.
        back.push_back(Login::state().tutorial ? t->page : -1);
    }
    // From page 8 the way back passes over 6, the skill without a picture, and 2, the missing
    // 3gen.
    EXPECT_EQ(back, (std::vector<int32_t>{7, 5, 4, 3, 1, 0, -1}));
    EXPECT_TRUE(Login::state().cityMap);
}

TEST_F(CreationMapTest, ATutorialOpenedOnAPageWithoutPictureShowsTheFillAndTheSamePanelInEveryState) {
    FillValidRequest();
    auto* t = new CTutorialGump(2);  // 3gen has no picture
    CGumpManager::AddGump(t);
    const uint16_t fill = GraphicManager::makePixel(CTutorialGump::kFillRed, CTutorialGump::kFillGreen,
                                                    CTutorialGump::kFillBlue);
    EXPECT_EQ(t->frames[0]->pixels, std::vector<uint16_t>(640 * 480, fill));
    ASSERT_NE(t->panel, nullptr);
    ASSERT_GE(t->panel->frames.size(), 2u);
    // The panel must hold something other than zeros; otherwise the equality of its states below
    // would also hold for blank frames.
    EXPECT_NE(t->panel->frames[0]->pixels, std::vector<uint16_t>(t->panel->frames[0]->pixels.size(), 0));
    for (const auto& f : t->panel->frames) EXPECT_EQ(f->pixels, t->panel->frames[0]->pixels);
    CGumpManager::DeleteGump(t);
}

// Every answer of the server ends the creation: the tutorial goes for each code, and the next
// creation may send again.
TEST_F(CreationMapTest, EachErrorAfterTheSendClosesTheTutorialAndAllowsANewRequest) {
    InstallLoginMessages();
    for (uint8_t code : {uint8_t(2), uint8_t(3), uint8_t(5)}) {
        SCOPED_TRACE(int(code));
        Selection({0});
        FillValidRequest();
        BtnCityMapAccept(Map());
        ASSERT_TRUE(Login::state().tutorial);
        BtnTutorialDone(Login::state().tutorial.get());
        EXPECT_EQ(TakeSent().size(), 104u);
        // The state is not reset between the codes, so the 104 bytes in the second and third
        // rounds show that the answer before them cleared this flag.
        EXPECT_TRUE(Login::state().creation.sent);
        const uint8_t m[2] = {0x53, code};
        // The two-byte message is handed straight to the handler, without passing through the
        // socket's receiving side.
        PacketManager::handleErrorMessage({m, 2}, *g_clientSock);
        CGumpManager::FlushClosedGumps();
        EXPECT_FALSE(Login::state().tutorial);
        EXPECT_FALSE(Login::state().cityMap);
        EXPECT_FALSE(Login::state().creation.sent);
        EXPECT_FALSE(BoxText().empty());
        // The error's box and the selection are removed so that the next round reads its own box
        // and fills its own slots.
        Login::DeleteWaitingGump();
        Login::DeleteScreen(Login::state().charSelect);
    }
}

}  // namespace
