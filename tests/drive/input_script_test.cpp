/*
 * Tests the driver that plays a text script against the client: text is parsed into steps, a file
 * is loaded through the same parser, and the steps are run. The run tests load a script, set
 * client state by hand, call Run or OnAviFrame, then drain the headless video queue to see what
 * input came out. Run's flag tells a shown picture (true) from the end of a tick (false), and in
 * the world input is queued on the latter. The script's position is kept inside InputScript
 * between calls, so Start comes before the first Run and each fixture ends with Stop.
 */
#include "drive/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/gfx/presentation.h"
#include "platform/video_headless.h"
#include "controls/input_control_gump.h"
#include "gumps/gump_manager.h"
#include "login/char_creation_gump.h"
#include "login/creation_road.h"
#include "login/login_state.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "world/mobile.h"
#include "world/player_movement.h"

namespace {

using InputScript::Op;
using InputScript::Step;
using InputScript::Where;
using K = platform::VideoEvent::Kind;

// Two tables drive the parser. Each good line is compared field by field, so a value stored in the
// wrong field fails too, while each bad line must give its message and no steps.
TEST(InputScriptParse, ReadsEachActionAndRefusesBadLinesWithTheirNumber) {
    struct Case {
        const char* line;
        Op op;
        Where where;
        // The same two numbers serve several actions: a point, a distance, a frame count, a row
        // number, or 1 and 0 for yes and no. For target-bar, y says whether a hits value was
        // given, so "0x2002 0" gives x 0 with y 1, and a bare "0x2002" gives x 0 with y 0.
        int32_t x, y;
        uint32_t serial;
        // Where several waits share one Op, a prefix in the word keeps them apart: "wait mail Note
        // to self" and "wait web-title News" are both WaitMessenger, with "mail:Note to self" and
        // "title:News". Rows and buttons do the same, as in "row:mailbox" with the row number in
        // x.
        const char* word;
    };
    // Some rows fix defaults and spellings: mobile-near without a distance gets 18, a serial may
    // be decimal or 0x hex, spaces around a line or its text are dropped, and a bare "wait
    // appearance" means "shown".
    const std::vector<Case> good = {
        {"wait walk-idle", Op::WaitWalkIdle, Where::Pixel, 0, 0, 0, ""},
        {"  wait at 1036 980  ", Op::WaitAt, Where::Pixel, 1036, 980, 0, ""},
        {"wait stepping", Op::WaitStepping, Where::Pixel, 0, 0, 0, ""},
        {"wait mobile-near 0x1234", Op::WaitMobileNear, Where::Pixel, 18, 0, 0x1234, ""},
        {"wait mobile-near 77 5", Op::WaitMobileNear, Where::Pixel, 5, 0, 77, ""},
        {"wait mobile-moving 0xABCDEF", Op::WaitMobileMoving, Where::Pixel, 0, 0, 0xABCDEF, ""},
        {"wait target-cursor", Op::WaitTargetCursor, Where::Pixel, 0, 0, 0, ""},
        {"wait target-bar 0x2002", Op::WaitCharacter, Where::Pixel, 0, 0, 0x2002, "target-bar"},
        {"wait target-bar 0x2002 25", Op::WaitCharacter, Where::Pixel, 25, 1, 0x2002, "target-bar"},
        {"wait target-bar 0x2002 0", Op::WaitCharacter, Where::Pixel, 0, 1, 0x2002, "target-bar"},
        {"wait bark  Pathfinding! ", Op::WaitBark, Where::Pixel, 0, 0, 0, "Pathfinding!"},
        {"wait frames 3", Op::WaitFrames, Where::Pixel, 3, 0, 0, ""},
        {"wait avi-frame 12", Op::WaitAviFrame, Where::Pixel, 12, 0, 0, ""},
        {"wait question", Op::WaitQuestion, Where::Pixel, 0, 0, 0, ""},
        {"answer yes", Op::Answer, Where::Pixel, 1, 0, 0, ""},
        {"answer no", Op::Answer, Where::Pixel, 0, 0, 0, ""},
        {"move 10 20", Op::Move, Where::Pixel, 10, 20, 0, ""},
        {"click mobile 0x40", Op::Click, Where::Mobile, 0, 0, 0x40, ""},
        {"rclick cell 0 4095", Op::RightClick, Where::Cell, 0, 4095, 0, ""},
        {"rdouble cell 1039 975", Op::RightDouble, Where::Cell, 1039, 975, 0, ""},
        {"shot up-the-ramp-2", Op::Shot, Where::Pixel, 0, 0, 0, "up-the-ramp-2"},
        {"say the wall: one turn", Op::Say, Where::Pixel, 0, 0, 0, "the wall: one turn"},
        {"wait container 0x40000200", Op::WaitContainer, Where::Pixel, 0, 0, 0x40000200, ""},
        {"wait held", Op::WaitHeld, Where::Pixel, 0, 0, 0, ""},
        {"wait not-held", Op::WaitNotHeld, Where::Pixel, 0, 0, 0, ""},
        {"wait stack-window", Op::WaitStackWindow, Where::Pixel, 0, 0, 0, ""},
        {"wait no-stack-window", Op::WaitNoStackWindow, Where::Pixel, 0, 0, 0, ""},
        {"wait no-window trade", Op::WaitNoWindow, Where::Pixel, 0, 0, 0, "trade"},
        {"wait paperdoll", Op::WaitPaperdoll, Where::Pixel, 0, 0, 0, ""},
        {"wait no-item 0x40000212", Op::WaitNoItem, Where::Pixel, 0, 0, 0x40000212, ""},
        {"type 7", Op::Type, Where::Pixel, 0, 0, 0, "7"},
        {"type refuse 2", Op::Type, Where::Pixel, 0, 0, 0, "refuse 2"},
        {"double player", Op::Double, Where::Player, 0, 0, 0, ""},
        {"press item 0x40000210", Op::Press, Where::Item, 0, 0, 0x40000210, ""},
        {"release window 0x40000220 90 130", Op::Release, Where::Window, 90, 130, 0x40000220, ""},
        {"click window stack 5 6", Op::Click, Where::Window, 5, 6, 0, "stack"},
        {"move window paperdoll 100 120", Op::Move, Where::Window, 100, 120, 0, "paperdoll"},
        {"wait journal  Name: hi ", Op::WaitJournal, Where::Pixel, 0, 0, 0, "Name: hi"},
        {"wait chat alerted", Op::WaitChat, Where::Pixel, 0, 0, 0, "alerted"},
        {"wait chat-line Ann: hi", Op::WaitChat, Where::Pixel, 0, 0, 0, "line:Ann: hi"},
        {"wait gm-line GM One: I hear", Op::WaitMessenger, Where::Pixel, 0, 0, 0, "gm-line:GM One: I hear"},
        {"wait profession sliders", Op::WaitProfession, Where::Pixel, 0, 0, 0, "sliders"},
        {"click window chat-dialog 150 62", Op::Click, Where::Window, 150, 62, 0, "chat-dialog"},
        {"type Gr\xc3\xbc\xc3\x9f dich", Op::Type, Where::Pixel, 0, 0, 0, "Gr\xfc\xdf dich"},  // as Windows-1252
        {"enter", Op::Enter, Where::Pixel, 0, 0, 0, ""},
        {"click screen 255 62", Op::Click, Where::Screen, 255, 62, 0, ""},
        {"press screen 147 292", Op::Press, Where::Screen, 147, 292, 0, ""},
        {"release cell 1036 983", Op::Release, Where::Cell, 1036, 983, 0, ""},
        {"setting unicode-speech on", Op::Setting, Where::Pixel, 1, 0, 0, ""},
        {"setting unicode-speech off", Op::Setting, Where::Pixel, 0, 0, 0, ""},
        {"wait appearance", Op::WaitAppearance, Where::Pixel, 0, 0, 0, "shown"},
        {"wait appearance list", Op::WaitAppearance, Where::Pixel, 0, 0, 0, "list"},
        {"wait appearance hidden", Op::WaitAppearance, Where::Pixel, 0, 0, 0, "hidden"},
        {"click window appearance 107 164", Op::Click, Where::Window, 107, 164, 0, "appearance"},
        {"press window appearance-list 20 33", Op::Press, Where::Window, 20, 33, 0, "appearance-list"},
        {"wait messenger group-open", Op::WaitMessenger, Where::Pixel, 0, 0, 0, "group-open"},
        {"wait mail Note to self", Op::WaitMessenger, Where::Pixel, 0, 0, 0, "mail:Note to self"},
        {"wait web-title News", Op::WaitMessenger, Where::Pixel, 0, 0, 0, "title:News"},
        {"wait spellbook minimised", Op::WaitSpellbook, Where::Pixel, 0, 0, 0, "minimised"},
        {"wait spellbook spread 9", Op::WaitSpellbook, Where::Pixel, 9, 0, 0, "spread"},
        {"double window spellbook 70 50", Op::Double, Where::Window, 70, 50, 0, "spellbook"},
        {"click window compose 60 140", Op::Click, Where::Window, 60, 140, 0, "compose"},
        {"click row mailbox 3", Op::Click, Where::Window, 3, 0, 0, "row:mailbox"},
        {"click button box 3", Op::Click, Where::Window, 3, 0, 0, "button:box"},
        {"shift-click row picker 5", Op::ShiftClick, Where::Window, 5, 0, 0, "row:picker"},
    };
    for (const Case& c : good) {
        std::vector<Step> steps;
        std::string error;
        ASSERT_TRUE(InputScript::Parse(std::string("# a comment\n\n") + c.line + "\r\n", steps, error))
            << c.line << ": " << error;
        // An ASSERT and not an EXPECT, because steps[0] is read next and must exist.
        ASSERT_EQ(steps.size(), 1u) << c.line;
        const Step& s = steps[0];
        EXPECT_EQ(s.line, 3) << c.line;
        EXPECT_EQ(s.op, c.op) << c.line;
        EXPECT_EQ(s.where, c.where) << c.line;
        EXPECT_EQ(s.x, c.x) << c.line;
        EXPECT_EQ(s.y, c.y) << c.line;
        EXPECT_EQ(s.serial, c.serial) << c.line;
        EXPECT_EQ(s.word, c.word) << c.line;
    }

    {
        std::vector<Step> steps;
        std::string error;
        // Checked apart from the table because this wait fills a second serial, which Case has no
        // column for. The text also has no newline at its end, so the last line must be taken
        // without one.
        ASSERT_TRUE(InputScript::Parse("wait item 0x40000210 in 0x40000220\nalt-key B", steps, error)) << error;
        EXPECT_EQ(steps[0].op, Op::WaitItemIn);
        EXPECT_EQ(steps[0].serial, 0x40000210u);
        EXPECT_EQ(steps[0].other, 0x40000220u);
        EXPECT_EQ(steps[1].op, Op::AltKey);
        EXPECT_EQ(steps[1].virtualKey, uint32_t('B'));
    }

    // The ctrl and repeat forms share Op::Key with the plain one and differ by flag, whereas
    // alt-key has an Op of its own and leaves both flags false.
    struct Key {
        const char* line;
        uint32_t virtualKey;
        bool ctrl, repeat;
    };
    for (const Key& k : std::vector<Key>{{"key up", platform::vk::Up, false, false},
                                         {"ctrl-key pagedown", platform::vk::Next, true, false},
                                         {"repeat-key home", platform::vk::Home, false, true},
                                         {"alt-key j", 'J', false, false}}) {
        std::vector<Step> steps;
        std::string error;
        ASSERT_TRUE(InputScript::Parse(k.line, steps, error)) << error;
        // The first letter of the line picks the expected Op: "alt-key j" is the one entry here
        // that starts with 'a'. Its small letter must come out as the virtual key 'J'.
        EXPECT_EQ(steps[0].op, k.line[0] == 'a' ? Op::AltKey : Op::Key);
        EXPECT_EQ(steps[0].virtualKey, k.virtualKey) << k.line;
        EXPECT_EQ(steps[0].ctrl, k.ctrl) << k.line;
        EXPECT_EQ(steps[0].repeat, k.repeat) << k.line;
    }

    struct Bad {
        const char* text;
        const char* error;
    };
    // Many rows sit just past a limit: 6144 as a map column, 65 as a distance, 65536 as hits, and
    // 0x100000000, the first value too big for a 32-bit serial. Zero is refused as a serial for
    // mobile-near and as a frame count. The shot rows keep capitals, dots and slashes out of a
    // name, and the tab row shows that a tab parts words as a space does.
    const std::vector<Bad> bad = {
        {"wait", "line 1: wait for what"},
        {"wait\tat 5", "line 1: wait at X Y"},
        {"say ok\nwait at 6144 0", "line 2: wait at X Y"},
        {"wait sunrise", "no such wait 'sunrise'"},
        {"wait walk-idle now", "takes nothing more"},
        {"wait mobile-near 0", "wait mobile-near SERIAL"},
        {"wait mobile-near 0x100000000", "wait mobile-near SERIAL"},
        {"wait mobile-near 5 65", "wait mobile-near SERIAL"},
        {"wait frames 0", "wait frames N"},
        {"wait target-bar 0x2002 half", "wait target-bar SERIAL [HITS]"},
        {"wait target-bar 0x2002 65536", "wait target-bar SERIAL [HITS]"},
        {"wait target-bar 0x2002 25 now", "wait target-bar SERIAL [HITS]"},
        {"wait avi-frame 0", "wait avi-frame N"},
        {"wait avi-frame", "wait avi-frame N"},
        {"wait bark", "wait bark TEXT"},
        {"key sideways", "no walking key 'sideways'"},
        {"key", "key KEY"},
        {"rdouble 10", "the place is"},
        {"click -1 5", "a pixel of the game view"},
        {"rclick cell 6144 0", "a cell is"},
        {"click mobile x12", "by its serial"},
        {"shot ../../etc/passwd", "shot NAME"},
        {"shot Big", "shot NAME"},
        {"shot", "shot NAME"},
        {"jump 3", "no such action 'jump'"},
        {"answer maybe", "answer yes | answer no"},
        {"say a\x01 b", "line 1: a control character"},
        {"wait item 0x40 0x41", "wait item SERIAL in SERIAL"},
        {"wait item 0x40 on 0x41", "wait item SERIAL in SERIAL"},
        {"wait container", "wait container SERIAL"},
        {"alt-key AB", "alt-key LETTER"},
        {"press window chest 1 2", "a window is"},
        {"release window stack 1 5000", "a window point"},
        {"double item", "the place is"},
        {"wait journal", "wait journal TEXT"},
        {"wait chat open", "wait chat window|"},
        {"wait no-window chest", "wait no-window skills|"},
        {"wait spellbook spread 0", "wait spellbook minimised|spread N"},
        {"wait spellbook open", "wait spellbook minimised|spread N"},
        {"wait chat-line", "wait chat-line TEXT"},
        {"wait gm-line", "wait gm-line TEXT"},
        {"wait profession open", "wait profession top|"},
        {"wait messenger open", "wait messenger mailbox|"},
        {"wait mail", "wait mail TEXT"},
        {"click row inbox 1", "a messenger window"},
        {"click button read 900", "a row or a button kind"},
        {"type", "type TEXT"},
        {"type \xe6\x97\xa5", "type TEXT"},  // nothing of it in Windows-1252
        {"enter now", "enter takes nothing more"},
        {"alt-key 7", "alt-key LETTER"},
        {"alt-key jk", "alt-key LETTER"},
        {"setting music on", "setting unicode-speech"},
        {"click screen 5", "a pixel of the game view"},
        {"wait appearance open", "wait appearance [shown|list|hidden]"},
        {"wait appearance list now", "wait appearance [shown|list|hidden]"},
    };
    for (const Bad& b : bad) {
        std::vector<Step> steps;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(b.text, steps, error)) << b.text;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.text << " -> " << error;
        // Parsing is all or nothing: in "say ok\nwait at 6144 0" the first line is good, yet its
        // step must not be handed back, or a caller could play half a script.
        EXPECT_TRUE(steps.empty()) << b.text;
    }
}

// Load is tried on a missing file, one too big, one with a bad line and a good one, all with the
// same steps and error variables.
TEST(InputScriptLoad, RefusesAMissingOrOversizedFile) {
    const std::string dir = mvtest::MakeTempDir("script");
    std::vector<Step> steps;
    std::string error;
    EXPECT_FALSE(InputScript::Load(dir + "/missing", steps, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    // One byte over the limit, and made of '#' alone, which would otherwise read as a single
    // comment line. So the size is the reason for the refusal, not the content.
    ASSERT_TRUE(mvtest::WriteFile(dir + "/big", std::string(InputScript::kMaxFileBytes + 1, '#')));
    EXPECT_FALSE(InputScript::Load(dir + "/big", steps, error));
    EXPECT_NE(error.find("larger than 64 KB"), std::string::npos) << error;
    ASSERT_TRUE(mvtest::WriteFile(dir + "/bad", "say fine\nhop\n"));
    EXPECT_FALSE(InputScript::Load(dir + "/bad", steps, error));
    // The parser's own message, line number included, has to come through Load.
    EXPECT_NE(error.find("line 2: no such action"), std::string::npos) << error;
    ASSERT_TRUE(mvtest::WriteFile(dir + "/good", "wait walk-idle\nkey up\n"));
    EXPECT_TRUE(InputScript::Load(dir + "/good", steps, error)) << error;
    // Exactly two, although the same vector went through three failed loads before this: nothing
    // of them may remain in it.
    EXPECT_EQ(steps.size(), 2u);
}

// Names of the pictures asked for, in order. It lives outside the fixture because RecordShot is a
// free function with no object to write to; the fixture's Load clears it for each script.
std::vector<std::string> g_shots;
// Takes no picture. The string it returns is what the driver logs as the result, so "shot here"
// ends up as "here.png" in the log.
std::string RecordShot(const std::string& name) {
    g_shots.push_back(name);
    return name + ".png";
}

// Puts a small world around each run test: a headless video backend, a player at (5, 5), a walk
// state with nothing queued and the in-world flag set. All of this is global to the client, so
// TearDown has to undo it for the next test.
class InputScriptRun : public ::testing::Test {
  protected:
    platform::HeadlessVideo video;
    // Owned by the fixture. pPlayerObject holds the same pointer, so the two must be set and given
    // up together.
    CPlayerMobile* player = nullptr;
    void SetUp() override {
        platform::SetVideoBackend(&video);
        CApp::state().inWorld = 1;
        player = new CPlayerMobile(1, 400, 0);
        pPlayerObject = player;
        player->locX = 5, player->locY = 5;
        ResetWalkState();
        // Not zero on purpose of the checks below: a view pixel (100, 120) must arrive as window
        // pixel (104, 122), which would not show with an offset of zero.
        g_gameAreaOffset = {4, 2};
    }
    void TearDown() override {
        // Some tests end with steps still unplayed, such as the one that ignores the movie.
        // Stopping first keeps those from running on in the next test, and from being live while
        // the player is deleted.
        InputScript::Stop();
        delete player;
        pPlayerObject = nullptr;
        CApp::state().inWorld = 0;
        ResetWalkState();
        g_gameAreaOffset = {};
        // The backend is a member of this fixture and dies with it, so the global pointer to it
        // must be cleared here.
        platform::SetVideoBackend(nullptr);
    }
    // Takes everything off the queue, so each call shows just the input queued since the last one.
    // Tests lean on this when they count events after a single Run.
    std::vector<platform::VideoEvent> Drain() {
        std::vector<platform::VideoEvent> out;
        platform::VideoEvent e;
        while (video.PollEvent(&e)) out.push_back(e);
        return out;
    }
    // A parse failure ends this helper before Start, with the parser's message in the test's
    // output. The shots are cleared first, so that names from an earlier script cannot satisfy a
    // check.
    void Load(const char* text) {
        std::vector<Step> steps;
        std::string error;
        ASSERT_TRUE(InputScript::Parse(text, steps, error)) << error;
        g_shots.clear();
        InputScript::Start(std::move(steps), &RecordShot);
    }
};

// Each action waits for the state before it; input goes into the platform's queue at the end of
// a tick only, one action per tick, so that the windows have it before the next step looks.
TEST_F(InputScriptRun, WaitsOnTheClientsStateAndQueuesThePlayersInput) {
    Load(
        "wait walk-idle\n"
        "ctrl-key up\n"
        "repeat-key left\n"
        "wait at 10 11\n"
        "rdouble 100 120\n"
        "click mobile 0x99\n"
        "shot here\n"
        "say end\n");
    Walk().count = 1;  // a step still queued
    InputScript::Run(false);
    // Position is the index of the step to play next, counted from 0, while the log counts lines
    // from 1.
    EXPECT_EQ(InputScript::Position(), 0u);
    EXPECT_TRUE(Drain().empty());

    Walk().count = 0;
    InputScript::Run(true);  // met at the picture, but input waits for the tick's end
    EXPECT_EQ(InputScript::Position(), 1u);
    EXPECT_TRUE(Drain().empty());
    InputScript::Run(false);
    std::vector<platform::VideoEvent> e = Drain();
    // Control goes down before the arrow and comes up after it, giving four events. The arrow's
    // press carries the ctrl flag and Control's own release does not, so the key that follows is
    // not taken for a ctrl one.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, K::KeyDown);
    EXPECT_EQ(e[0].key.virtualKey, platform::vk::Control);
    EXPECT_EQ(e[1].kind, K::KeyDown);
    EXPECT_EQ(e[1].key.virtualKey, platform::vk::Up);
    EXPECT_TRUE(e[1].key.ctrl);
    EXPECT_FALSE(platform::KeyDataIsRepeat(e[1].key.keyData));
    EXPECT_EQ(e[2].kind, K::KeyUp);
    EXPECT_EQ(e[3].kind, K::KeyUp);
    EXPECT_FALSE(e[3].key.ctrl);

    InputScript::Run(false);
    e = Drain();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].key.virtualKey, platform::vk::Left);
    // The repeat mark sits in the key data of the press, as for a key held down; there is still
    // one press and one release.
    EXPECT_TRUE(platform::KeyDataIsRepeat(e[0].key.keyData));
    EXPECT_FALSE(e[0].key.ctrl);

    InputScript::Run(false);
    EXPECT_EQ(InputScript::Position(), 3u);  // not yet at (10, 11)
    EXPECT_TRUE(Drain().empty());
    player->locX = 10, player->locY = 11;
    InputScript::Run(false);
    e = Drain();
    // One Run both meets the wait and plays the action after it. The five events are a move to the
    // spot and then two press and release pairs.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].kind, K::MouseMoved);
    const K presses[] = {K::ButtonDown, K::ButtonUp, K::ButtonDown, K::ButtonUp};
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(e[i].kind, presses[i - 1]);
        EXPECT_EQ(e[i].button, platform::MouseButton::Right);
        EXPECT_EQ(e[i].x, 104);  // the game view's offset in the window added
        EXPECT_EQ(e[i].y, 122);
    }

    // A mobile that is not there is skipped; the picture waits for a frame shown.
    InputScript::Run(false);
    EXPECT_TRUE(Drain().empty());
    // The click on mobile 0x99 was index 5 and is passed over without input, so the script stands
    // at index 6, the shot, which this tick's end cannot play.
    EXPECT_EQ(InputScript::Position(), 6u);
    EXPECT_FALSE(InputScript::Done());
    const std::string log = mvtest::LogDuring([] { InputScript::Run(true); });
    EXPECT_TRUE(InputScript::Done());
    EXPECT_EQ(g_shots, std::vector<std::string>{"here"});
    EXPECT_NE(log.find("line 7 'shot here': here.png"), std::string::npos) << log;
    EXPECT_NE(log.find("line 8 'say end'"), std::string::npos) << log;
    EXPECT_NE(log.find("the script is done (player at 10,11"), std::string::npos) << log;
}

// The script's lines (and the player's name) reach the log as they are: never as a format.
TEST_F(InputScriptRun, ALinesTextIsLoggedAsItIs) {
    // If this text were used as a printf format, each %s would fetch an argument nobody passed.
    // The log has to repeat it character for character.
    Load("say 100% %s%s%s%s%s%s%s%s\n");
    const std::string log = mvtest::LogDuring([] { InputScript::Run(false); });
    EXPECT_TRUE(InputScript::Done());
    EXPECT_NE(log.find("InputScript: line 1 'say 100% %s%s%s%s%s%s%s%s'"), std::string::npos) << log;
}

TEST_F(InputScriptRun, NothingPlaysOutsideTheWorld) {
    Load("key down\n");
    CApp::state().inWorld = 0;
    // Out of the world, Run must leave the step where it is and not drop it: the same key is
    // played, as a press and a release, once the flag is set again.
    InputScript::Run(false);
    EXPECT_TRUE(Drain().empty());
    CApp::state().inWorld = 1;
    InputScript::Run(false);
    EXPECT_EQ(Drain().size(), 2u);
    EXPECT_TRUE(InputScript::Done());
}

// A script that opens on the fall-back movie starts before the world, run by the movie's loop:
// its pictures and its input come at the movie's pictures.
TEST_F(InputScriptRun, AScriptOpeningOnTheMovieRunsInItsLoop) {
    CApp::state().inWorld = 0;
    Load("wait avi-frame 3\nshot avi\nrclick screen 20 30\nwait avi-frame 5\nescape\nwait screen world\n");
    InputScript::OnAviFrame(1);
    InputScript::OnAviFrame(2);
    EXPECT_EQ(InputScript::Position(), 0u);
    EXPECT_TRUE(Drain().empty());
    // Picture 3 meets the wait, and the same call goes on through the shot and the click until
    // "wait avi-frame 5" stops it. That is why picture 4 queues nothing.
    InputScript::OnAviFrame(3);
    EXPECT_EQ(g_shots, std::vector<std::string>{"avi"});
    const auto click = Drain();
    ASSERT_FALSE(click.empty());
    EXPECT_EQ(click.front().button, platform::MouseButton::Right);
    InputScript::OnAviFrame(4);
    EXPECT_TRUE(Drain().empty());
    InputScript::OnAviFrame(5);
    const auto key = Drain();
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(key.front().key.virtualKey, platform::vk::Escape);
    EXPECT_EQ(InputScript::Position(), 5u);  // the world is waited for after the movie
}

// Without the movie's wait first, the script waits for the world as before.
TEST_F(InputScriptRun, AnotherScriptIgnoresTheMovie) {
    CApp::state().inWorld = 0;
    // The first step is a key and not a wait for the movie, so the movie's pictures must not play
    // it while the player is out of the world.
    Load("key down\n");
    InputScript::OnAviFrame(1);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(InputScriptRun, FramesAreCountedFromTheWaitsStart) {
    Load("say go\nwait frames 2\nkey down\n");
    // The count of 2 starts after this picture: Run(false) adds nothing, the next Run(true) is the
    // first and the one after it the second, which moves the position to 2. The key then waits for
    // a tick's end.
    InputScript::Run(true);  // "say" plays; this frame is the wait's start
    EXPECT_EQ(InputScript::Position(), 1u);
    InputScript::Run(false);
    InputScript::Run(true);
    EXPECT_EQ(InputScript::Position(), 1u);
    InputScript::Run(true);
    EXPECT_EQ(InputScript::Position(), 2u);
    InputScript::Run(false);
    EXPECT_EQ(Drain().size(), 2u);
}

// The creation screens come before the world: the script starts at the appearance screen, waits
// on its states and points into it and into its open style list.
TEST_F(InputScriptRun, TheScriptStartsAtTheAppearanceScreenAndPointsIntoIt) {
    mvtest::ForgedArt art;
    ASSERT_TRUE(art.ok());
    CApp::state().inWorld = 0;
    // Drops the fixture's (4, 2) offset, so event points can be compared directly with points in
    // the screen and its list.
    g_gameAreaOffset = {};
    Load("wait appearance\nclick window appearance 107 164\nwait appearance list\npress window appearance-list 20 33\n"
         "wait appearance hidden\n");
    InputScript::Run(false);
    EXPECT_EQ(InputScript::Position(), 0u) << "nothing before a screen";
    Login::ResetStateForTest();
    Login::OpenCharCreationScreen();
    // Login's state owns the gump and this is a borrowed pointer, good until the gumps are deleted
    // at the end of the test.
    auto* g = static_cast<CCharCreationGump*>(Login::state().charCreation.get());
    InputScript::Run(false);
    std::vector<platform::VideoEvent> e = Drain();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].kind, K::ButtonDown);
    EXPECT_EQ((Point{e[1].x, e[1].y}), (Point{107, 164}));
    // The queued click was drained above and never reached the gump, so the list has to be opened
    // by hand before "wait appearance list" can be met.
    g->OnChoiceFieldClicked(g->hairField);  // what the click does, through the field
    InputScript::Run(false);
    e = Drain();
    // A move and a press: unlike "click", which gave three events, "press" leaves the button down.
    ASSERT_EQ(e.size(), 2u);
    // The list is placed on its own, so its points count from the list's corner and not from the
    // screen's.
    EXPECT_EQ((Point{e[1].x, e[1].y}), (Point{g->DropList()->x + 20, g->DropList()->y + 33}));
    InputScript::Run(false);
    // Index 4 is "wait appearance hidden", which holds for as long as the gump is shown.
    EXPECT_EQ(InputScript::Position(), 4u);
    g->Hide();
    InputScript::Run(false);
    EXPECT_TRUE(InputScript::Done());
    // The fixture's TearDown knows nothing of gumps or login state, so they are cleared here,
    // while the forged art, a local of this test, still exists.
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    Login::ResetStateForTest();
}

}  // namespace
