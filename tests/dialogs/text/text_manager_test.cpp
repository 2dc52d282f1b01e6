#include "dialogs/text/text_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "dialogs/text/skill_report.h"
#include "gumps/gump_manager.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

class JournalTest : public testing::Test {
  protected:
    void SetUp() override {
        g_settings = Settings{};
        TextManager::startup();
        dir_ = mvtest::MakeTempDir("journal");
        install_.emplace(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
        FileManager::startup();
    }
    void TearDown() override {
        TextManager::closeJournalLog();
        TextManager::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    std::string LogTo(bool unicode) {
        const std::string path = dir_ + "/journal.log";
        g_settings.SaveJournal = true;
        g_settings.JournalSaveFile = path;
        g_settings.JournalSaveUnicode = unicode;
        return path;
    }
    static std::string Bytes(std::initializer_list<int> bytes) {
        std::string s;
        for (int b : bytes) s.push_back(char(b));
        return s;
    }
    std::string dir_;
    std::optional<mvtest::ForgedInstall> install_;
};

// 150 lines keep the last 100, oldest first, each found by its number; dropped numbers and
// numbers not yet given find nothing.
TEST_F(JournalTest, TheRingKeepsTheLastHundredLinesByNumber) {
    const uint64_t first = TextManager::nextSequence();
    for (int i = 0; i < 150; ++i) TextManager::recordText(("line " + std::to_string(i)).c_str(), uint16_t(i));
    ASSERT_EQ(TextManager::journalCount(), 100u);
    EXPECT_EQ(TextManager::journalAt(0).text, "line 50");
    EXPECT_EQ(TextManager::journalAt(0).hue, 50u);
    EXPECT_EQ(TextManager::journalAt(99).text, "line 149");
    EXPECT_EQ(TextManager::oldestSequence(), first + 50);
    EXPECT_EQ(TextManager::findEntry(first + 49), nullptr);
    ASSERT_NE(TextManager::findEntry(first + 50), nullptr);
    EXPECT_EQ(TextManager::findEntry(first + 50)->text, "line 50");
    EXPECT_EQ(TextManager::findEntry(first + 150), nullptr);

    // UTF-16 and 8-bit lines share the ring; suppressed recording adds nothing.
    TextManager::recordUnicodeText(u"\u3053\u3093", 7);
    TextManager::setSuppressJournal(true);
    TextManager::recordText("again", 0);
    TextManager::setSuppressJournal(false);
    const JournalEntry& newest = TextManager::journalAt(99);
    EXPECT_TRUE(newest.unicode);
    EXPECT_EQ(newest.wideText, u"\u3053\u3093");
    EXPECT_EQ(TextManager::journalAt(0).text, "line 51");
}

// Control characters are no commands: UTF-16 entries get blanks (keeping their line breaks); an
// 8-bit entry is kept as the speech handlers passed it, and both logs write blanks.
TEST_F(JournalTest, ControlCharactersBecomeBlanks) {
    const std::string path = LogTo(false);
    TextManager::recordUnicodeText(u"a\u0007b\u0085c\nd\re", 0);
    EXPECT_EQ(TextManager::journalAt(0).wideText, u"a b c\nd\re");
    TextManager::recordText(
        "a\x01"
        "b\x7f"
        "c\nd",
        0);
    EXPECT_EQ(TextManager::journalAt(1).text,
              "a\x01"
              "b\x7f"
              "c\nd");
    g_settings.JournalSaveUnicode = true;
    TextManager::recordText("\x1b", 0);
    TextManager::closeJournalLog();
    EXPECT_EQ(mvtest::ReadFile(path), "a b c d e\r\na b c d\r\n" + Bytes({0x20, 0, 0x0A, 0, 0x0D, 0}));
}

// The log's bytes: the UTF-16 form ends a line in LF before CR; a line break inside a line is a
// blank, so an entry stays one line; the 8-bit form ends in CR LF and drops wide units.
TEST_F(JournalTest, TheLogWritesEachLineInTheChosenForm) {
    const std::string path = LogTo(true);
    TextManager::recordText("abc", 0);
    TextManager::recordUnicodeText(u"x\ny", 0);
    TextManager::recordText("", 0);
    g_settings.JournalSaveUnicode = false;
    TextManager::recordUnicodeText(u"h\u00fc\u3053i\r", 0);
    TextManager::recordText("ok", 0);
    TextManager::closeJournalLog();
    EXPECT_EQ(mvtest::ReadFile(path), Bytes({0x61, 0, 0x62, 0, 0x63, 0, 0x0A, 0, 0x0D, 0,  // "abc"
                                             0x78, 0, 0x20, 0, 0x79, 0, 0x0A, 0, 0x0D, 0,  // embedded LF
                                             0x0A, 0, 0x0D, 0}) +  // empty line
                                          "hi \r\nok\r\n");
}

// No file name, or saving off: nothing is written. A log that cannot be opened is tried again
// with the next line.
TEST_F(JournalTest, TheLogIsOpenedWhenALineCanBeWritten) {
    const std::string path = LogTo(false);
    g_settings.SaveJournal = false;
    TextManager::recordText("not saved", 0);
    g_settings.SaveJournal = true;
    g_settings.JournalSaveFile = dir_ + "/missing/journal.log";
    TextManager::recordText("no folder", 0);
    g_settings.JournalSaveFile = path;
    TextManager::recordText("saved", 0);
    TextManager::closeJournalLog();
    EXPECT_EQ(mvtest::ReadFile(path), "saved\r\n");
    TextManager::recordText("appended", 0);  // opened again, appending
    TextManager::closeJournalLog();
    EXPECT_EQ(mvtest::ReadFile(path), "saved\r\nappended\r\n");
}

// The change gathered per skill is reported at the threshold in either direction, naming the
// change of the update that reached it; 32-bit, so large rises and falls are not lost.
class SkillReportTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        g_settings = Settings{};
        FileManager::startup();
        FontManager::startup();
        CGumpManager::startup();
        TextManager::startup();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        TextManager::shutdown();
        FontManager::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedInstall install_;
};

TEST_F(SkillReportTest, SkillChangesAreReportedAtTheThreshold) {
    ResetSkillChangeReports();
    g_skillNames.name[4] = "First Aid";
    struct Step {
        int diff, oldValue, newValue;
        const char* line;  // null: nothing shown
    };
    const Step steps[] = {
        {1, 500, 501, "Your skill in First Aid has increased by 0.1%.  It is now 50.1%."},
        {1, 501, 501, nullptr},
        {5, 501, 502, nullptr},
        {5, 502, 503, nullptr},
        {5, 503, 504, nullptr},
        {5, 504, 505, nullptr},
        {5, 505, 506, "Your skill in First Aid has increased by 0.1%.  It is now 50.6%."},
        {1, 300, 500, "Your skill in First Aid has increased by 20.0%.  It is now 50.0%."},
        {5, 500, 498, nullptr},
        {5, 498, 495, "Your skill in First Aid has decreased by 0.3%.  It is now 49.5%."},
        {1, 900, 200, "Your skill in First Aid has decreased by 70.0%.  It is now 20.0%."},
    };
    for (const Step& s : steps) {
        g_settings.SkillReportDiff = s.diff;
        const uint64_t before = TextManager::nextSequence();
        ReportSkillChange(4, s.oldValue, s.newValue);
        if (!s.line) {
            EXPECT_EQ(TextManager::nextSequence(), before) << s.oldValue << " -> " << s.newValue;
            continue;
        }
        // The notice is a system line: a bark in hue 88 and font 3, recorded in the journal.
        ASSERT_EQ(TextManager::nextSequence(), before + 1) << s.line;
        const JournalEntry* e = TextManager::findEntry(before);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text, s.line);
        EXPECT_EQ(e->hue, 88u);
        ASSERT_NE(CGumpManager::TopGump(), nullptr);
        EXPECT_TRUE(CGumpManager::TopGump()->IsBarkGump());
    }
    ReportSkillChange(-1, 0, 100);  // no such skill: nothing
    ReportSkillChange(kMaxSkills, 0, 100);
    g_skillNames.name[4].clear();
}

}  // namespace
