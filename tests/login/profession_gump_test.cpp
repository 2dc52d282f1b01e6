#include "login/profession_gump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "core/files/skill_names.h"
#include "core/gfx/gump_art.h"
#include "core/text/language_manager.h"
#include "dialogs/text/waiting_gump.h"
#include "forge/profession_files.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"
#include "input/mouse_manager.h"
#include "login/creation_road.h"
#include "login/login_hooks.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"
#include "support/window_mouse.h"

namespace {

using namespace ProfessionScreen;

std::string Box() {
    auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
    return box ? box->text : std::string("(none)");
}

class ProfessionScreenTest : public mvtest::ForgedArtUnicodeSuite {
  protected:
    static void SetUpTestSuite() {
        ForgedArtUnicodeSuite::SetUpTestSuite();
        LanguageManager::startup();
    }
    static void TearDownTestSuite() {
        LanguageManager::shutdown();
        ForgedArtUnicodeSuite::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        LoadSkillNames();
        ASSERT_EQ(g_skillNames.count, 49);
        SetProfessionAdvancedFlagForTest(false);
        Login::InstallLoginHooks();
    }
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        Login::ResetStateForTest();
        SetProfessionAdvancedFlagForTest(false);
        ScrollChoice::SetLoginHooks(nullptr);
        SetConnectionLossSink(nullptr);
        SetWaitingGumpHooks(nullptr);
    }
    ProfessionGump* Open() {
        Login::OpenProfessionScreen();
        return dynamic_cast<ProfessionGump*>(Login::state().profession.get());
    }
    mvtest::ScopedTextWindows textWindows_;

    static std::vector<std::string> Level(const ProfessionGump* g) {
        std::vector<std::string> out;
        for (const CProfessionButtonGump* b : g->buttons)
            out.push_back(b->record < 0 ? "(advanced)" : g->professions[size_t(b->record)].name);
        return out;
    }
    static CProfessionButtonGump* ButtonFor(ProfessionGump* g, const std::string& name) {
        for (CProfessionButtonGump* b : g->buttons)
            if ((b->record < 0 ? "(advanced)" : g->professions[size_t(b->record)].name) == name) return b;
        return nullptr;
    }
    static void Press(CProfessionButtonGump* b) {
        ASSERT_NE(b, nullptr);
        b->HandleLButtonDown(5, 5);
        b->HandleLButtonUp(5, 5);
    }
    static std::array<int32_t, 3> Stats(const ProfessionGump* g) {
        return {g->statSliders[0]->value, g->statSliders[1]->value, g->statSliders[2]->value};
    }
    static std::array<int32_t, 3> Skills(const ProfessionGump* g) {
        return {g->skillSliders[0]->value, g->skillSliders[1]->value, g->skillSliders[2]->value};
    }
    static int32_t Skill(const char* fileName) { return SkillIndexFromName(fileName); }
};

// The construction: the top level with its title texts, the hidden controls at their places, no
// skill chosen; the accept refuses that.
TEST_F(ProfessionScreenTest, ConstructionShowsTheTopLevel) {
    Login::state().creation.skills[1].number = 17;
    ProfessionGump* g = Open();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->professions.size(), forge::DemoProfessions().size());
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Warriors", "Crafters", "Mage", "(advanced)"}));
    for (size_t k = 0; k < g->buttons.size(); ++k)
        EXPECT_EQ((Point{g->buttons[k]->x, g->buttons[k]->y}), (Point{500, int32_t(100 + 79 * k)}));
    EXPECT_EQ(Stats(g), (std::array<int32_t, 3>{44, 11, 10}));
    EXPECT_EQ(g->statSliders[0]->thumb->x, 93);
    EXPECT_EQ(Skills(g), (std::array<int32_t, 3>{50, 50, 0}));
    for (CSliderGump* s : g->statSliders) EXPECT_FALSE(s->visible);
    for (CSkillFieldGump* f : g->skillFields) {
        EXPECT_FALSE(f->visible);
        EXPECT_STREQ(f->text(), "Click here");
    }
    EXPECT_FALSE(g->skillList->visible);
    EXPECT_EQ(g->chosenSkills, (std::array<int32_t, 3>{0, 0, 0}));
    for (const auto& s : Login::state().creation.skills) EXPECT_EQ(s.number, 0);
    auto* box = dynamic_cast<HTMLBox*>(g->description.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((Rect{box->x, box->y, box->x + box->width, box->y + box->height}), kDescriptionRect);
    EXPECT_EQ(box->flags, 0x2022);
    // A title stands left of each button, inside 355..500.
    const Bitmap16& f = *g->frames[0];
    bool titlePixel = false;
    for (int32_t y = 100; y < 179 && !titlePixel; ++y)
        for (int32_t x = 355; x < 500; ++x) titlePixel |= f.row(y)[x] != 0 && x > 80 + 44 && y > 80 + 44;
    EXPECT_TRUE(titlePixel);

    BtnProfessionAccept(g);
    EXPECT_EQ(Box(), kThreeSkills);
    EXPECT_FALSE(g->visible);
}

// A redraw starts from the frame's pieces kept from the first one: the same picture as a drawing
// made without them from the same random draws (a level with sliders, texts and the picture).
TEST_F(ProfessionScreenTest, RedrawFromTheKeptFrameIsTheWholeDrawing) {
    ProfessionGump* g = Open();
    ASSERT_NE(g, nullptr);
    Press(ButtonFor(g, "Mage"));
    mvtest::ScopedRandom random({60, 7, 131, 22, 95, 3, 48});
    g->Redraw();
    const std::vector<uint16_t> kept = g->frames[0]->pixels;
    random.Reset();
    g->background = {};
    g->Redraw();
    EXPECT_EQ(g->frames[0]->pixels, kept);
}

TEST_F(ProfessionScreenTest, DescriptionsFromTheSection) {
    const struct {
        int32_t number;
        std::u16string text;
    } cases[] = {
        {-1, forge::kProfessionIntroduction},
        {0, u"Advanced\n" + forge::ProfessionDescription(-1)},
        {4, u"Knight\n" + forge::ProfessionDescription(3)},
        // Past the section's end: no text for the missing entries.
        {500, u"\n"},
    };
    for (const auto& c : cases) {
        const auto text = ProfessionGump::GetDescription(c.number);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text) << c.number;
    }
}

// Down through a category to a profession, back by the button and by the picture.
TEST_F(ProfessionScreenTest, LevelsAndBack) {
    ProfessionGump* g = Open();
    Press(ButtonFor(g, "Warriors"));
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Knight", "Ranger", "Brawler"}));
    EXPECT_EQ(g->current, Profession::Find(g->professions, "Warriors"));
    Press(ButtonFor(g, "Knight"));
    EXPECT_TRUE(g->buttons.empty());
    EXPECT_TRUE(g->statsShown);
    for (CSliderGump* s : g->statSliders) EXPECT_TRUE(s->visible);
    for (CSkillFieldGump* f : g->skillFields) EXPECT_FALSE(f->visible);
    EXPECT_EQ(Stats(g), (std::array<int32_t, 3>{45, 10, 10}));  // strength 60 shows 45
    EXPECT_EQ(g->statSliders[0]->thumb->x, 96);
    EXPECT_EQ(Skills(g), (std::array<int32_t, 3>{50, 30, 20}));
    EXPECT_EQ(g->chosenSkills, (std::array<int32_t, 3>{Skill("Swordsmanship"), Skill("Tactics"), Skill("Parrying")}));
    EXPECT_EQ(g->previous, Profession::Find(g->professions, "Warriors"));

    // A drag goes into the request at once (a stat below 10 is sent as 10 anyway).
    CSliderThumbGump* t = g->statSliders[0]->thumb;
    t->HandleLButtonDown(1, 1);
    t->HandleMouseDrag(1 - 96 + 27, 1);
    t->HandleLButtonUp(1, 1);
    const Login::CreationRequest& r = Login::state().creation;
    EXPECT_EQ(r.strength, g->statSliders[0]->value);
    EXPECT_EQ(int32_t(r.strength) + r.dexterity + r.intelligence, 65);
    EXPECT_EQ(r.skills[0].number, Skill("Swordsmanship"));
    EXPECT_EQ(r.skills[1].value, 30);

    g->backButton->HandleLButtonDown(3, 3);
    g->backButton->HandleLButtonUp(3, 3);
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Knight", "Ranger", "Brawler"}));
    for (CSliderGump* s : g->statSliders) EXPECT_FALSE(s->visible);
    EXPECT_EQ(g->statSliders[1]->value, r.dexterity);  // kept, hidden

    // The picture's rectangle, both ends exclusive.
    const Size pic = GetGumpSize(kPictureSizeArt);
    g->HandleLButtonDown(kPictureAt.x, kPictureAt.y + 5);
    EXPECT_EQ(Level(g).size(), 3u);
    g->HandleLButtonDown(kPictureAt.x + pic.width - 1, kPictureAt.y + pic.height - 1);
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Warriors", "Crafters", "Mage", "(advanced)"}));
    EXPECT_EQ(g->current, -1);

    // Nested categories.
    Press(ButtonFor(g, "Crafters"));
    Press(ButtonFor(g, "Artisans"));
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Tailor", "Carpenter"}));
    g->Notify(kBack);
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Smith", "Artisans"}));
}

// The advanced choice: free sliders, three fields picking from the list, the flag until a level
// shows; back shows the top level.
TEST_F(ProfessionScreenTest, AdvancedChoice) {
    ProfessionGump* g = Open();
    Press(ButtonFor(g, "(advanced)"));
    EXPECT_TRUE(ProfessionAdvancedFlag());
    EXPECT_TRUE(Login::ProfessionAdvancedChosen());
    for (CSkillFieldGump* f : g->skillFields) EXPECT_TRUE(f->visible);
    for (CSliderGump* s : g->skillSliders) EXPECT_TRUE(s->visible);
    auto* box = dynamic_cast<HTMLBox*>(g->description.get());
    ASSERT_NE(box, nullptr);

    // Field 2, then the list's third row.
    g->skillFields[1]->HandleLButtonUp(4, 4);
    EXPECT_TRUE(g->skillList->visible);
    EXPECT_EQ(g->firstChild, g->skillList);
    EXPECT_EQ(g->choosingSlot, 1);
    const int32_t rowHeight = g->skillList->LineHeight();
    ASSERT_GT(rowHeight, 0);
    g->skillList->ChooseRow(30, g->skillList->listRect.top + 2 * rowHeight + 1);
    EXPECT_FALSE(g->skillList->visible);
    const int32_t skill = g->SkillOfRow(2);
    EXPECT_EQ(g->chosenSkills[1], skill);
    EXPECT_EQ(std::string(g->skillFields[1]->text()), g_skillNames.name[size_t(skill)]);
    EXPECT_EQ(std::string(g->skillList->texts[2].data()), g_skillNames.name[size_t(skill)]);
    EXPECT_EQ(Login::state().creation.skills[1].number, skill);
    // A press below the filled rows chooses nothing.
    g->skillList->visible = 1;
    g->skillList->ChooseRow(30, g->skillList->listRect.bottom + 5);
    EXPECT_TRUE(g->skillList->visible);

    g->Notify(kBack);
    EXPECT_FALSE(ProfessionAdvancedFlag());
    EXPECT_EQ(Level(g).size(), 4u);
    for (CSkillFieldGump* f : g->skillFields) EXPECT_FALSE(f->visible);
}

// The skill list leaves out Stealth, Remove Trap and Necromancy wherever they stand in name order,
// and every row stands for the skill whose name it shows.
TEST_F(ProfessionScreenTest, SkillListLeavesOutTheExcludedNames) {
    const std::vector<std::vector<std::string>> tables = {
        {},  // the forged table: of the three, only Stealth
        {"Necromancy", "Alpha", "Remove Trap", "Stealth", "Beta"},  // first, then side by side
        {"Zeta", "Eta", "Theta", "stealth", "Iota", "REMOVE TRAP", "Kappa", "Lambda", "necromancy"},
        {"Stealth", "Stealth", "Omega"},
    };
    for (const auto& table : tables) {
        if (!table.empty()) {
            SkillNames s;
            s.count = int(table.size());
            for (size_t i = 0; i < table.size(); ++i) s.name[i] = table[i], s.usable[i] = 1;
            for (int i = 0; i < s.count; ++i) s.sorted[size_t(i)] = uint8_t(i);
            std::stable_sort(s.sorted.begin(), s.sorted.begin() + s.count,
                             [&](uint8_t a, uint8_t b) { return s.name[a] < s.name[b]; });
            g_skillNames = s;
        }
        ProfessionGump* g = Open();
        int32_t excluded = 0;
        for (int i = 0; i < g_skillNames.count; ++i) excluded += IsStartingSkillAllowed(i) ? 0 : 1;
        EXPECT_EQ(excluded, table.empty() ? 1 : table.size() == 3 ? 2 : 3);
        ASSERT_EQ(g->skillList->count, g_skillNames.count - excluded);
        std::string previous;
        for (int32_t row = 0; row < g->skillList->count; ++row) {
            const int32_t skill = g->SkillOfRow(row);
            ASSERT_GE(skill, 0);
            EXPECT_TRUE(IsStartingSkillAllowed(skill)) << g_skillNames.name[size_t(skill)];
            EXPECT_EQ(std::string(g->skillList->texts[size_t(row)].data()), g_skillNames.name[size_t(skill)]);
            EXPECT_LE(previous, g_skillNames.name[size_t(skill)]);
            previous = g_skillNames.name[size_t(skill)];
        }
        Login::DeleteScreen(Login::state().profession);
        CGumpManager::FlushClosedGumps();
        LoadSkillNames();
    }
}

// A category naming a profession that is not there: the box, and the buttons made so far stay;
// an empty list offers only the advanced choice.
TEST_F(ProfessionScreenTest, MissingChildAndEmptyList) {
    ProfessionGump* g = Open();
    g->DeleteButtons();
    g->professions.clear();
    Profession::Parse(forge::HostileProfessionFileText(), g->professions);
    Profession::Link(g->professions);
    mvtest::ScopedMessageBoxRecorder boxes;
    g->ShowProfession(0);  // Alpha: Beta, Nobody, Gamma
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].find("Profession Gump"), std::string::npos);
    EXPECT_NE(boxes.boxes[0].find("Couldn't find Profession Nobody in profession.txt.  Please insure that MV is "
                                  "fully installed on your computer."),
              std::string::npos);
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Beta"}));

    g->DeleteButtons();
    g->professions.clear();
    g->ShowProfession(-1);
    EXPECT_EQ(Level(g), (std::vector<std::string>{"(advanced)"}));
}

// The accept wants three different skills of the table; then it opens the appearance screen,
// hides this one and fills the request.
TEST_F(ProfessionScreenTest, AcceptRefusals) {
    const struct {
        const char* name;
        std::array<int32_t, 3> chosen;
        bool accepted;
    } cases[] = {
        {"nothing chosen", {0, 0, 0}, false},
        {"two alike", {4, 9, 4}, false},
        {"a skill the table does not know", {4, 9, -1}, false},
        {"past the table", {4, 9, 49}, false},
        {"three different", {4, 9, 12}, true},
    };
    for (const auto& c : cases) {
        ProfessionGump* g = Open();
        g->statSliders[2]->value = 3;  // below 10: sent as 10
        g->chosenSkills = c.chosen;
        const std::string log = mvtest::LogDuring([&] { BtnProfessionAccept(g); });
        EXPECT_FALSE(g->visible) << c.name;
        if (c.accepted) {
            EXPECT_EQ(Login::WaitingGump(), nullptr) << c.name;
            EXPECT_EQ(Login::state().creation.skills[2].number, 12);
            EXPECT_EQ(Login::state().creation.intelligence, 10);
        } else {
            EXPECT_EQ(Box(), kThreeSkills) << c.name;
        }
        Login::DeleteWaitingGump();
        Login::DeleteScreen(Login::state().profession);
        CGumpManager::FlushClosedGumps();
    }
    // The unknown skill of the forged Brawler is refused the same way.
    ProfessionGump* g = Open();
    Press(ButtonFor(g, "Warriors"));
    Press(ButtonFor(g, "Brawler"));
    EXPECT_EQ(g->chosenSkills[2], -1);
    BtnProfessionAccept(g);
    EXPECT_EQ(Box(), kThreeSkills);
}

// The back arrow: no selection with characters to go back to reconnects; with one, it shows
// again. The screen goes either way.
TEST_F(ProfessionScreenTest, CancelDeletesTheScreen) {
    ProfessionGump* g = Open();
    BtnProfessionCancel(g);
    EXPECT_TRUE(g->IsClosed());
    EXPECT_EQ(Login::state().profession.get(), nullptr);
}

// A file that cannot be opened: one line naming the reader and the file, and no records.
TEST_F(ProfessionScreenTest, MissingFileIsLogged) {
    Profession::List list;
    const std::string log = mvtest::LogDuring([&] { Profession::ReadFile("no-prof.txt", list); });
    EXPECT_TRUE(list.empty());
    EXPECT_NE(log.find("Function:readProfessions: cannot open file 'no-prof.txt'."), std::string::npos) << log;
    Profession::ReadFile("prof.txt", list);
    EXPECT_EQ(list.size(), forge::DemoProfessions().size());
    EXPECT_FALSE(FileManager::fileInfo("prof.txt").open);  // closed after reading
}

// The whole screen by the mouse alone, through the mouse manager as the program drives it: down a
// level, a drag on a slider, back by the button and by the picture, the advanced choice with its
// list, the next arrow.
TEST_F(ProfessionScreenTest, WorksByTheMouseAlone) {
    mvtest::ScopedWindowMouse mouse;
    MouseManager::startup();
    ProfessionGump* g = Open();
    auto click = [](Point p) {
        MouseManager::MoveTo(p.x, p.y);
        MouseManager::Update();
        MouseManager::OnLButtonDown(p.x, p.y);
        MouseManager::Update();
        MouseManager::OnLButtonUp(p.x, p.y);
        MouseManager::Update();
    };
    auto buttonMiddle = [](int32_t k) { return Point{500 + 58, 100 + 79 * k + 39}; };
    click(buttonMiddle(0));  // Warriors
    EXPECT_EQ(Level(g), (std::vector<std::string>{"Knight", "Ranger", "Brawler"}));
    click(buttonMiddle(0));  // Knight
    ASSERT_TRUE(g->statsShown);

    // The strength thumb (at 96) dragged 48 pixels left: 10 + 48 x 35 / 96 = 27.
    const Point grab{500 + 96 + 2, 137 + 4};
    MouseManager::MoveTo(grab.x, grab.y);
    MouseManager::Update();
    MouseManager::OnLButtonDown(grab.x, grab.y);
    for (int32_t step = 1; step <= 4; ++step) {
        MouseManager::MoveTo(grab.x - 12 * step, grab.y);
        MouseManager::Update();
    }
    MouseManager::OnLButtonUp(grab.x - 48, grab.y);
    MouseManager::Update();
    EXPECT_EQ(g->statSliders[0]->value, 27);
    EXPECT_EQ(Login::state().creation.strength, 27);
    EXPECT_EQ(int32_t(Login::state().creation.strength) + Login::state().creation.dexterity +
                  Login::state().creation.intelligence,
              65);

    click({200 + 30, 356 + 12});  // the back button
    EXPECT_EQ(Level(g).size(), 3u);
    click({kPictureAt.x + 40, kPictureAt.y + 30});  // the picture
    EXPECT_EQ(Level(g).size(), 4u);
    click(buttonMiddle(3));  // advanced
    ASSERT_TRUE(ProfessionAdvancedFlag());

    // Each field, then a row of the list: press, the list chooses at its second idle, release.
    const int32_t rowHeight = g->skillList->LineHeight();
    for (int32_t field = 0; field < 3; ++field) {
        click({350 + 50, (field == 0 ? 256 : field == 1 ? 289 : 319) + 12});
        ASSERT_TRUE(g->skillList->visible) << field;
        const Point row{120 + 40, 137 + g->skillList->listRect.top + field * rowHeight + rowHeight / 2};
        MouseManager::MoveTo(row.x, row.y);
        MouseManager::Update();
        MouseManager::OnLButtonDown(row.x, row.y);
        for (int i = 0; i < 3; ++i) MouseManager::Update();
        MouseManager::OnLButtonUp(row.x, row.y);
        MouseManager::Update();
        EXPECT_FALSE(g->skillList->visible) << field;
        EXPECT_EQ(g->chosenSkills[size_t(field)], g->SkillOfRow(field));
    }
    const std::string log = mvtest::LogDuring([&] { click({610 + 13, 445 + 13}); });
    EXPECT_FALSE(g->visible);
    EXPECT_EQ(Login::WaitingGump(), nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Login::state().creation.skills[size_t(i)].number, g->SkillOfRow(i));
    MouseManager::shutdown();
}

}  // namespace
