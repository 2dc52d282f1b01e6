/*
 * Checks the driver that logs in without a user: how it reads its command line and password file,
 * the pictures it takes and when it gives up. Parsing and password reading are plain calls that
 * return false with a reason, and the tests check that the reason does not repeat the password.
 * The other tests work on one running driver, begun with Start, moved on by Tick and ended with
 * Stop. It reads global login, world and frame state, which the tests set by hand and must put
 * back. Time comes from a stepped clock, so minutes of waiting cost no real time.
 */
#include "drive/auto_login.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "login/login_state.h"
#include "platform/video_headless.h"
#include "support/png_decode.h"
#include "support/test_env.h"
#include "support/window_input.h"

namespace {

struct ParseCase {
    std::vector<const char*> args;  // after the program name
    const char* error;  // a part of the refusal, or null when accepted
    // Compared only for accepted command lines; the refused cases leave it empty.
    AutoLogin::Options want;
};

// Builds the expected options. A null account means no automatic login, and a null file or folder
// becomes an empty string. The cases pass shard 1 and character 1 where the command line names
// neither, which pins those defaults. The input script has no parameter here, so the case that
// needs it sets the field itself.
AutoLogin::Options With(const char* account, const char* file, int32_t shard, int32_t character, uint32_t dismiss,
                        const char* shots, uint32_t giveUp = AutoLogin::kDefaultGiveUpSeconds) {
    AutoLogin::Options o;
    o.autoLogin = account != nullptr;
    o.account = account ? account : "";
    o.passwordFile = file ? file : "";
    o.shard = shard;
    o.character = character;
    o.dismissAfter = dismiss;
    o.shotsDir = shots ? shots : "";
    o.giveUpAfter = giveUp;
    return o;
}

TEST(AutoLoginCommandLine, TakesTheDriverOptionsAndRefusesTheRest) {
    // Many refusals sit just past a limit: a name of 32 characters where 31 are allowed, shard 0
    // and 101 for 1 to 100, character 6 for 1 to 5, and 86401 seconds for 0 to 86400. The
    // eleven-digit number does not fit in 32 bits and must be refused, not wrapped to a smaller
    // one.
    const std::vector<ParseCase> cases = {
        {{}, nullptr, With(nullptr, nullptr, 1, 1, 0, nullptr)},
        {{"--auto-login", "demo"}, nullptr, With("demo", nullptr, 1, 1, 0, nullptr)},
        {{"--auto-login", "demo", "--password-file", "pw", "--shard", "3", "--character", "5", "--dismiss-after", "40",
          "--shots", "out"},
         nullptr,
         With("demo", "pw", 3, 5, 40, "out")},
        {{"--auto-login=demo", "--shard=2", "--shots=o"}, nullptr, With("demo", nullptr, 2, 1, 0, "o")},
        {{"--auto-login", "demo", "--input-script", "walk.txt"},
         nullptr,
         [] {
             AutoLogin::Options o = With("demo", nullptr, 1, 1, 0, nullptr);
             o.inputScript = "walk.txt";
             return o;
         }()},
        {{"--auto-login", "demo", "--give-up-after", "30"}, nullptr, With("demo", nullptr, 1, 1, 0, nullptr, 30)},
        {{"--auto-login", "demo", "--give-up-after=0"}, nullptr, With("demo", nullptr, 1, 1, 0, nullptr, 0)},
        {{"--auto-login", "demo", "--give-up-after", "86401"}, "--give-up-after needs a number from 0 to 86400", {}},
        {{"--auto-login", "demo", "--give-up-after", "-1"}, "--give-up-after needs a number", {}},
        {{"--give-up-after", "30"}, "need --auto-login", {}},
        {{"--input-script", "walk.txt"}, "need --auto-login", {}},
        {{"--auto-login", "demo", "--input-script"}, "--input-script needs a file name", {}},
        {{"--auto-login"}, "needs an account name", {}},
        {{"--auto-login", ""}, "needs an account name", {}},
        {{"--auto-login", "an-account-name-of-thirty-two-ch"}, "1 to 31 printable", {}},
        {{"--auto-login", "tab\there"}, "1 to 31 printable", {}},
        {{"--shard", "2"}, "need --auto-login", {}},
        {{"--shots", "out"}, "need --auto-login", {}},
        {{"--auto-login", "demo", "--shard"}, "--shard needs a number from 1 to 100", {}},
        {{"--auto-login", "demo", "--shard", "0"}, "--shard needs a number", {}},
        {{"--auto-login", "demo", "--shard", "101"}, "--shard needs a number", {}},
        {{"--auto-login", "demo", "--shard", "-1"}, "--shard needs a number", {}},
        {{"--auto-login", "demo", "--shard", "2x"}, "--shard needs a number", {}},
        {{"--auto-login", "demo", "--character", "6"}, "--character needs a number from 1 to 5", {}},
        {{"--auto-login", "demo", "--dismiss-after", "99999999999"}, "--dismiss-after needs a number", {}},
        {{"--auto-login", "demo", "--password-file"}, "needs a file name", {}},
        {{"--auto-login", "demo", "--password", "secret"}, "never taken on the command line", {}},
        {{"--auto-login", "demo", "--password=secret"}, "never taken on the command line", {}},
        {{"--fullscreen"}, "unknown argument '--fullscreen'", {}},
    };
    for (const ParseCase& c : cases) {
        // The parser gets a full argument list, with the program name in front, as main would pass
        // it.
        std::vector<const char*> argv = {"moravel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string label;
        for (const char* a : c.args) label += std::string(a) + " ";
        AutoLogin::Options got;
        std::string error;
        const bool ok = AutoLogin::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), got, error);
        if (c.error) {
            EXPECT_FALSE(ok) << label;
            // Only a part of the reason is compared, so the rest of its wording is free to change.
            EXPECT_NE(error.find(c.error), std::string::npos) << label << "-> " << error;
            // A refused password never comes back in the reason.
            EXPECT_EQ(error.find("secret"), std::string::npos) << label;
            continue;
        }
        ASSERT_TRUE(ok) << label << "-> " << error;
        EXPECT_EQ(got.autoLogin, c.want.autoLogin) << label;
        EXPECT_EQ(got.account, c.want.account) << label;
        EXPECT_EQ(got.passwordFile, c.want.passwordFile) << label;
        EXPECT_EQ(got.shard, c.want.shard) << label;
        EXPECT_EQ(got.character, c.want.character) << label;
        EXPECT_EQ(got.dismissAfter, c.want.dismissAfter) << label;
        EXPECT_EQ(got.shotsDir, c.want.shotsDir) << label;
        EXPECT_EQ(got.inputScript, c.want.inputScript) << label;
        EXPECT_EQ(got.giveUpAfter, c.want.giveUpAfter) << label;
    }
}

class PasswordFile : public ::testing::Test {
  protected:
    std::string dir = mvtest::MakeTempDir("pw");
    // The mode is set by chmod after the file is written, because a mode given at creation would
    // be narrowed by the process's umask.
    std::string Make(const std::string& name, const std::string& text, mode_t mode) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(mvtest::WriteFile(path, text));
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }
};

TEST_F(PasswordFile, OnlyTheUsersOwnPrivateRegularFileIsRead) {
    // Only the first line counts, and its CR LF is taken off, so this file gives the same password
    // as the read-only one without a line end.
    const std::string good = Make("good", "s3cret-pw\r\nsecond line\n", 0600);
    const std::string readOnly = Make("read-only", "s3cret-pw", 0400);
    const std::string open = Make("open", "s3cret-pw\n", 0644);
    const std::string groupRead = Make("group", "s3cret-pw\n", 0640);
    const std::string empty = Make("empty", "\nlater\n", 0600);
    // 32 characters, one more than a password may have.
    const std::string tooLong = Make("long", std::string(32, 'p') + "\n", 0600);
    // 5000 characters are refused for the file's size, a different reason from the one for a first
    // line that is too long.
    const std::string huge = Make("huge", std::string(5000, 'p'), 0600);
    const std::string link = dir + "/link";
    // The link points to the good file, so the link itself is the only reason for refusing it.
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
    const std::string fifo = dir + "/fifo";
    // Opening a pipe for reading normally blocks until somebody writes to it. Nobody does here, so
    // a reader that waited would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = mvtest::MakeTempDir("pw-folder");
    ::chmod(folder.c_str(), 0700);

    struct Case {
        std::string path;
        const char* refusal;  // null: read
    };
    const std::vector<Case> cases = {
        {good, nullptr},
        {readOnly, nullptr},
        {dir + "/missing", "no such file"},
        {open, "mode 0644"},
        {groupRead, "mode 0640"},
        {empty, "first line is empty"},
        {tooLong, "1 to 31 characters"},
        {huge, "too large"},
        {link, "symbolic link"},
        {fifo, "not a regular file"},
        {folder, "not a regular file"},
    };
    for (const Case& c : cases) {
        std::string password, error;
        const bool ok = AutoLogin::ReadPasswordFile(c.path, password, error);
        if (!c.refusal) {
            EXPECT_TRUE(ok) << c.path << ": " << error;
            EXPECT_EQ(password, "s3cret-pw") << c.path;
            continue;
        }
        EXPECT_FALSE(ok) << c.path;
        // A refusal has to leave the password empty, even when the file held a usable one, as the
        // open and linked files do.
        EXPECT_TRUE(password.empty()) << c.path;
        EXPECT_NE(error.find(c.refusal), std::string::npos) << c.path << ": " << error;
        // The reason names the file, so the user knows which one to mend, but not its content.
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
}

TEST_F(PasswordFile, AnotherUsersFileIsRefused) {
    // Only root can give a file away.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another owner";
    const std::string path = Make("theirs", "s3cret-pw\n", 0600);
    // The mode stays 0600, so the owner is all that is wrong. Root could read the file in any
    // case, so the refusal has to come from a check of the owner and not from a failed open.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    std::string password, error;
    EXPECT_FALSE(AutoLogin::ReadPasswordFile(path, password, error));
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
    EXPECT_TRUE(password.empty());
}

// The picture is the frame as the window shows it: the ring unrolled from its start and the game
// area's offset applied, whatever the ring start; a name used again gets a number.
TEST(AutoLoginShots, ArePicturesOfTheShownFrameNumberedWhenShownAgain) {
    constexpr int w = 64, h = 40;
    g_frame.size = {w, h};
    g_frame.surface = OwnedSurface16(g_frame.size);
    // The product wraps in unsigned arithmetic, and the shift is done before the mask. This
    // scatters 15-bit colours over the frame, so a picture shifted by a row or a column would not
    // match.
    for (int i = 0; i < w * h; ++i) g_frame.surface.data()[i] = uint16_t((i * 2654435761u) >> 9 & 0x7fff);
    // 64 * 5 + 17 = 337, that is five rows and 17 columns into the ring, so the start falls inside
    // a row and reading the frame has to wrap.
    g_frame.ringStart = w * 5 + 17;
    g_gameAreaOffset = {3, 2};

    AutoLogin::Options options;
    options.autoLogin = true;
    options.account = "demo";
    options.shotsDir = mvtest::MakeTempDir("shots");
    std::vector<std::string> names;
    const std::string log = mvtest::LogDuring([&] {
        // The password is handed over so that the search of the log below has something to find if
        // it ever leaks.
        AutoLogin::Start(options, "s3cret-pw");
        names.push_back(AutoLogin::TakeShot("login"));
        names.push_back(AutoLogin::TakeShot("login"));
        names.push_back(AutoLogin::TakeShot("servers"));
        AutoLogin::Stop();
    });
    EXPECT_EQ(names, (std::vector<std::string>{"login.png", "login-2.png", "servers.png"}));
    EXPECT_NE(log.find("picture " + options.shotsDir + "/login-2.png"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;

    // The expected start comes from the function that combines ring start and game area offset, so
    // it is not worked out a second time here.
    const int64_t start = PictureRingStart(g_frame.ringStart, g_frame.size, g_gameAreaOffset);
    const mvtest::DecodedPng png = mvtest::DecodePngFile(options.shotsDir + "/login-2.png");
    ASSERT_TRUE(png.ok) << png.fault;
    ASSERT_EQ(png.width, uint32_t(w));
    ASSERT_EQ(png.height, uint32_t(h));
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 5) {
            // The ring has 64 * 40 = 2560 pixels. If start were 337, the sample at row 39, column
            // 60 would be 337 + 2496 + 60 = 2893, which wraps to 333. Steps of 3 and 5 take
            // samples from all over the frame without decoding each pixel.
            const uint16_t p = g_frame.surface.data()[(start + int64_t(y) * w + x) % (w * h)];
            ASSERT_EQ(png.rgb(uint32_t(x), uint32_t(y)), Pixel555ToXrgb8888(p)) << x << "," << y;
        }

    // Without a pictures folder nothing is written.
    AutoLogin::Start(AutoLogin::Options{}, "");
    // An empty name tells the caller that no picture was written.
    EXPECT_EQ(AutoLogin::TakeShot("login"), "");
    AutoLogin::Stop();
    // The frame and the offset written above are global, so the presentation is reset for the
    // tests that follow.
    ResetPresentationForTest();
}

// A road that cannot go on (no login server answers, a box without a button) ends the run: once
// one screen has stood --give-up-after seconds by the injected clock, the driver logs the screen
// it waited on and closes the window with exit code 3. A screen that changes starts the time
// anew; 0 never gives up; in the world the road is done and nothing is given up.
class AutoLoginGiveUp : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetMainWindowForTest();
        // The backend is a member of the fixture, registered by pointer; the teardown takes it out
        // again before the member is destroyed.
        platform::SetVideoBackend(&video);
    }
    void TearDown() override {
        // The driver stops first, so it is no longer running while the gumps and the login state
        // it looks at are taken away.
        AutoLogin::Stop();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        Login::state().waiting = GumpHandle();
        ResetMainWindowForTest();
        platform::SetVideoBackend(nullptr);
    }
    // Calling this again within a test starts a new run, and the waiting time begins anew.
    void Begin(uint32_t seconds) {
        AutoLogin::Options o;
        o.autoLogin = true;
        o.account = "demo";
        o.giveUpAfter = seconds;
        AutoLogin::Start(o, "");
    }
    // Ticks over ms of the stepped clock, 100 ms apart; the exit code the window's messages then
    // end with (-1: none).
    int Run(uint32_t ms) {
        // The messages are pumped once, after the last tick, so the result tells whether the
        // window was closed during this stretch but not at which tick.
        for (uint32_t t = 0; t < ms; t += 100) {
            clock.clock.Advance(100);
            AutoLogin::Tick(true);
        }
        return mvtest::PumpWindowMessages();
    }
    mvtest::ScopedSteppedClock clock;
    platform::HeadlessVideo video;
};

TEST_F(AutoLoginGiveUp, AScreenThatStandsTooLongEndsTheRunWithCode3) {
    std::string log = mvtest::LogDuring([&] {
        Begin(5);
        EXPECT_EQ(Run(4900), -1) << "not before the time";
        // 4900 + 100 ms is exactly 5 s: the limit counts as reached when the time is equal to it,
        // not only when it is past.
        EXPECT_EQ(Run(100), 3);
    });
    EXPECT_NE(log.find("AutoLogin: gave up after 5 s waiting on no screen"), std::string::npos) << log;

    // A box without a button: the time runs from its showing, and its text (the server's, so never
    // a format) is named.
    log = mvtest::LogDuring([&] {
        Begin(5);
        // Three of the five seconds pass with no screen; they must not count against the box that
        // follows.
        EXPECT_EQ(Run(3000), -1);
        // The percent signs would be read as conversions if the text were ever used as a format;
        // the log has to show them unchanged.
        auto* box = new CWaitingGump(0, 0, "Connecting... 100% %s%s%s%s", nullptr, 1, 0, 0, nullptr);
        box->HideButton();
        // The driver finds the box through the login state, so linking it into the gump list is
        // not enough.
        Login::state().waiting = GumpHandle(box);
        EXPECT_EQ(Run(4900), -1) << "the box's showing started the time anew";
        // The driver first sees the box at the tick 100 ms after it was put up. After 4900 ms it
        // has stood 4800 ms for the driver, so 200 ms more are needed to reach 5 s, not 100.
        EXPECT_EQ(Run(200), 3);
    });
    EXPECT_NE(log.find("AutoLogin: gave up after 5 s waiting on a message box \"Connecting... 100% %s%s%s%s\" (it "
                       "has no button)"),
              std::string::npos)
        << log;
}

// The appearance screen of character creation is a screen of the road (the input script works
// it): seen in front of the hidden selection, named when the road gives up on it.
// The appearance screen, like every creation screen, is the input script's: the driver names it
// and gives up on it as on any screen of the road.
TEST_F(AutoLoginGiveUp, TheAppearanceScreenIsACreationScreen) {
    auto* screen = new CGump(0, 0, nullptr, nullptr, 1, 640, 480);
    CGumpManager::AddGump(screen);
    // The handle in the login state is what makes this plain gump a creation screen for the
    // driver.
    Login::state().charCreation = GumpHandle(screen);
    const std::string log = mvtest::LogDuring([&] {
        Begin(5);
        // 5200 ms leaves room for the first tick, at which the screen is first seen, before the 5
        // s are counted.
        EXPECT_EQ(Run(5200), 3);
    });
    EXPECT_NE(log.find("AutoLogin: a character-creation screen shows"), std::string::npos) << log;
    EXPECT_NE(log.find("AutoLogin: gave up after 5 s waiting on a character-creation screen"), std::string::npos) << log;
    // The fixture's teardown clears only the waiting box, so this handle is cleared here.
    Login::state().charCreation = GumpHandle();
}

TEST_F(AutoLoginGiveUp, ZeroWaitsForEverAndTheWorldIsNeverGivenUp) {
    Begin(0);
    // Ten minutes in 6000 ticks, far past any limit used in these tests, and still no exit code.
    EXPECT_EQ(Run(600000), -1);
    Begin(5);
    // Set after Begin, so the run starts on the road and finds itself in the world at its first
    // tick. Twice the limit then passes without an end.
    CApp::state().inWorld = 1;
    EXPECT_EQ(Run(10000), -1);
    // The flag is global and the teardown does not touch it; left set, it would keep later runs
    // from giving up.
    CApp::state().inWorld = 0;
}

}  // namespace
