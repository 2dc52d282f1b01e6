// The desktop layout file: the field table against the forged writer, a saved desktop coming
// back in a fresh run (under a character name that tries to leave its folder), hostile files,
// the paced restore of containers on the stepped clock, and saves that fail or repeat. The item
// and character windows come from the window factory as in the program; the journal is a
// stand-in of its kind.
#include "gumps/desktop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/spellbook_gump.h"
#include "charwin/status_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "forge/desktop_files.h"
#include "forge/world_files.h"
#include "gumps/gump_manager.h"
#include "gumps/window_factory.h"
#include "net/client_sock.h"
#include "platform/tcp_socket.h"
#include "support/forged_world.h"
#include "support/object_window_installer.h"
#include "support/test_env.h"
#include "testshard/message_log.h"
#include "testshard/test_shard.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_pools.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPlayer = 0x00000100;
constexpr uint32_t kPack = 0x40000010, kBag = 0x40000011, kBox = 0x40000012, kGone = 0x40000099;

// Windows of other modules, made as plain gumps so that the loader's calls can be seen.
class RecordingHooks : public DesktopHooks {
  public:
    CGump* MakeSpellIcon(int32_t x, int32_t y, int32_t spell) override {
        spells.push_back(spell);
        return new CGump(x, y, nullptr, nullptr, 1, 40, 40);
    }
    int32_t SpellbookPageCount(CGump*) override { return 10; }
    void SetSpellbookPage(CGump*, int32_t page) override { pages.push_back(page); }
    void SaveMacros() override { ++macroSaves; }
    std::vector<int32_t> spells, pages;
    int macroSaves = 0;
};

// The journal as OpenGump makes it: only its kind and its place matter to the layout.
class StandInJournal : public CGump {
  public:
    StandInJournal() : CGump(0, 0, nullptr, nullptr, 1, 100, 100) {}
    bool IsTextGump() override { return true; }
    static CGump* Make(const OpenRequest&) { return new StandInJournal; }
};

struct Sent {
    uint8_t id;
    uint32_t serial;
    uint8_t type;  // 0x34 only
};

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        mvtest::LogPath();  // named while the work folder is still the current one
        fs::current_path(world_.install().dir());
        CGumpManager::startup();
        CGumpManager::ResetDesktop();
        SetDesktopHooks(&hooks_);
        WindowFactory::SetMaker(OpenGumpArt::kJournal, &StandInJournal::Make);
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        CApp::state().inWorld = 1;
        g_clientSock = std::make_unique<CClientSock>();
        g_settings.AcctID = "acct";
        g_login.serverName = "Shard";
        g_settings.PlayerName = "Hero";
        g_frame.size = {640, 480};
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        g_clientSock.reset();
        SetDesktopHooks(nullptr);
        WindowFactory::SetMaker(OpenGumpArt::kJournal, nullptr);
        CGumpManager::ResetDesktop();
        CGumpManager::shutdown();
        CApp::state().inWorld = 0;
        g_login.serverName.clear();
        fs::current_path(mvtest::WorkFolder());
    }

    // The backpack on layer 21, a bag in it and a box in the bag.
    void MakeBackpack() {
        CItemObj* pack = new CContainerObj(kPack, forge::kContainerGraphic, 0);
        ASSERT_TRUE(pack->Equip(pPlayerObject, kBackpackLayer));
        CObjectManager::CreateObject(kBag, forge::kContainerGraphic, 0, 1, 10, 10, kPack, 0);
        CObjectManager::CreateObject(kBox, forge::kContainerGraphic, 0, 1, 10, 10, kBag, 0);
        ASSERT_TRUE(CObjectManager::FindObject(kBox));
    }
    static CGump* OpenContainer(uint32_t serial, int32_t x, int32_t y) {
        auto* g = new CContainerGump(x, y, nullptr, CObjectManager::FindObject(serial), 1, 100, 100, 60);
        CGumpManager::AddGump(g);
        return g;
    }
    // The messages queued since the last call (UseObject and StatusRequest are all the load sends).
    std::vector<Sent> TakeSent() {
        std::vector<Sent> out;
        auto bytes = g_clientSock->pendingSend();
        for (size_t i = 0; i < bytes.size();) {
            auto be32 = [&](size_t at) {
                return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                       bytes[at + 3];
            };
            if (bytes[i] == 0x06 && i + 5 <= bytes.size()) {
                out.push_back({0x06, be32(i + 1), 0});
                i += 5;
            } else if (bytes[i] == 0x34 && i + 10 <= bytes.size()) {
                out.push_back({0x34, be32(i + 6), bytes[i + 5]});
                i += 10;
            } else {
                ADD_FAILURE() << "unexpected message 0x" << std::hex << int(bytes[i]);
                break;
            }
        }
        g_clientSock->clearPendingForTest();
        return out;
    }
    void WriteLayout(const forge::DesktopFileWriter& w) {
        fs::create_directories("Desktop/acct/Shard/Hero");
        std::string error;
        ASSERT_TRUE(w.write("Desktop/acct/Shard/Hero/desktop.mvs", &error)) << error;
    }
    // Moves the stepped calendar on and runs one restore step.
    void StepRestore(uint32_t seconds) {
        clock_.clock.Advance(seconds * 1000);
        if (!CApp::state().desktopRestoreFinished) CGumpManager::UpdateDesktopRestore();
    }
    static int32_t Count(bool (CGump::*kind)()) {
        int32_t n = 0;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) n += (g->*kind)() ? 1 : 0;
        return n;
    }
    static CGump* First(bool (CGump::*kind)()) {
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if ((g->*kind)()) return g;
        return nullptr;
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_{mvtest::ForgedInstall::Access::Writable};  // the desktop is saved below the install
    RecordingHooks hooks_;
    mvtest::ScopedObjectWindowFactory windows_;
};

TEST(DesktopFile, EveryTagOfTheForgedWriterParsesAndFormatsBackToTheSameBytes) {
    forge::DesktopFileWriter w(0x1234);
    w.paperdoll(-5, 7, 1)
        .status(1, 2, 0)
        .journal(3, 4, 1, 300, 200)
        .container(-20, 30, 0x40000001, 1)
        .skills(5, 6, 0, 250, 400)
        .spellbook(7, 8, 1, 3, 0x40000002)
        .options(9, 10, 0)
        .fighting(11, 12, 1)
        .spellIcon(13, 14, 63)
        .popupHelp(15, 16)
        .chat({1, 2, 3, 4, 5, 6, 1, 1})
        .six(11, {-1, -2, 3, 4, 640, 480})
        .six(12, {1, 2, 3, 4, 0, 1})
        .six(13, {5, 6, 7, 8, 1, 0})
        .six(14, {9, 10, 11, 12, 0, 1})
        .radar(17, 18, 1)
        .mainWindow({0, 0, 100, 50, 800, 600}, 1)
        .raw({200, 17});
    DesktopFile f;
    ASSERT_TRUE(ParseDesktopFile(w.bytes().data(), w.bytes().size(), f));
    EXPECT_EQ(f.serial, 0x1234u);
    EXPECT_FALSE(f.cutShort);
    ASSERT_EQ(f.records.size(), 17u);  // the two unknown tags are skipped
    for (size_t i = 0; i < 17; ++i) EXPECT_EQ(f.records[i].tag, i);
    EXPECT_EQ(f.records[0].field[0], -5);
    EXPECT_EQ(f.records[3].field[2], 0x40000001);
    EXPECT_EQ(f.records[5].field[3], 3);
    EXPECT_EQ(f.records[4].field[4], 400);
    EXPECT_EQ(f.records[11].field[0], -1);
    EXPECT_EQ(f.records[16].field[6], 1);
    std::vector<uint8_t> known = w.bytes();
    known.resize(known.size() - 2);
    EXPECT_EQ(FormatDesktopFile(f), known);
}

// The mends of the save: no fatal report when a folder cannot be made (logged, the other files
// still saved), and a second save replaces the first instead of appending a second layout.
TEST_F(DesktopTest, ASaveThatCannotMakeItsFolderIsLoggedAndARepeatedSaveReplacesTheFile) {
    fs::create_directories("Desktop");
    ASSERT_TRUE(mvtest::WriteFile("Desktop/acct", "not a folder"));
    std::string fatal;
    const std::string log =
        mvtest::LogDuring([&] { fatal = mvtest::FatalTextOf([] { CGumpManager::SaveDesktop(); }); });
    EXPECT_EQ(fatal, "");
    EXPECT_NE(log.find("Could not create directory"), std::string::npos) << log;
    EXPECT_EQ(hooks_.macroSaves, 1);
    EXPECT_EQ(mvtest::ReadFile("Desktop/acct"), "not a folder");

    fs::remove("Desktop/acct");
    CGumpManager::SaveDesktop();
    const std::string first = mvtest::ReadFile("Desktop/acct/Shard/Hero/desktop.mvs");
    CGumpManager::SaveDesktop();
    const std::string second = mvtest::ReadFile("Desktop/acct/Shard/Hero/desktop.mvs");
    EXPECT_EQ(first, second);
    DesktopFile f;
    ASSERT_TRUE(ParseDesktopFile(reinterpret_cast<const uint8_t*>(second.data()), second.size(), f));
    int mainWindows = 0;
    for (const auto& r : f.records) mainWindows += r.tag == DSK_MAINWINDOW;
    EXPECT_EQ(mainWindows, 1);
    for (const char* folder : {"Desktop/acct", "Desktop/acct/Shard", "Desktop/acct/Shard/Hero"})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms::owner_all) << folder;

    // A layout that cannot be written is one line with its cause; the last layout is kept.
    fs::remove("Desktop/acct/Shard/Hero/desktop.mvs");
    fs::create_directories("Desktop/acct/Shard/Hero/desktop.mvs/keep");
    const std::string failed = mvtest::LogDuring([] { CGumpManager::SaveDesktop(); });
    const size_t at = failed.find("Could not open file for writing: ");
    ASSERT_NE(at, std::string::npos) << failed;
    const std::string line = failed.substr(at, failed.find('\n', at) - at);
    EXPECT_NE(line.find("desktop.mvs: "), std::string::npos) << line;
    EXPECT_NE(line.find("folder"), std::string::npos) << line;  // the cause, on the same line
    EXPECT_TRUE(fs::is_directory("Desktop/acct/Shard/Hero/desktop.mvs/keep"));
}

TEST_F(DesktopTest, ASavedDesktopComesBackInAFreshRunUnderAHostileCharacterName) {
    g_settings.PlayerName = "..\\x";
    MakeBackpack();
    auto* status = new CStatusGump(pPlayerObject, 0);
    CGumpManager::AddGump(status);
    status->x = 120;
    status->y = 40;
    CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    ASSERT_TRUE(journal);
    journal->x = 300;
    journal->y = 200;
    auto* doll = new CPaperdollGump(10, 20, nullptr, pPlayerObject, 1, 100, 100, "", 0);
    CGumpManager::AddGump(doll);
    OpenContainer(kPack, 400, 50);
    OpenContainer(kBag, -20, 300);
    OpenContainer(kBox, 200, 100);
    CGumpManager::SaveDesktop();

    // The name cannot climb out: its file lies under Desktop, in a folder of its own.
    ASSERT_TRUE(fs::exists("Desktop/acct/Shard/_x/desktop.mvs"));
    EXPECT_FALSE(fs::exists("Desktop/acct/Shard/desktop.mvs"));

    // A fresh run: no windows, nothing pending, then the world is entered again. Closing a
    // container window empties the client's copy of its contents: the server sends them again.
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CGumpManager::ResetDesktop();
    CObjectManager::CreateObject(kBag, forge::kContainerGraphic, 0, 1, 10, 10, kPack, 0);
    CObjectManager::CreateObject(kBox, forge::kContainerGraphic, 0, 1, 10, 10, kBag, 0);
    ASSERT_TRUE(CObjectManager::FindObject(kBox));
    TakeSent();
    CGumpManager::LoadDesktop();

    CGump* s = First(&CGump::IsStatusGump);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->x, 120);
    EXPECT_EQ(s->y, 40);
    CGump* j = First(&CGump::IsTextGump);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->x, 300);
    EXPECT_EQ(j->y, 200);
    const std::vector<Sent> sent = TakeSent();
    // The paperdoll stood above the status window: it is asked for first.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, 0x06);
    EXPECT_EQ(sent[0].serial, kPlayer | 0x80000000u);
    EXPECT_EQ(sent[1].id, 0x34);
    EXPECT_EQ(sent[1].type, 4);

    // The server opens the paperdoll: it takes its row.
    auto* doll2 = new CPaperdollGump(0, 0, nullptr, pPlayerObject, 1, 100, 100, "", 0);
    CGumpManager::AddGump(doll2);
    EXPECT_EQ(doll2->x, 10);
    EXPECT_EQ(doll2->y, 20);

    // Backpack first (depth 1), then the bag, then the box, each as the server opens the last.
    EXPECT_FALSE(CApp::state().desktopRestoreFinished);
    const std::pair<uint32_t, Point> order[] = {{kPack, {400, 50}}, {kBag, {-20, 300}}, {kBox, {200, 100}}};
    for (const auto& [serial, at] : order) {
        StepRestore(3);
        const std::vector<Sent> asked = TakeSent();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].serial, serial);
        CGump* window = OpenContainer(serial, 0, 0);
        CGumpManager::ApplySavedContainerPlacement(serial, window, nullptr);
        EXPECT_EQ(window->x, at.x);
        EXPECT_EQ(window->y, at.y);
    }
    EXPECT_TRUE(CApp::state().desktopRestoreFinished);
}

TEST_F(DesktopTest, HostileFilesRestoreWhatIsWholeAndNothingElse) {
    const int32_t minX = 50 - 100;  // a 100-wide container may hang 50 pixels off the left edge
    struct Case {
        const char* what;
        std::function<void(forge::DesktopFileWriter&)> write;
        std::function<void()> check;
        uint32_t serial = kPlayer;
    };
    const Case cases[] = {
        {"a record cut short is dropped and ends the load",
         [](auto& w) { w.popupHelp(5, 6).container(1, 2, kPack, 0).cut(2); },
         [] {
             EXPECT_EQ(Desktop().popupHelp.x, 5);
             EXPECT_EQ(Desktop().rowCount, 0);
             EXPECT_TRUE(Desktop().queue.empty());
         }},
        {"a tag from 17 is one byte",
         [](auto& w) {
             w.raw({200, 17}).popupHelp(7, 8);
         },
         [] { EXPECT_EQ(Desktop().popupHelp.x, 7); }},
        {"another character's file restores nothing", [](auto& w) { w.popupHelp(9, 9); },
         [] { EXPECT_EQ(Desktop().popupHelp.x, 0); }, kPlayer + 1},
        {"the 51st row is not stored",
         [](auto& w) {
             for (uint32_t i = 0; i < 51; ++i) w.container(0, 0, 0x40000100u + i, 0);
         },
         [] {
             EXPECT_EQ(Desktop().rowCount, kMaxPlacementRows);
             EXPECT_EQ(Desktop().queue.size(), 51u);
         }},
        {"a spell outside the table drops the icon", [](auto& w) { w.spellIcon(1, 1, 64).spellIcon(2, 2, 63); },
         [this] { EXPECT_EQ(hooks_.spells, std::vector<int32_t>{63}); }},
        {"positions pass the move clamp", [](auto& w) { w.status(INT32_MIN, INT32_MAX, 0); },
         [] {
             CGump* g = CGumpManager::TopGump();
             ASSERT_TRUE(g && g->IsStatusGump());
             EXPECT_EQ(g->x, std::min(50, g->width) - g->width);
             EXPECT_EQ(g->y, 480 - std::min(50, g->height));
         }},
        // A width at INT32_MAX once wrapped negative in the rule's rounding to a multiple of 4.
        {"a frame size passes the client-size rule",
         [](auto& w) {
             w.mainWindow({INT32_MAX, INT32_MIN, 5, 5, INT32_MAX, 3}, 1);
         },
         [] {
             EXPECT_EQ(g_frame.size, ApplyClientSizeRule(CurrentClientSizeRule(), Size{INT32_MAX, 3}));
             EXPECT_GE(g_frame.size.width, 640);
             EXPECT_GE(g_frame.size.height, 480);
             EXPECT_FALSE(Desktop().windowRecordMissing);
         }},
        // A 100,000 x 100,000 placement once made 8.6 GB of frames.
        {"saved sizes of the chat and messenger windows are at most the screen's",
         [](auto& w) {
             w.six(DSK_GMCHAT, {10, 20, 100000, 100000, 0, 0})
                 .six(DSK_WEBPAGE, {0, 0, INT32_MAX, -5, 0, 0})
                 .six(DSK_MAILBOX, {1, 2, 700, 300, 0, 0})
                 .chat({3, 4, 100000, 100000, 50, 60, 0, 0});
         },
         [] {
             struct Want {
                 const RememberedPlacement& p;
                 int32_t x, width, height;
             };
             for (const Want& want : {Want{CGumpManager::GMChatPlacement(), 10, 640, 480},
                                      Want{CGumpManager::WebPagePlacement(), 0, 640, 1},
                                      Want{CGumpManager::MailboxPlacement(), 1, 640, 300}}) {
                 EXPECT_EQ(want.p.x, want.x);
                 EXPECT_EQ(want.p.width, want.width);
                 EXPECT_EQ(want.p.height, want.height);
             }
             EXPECT_EQ(Desktop().chat.x, 3);
             EXPECT_EQ(Desktop().chat.width, 640);
             EXPECT_EQ(Desktop().chat.height, 480);
             EXPECT_EQ(Desktop().chat.paneX, 50);
         }},
        {"a spellbook page outside the book is ignored, the placement kept",
         [](auto& w) { w.spellbook(-20, 40, 0, 200, kPack).spellbook(30, 40, 0, 3, kBag); },
         [this, minX] {
             CGump* a = OpenContainer(kPack, 0, 0);
             CGump* b = OpenContainer(kBag, 0, 0);
             CGumpManager::ApplySavedContainerPlacement(kPack, nullptr, a);
             CGumpManager::ApplySavedContainerPlacement(kBag, nullptr, b);
             EXPECT_EQ(hooks_.pages, std::vector<int32_t>{3});
             EXPECT_EQ(a->x, std::max(-20, minX));
             EXPECT_EQ(b->x, 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::ResetDesktop();
        Desktop().popupHelp = {};
        g_frame.size = {640, 480};
        hooks_.spells.clear();
        hooks_.pages.clear();
        forge::DesktopFileWriter w(c.serial);
        c.write(w);
        WriteLayout(w);
        if (!CObjectManager::FindObject(kPack)) MakeBackpack();
        CGumpManager::LoadDesktop();
        c.check();
        TakeSent();
    }
}

// A file that repeats its records makes one window of each kind (one a serial or spell where the
// kind has one) and asks the server once for each: a later record only moves what the first made.
TEST_F(DesktopTest, RepeatedRecordsMakeOneWindowOfEachKindAndAskOnce) {
    MakeBackpack();
    forge::DesktopFileWriter w(kPlayer);
    for (int i = 0; i < 20; ++i) {
        w.status(10 + i, 20, 0).journal(30 + i, 40, 0, 200, 150).paperdoll(50 + i, 60, 0).skills(70 + i, 80, 0, 200, 300);
        w.container(90 + i, 100, kPack, 0).container(5, 5, kBag, 0).spellbook(1 + i, 2, 0, 1, kBox).spellIcon(i, i, 7);
    }
    WriteLayout(w);
    CGumpManager::LoadDesktop();

    EXPECT_EQ(Count(&CGump::IsStatusGump), 1);
    EXPECT_EQ(First(&CGump::IsStatusGump)->x, 10 + 19);
    EXPECT_EQ(Count(&CGump::IsTextGump), 1);
    EXPECT_EQ(First(&CGump::IsTextGump)->x, 30 + 19);
    EXPECT_EQ(hooks_.spells, std::vector<int32_t>{7});
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].id, 0x34);
    EXPECT_EQ(sent[0].type, 4);
    EXPECT_EQ(sent[1].id, 0x06);
    EXPECT_EQ(sent[2].type, 5);
    // One row each for the paperdoll, the skills, the two containers and the book, at the last place.
    EXPECT_EQ(Desktop().rowCount, 5);
    ASSERT_EQ(Desktop().queue.size(), 3u);
    EXPECT_EQ(Desktop().queue[0].serial, kPack);
    EXPECT_EQ(Desktop().queue[2].serial, kBox);
    PlacementRow row;
    ASSERT_TRUE(CGumpManager::TakePlacementRow(DSK_PAPERDOLL, row));
    EXPECT_EQ(row.x, 50 + 19);
    EXPECT_FALSE(CGumpManager::TakePlacementRow(DSK_PAPERDOLL, row));
    CGump* pack = OpenContainer(kPack, 0, 0);
    CGumpManager::ApplySavedContainerPlacement(kPack, pack, nullptr);
    EXPECT_EQ(pack->x, 90 + 19);
}

// A file of the largest size read, all records: only a budget of records is applied per load,
// and reaching it is logged once.
TEST_F(DesktopTest, ALoadAppliesABudgetOfRecords) {
    forge::DesktopFileWriter w(kPlayer);
    const uint32_t many = uint32_t(kMaxDesktopRecordsPerLoad) + 40;
    for (uint32_t i = 0; i < many; ++i) w.container(0, 0, 0x40001000u + i, 0);
    WriteLayout(w);
    const std::string log = mvtest::LogDuring([] { CGumpManager::LoadDesktop(); });
    EXPECT_EQ(Desktop().queue.size(), kMaxDesktopRecordsPerLoad);
    const size_t first = log.find("record budget");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("record budget", first + 1), std::string::npos) << log;
    // The full placement table is told once, not once a record.
    const size_t full = log.find("placement table full");
    ASSERT_NE(full, std::string::npos) << log;
    EXPECT_EQ(log.find("placement table full", full + 1), std::string::npos) << log;
}

TEST_F(DesktopTest, RestoreRequestsArePacedAndAContainerThatNeverOpensIsGivenUp) {
    MakeBackpack();
    forge::DesktopFileWriter w(kPlayer);
    w.container(1, 1, kPack, 0).container(2, 2, kBag, 0).container(3, 3, kGone, 0);
    WriteLayout(w);
    CGumpManager::LoadDesktop();
    ASSERT_EQ(Desktop().queue.size(), 3u);
    EXPECT_FALSE(CApp::state().desktopRestoreFinished);

    struct Step {
        uint32_t seconds;
        uint32_t asked;  // 0: nothing sent
        uint32_t open;  // the server opens this one after the step
    };
    // The backpack is asked for every 3 s until the server opens it; the bag waits behind it.
    // The bag is never opened: three requests, then it is given up (the mend; the old rule asked
    // for ever). The unknown box goes once the backpack was opened, and the queue ends there.
    const Step steps[] = {
        {2, 0, 0},    {1, kPack, 0}, {2, 0, 0}, {1, kPack, kPack}, {3, kBag, 0},
        {3, kBag, 0}, {3, kBag, 0},  {3, 0, 0}, {3, 0, 0},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        StepRestore(s.seconds);
        const std::vector<Sent> sent = TakeSent();
        if (s.asked) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].serial, s.asked);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        if (s.open) CGumpManager::ApplySavedContainerPlacement(s.open, OpenContainer(s.open, 0, 0), nullptr);
    }
    EXPECT_TRUE(Desktop().queue.empty());
    EXPECT_TRUE(CApp::state().desktopRestoreFinished);
}

TEST_F(DesktopTest, AGhostGetsNoRequestsButItsRowsAndDirectWindows) {
    pPlayerObject->graphic = 402;
    MakeBackpack();
    forge::DesktopFileWriter w(kPlayer);
    w.paperdoll(1, 1, 0).container(2, 2, kPack, 0).status(30, 30, 0);
    WriteLayout(w);
    CGumpManager::LoadDesktop();
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x34);
    EXPECT_EQ(Desktop().rowCount, 1);
    EXPECT_TRUE(Desktop().queue.empty());
    EXPECT_TRUE(CApp::state().desktopRestoreFinished);
    EXPECT_EQ(Count(&CGump::IsStatusGump), 1);
}

// The restore as the server sees it: the test shard logs each request with the client's clock.
TEST_F(DesktopTest, TheTestShardLogsTheRestoreRequestsWithTheClientsTimes) {
    using namespace testshard;
    MakeBackpack();
    forge::DesktopFileWriter w(kPlayer);
    w.status(10, 10, 0).container(1, 1, kPack, 0);
    WriteLayout(w);
    std::atomic<uint32_t> now{clock_.clock.TickCount()};
    ShardOptions options;
    options.clock = [&now] { return now.load(); };
    options.messageLogPath = world_.install().dir() + "/testshard-messages.log";
    TestShard shard({Accept(), Expect(0x34), Expect(0x06), Expect(0x06)}, options);
    ASSERT_TRUE(shard.start());
    ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), 0x0A000207u), 1);
    // Sends what is queued and waits (bounded) until the server has taken n messages in all.
    auto deliver = [&](size_t n) {
        g_clientSock->flush();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (shard.received().size() < n && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        ASSERT_EQ(shard.received().size(), n);
    };
    CGumpManager::LoadDesktop();
    deliver(1);
    StepRestore(3);
    now = clock_.clock.TickCount();
    deliver(2);
    StepRestore(3);
    now = clock_.clock.TickCount();
    deliver(3);
    ASSERT_TRUE(shard.join().ok);
    const std::vector<ShardMessage> got = shard.received();
    EXPECT_EQ(got[1].time + 3000, got[2].time);
    const std::string log = mvtest::ReadFile(options.messageLogPath);
    EXPECT_NE(log.find(" 0x34 status type 4 0x00000100"), std::string::npos) << log;
    EXPECT_NE(log.find("t=" + std::to_string(got[2].time) + " c0 0x06 use 0x40000010"), std::string::npos) << log;
}

TEST(MessageLog, DecodedLinesReadTheirFieldsAndStopAtTheEnd) {
    using testshard::ShardMessage;
    struct Case {
        std::vector<uint8_t> bytes;
        std::string line;
    };
    const Case cases[] = {
        {{0x06, 0x40, 0, 0, 0x10}, "t=7 c0 0x06 use 0x40000010 bytes 06 40 00 00 10"},
        {{0x06, 0x40}, "t=7 c0 0x06 (2 bytes) bytes 06 40"},
        {{0x34, 0xED, 0xED, 0xED, 0xED, 5, 0, 0, 1, 0}, "t=7 c0 0x34 status type 5 0x00000100 bytes 34 ED ED ED ED 05 00 00 01 00"},
        // The prompt reply's text is little-endian: 'H' 'i' and one unit above ASCII.
        {{0xC2, 0, 25, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 'E', 'N', 'U', 0, 'H', 0, 'i', 0, 0xE9, 0},
         "t=7 c0 0xC2 prompt reply 0xC2 serial 0x00000001 id 2 type 3 language ENU \"Hi\\u00e9\" "
         "bytes C2 00 19 00 00 00 01 00 00 00 02 00 00 00 03 45 4E 55 00 48 00 69 00 E9 00"},
        {{0x73, 1}, "t=7 c0 0x73 (2 bytes) bytes 73 01"},
        // A login message's bytes hold the password: never written, read or not.
        {{0x80, 'a', 0, 0}, "t=7 c0 0x80 (4 bytes)"},
        {{0x91, 1, 2}, "t=7 c0 0x91 (3 bytes)"},
        {std::vector<uint8_t>(40, 0x73), "t=7 c0 0x73 (40 bytes) bytes" + [] {
             std::string s;
             for (int i = 0; i < 32; ++i) s += " 73";
             return s + " ...";
         }()},
    };
    for (const Case& c : cases) {
        ShardMessage m;
        m.bytes = c.bytes;
        m.time = 7;
        EXPECT_EQ(testshard::DescribeClientMessage(m), c.line);
    }
}


// The program's answers for the spellbook (as the application installs them).
class SpellbookDesktopHooks : public RecordingHooks {
  public:
    int32_t SpellbookPage(CGump* book) override { return SpellbookSpread(book); }
    int32_t SpellbookPageCount(CGump* book) override { return ::SpellbookPageCount(book); }
    void SetSpellbookPage(CGump* book, int32_t page) override { SetSpellbookSpread(book, page); }
};

TEST_F(DesktopTest, ASpellbookComesBackAtItsPlaceSpreadAndMinimisedState) {
    constexpr uint32_t kBook = 0x40000020, kFirstSpell = 0x40000030;
    SpellbookDesktopHooks hooks;
    SetDesktopHooks(&hooks);
    MakeBackpack();
    auto fillBook = [&] {
        CObjectManager::CreateObject(kBook, forge::kSpellbookGraphics[0], 0, 1, 10, 10, kPack, 0);
        for (uint16_t s = 0; s < 6; ++s)
            CObjectManager::CreateObject(kFirstSpell + s, forge::kFloorGraphic, 0, uint16_t(s + 1), 0, 0, kBook, 0);
        CObj* b = CObjectManager::FindObject(kBook);
        return b && b->IsContainer() ? static_cast<CContainerObj*>(b) : nullptr;
    };
    CContainerObj* book = fillBook();
    ASSERT_TRUE(book);
    OpenContainer(kPack, 400, 50);
    CGump* w = OpenSpellbookWindow(book);
    ASSERT_TRUE(w);
    SetSpellbookSpread(w, 11);
    w->Move(33 - w->x, 44 - w->y);
    CGump::Minimize(w);
    const Point saved{w->x, w->y};
    CGumpManager::SaveDesktop();

    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CGumpManager::ResetDesktop();
    book = fillBook();  // the pack's window took its contents with it
    ASSERT_TRUE(book);
    TakeSent();
    CGumpManager::LoadDesktop();
    for (uint32_t serial : {kPack, kBook}) {
        StepRestore(3);
        const std::vector<Sent> asked = TakeSent();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].serial, serial);
        if (serial == kPack) {
            CGumpManager::ApplySavedContainerPlacement(kPack, OpenContainer(kPack, 0, 0), nullptr);
            continue;
        }
        CGump* again = OpenSpellbookWindow(book);
        ASSERT_TRUE(again);
        CGumpManager::ApplySavedContainerPlacement(kBook, nullptr, again);
        EXPECT_EQ(SpellbookSpread(again), 11);
        EXPECT_EQ(again->minimised, 1);
        EXPECT_EQ((std::pair{again->x, again->y}), (std::pair{saved.x, saved.y}));
    }
    EXPECT_TRUE(CApp::state().desktopRestoreFinished);
}

}  // namespace
