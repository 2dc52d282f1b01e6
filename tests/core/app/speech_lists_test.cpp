#include "core/app/speech_lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/obscenity_filter.h"
#include "forge/speech_list_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

using Words = std::vector<std::u16string>;

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The forge's bytes read back as written, and the client writes the same bytes.
TEST(SpeechLists, BothFilesRoundTrip) {
    const auto ignore = forge::ForgedIgnoreList();
    const auto bytes = forge::IgnoreListBytes(ignore);
    ASSERT_EQ(bytes.size(), 34u * ignore.size());
    const auto parsed = ParseIgnoreList(bytes.data(), bytes.size());
    ASSERT_EQ(parsed.size(), ignore.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        EXPECT_EQ(parsed[i].name, ignore[i].name);
        EXPECT_EQ(parsed[i].serial, ignore[i].serial);
    }
    EXPECT_EQ(WriteIgnoreList(parsed), bytes);

    const Words words = forge::ForgedObsceneWords();
    const auto obscene = forge::ObsceneListBytes(words);
    EXPECT_EQ(ParseObsceneList(obscene.data(), obscene.size()), words);
    EXPECT_EQ(WriteObsceneList(words), obscene);
    // Stored shifted: no unit of the file is the plain text's.
    EXPECT_NE(obscene[0], uint8_t('d'));
}

// Hostile "ignore.lst": at most 20 records, a name without terminator cut to 29, a short last
// record ends the list.
TEST(SpeechLists, HostileIgnoreFiles) {
    std::vector<forge::IgnoreRecord> many;
    for (uint32_t i = 0; i < 21; ++i) many.push_back({"n" + std::to_string(i), i + 1});
    const std::string thirty(30, 'x');
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t count;
        std::string lastName;
    };
    auto shortRecord = forge::IgnoreListBytes({{"kept", 5}, {"cut", 6}});
    shortRecord.resize(34 + 33);
    const Case cases[] = {
        {"empty", {}, 0, ""},
        {"21 records", forge::IgnoreListBytes(many), 20, "n19"},
        {"30-byte name", forge::IgnoreListBytes({{thirty, 7}}), 1, std::string(29, 'x')},
        {"short last record", shortRecord, 1, "kept"},
        {"name only", std::vector<uint8_t>(30, 'a'), 0, ""},
    };
    for (const Case& c : cases) {
        const auto got = ParseIgnoreList(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(got.size(), c.count) << c.what;
        if (c.count) {
            EXPECT_EQ(got.back().name, c.lastName) << c.what;
        }
    }
    EXPECT_EQ(ParseIgnoreList(nullptr, 34).size(), 0u);
}

// Hostile "mvobscene.lst": an odd last byte ends the list, long words are cut to 29 units, CR LF
// and a lone CR end words too, empty lines are skipped, at most 80 words.
TEST(SpeechLists, HostileObsceneFiles) {
    Words eighty;
    for (int i = 0; i < 81; ++i) eighty.push_back(u"w" + std::u16string(1, char16_t(u'0' + i % 10)));
    auto odd = forge::ObsceneListBytes({u"one", u"two"});
    odd.push_back(0x41);
    auto unterminated = forge::ObsceneListBytes({u"one"});
    unterminated = Cat(unterminated, forge::ObsceneListBytes({u"tail"}, u""));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Words words;
    };
    const Case cases[] = {
        {"odd byte", odd, {u"one", u"two"}},
        {"long word", forge::ObsceneListBytes({std::u16string(40, u'z')}), {std::u16string(29, u'z')}},
        {"CR LF", forge::ObsceneListBytes({u"a", u"b"}, u"\r\n"), {u"a", u"b"}},
        {"LF CR", forge::ObsceneListBytes({u"a", u"b"}, u"\n\r"), {u"a", u"b"}},
        {"lone CR", forge::ObsceneListBytes({u"a", u"b"}, u"\r"), {u"a", u"b"}},
        {"empty lines", forge::ObsceneListBytes({u"a", u"", u"", u"b"}), {u"a", u"b"}},
        {"no last line end", unterminated, {u"one", u"tail"}},
        {"81 words", forge::ObsceneListBytes(eighty), Words(eighty.begin(), eighty.begin() + 80)},
        {"one byte", {0x41}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseObsceneList(c.bytes.data(), c.bytes.size()), c.words) << c.what;
}

// The stream reader: one word a call, the partner line end consumed, an empty line an empty word.
TEST(SpeechLists, ReadScrambledWideLineReadsOneWordACall) {
    const std::string dir = mvtest::MakeTempDir("lists");
    const std::string path = dir + "/words.lst";
    const auto bytes = Cat(forge::ObsceneListBytes({u"ab"}, u"\r\n"), forge::ObsceneListBytes({u"", u"cd"}));
    ASSERT_TRUE(mvtest::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    bool eof = false;
    EXPECT_EQ(ReadScrambledWideLine(f, &eof), u"ab");
    EXPECT_FALSE(eof);
    EXPECT_EQ(ReadScrambledWideLine(f, &eof), u"");
    EXPECT_EQ(ReadScrambledWideLine(f, &eof), u"cd");
    EXPECT_EQ(ReadScrambledWideLine(f, &eof), u"");
    EXPECT_TRUE(eof);
    std::fclose(f);
}

// Start-up reads both files of the install, the filter gets the words, the ignore list answers
// by serial; saving and loading again gives the same lists.
TEST(SpeechLists, LoadSaveAndLoadAgain) {
    mvtest::ForgedInstall install(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
    ASSERT_TRUE(install.ok());
    g_settings = Settings{};
    FileManager::startup();
    // No files: empty lists.
    GetSpeechLists().ignore.push_back({"stale", 1});
    LoadIgnoreAndObsceneLists();
    EXPECT_TRUE(GetSpeechLists().ignore.empty());
    EXPECT_EQ(ObscenityFilter::wordCount(), 0);

    std::string error;
    ASSERT_TRUE(forge::WriteSpeechListFiles(install.dir(), &error)) << error;
    LoadIgnoreAndObsceneLists();
    EXPECT_TRUE(IsIgnored(0xBEEF));
    EXPECT_TRUE(IsIgnored(0xBEF0));
    EXPECT_FALSE(IsIgnored(0xBEF1));
    EXPECT_EQ(GetSpeechLists().obscene, forge::ForgedObsceneWords());
    EXPECT_EQ(ObscenityFilter::wordCount(), 3);

    GetSpeechLists().ignore.push_back({"Newcomer", 0x1234});
    GetSpeechLists().obscene.push_back(u"fie");
    EXPECT_TRUE(SaveIgnoreOrObsceneList(1));
    EXPECT_TRUE(SaveIgnoreOrObsceneList(0));
    EXPECT_FALSE(SaveIgnoreOrObsceneList(2));
    LoadIgnoreAndObsceneLists();
    EXPECT_TRUE(IsIgnored(0x1234));
    EXPECT_EQ(GetSpeechLists().ignore.size(), 3u);
    EXPECT_EQ(GetSpeechLists().obscene.back(), u"fie");
    EXPECT_EQ(ObscenityFilter::wordCount(), 4);

    FileManager::shutdown();
    g_settings = Settings{};
}

}  // namespace
