// The skills window on the forged skills data and groups: the order of lines, scrolling to both
// ends, dragging skills by mouse onto open, closed and own groups, renaming in place, deleting a
// group from the window and from the group window, the group limit, the total, lock-state clicks,
// and the skill list message 0x3A with its edge cases (also another's list in a window of its own).
#include "charwin/skill_gump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charwin/skill_group_gump.h"
#include "charwin/skill_groups.h"
#include "charwin/skill_profile_messages.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "forge/font_files.h"
#include "forge/skill_window_files.h"
#include "gumps/gump_manager.h"
#include "gumps/skill_request.h"
#include "gumps/window_factory.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Line = CSkillGump::Line;

std::vector<std::string> g_boxes;
CGump* RecordBox(const char* text, CGump*, int, int, const char16_t*) {
    g_boxes.emplace_back(text ? text : "");
    return nullptr;
}

Bytes Variable(uint8_t id, const Bytes& payload) {
    Bytes m{id, uint8_t((payload.size() + 3) >> 8), uint8_t(payload.size() + 3)};
    m.insert(m.end(), payload.begin(), payload.end());
    return m;
}
void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// A list entry: number (from 1), value, real value, lock.
void Entry(Bytes& b, uint16_t number, uint16_t value, uint16_t real, uint8_t lock) {
    Put16(b, number);
    Put16(b, value);
    Put16(b, real);
    b.push_back(lock);
}

class SkillGumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        const Bytes fonts = forge::FontsFile();
        FontManager::LoadFontsFromBytes(fonts.data(), fonts.size());
        CGumpManager::startup();
        WindowFactory::SetMessageBoxMaker(&RecordBox);
        g_boxes.clear();
        g_login.serverName.clear();
        g_skillValues = SkillValueTable{};
        g_skillGroups = SkillGroupTable{};
        LoadSkillGroups();  // the forged three groups
        LoadSkillNames();
        g_clientSock = std::make_unique<CClientSock>();
        SetSkillGumpRequested(false);
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::shutdown();
        WindowFactory::SetMessageBoxMaker(nullptr);
        g_clientSock.reset();
        g_skillGroups = SkillGroupTable{};
        FontManager::ResetForTest();
    }
    CSkillGump* Open() {
        SetSkillGumpRequested(true);
        Dispatch(Variable(0x3A, {0}));
        CSkillGump* w = CSkillGump::Player();
        EXPECT_NE(w, nullptr);
        return w;
    }
    void Dispatch(const Bytes& m) { PacketManager::handleSkills({m.data(), m.size()}, *g_clientSock); }
    // The lines from the header of group 0 on.
    static std::vector<Line> Lines(const CSkillGump& w) {
        std::vector<Line> out{{true, 0}};
        for (Line l = out.back(); w.NextLine(l);) out.push_back(l);
        return out;
    }
    // The window point of line k (from the top line), on the text.
    static Point LinePoint(const CSkillGump& w, int32_t k, int32_t dx = 30) {
        return {w.listLeft + dx, w.listTop + 2 + kSkillLineHeight * k + 5};
    }
    static int32_t ShownRow(const CSkillGump& w, const Line& target) {
        int32_t k = 0;
        for (Line l = w.topLine; !(l == target); ++k)
            if (!w.NextLine(l)) return -1;
        return k;
    }
    void Click(CSkillGump& w, Point p) {
        w.HandleLButtonDown(p.x, p.y);
        w.HandleLButtonUp(p.x, p.y);
        clock_.clock.Advance(MouseManager::DoubleClickTime() + 1);
        w.HandleMouseIdle();
    }
    std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        auto bytes = g_clientSock->pendingSend();
        for (size_t i = 0; i + 3 <= bytes.size();) {
            const size_t n = size_t(bytes[i + 1]) << 8 | bytes[i + 2];
            if (n < 3 || i + n > bytes.size()) break;
            out.emplace_back(bytes.begin() + long(i), bytes.begin() + long(i + n));
            i += n;
        }
        g_clientSock->clearPendingForTest();
        return out;
    }
    std::string Plain() const { return world_.install().dir() + "/skillgrp.mul"; }
    SkillGroupTable ReadBack() const {
        std::ifstream in(Plain(), std::ios::binary);
        Bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SkillGroupTable t;
        ParseSkillGroups(b.data(), b.size(), t);
        return t;
    }
    int32_t PositionOf(int32_t skill) const {
        for (int32_t p = 0; p < g_skillNames.count; ++p)
            if (g_skillNames.sorted[size_t(p)] == skill) return p;
        return -1;
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_{mvtest::ForgedInstall::Access::Writable};
};

TEST_F(SkillGumpTest, LinesRunByGroupThenNameAndScrollStopsAtBothEnds) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gumpArt, 8000);  // the plain install has the window's own art
    EXPECT_EQ(Lines(*w).size(), 3u);  // all closed: three headers
    w->open[0] = w->open[1] = 1;
    const std::vector<Line> lines = Lines(*w);
    ASSERT_EQ(lines.size(), size_t(3 + 49 - 9 + 5));  // group 0 holds the 40 skills no other group has
    std::string previous;
    int32_t group = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].header) {
            EXPECT_EQ(lines[i].value, ++group);
            previous.clear();
            continue;
        }
        const int32_t skill = g_skillNames.sorted[size_t(lines[i].value)];
        EXPECT_EQ(g_skillGroups.GroupOf(skill), group);
        EXPECT_LT(previous, g_skillNames.name[size_t(skill)]);
        previous = g_skillNames.name[size_t(skill)];
    }
    // Back through the lines gives the same order.
    for (size_t i = lines.size() - 1; i > 0; --i) {
        Line l = lines[i];
        ASSERT_TRUE(w->PrevLine(l));
        EXPECT_EQ(l, lines[i - 1]);
    }
    Line first = lines[0];
    EXPECT_FALSE(w->PrevLine(first));

    w->lineCount = w->CountLines();
    EXPECT_EQ(w->lineCount, int32_t(lines.size()));
    BtnSkillsScrollUp(w);
    EXPECT_EQ(w->topLine, (Line{true, 0}));
    EXPECT_EQ(w->scrollPosition, 0);
    for (size_t i = 0; i < lines.size() + 3; ++i) BtnSkillsScrollDown(w);
    EXPECT_EQ(w->topLine, lines.back());
    EXPECT_EQ(w->scrollPosition, int32_t(lines.size()) - 1);
}

TEST_F(SkillGumpTest, FolderClicksOpenGroupsAndTheTotalSumsRealValues) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    // Group 1's folder, on line 1.
    Click(*w, LinePoint(*w, 1, 5));
    EXPECT_EQ(w->open[1], 1);
    EXPECT_EQ(w->lineCount, 3 + 5);
    // A group without skills has no folder to open.
    g_skillGroups.count = 4;
    g_skillGroups.SetName(3, "Empty");
    w->lineCount = w->CountLines();
    Click(*w, LinePoint(*w, 8, 5));
    EXPECT_EQ(w->open[3], 0);

    g_skillValues.value[3] = 100;
    g_skillValues.realValue[3] = 555;
    g_skillValues.realValue[7] = 12;
    EXPECT_EQ(w->Total(), 567);
    w->showReal = 1;
    EXPECT_EQ(w->Total(), 567);
}

TEST_F(SkillGumpTest, DraggedSkillsLandInClosedOpenAndOwnGroupsAndAreSaved) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    w->open[1] = 1;  // group 0 closed, so that groups 1 and 2 stand in view
    w->Resize(w->width, 420, 0);
    EXPECT_EQ(w->listBottom, 420 - 10 - 70);
    w->lineCount = w->CountLines();
    const int32_t position = PositionOf(3);  // Item ID, in Crafts
    const int32_t skill = 3;
    struct Case {
        const char* what;
        int32_t targetGroup;
        bool openTarget;
    };
    const Case cases[] = {{"own group", 1, true}, {"closed group 2", 2, false}, {"open group 1", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->open[2] = c.targetGroup == 1 && g_skillGroups.group[size_t(skill)] == 2 ? 1 : 0;
        w->lineCount = w->CountLines();
        const int32_t row = ShownRow(*w, Line{false, position});
        ASSERT_GE(row, 0);
        const Point p = LinePoint(*w, row);
        w->HandleLButtonDown(p.x, p.y);
        w->HandleMouseDrag(p.x, p.y + 6);  // past the 4-pixel slop: a drag
        ASSERT_EQ(w->draggedSkill, position);
        const Point to = LinePoint(*w, ShownRow(*w, Line{true, c.targetGroup}));
        w->HandleMouseDrag(to.x, to.y);
        EXPECT_EQ(w->dropGroup, c.targetGroup);
        if (c.openTarget) {
            EXPECT_EQ(w->ShownGroupOf(position), c.targetGroup);  // shown in place inside it
        }
        w->HandleLButtonUp(to.x, to.y);
        EXPECT_EQ(w->dragging, 0);
        EXPECT_EQ(g_skillGroups.group[size_t(skill)], c.targetGroup);
        EXPECT_EQ(ReadBack().group[size_t(skill)], c.targetGroup);  // saved at each drop
        EXPECT_EQ(w->lineCount, w->CountLines());
    }
}

// Drags reach the window once a frame, moved or not: a drag where the mouse stands still keeps the
// drop group (the lines the last move shifted swung it back before), and a skill let go where no
// drag was seen yet lands where it was let go.
TEST_F(SkillGumpTest, TheDropGroupFollowsTheMouseAndTheReleasePoint) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    w->open[1] = 1;
    w->Resize(w->width, 420, 0);
    w->lineCount = w->CountLines();
    for (const bool dragToTheHeader : {true, false}) {
        SCOPED_TRACE(dragToTheHeader ? "held still on the header" : "let go before a drag got there");
        int32_t position = -1;  // the first skill of Crafts
        for (const Line& l : Lines(*w))
            if (!l.header && position < 0) position = l.value;
        ASSERT_GE(position, 0);
        const int32_t skill = g_skillNames.sorted[size_t(position)];
        ASSERT_EQ(g_skillGroups.group[size_t(skill)], 1);
        const Point p = LinePoint(*w, ShownRow(*w, Line{false, position}));
        const Point to = LinePoint(*w, ShownRow(*w, Line{true, 2}));  // closed group 2, the last line
        w->HandleLButtonDown(p.x, p.y);
        w->HandleMouseDrag(p.x, p.y + 6);
        ASSERT_EQ(w->draggedSkill, position);
        if (dragToTheHeader) {
            w->HandleMouseDrag(to.x, to.y);
            EXPECT_EQ(w->dropGroup, 2);
            w->HandleMouseDrag(to.x, to.y);  // the next frame, the mouse where it was
            EXPECT_EQ(w->dropGroup, 2);
        } else {
            EXPECT_EQ(w->dropGroup, 1);
        }
        w->HandleLButtonUp(to.x, to.y);
        EXPECT_EQ(g_skillGroups.group[size_t(skill)], 2);
        EXPECT_EQ(ReadBack().group[size_t(skill)], 2);
    }
}

TEST_F(SkillGumpTest, AHeaderClickedTwiceIsRenamedInPlaceAndEmptyNamesKeepTheOld) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    const Point name = LinePoint(*w, 1, 30);
    Click(*w, name);
    EXPECT_EQ(w->selectedGroup, 1);
    Click(*w, name);
    ASSERT_EQ(w->renaming, 1);
    auto* field = static_cast<CInputControlGump*>(w->renameField.get());
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->text(), "Crafts");
    field->SetText("Handwork");
    field->OnKey(InputControl::kEnter);  // the field tells the window
    EXPECT_EQ(w->renaming, 0);
    EXPECT_STREQ(g_skillGroups.Name(1), "Handwork");
    EXPECT_STREQ(ReadBack().Name(1), "Handwork");

    // A quick second press on a header is its double click: the group window opens.
    const Point combat = LinePoint(*w, 2, 30);
    w->HandleLButtonDown(combat.x, combat.y);
    w->HandleLButtonUp(combat.x, combat.y);
    w->HandleLButtonDown(combat.x, combat.y);
    w->HandleLButtonUp(combat.x, combat.y);
    auto* edit = dynamic_cast<CEditGroupGump*>(CGumpManager::TopGump());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->group, 2);
    EXPECT_EQ(w->renaming, 0);
    // An empty name only closes it.
    static_cast<CInputControlGump*>(edit->field.get())->SetText("");
    edit->OnOK();
    EXPECT_TRUE(edit->IsClosed());
    EXPECT_STREQ(g_skillGroups.Name(2), "Combat");
}

TEST_F(SkillGumpTest, DeletingGroupTwoOfFourKeepsTheListRightFromEitherWindow) {
    for (int from = 0; from < 2; ++from) {
        SCOPED_TRACE(from == 0 ? "delete key" : "group window");
        LoadSkillGroups();
        g_skillGroups.count = 4;
        g_skillGroups.SetName(3, "Later");
        g_skillGroups.group[9] = 3;  // skill 9 in the fourth group
        CSkillGump* w = CSkillGump::Player() ? CSkillGump::Player() : Open();
        ASSERT_NE(w, nullptr);
        w->open = {};
        w->open[0] = 1;
        w->open[2] = 1;  // Combat open, Later closed
        w->lineCount = w->CountLines();
        if (from == 0) {
            w->selectedGroup = 2;
            w->OnKey(kDeleteKey);
        } else {
            auto* edit = new CEditGroupGump(2);
            CGumpManager::AddGump(edit);
            BtnEditGroupDelete(edit);
            EXPECT_TRUE(edit->IsClosed());
        }
        EXPECT_EQ(g_skillGroups.count, 3);
        EXPECT_STREQ(g_skillGroups.Name(2), "Later");
        EXPECT_EQ(g_skillGroups.group[1], 0);  // Anatomy was in Combat
        EXPECT_EQ(g_skillGroups.group[9], 2);
        EXPECT_EQ(w->open[2], 0);  // Later's flag moved down with it
        EXPECT_EQ(w->lineCount, w->CountLines());
        EXPECT_EQ(w->lineCount, 3 + w->SkillsIn(0));
        EXPECT_EQ(ReadBack().count, 3);
    }
    // Group 0 stays.
    CSkillGump* w = CSkillGump::Player();
    w->selectedGroup = 0;
    w->OnKey(kDeleteKey);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"Cannot delete this group."});
}

// A group window keeps its group, not its number: when an earlier group goes, its Rename and
// Delete still act on the group it was opened for; the window of the group that goes closes.
TEST_F(SkillGumpTest, AGroupWindowFollowsItsGroupWhenAnEarlierOneIsDeleted) {
    g_skillGroups.count = 4;
    g_skillGroups.SetName(3, "Later");
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    auto* later = new CEditGroupGump(3);
    CGumpManager::AddGump(later);
    auto* combat = new CEditGroupGump(2);
    CGumpManager::AddGump(combat);
    w->selectedGroup = 2;
    w->OnKey(kDeleteKey);  // Combat goes: Later is group 2 now
    ASSERT_STREQ(g_skillGroups.Name(2), "Later");
    EXPECT_TRUE(combat->IsClosed());
    ASSERT_FALSE(later->IsClosed());
    EXPECT_EQ(later->group, 2);
    static_cast<CInputControlGump*>(later->field.get())->SetText("Afterwards");
    later->Rename();
    EXPECT_STREQ(g_skillGroups.Name(2), "Afterwards");
    EXPECT_STREQ(g_skillGroups.Name(1), "Crafts");
    EXPECT_EQ(g_skillGroups.count, 3);
}

// Values are 16 bits unsigned on the wire: above 3276.7 they stay positive in the player's window.
TEST_F(SkillGumpTest, ValuesAbove32767TenthsStayPositive) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    Bytes list = {0};
    Entry(list, 1, 40000, 65535, 0);
    Dispatch(Variable(0x3A, list));
    EXPECT_EQ(w->ShownValue(0, false), 40000);
    EXPECT_EQ(w->ShownValue(0, true), 65535);
    EXPECT_GE(w->Total(), 65535);
}

TEST_F(SkillGumpTest, ATwelfthGroupIsTheLast) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    while (g_skillGroups.count < kMaxSkillGroups) BtnSkillsNewGroup(w);
    EXPECT_STREQ(g_skillGroups.Name(11), "New Group");
    EXPECT_EQ(w->topLine, (Line{true, 11}));
    EXPECT_TRUE(g_boxes.empty());
    BtnSkillsNewGroup(w);
    EXPECT_EQ(g_skillGroups.count, kMaxSkillGroups);
    EXPECT_EQ(g_boxes, std::vector<std::string>{"Too many skill groups."});
    EXPECT_EQ(ReadBack().count, kMaxSkillGroups);
}

TEST_F(SkillGumpTest, ALockButtonClickedThriceSendsThreeMessagesAndRepaintsKeepTheState) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    w->open[1] = 1;
    w->Redraw();
    Sent();
    auto findButton = [&](int32_t skill) -> SkillStateButton* {
        for (CGump* c = w->firstChild; c; c = c->nextSibling)
            if (!c->IsClosed() && c->IsSkillStateButton() && static_cast<SkillStateButton*>(c)->skill == skill)
                return static_cast<SkillStateButton*>(c);
        return nullptr;
    };
    const int32_t skill = 3;  // Item ID, in Crafts
    for (int32_t expected : {1, 2, 0}) {
        SkillStateButton* b = findButton(skill);
        ASSERT_NE(b, nullptr);
        b->HandleLButtonDown(1, 1);
        b->HandleLButtonUp(1, 1);
        EXPECT_EQ(g_skillValues.lock[skill], expected);
        w->Redraw();  // the server has not answered: the state stays
        EXPECT_EQ(g_skillValues.lock[skill], expected);
        EXPECT_EQ(findButton(skill)->State(), expected);
    }
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Bytes{0x3A, 0, 6, 0, 3, 1}));
    EXPECT_EQ(sent[2], (Bytes{0x3A, 0, 6, 0, 3, 0}));
}

// A repaint keeps the lines' buttons while the same skills stand on the same rows (and takes the
// states shown now), makes new ones when the lines move, and the frame it leaves is the one a
// whole paint of the same state gives.
TEST_F(SkillGumpTest, RepaintsKeepTheLineButtonsUntilTheLinesMoveAndMatchAWholePaint) {
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    w->open[0] = w->open[1] = 1;
    w->lineCount = w->CountLines();
    w->Redraw();
    auto buttons = [&] {
        std::vector<CGump*> out;
        for (CGump* c = w->firstChild; c; c = c->nextSibling)
            if (!c->IsClosed() && (c->IsSkillStateButton() ||
                                   (c->IsButtonGump() && static_cast<CButtonGump*>(c)->callback == BtnSkillUse)))
                out.push_back(c);
        return out;
    };
    const std::vector<CGump*> first = buttons();
    ASSERT_FALSE(first.empty());
    auto stateButton = std::find_if(first.begin(), first.end(), [](CGump* b) { return b->IsSkillStateButton(); });
    ASSERT_NE(stateButton, first.end());
    auto* lock = static_cast<SkillStateButton*>(*stateButton);
    g_skillValues.lock[size_t(lock->skill)] = 2;
    w->Redraw();
    EXPECT_EQ(buttons(), first);
    EXPECT_EQ(lock->State(), 2);
    EXPECT_EQ(lock->gumpArt, SkillLockArt(2));

    BtnSkillsScrollDown(w);
    const std::vector<CGump*> moved = buttons();
    ASSERT_FALSE(moved.empty());
    for (CGump* b : first) EXPECT_TRUE(std::find(moved.begin(), moved.end(), b) == moved.end());
    // One lock button a shown skill line, on its row.
    int32_t skillLines = 0;
    Line l = w->topLine;
    for (int32_t k = 0; w->listTop + 2 + kSkillLineHeight * k + 15 <= w->listBottom - 2; ++k) {
        if (!l.header) {
            ++skillLines;
            const int32_t skill = g_skillNames.sorted[size_t(l.value)];
            const bool found = std::any_of(moved.begin(), moved.end(), [&](CGump* b) {
                return b->IsSkillStateButton() && static_cast<SkillStateButton*>(b)->skill == skill &&
                       b->y == w->listTop + 2 + kSkillLineHeight * k;
            });
            EXPECT_TRUE(found) << "skill " << skill;
        }
        if (!w->NextLine(l)) break;
    }
    EXPECT_EQ(std::count_if(moved.begin(), moved.end(), [](CGump* b) { return b->IsSkillStateButton(); }), skillLines);

    // Repainted again and again (scrolls, "Show Real", a selection gone) against one whole paint.
    BtnSkillsScrollDown(w);
    w->showReal = 1;
    w->selectedGroup = 1;
    w->Redraw();
    w->selectedGroup = -1;
    w->Redraw();
    auto* whole = new CSkillGump(0, 0);
    CGumpManager::AddGump(whole);
    whole->open = w->open;
    whole->topLine = w->topLine;
    whole->showReal = 1;
    whole->Resize(w->width, w->height, 0);  // new frames: painted whole
    ASSERT_TRUE(whole->frames[0] && w->frames[0]);
    for (size_t i = 0; i < w->frames[0]->pixels.size(); ++i)
        if (whole->frames[0]->pixels[i] != w->frames[0]->pixels[i]) {
            ADD_FAILURE() << "the frames differ first at " << i % w->frames[0]->width << ", " << i / w->frames[0]->width;
            break;
        }
}

TEST_F(SkillGumpTest, SkillMessagesKeepTheirBounds) {
    // Names: 51 entries offered, 50 taken; a name is cut at its terminator.
    Bytes names{0xFE};
    Put16(names, 51);
    for (int i = 0; i < 51; ++i) {
        names.push_back(i == 8 ? 3 : 1);
        const std::string n = "Skill" + std::to_string(100 - i);
        names.push_back(uint8_t(n.size() + 3));
        names.insert(names.end(), n.begin(), n.end());
        names.insert(names.end(), {0, 'x', 'y'});
    }
    Dispatch(Variable(0x3A, names));
    EXPECT_EQ(g_skillNames.count, 50);
    EXPECT_EQ(g_skillNames.name[49], "Skill51");
    EXPECT_EQ(g_skillNames.sorted[0], 0);  // "Skill100" sorts first, then "Skill51"...
    EXPECT_EQ(g_skillNames.sorted[1], 49);
    // One skill: 49 is the last, 50 is none; a lock of 7 is taken as 0.
    Bytes one{0xFF};
    Put16(one, 49), Put16(one, 123), Put16(one, 456), one.push_back(7);
    Dispatch(Variable(0x3A, one));
    EXPECT_EQ(g_skillValues.value[49], 123);
    EXPECT_EQ(g_skillValues.lock[49], 0);
    Bytes none{0xFF};
    Put16(none, 50), Put16(none, 1), Put16(none, 1), none.push_back(1);
    Dispatch(Variable(0x3A, none));
    // The player's list: 51 is skipped, 0 ends the list; no request, no window.
    Bytes list{0};
    Entry(list, 51, 9, 9, 1);
    Entry(list, 1, 10, 20, 2);
    Entry(list, 50, 30, 40, 1);
    Entry(list, 0, 0, 0, 0);
    Entry(list, 2, 99, 99, 1);
    Dispatch(Variable(0x3A, list));
    EXPECT_EQ(CSkillGump::Player(), nullptr);
    EXPECT_EQ(g_skillValues.value[0], 10);
    EXPECT_EQ(g_skillValues.lock[0], 2);
    EXPECT_EQ(g_skillValues.realValue[49], 40);
    EXPECT_EQ(g_skillValues.value[49], 30);  // the list replaced the single update
    EXPECT_EQ(g_skillValues.value[1], 0);
    // Cut inside an entry: what came before stays.
    Bytes cut{0};
    Entry(cut, 3, 5, 5, 0);
    cut.insert(cut.end(), {0, 4, 0});
    Dispatch(Variable(0x3A, cut));
    EXPECT_EQ(g_skillValues.value[2], 5);
    EXPECT_EQ(g_skillValues.value[0], 0);  // the full list cleared the table first
    // A short message is dropped.
    Dispatch(Bytes{0x3A, 0, 3});
}

TEST_F(SkillGumpTest, AnothersListOpensItsOwnWindowThatChangesNothing) {
    CSkillGump* player = Open();
    ASSERT_NE(player, nullptr);
    g_skillValues.lock[3] = 1;
    Bytes list{1};
    Entry(list, 4, 700, 800, 2);  // Item ID
    Dispatch(Variable(0x3A, list));
    CSkillGump* other = nullptr;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsSkillGump() && g != player) other = static_cast<CSkillGump*>(g);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->ShownValue(3, true), 800);
    EXPECT_EQ(other->Total(), 800);
    EXPECT_EQ(player->ShownValue(3, true), 0);
    other->open[1] = 1;
    other->Redraw();
    Sent();
    for (CGump* c = other->firstChild; c; c = c->nextSibling) {
        if (c->IsClosed() || !c->IsSkillStateButton()) continue;
        auto* b = static_cast<SkillStateButton*>(c);
        if (b->skill != 3) continue;
        EXPECT_EQ(b->State(), 2);
        b->HandleLButtonUp(1, 1);
    }
    EXPECT_EQ(g_skillValues.lock[3], 1);
    EXPECT_TRUE(Sent().empty());
    // The groups are one table: a group made in the player's window is a line of this one too.
    const int32_t before = other->lineCount;
    BtnSkillsNewGroup(player);
    EXPECT_EQ(other->lineCount, before + 1);
    EXPECT_EQ(other->lineCount, other->CountLines());
    // Each list opens a window; at most four stand at a time.
    for (int i = 0; i < 6; ++i) Dispatch(Variable(0x3A, list));
    int32_t others = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) others += g->IsSkillGump() && g != player ? 1 : 0;
    EXPECT_EQ(others, kMaxOtherSkillGumps);
    EXPECT_EQ(CSkillGump::Player(), player);
}

TEST_F(SkillGumpTest, TheRequestFlagOpensOrRaisesThePlayersWindowOnce) {
    Dispatch(Variable(0x3A, {0}));
    EXPECT_EQ(CSkillGump::Player(), nullptr);
    CSkillGump* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(IsSkillGumpRequested());
    EXPECT_EQ(w->x, 100);
    CGump::Minimize(w);
    SetSkillGumpRequested(true);
    Dispatch(Variable(0x3A, {0}));
    EXPECT_EQ(CSkillGump::Player(), w);
    EXPECT_EQ(w->minimised, 0);
    // Its own frame art is missing in the other layout: tested there by the art fallback.
    EXPECT_EQ(w->width, forge::kSkillBackgroundWidth);
}

}  // namespace
