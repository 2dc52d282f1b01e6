/*
 * Exercises how a user language is chosen from locale variables and a config setting, and how text
 * sections are then found, replaced by a fall-back language, cached or refused. The fixture forges
 * a writable install, makes it the working directory and restarts FileManager; a test then sets
 * the locale, starts LanguageManager and queries it through static calls. That manager's state is
 * shared by the whole process, so tests that start it in a loop shut it down before the next
 * round. Much of the proof lies in captured log text, which makes the exact wording of log lines
 * part of the contract.
 */
#include "core/text/language_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/file_manager.h"
#include "forge/forge.h"
#include "forge/iff_writer.h"
#include "forge/language_files.h"
#include "platform/locale.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

using mvtest::FatalTextOf;
using mvtest::LogDuring;
using mvtest::LogPath;

// The locale variables for the scope of env (a null value unsets).
void SetLocale(mvtest::ScopedEnv& env, const char* all, const char* messages, const char* lang) {
    // Only the first entry spells out std::pair: the list's element type is deduced from it, and
    // the other braces convert to that type.
    for (auto [name, value] : {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}})
        env.Set(name, value);
}

// Two steps are checked apart: the mapping from a locale name to a code, then the order in which
// the variables are consulted.
TEST(Locale, MapsLocaleNamesToLanguageCodes) {
    // The region can decide the result: en_GB gives eng but en_US and plain en give enu, and pt_BR
    // has a code while pt_PT has none. Encoding and modifier suffixes do not matter. dev_XX guards
    // against matching by prefix, since it begins with de but must not become deu. An empty result
    // means that there is no code for the name.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "enu"},  {"en_GB", "eng"},
        {"en", "enu"},           {"de_AT@euro", "deu"},
        {"fr_CA", "fra"},        {"es_ES", "esp"},
        {"it_IT", "ita"},        {"ja_JP.eucJP", "jpn"},
        {"ko_KR", "kor"},        {"zh_TW.Big5", "cht"},
        {"zh_CN.GB2312", "chs"}, {"pt_BR", "ptb"},
        {"pt_PT", ""},           {"C", ""},
        {"POSIX", ""},           {"sv_SE", ""},
        {"dev_XX", ""},          {"", ""},
    };
    for (auto [locale, code] : cases) EXPECT_EQ(platform::LanguageCodeFromLocale(locale), code) << locale;

    mvtest::ScopedEnv env;
    // LC_MESSAGES outranks LANG, so French wins over German.
    SetLocale(env, nullptr, "fr_FR", "de_DE");
    EXPECT_EQ(platform::UserLanguageCode(), "fra");
    SetLocale(env, "", nullptr, "de_DE");  // an empty variable counts as unset
    EXPECT_EQ(platform::UserLanguageCode(), "deu");
    // LC_ALL outranks both of the others; all three name different languages here, so the result
    // shows which one was read.
    SetLocale(env, "ja_JP", "fr_FR", "de_DE");
    EXPECT_EQ(platform::UserLanguageCode(), "jpn");
    SetLocale(env, nullptr, nullptr, nullptr);
    EXPECT_EQ(platform::UserLanguageCode(), "");
}

// The search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class LanguageManagerTest : public testing::Test {
  protected:
    void Install(const std::vector<std::string>& extraConfig = {}) {
        forge::Options options;
        options.extraConfig = extraConfig;
        // emplace destroys the install of an earlier round before it builds the next, which lets a
        // test call Install inside a loop with different config lines.
        install_.emplace(mvtest::ForgedInstall::Access::Writable, options);  // tests add and remove language files
        ASSERT_TRUE(install_->ok());
        dir_ = install_->dir();
        // The working directory changes before FileManager is restarted, so that its startup
        // already runs inside the new install and nothing is kept from the previous one.
        fs::current_path(dir_);
        FileManager::shutdown();
        FileManager::startup();
    }
    void SetUp() override { LogPath(); }
    // LanguageManager goes down before FileManager, the reverse of how they came up. The process
    // then leaves the install's folder, because install_ is destroyed with the fixture, after this
    // method has run.
    void TearDown() override {
        LanguageManager::shutdown();
        FileManager::shutdown();
        fs::current_path(mvtest::WorkFolder());
    }
    // The leading :: is needed: inside the class this method hides the free function of the same
    // name, which takes the environment as its first argument.
    void SetLocale(const char* all, const char* messages, const char* lang) { ::SetLocale(env_, all, messages, lang); }
    // The locale variables start unset in every test.
    mvtest::ScopedEnv env_{{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", nullptr}};
    // Stays empty until Install runs, because the options differ between tests and between the
    // rounds of one test.
    std::optional<mvtest::ForgedInstall> install_;
    std::string dir_;
};

// Runs a whole start for each row, since the choice depends on the locale, the config setting and
// the codes that the install lists.
TEST_F(LanguageManagerTest, ChoosesTheUserLanguage) {
    struct Case {
        const char* locale;
        const char* setting;  // UserLanguageCodeString, or null
        const char* code;
        const char* name;
        bool unsupported;  // the warning about a language langcode.iff does not list
    };
    // The Swedish and Korean rows both end at enu but by different routes: sv_SE maps to no code,
    // so there is nothing to warn about, whereas ko_KR maps to kor, which the install does not
    // list, and that is logged.
    const Case cases[] = {
        {"de_DE.UTF-8", nullptr, "deu", "German", false},
        {"sv_SE.UTF-8", nullptr, "enu", "English", false},  // no code for it: the default
        {nullptr, nullptr, "enu", "English", false},
        {"ko_KR.UTF-8", nullptr, "enu", "English", true},  // a code, but not one of the install's
        {"de_DE.UTF-8", "jpnese", "jpn", "Japanese", false},  // the setting wins, first three letters
        {"de_DE.UTF-8", "../x", "deu", "German", false},  // not a code: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale ? c.locale : "(none)") + " / " + (c.setting ? c.setting : "(none)"));
        std::vector<std::string> config;
        // A row without a setting leaves the config line out altogether, so it tests an absent
        // setting and not an empty one.
        if (c.setting) config.push_back(std::string("UserLanguageCodeString=") + c.setting);
        Install(config);
        SetLocale(c.locale, nullptr, nullptr);
        std::string log = LogDuring([] { LanguageManager::startup(); });
        EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), c.code);
        EXPECT_STREQ(LanguageManager::getLanguageName(), c.name);
        // ASSERT and not EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(LanguageManager::getUserLanguageCode(), nullptr);
        EXPECT_STREQ(LanguageManager::getUserLanguageCode()->code, c.code);
        // Comparing the search result with the flag checks both directions: the warning must
        // appear where it is expected and be absent elsewhere.
        EXPECT_EQ(log.find("not supported by the Translation Server") != std::string::npos, c.unsupported);
        EXPECT_NE(log.find(std::string("LanguageManager::startup: user language set to '") + c.code + "'.\n"),
                  std::string::npos);
        // Without this the next round would start with the language and sections of this one still
        // in place.
        LanguageManager::shutdown();
    }
}

TEST_F(LanguageManagerTest, StartupListsTheCodesAndPreloadsSections) {
    // A null code asks for the id of the user's language. Before a start there is none, which
    // gives 0; the same call after the start gives 100, the id of deu.
    EXPECT_EQ(LanguageManager::getLanguageId(nullptr), 0);  // no user language yet
    Install();
    SetLocale("de_DE", nullptr, nullptr);
    LanguageManager::startup();
    std::vector<std::string> codes;
    for (const auto& c : LanguageManager::languageCodes()) codes.push_back(c->code);
    // The order matters in this comparison, and enu is expected twice: the list keeps repeated
    // codes, so code that searches it must not rely on a code being unique.
    EXPECT_EQ(codes, (std::vector<std::string>{"jpn", "deu", "enu", "enu"}));
    EXPECT_EQ(LanguageManager::getLanguageId(nullptr), 100);
    // Codes are matched without regard to case, and an unknown code yields kDefaultId instead of
    // an error.
    EXPECT_EQ(LanguageManager::getLanguageId("JPN"), 106);
    EXPECT_EQ(LanguageManager::getLanguageId("xyz"), LanguageManager::kDefaultId);
    EXPECT_STREQ(LanguageManager::getDefaultFileExtension(), "enu");

    // The German install has its own skill names; the tips exist only in enu.
    LanguageSection* names = LanguageManager::findSection("skilname", "deu", "skilname", true);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(std::u16string(names->getStr(2)->text()), u"F\u00e4hrtenlesen");
    // The last argument is false here, which lets the enu section answer a request made for deu.
    LanguageSection* tips = LanguageManager::findSection("gt_0000", "deu", "gt_0000", false);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getLanguage(), "enu");
    EXPECT_EQ(std::u16string(tips->getStr(1002)->text()), u"Minimize this window");
    // One section is held per preloaded name, whether it came from the user's language or from the
    // fall-back.
    EXPECT_EQ(LanguageManager::loadedSections().size(), LanguageManager::preloadedSectionNames().size());
}

TEST_F(LanguageManagerTest, MissingLanguageFallsBackAndIsNotReadAgain) {
    Install();
    SetLocale("ja_JP", nullptr, nullptr);
    LanguageManager::startup();
    // The three flags are, in order: load again even if a section is held, treat a miss as fatal,
    // and ask for exactly this language. With all of them off, a missing jpn file leads to the enu
    // section.
    LanguageSection* tips = LanguageManager::loadSection("gt_0000", "jpn", "gt_0000", false, false, false);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getLanguage(), "enu");
    LanguageSection direct;  // the same chain outside the manager
    // The codes are tried in the order given. The user's language is jpn in this test, so the list
    // reads jpn, jpn, enu, and a repeated code does no harm.
    ASSERT_TRUE(direct.load(
        "gt_0000", {"jpn", LanguageManager::getUserLanguageCodeString(), LanguageManager::getDefaultFileExtension()}));
    EXPECT_EQ(direct.getLanguage(), "enu");

    size_t count = LanguageManager::loadedSections().size();
    // An exact request gets the fall-back section too, and keeps the one copy.
    EXPECT_EQ(LanguageManager::loadSection("gt_0000", "jpn", "gt_0000", false, false, true), tips);
    EXPECT_EQ(LanguageManager::loadedSections().size(), count);
    // Found through the default code again, without the file.
    std::string log = LogDuring([&] {
        EXPECT_EQ(LanguageManager::loadSection("gt_0000", LanguageManager::getUserLanguageCode(), "gt_0000", false,
                                               false, false),
                  tips);
    });
    // The file name must not turn up in the log, which is the sign that the held section was
    // returned.
    EXPECT_EQ(log.find("gt_0000.enu"), std::string::npos);

    // With the second flag set, a section found in no language ends in a fatal report. With the
    // flag off, the same miss just returns null.
    std::string fatal =
        FatalTextOf([] { LanguageManager::loadSection("nosuch", "jpn", "nosuch", false, true, false); });
    EXPECT_EQ(fatal,
              "LanguageManager::loadSection: no section <nosuch> found for language <jpn> in file <nosuch>.\n\n");
}

TEST_F(LanguageManagerTest, RequestedLanguageFileIsTriedBeforeALoadedFallback) {
    Install();
    SetLocale("en_US", nullptr, nullptr);
    LanguageManager::startup();
    LanguageSection* english = LanguageManager::findSection("skilname", "enu", "skilname", true);
    ASSERT_NE(english, nullptr);
    LanguageSection* german = LanguageManager::loadSection("skilname", "deu", "skilname", false, false, false);
    ASSERT_NE(german, nullptr);
    // The enu section is already held when deu is asked for. Handing it out would be wrong here,
    // because the install has a German file, so held fall-backs may be used only after the
    // requested language has been tried.
    EXPECT_NE(german, english);
    EXPECT_EQ(german->getLanguage(), "deu");
    // The section name and the code are compared without regard to case: the upper-case spelling
    // must find the same object, not load a second copy.
    EXPECT_EQ(LanguageManager::loadSection("skilname", "DEU", "SKILNAME", false, false, false), german);

    // A forced load replaces the loaded section.
    size_t count = LanguageManager::loadedSections().size();
    // The count stays the same because the new section takes the old one's place. The test uses
    // the returned pointer from here on, and callers likewise must not keep one from before a
    // forced load.
    LanguageSection* again = LanguageManager::loadSection("skilname", "deu", "skilname", true, false, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getLanguage(), "deu");
    EXPECT_EQ(LanguageManager::loadedSections().size(), count);
}

TEST_F(LanguageManagerTest, NamesThatCouldLeaveTheFolderAreRefused) {
    Install();
    LanguageManager::startup();
    // This folder lies beside the language folder, so "../x/evil" with the extension enu would
    // lead from there to a real file.
    fs::create_directories(dir_ + "/x");
    // The contents are a valid section. A null result below therefore comes from refusing the
    // name, not from a missing file or a failed parse.
    forge::LanguageSectionDesc desc = forge::DemoLanguageSections()[0];
    std::string error;
    ASSERT_TRUE(forge::WriteFile(dir_ + "/x/evil.enu", forge::LanguageSectionFile(desc), &error));
    // Covers both kinds of slash, an empty name, and a bad language code, which matters because
    // the code becomes the file extension.
    const std::pair<const char*, const char*> cases[] = {
        {"../x/evil", "enu"}, {"x/evil", "enu"},   {"x\\evil", "enu"},
        {"", "enu"},          {"skilname", "e/u"}, {"skilname", ".."},
    };
    for (auto [file, code] : cases) {
        EXPECT_EQ(LanguageManager::loadSection(file, code, file, false, false, false), nullptr) << file << " " << code;
    }
}

TEST_F(LanguageManagerTest, MissingLangcodeLeavesOnlyTheDefault) {
    Install();
    // The list must go after Install has written it and before the start reads it.
    fs::remove(dir_ + "/language/langcode.iff");
    SetLocale("de_DE", nullptr, nullptr);
    std::string log = LogDuring([] { LanguageManager::startup(); });
    EXPECT_NE(log.find("LanguageManager::loadLanguageCodes: file 'langcode.iff'. no bytes read.\n"), std::string::npos);
    EXPECT_EQ(LanguageManager::languageCodes().size(), 1u);
    // de_DE still maps to deu, but with no list to confirm that code the user gets the default.
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
}

// Feeds the parser directly from memory, without an install or a start, so the list holds just
// what the block supplies.
TEST(LanguageCodes, OddBlocksAreSkippedAndCorruptionNeverOverreads) {
    forge::IffWriter w;
    w.beginForm(MakeIffTag("DATA"));
    w.beginForm(MakeIffTag("LANG"));
    w.beginForm(MakeIffTag("WIN3"));
    w.beginChunk(MakeIffTag("CODE"));
    w.cstr("FRA");
    // The id field holds the character '?', which is 63; the entry must come out with id 0. The
    // code is written as FRA and must come out in lower case.
    w.s32le('?');
    w.cstr("French");
    w.cstr("France");
    w.endChunk();
    w.beginChunk(MakeIffTag("CODE"));
    // A CODE chunk of 1100 bytes is over the parser's limit. It is logged and skipped, and reading
    // goes on to the JUNK chunk after it, which gets a warning of its own.
    w.bytes(std::string(1100, 'x').data(), 1100);
    w.endChunk();
    w.beginChunk(MakeIffTag("JUNK"));
    w.endChunk();
    w.endForm();
    w.endForm();
    w.endForm();
    const std::vector<uint8_t> whole = w.take();

    std::string log =
        LogDuring([&] { LanguageManager::readLanguageCodes(whole.data(), whole.size(), "langcode.iff"); });
    ASSERT_EQ(LanguageManager::languageCodes().size(), 1u);
    EXPECT_STREQ(LanguageManager::languageCodes().front()->code, "fra");
    EXPECT_EQ(LanguageManager::languageCodes().front()->id, 0);
    EXPECT_NE(log.find("Ignoring Unusually large CHUNK CODE."), std::string::npos);
    EXPECT_NE(log.find("Ignoring Unexpected FORM or CHUNK."), std::string::npos);
    LanguageManager::shutdown();

    // Corrupt each header and string byte in turn; the sanitizer build checks that nothing reads
    // outside the block.
    for (size_t at = 0; at < 80; ++at) {
        for (uint8_t value : {0x00, 0xFF}) {
            std::vector<uint8_t> bytes = whole;
            bytes[at] = value;
            // The returned text is dropped on purpose: a damaged block may be read or may end in a
            // fatal report, and either is accepted here.
            FatalTextOf([&] { LanguageManager::readLanguageCodes(bytes.data(), bytes.size(), "langcode.iff"); });
            LanguageManager::shutdown();
        }
    }
}

// Every section the client loads at its start is in the forged install: a start reports no
// failed look-up, for a user of the default language and for one who falls back to it.
TEST_F(LanguageManagerTest, ForgedInstallStartsWithoutFailedLookUps) {
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        Install();
        SetLocale(locale, nullptr, nullptr);
        std::string log = LogDuring([] { LanguageManager::startup(); });
        EXPECT_EQ(log.find("failed"), std::string::npos) << log.substr(0, 2000);
        EXPECT_EQ(log.find("cannot load"), std::string::npos);
        for (const std::string& name : LanguageManager::preloadedSectionNames()) {
            // A null language stands for the user's own, and the false flag admits the fall-back,
            // so the de_DE round also passes for sections that exist in enu alone.
            LanguageSection* section = LanguageManager::findSection(name.c_str(), nullptr, name.c_str(), false);
            ASSERT_NE(section, nullptr) << name;
            EXPECT_GE(section->getStringCount(), 1) << name;
        }
        LanguageManager::shutdown();
    }
}

// A section file of INFO alone (the format allows it) is an empty section, not the end of the
// start.
TEST_F(LanguageManagerTest, SectionWithoutTextDoesNotEndTheStart) {
    Install();
    forge::IffWriter w;
    w.beginForm(MakeIffTag("DATA"));
    w.beginForm(MakeIffTag("LANG"));
    w.beginChunk(MakeIffTag("INFO"));
    w.cstr("enu");
    // The fields follow the order that the section parser expects: language code, character size,
    // a zero, section name, another zero, and the string count, here 12.
    w.s32le(2);
    w.s32le(0);
    w.cstr("chat");
    w.s32le(0);
    w.s32le(12);
    w.endChunk();
    w.endForm();
    w.endForm();
    std::string error;
    ASSERT_TRUE(forge::WriteFile(dir_ + "/language/chat.enu", w.take(), &error)) << error;
    SetLocale("en_US", nullptr, nullptr);
    // An empty text means that startup returned without a fatal report.
    EXPECT_EQ(FatalTextOf([] { LanguageManager::startup(); }), "");
    ASSERT_TRUE(LanguageManager::isStarted());
    LanguageSection* chat = LanguageManager::findSection("chat", "enu", "chat", true);
    ASSERT_NE(chat, nullptr);
    // The count is the one INFO declares, though no string exists. Callers must therefore expect
    // null even for a number in range, such as 0 or 11 here.
    EXPECT_EQ(chat->getStringCount(), 12);
    EXPECT_EQ(chat->getStr(0, true), nullptr);
    EXPECT_EQ(chat->getStr(11, true), nullptr);
}

// A damaged file of a side window's texts (chat, intro and options at the start, the creation
// screen's professions later) is refused with one line; the start goes on, the section is missing
// (its window shows no texts) and is not read again.
TEST_F(LanguageManagerTest, ADamagedSideWindowFileIsRefusedWithOneLine) {
    for (const std::string name : {"chat", "intro", "options", "professn"}) {
        SCOPED_TRACE(name);
        Install();
        const std::string file = dir_ + "/language/" + name + ".enu";
        std::string bytes = mvtest::ReadFile(file);
        ASSERT_GT(bytes.size(), 4u);
        // The first four bytes are the outer form's identifier. Overwriting them keeps the file's
        // length but stops the parser at its very first step.
        bytes.replace(0, 4, "JUNK");
        ASSERT_TRUE(mvtest::WriteFile(file, bytes));
        SetLocale("en_US", nullptr, nullptr);
        std::string fatal;
        const std::string log = LogDuring([&] {
            fatal = FatalTextOf([] { LanguageManager::startup(); });
            // For professn the first of these calls is what reads the file, while the other three
            // were already refused during startup. Both phases share one log capture, so the
            // single expected line covers either case. The cast on the null picks the string
            // overload.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(LanguageManager::loadSection(name.c_str(), static_cast<const char*>(nullptr), name.c_str(),
                                                       false, false, false),
                          nullptr);
        });
        EXPECT_EQ(fatal, "");
        EXPECT_TRUE(LanguageManager::isStarted());
        ASSERT_EQ(CountOf(log, "is damaged and not used"), 1) << log;
        EXPECT_NE(log.find("the file 'language\\" + name + ".enu' is damaged and not used: File:language\\" + name +
                           ".enu, Path:: Cannot enter FORM 'DATA'"),
                  std::string::npos)
            << log;
        EXPECT_NE(LanguageManager::findSection("gt_0000", "enu", "gt_0000", true), nullptr);  // the others are read
        LanguageManager::shutdown();
    }
}

// A section that a language lacks is looked for on disk once: asking again neither searches
// nor logs, until the user's language changes.
TEST_F(LanguageManagerTest, MissingSectionIsLookedForOnceUntilTheLanguageChanges) {
    Install();
    SetLocale("en_US", nullptr, nullptr);
    LanguageManager::startup();
    LanguageSection* tips = LanguageManager::loadSection("gt_0000", "jpn", "gt_0000", false, false, false);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->getLanguage(), "enu");
    std::string log = LogDuring([&] {
        for (int i = 0; i < 1000; ++i) {
            // ASSERT stops the loop at the first mismatch, so a failure is not reported a thousand
            // times.
            ASSERT_EQ(LanguageManager::loadSection("gt_0000", "jpn", "gt_0000", false, false, false), tips);
            ASSERT_EQ(LanguageManager::loadSection("gt_0000", "jpn", "gt_0000", false, false, true), tips);
        }
    });
    EXPECT_EQ(log, "");

    // A section in no language at all: reported on the first request only.
    log = LogDuring([] {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(LanguageManager::loadSection("nosuch", "jpn", "nosuch", false, false, false), nullptr);
    });
    EXPECT_EQ(log, "LanguageSection::load: cannot load from file 'nosuch'.\n");

    // The disk is not searched again: a file that appears now is found only after the language
    // changes (or by a forced load).
    forge::LanguageSectionDesc desc;
    desc.language = "jpn";
    desc.name = "gt_0000";
    desc.texts = {u"\u9589\u3058\u308b"};
    std::string error;
    ASSERT_TRUE(forge::WriteLanguageSection(dir_, desc, &error)) << error;
    EXPECT_EQ(LanguageManager::loadSection("gt_0000", "jpn", "gt_0000", false, false, false), tips);
    // Changing the user's language makes the manager forget which sections it failed to find.
    // Without this call the next request would still return the enu section, as the one above
    // does.
    LanguageManager::setUserLanguageCodeString("jpn");
    LanguageSection* own = LanguageManager::loadSection("gt_0000", "jpn", "gt_0000", false, false, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getLanguage(), "jpn");
}

}  // namespace
