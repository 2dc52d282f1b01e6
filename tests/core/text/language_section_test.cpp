/*
 * Checks the parser for one text section: strings in both character sizes, the tables beside them,
 * look-up by number, key or frame, and the refusal of damaged data. Inputs are built in memory,
 * either by the forge from a description or chunk by chunk with IffWriter when the layout must be
 * wrong. They pass through Read into a LanguageSection, whose getters and log output are then
 * compared. Damaged data must leave the section empty and write a single log line, without a fatal
 * report.
 */
#include "core/text/language_section.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "forge/iff_writer.h"
#include "forge/language_files.h"
#include "support/test_env.h"

namespace {

using mvtest::FatalTextOf;
using mvtest::LogDuring;

// A missing string becomes "<null>", so a comparison can tell it from a string that exists but is
// empty, like number 2 in WideDesc.
std::u16string Text(const CWideString* s) { return s && s->text() ? std::u16string(s->text()) : u"<null>"; }

// The tests below also pass a newline as the part, which gives the number of log lines written.
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Parses from a heap block of exactly the file's size (the sanitizer catches any read past it).
bool Read(LanguageSection& section, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return section.read(exact.get(), bytes.size(), "s.enu");
}

// Gives four strings and four entries in each table, so that a table read with the wrong record
// size or order shows up in the values.
forge::LanguageSectionDesc WideDesc() {
    forge::LanguageSectionDesc s;
    s.language = "enu";
    s.name = "intro";
    s.charSize = 2;
    s.texts = {u"zero", u"\u65e5\u672c", u"", u"three"};
    s.colors = {0x102030, 0xFFFFFF, 0, 0x0000FF};
    s.fonts = {0, 1, 2, 3};
    s.positions = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    // The ranges include both ends. They leave a gap from 21 to 29, which the look-up of frame 25
    // relies on, and {20, 20} is a range of a single frame.
    s.frames = {{0, 9}, {10, 19}, {20, 20}, {30, 40}};
    return s;
}

TEST(LanguageSection, ReadsWideAndNarrowSectionsWithEveryTable) {
    LanguageSection wide;
    ASSERT_TRUE(Read(wide, forge::LanguageSectionFile(WideDesc())));
    EXPECT_EQ(wide.getLanguage(), "enu");
    EXPECT_EQ(wide.getSectionName(), "intro");
    ASSERT_EQ(wide.getStringCount(), 4);
    EXPECT_EQ(Text(wide.getStr(1)), u"\u65e5\u672c");
    EXPECT_EQ(Text(wide.getStr(2)), u"");
    EXPECT_EQ(wide.getColors(), (std::vector<int32_t>{0x102030, 0xFFFFFF, 0, 0x0000FF}));
    EXPECT_EQ(wide.getFonts(), (std::vector<int32_t>{0, 1, 2, 3}));
    // Just the second number of each position pair is expected: {1, 2} gives 2 and {7, 8} gives 8.
    EXPECT_EQ(wide.getYPositions(), (std::vector<int32_t>{2, 4, 6, 8}));
    int index = 0;
    // Frame 15 lies in 10 to 19, the range at index 1, so string 1 is returned together with that
    // index.
    EXPECT_EQ(Text(wide.getStrForFrame(15, &index)), u"\u65e5\u672c");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(wide.getStrForFrame(25, &index), nullptr);
    // The index held 1 from the call before, so -1 proves that a miss writes it too.
    EXPECT_EQ(index, -1);

    forge::LanguageSectionDesc narrowSpec;
    narrowSpec.language = "deu";
    narrowSpec.name = "skilname";
    narrowSpec.charSize = 1;
    narrowSpec.texts = {u"F\u00e4hrte", u"x"};
    LanguageSection narrow;
    ASSERT_TRUE(Read(narrow, forge::LanguageSectionFile(narrowSpec)));
    EXPECT_EQ(Text(narrow.getStr(0)), u"F\u00e4hrte");  // byte 0xE4 widened to unit 0x00E4
    std::string log = LogDuring([&] {
        int i = 0;
        // This section has no frame table at all. The result is the same as for a frame in a gap,
        // null and -1, but it is logged.
        EXPECT_EQ(narrow.getStrForFrame(0, &i), nullptr);
        EXPECT_EQ(i, -1);
    });
    EXPECT_NE(log.find("Function:LanguageSection::getStrForFrame: no frame timing information\n"), std::string::npos);
}

TEST(LanguageSection, OutOfRangeNumbersAndTextKeys) {
    LanguageSection plain;
    ASSERT_TRUE(Read(plain, forge::LanguageSectionFile(WideDesc())));
    // The second argument silences the report: the same bad number gives null either way, and the
    // log stays empty.
    EXPECT_EQ(LogDuring([&] { EXPECT_EQ(plain.getStr(4, true), nullptr); }), "");
    std::string log = LogDuring([&] { EXPECT_EQ(plain.getStr(4, false), nullptr); });
    EXPECT_NE(log.find("Function:LanguageSection::getStr: given string number (4) out of range (0-3)\n"),
              std::string::npos);
    EXPECT_NE(log.find("Function:LanguageSection::getStr: string number (4) is NULL !\n"), std::string::npos);
    // The leading newline ties the match to the start of a line, so the similar text after
    // "Function:" in the line above cannot satisfy it.
    EXPECT_NE(log.find("\nLanguageSection::getStr:string number (4) is NULL !\n"), std::string::npos);
    EXPECT_EQ(CountOf(log, "\n"), 3);

    forge::LanguageSectionDesc keyed;
    keyed.language = "enu";
    keyed.name = "gt_0000";
    keyed.texts = {u"s0", u"s1", u"s2", u"s3", u"s4", u"s5"};
    // An entry pairs a string index with the ids that lead to it: 2000 leads to index 5 and so to
    // s5, and 7 leads to s0. Id 8 points at index 99, beyond the six strings. Entries without ids
    // are allowed.
    keyed.keys = {{5, {1000, 2000}}, {0, {7}}, {99, {8}}, {1, {}}, {2, {}}, {3, {}}};
    LanguageSection section;
    ASSERT_TRUE(Read(section, forge::LanguageSectionFile(keyed)));
    EXPECT_EQ(Text(section.getStr(2000)), u"s5");
    EXPECT_EQ(Text(section.getStr(7)), u"s0");
    // Once a section has keys, a number is looked up as an id and not as an index. String 0
    // exists, but no entry carries the id 0, so the answer is null.
    log = LogDuring([&] { EXPECT_EQ(section.getStr(0), nullptr); });
    EXPECT_EQ(log, "LanguageSection::getStr:string number (0) is NULL !\n");
    EXPECT_EQ(section.getStr(8, true), nullptr);  // its string index lies outside the table
}

TEST(LanguageSection, RepeatedTablesReplaceAndStrangeBlocksAreSkipped) {
    forge::IffWriter w;
    w.beginForm(MakeIffTag("DATA"));
    w.beginForm(MakeIffTag("LANG"));
    w.beginChunk(MakeIffTag("INFO"));
    w.cstr("enu");
    w.s32le(1);
    w.s32le(0);
    w.cstr("test");
    w.s32le(0);
    w.s32le(1);
    w.endChunk();
    // Two FONT chunks of one value each: the later must replace the earlier, leaving 9 alone and
    // not 4 and 9.
    for (int font : {4, 9}) {
        w.beginChunk(MakeIffTag("FONT"));
        w.s32le(font);
        w.endChunk();
    }
    w.beginChunk(MakeIffTag("ZZZZ"));
    // Three bytes make the chunk's length odd. IFF pads such chunks to an even length, so the
    // parser must step over the pad byte to find what follows.
    w.bytes("odd", 3);
    w.endChunk();
    w.beginForm(MakeIffTag("FORM"));
    w.endForm();
    // Placing TEXT after the strange blocks proves that each was skipped by its exact length.
    w.beginChunk(MakeIffTag("TEXT"));
    w.cstr("only");
    w.endChunk();
    w.endForm();
    w.endForm();
    LanguageSection section;
    std::string log = LogDuring([&] { ASSERT_TRUE(Read(section, w.take())); });
    EXPECT_EQ(section.getFonts(), std::vector<int32_t>{9});
    EXPECT_EQ(Text(section.getStr(0)), u"only");
    EXPECT_EQ(CountOf(log, "Ignoring Unexpected FORM or CHUNK."), 2);
}

// A section file made of INFO fields and raw chunks, for malformed cases.
struct RawSection {
    std::string code = "enu";
    int32_t charSize = 1;
    // The tables in the malformed cases are sized against this count of two strings.
    int32_t count = 2;
    bool extraInInfo = false;
    // May be left empty, in which case Build writes INFO alone.
    std::function<void(forge::IffWriter&)> chunks;
};

std::vector<uint8_t> Build(const RawSection& r) {
    forge::IffWriter w;
    w.beginForm(MakeIffTag("DATA"));
    w.beginForm(MakeIffTag("LANG"));
    w.beginChunk(MakeIffTag("INFO"));
    w.cstr(r.code);
    w.s32le(r.charSize);
    w.s32le(0);
    w.cstr("test");
    w.s32le(0);
    w.s32le(r.count);
    if (r.extraInInfo) w.u8(1);
    w.endChunk();
    if (r.chunks) r.chunks(w);
    w.endForm();
    w.endForm();
    return w.take();
}

// Adds no terminator of its own, so callers give the zero bytes in the text along with an explicit
// length.
void TextChunk(forge::IffWriter& w, const std::string& bytes) {
    w.beginChunk(MakeIffTag("TEXT"));
    w.bytes(bytes.data(), bytes.size());
    w.endChunk();
}

// A damaged file is refused with one line that names it and its first fault; the section is then
// empty, and nothing ends the program.
TEST(LanguageSection, MalformedSectionsAreRefusedWithOneLine) {
    struct Case {
        const char* name;
        RawSection raw;
        std::string fault;  // the first fault's text
    };
    // Writes two entries of n ids each, both for string 0, after a valid TEXT chunk. The id count
    // is then the sole thing that can be wrong.
    auto keys = [](int n) {
        return [n](forge::IffWriter& w) {
            TextChunk(w, std::string("a\0b\0", 4));
            w.beginChunk(MakeIffTag("TKEY"));
            for (int e = 0; e < 2; ++e) {
                w.s32le(0);
                w.s32le(n);
                for (int i = 0; i < n; ++i) w.s32le(i);
            }
            w.endChunk();
        };
    };
    // Most rows break one rule for a section of two strings. "a", zero, "b" is three bytes and
    // lacks the second terminator; the wide row has three units, a, zero and b, and fails in the
    // same way. In the expected texts a dot stands for a byte that cannot be printed.
    const Case cases[] = {
        {"one string more than the count",
         {.chunks = [](forge::IffWriter& w) { TextChunk(w, std::string("a\0b\0c\0", 6)); }},
         "TOO MUCH DATA! Check string count. Tag at current position = 'a.b.'.\n"},
        {"one string less than the count",
         {.chunks = [](forge::IffWriter& w) { TextChunk(w, std::string("a\0b", 3)); }},
         "NOT ENOUGH DATA! Check string count."},
        {"wide text one unit short",
         {.charSize = 2, .chunks = [](forge::IffWriter& w) { TextChunk(w, std::string("a\0\0\0b\0", 6)); }},
         "NOT ENOUGH DATA! Check string count."},
        {"illegal character size", {.charSize = 3, .chunks = nullptr}, "Illegal character size. Tag"},
        {"no strings", {.count = 0, .chunks = nullptr}, "stringCount <= 0. Tag"},
        {"a count no file could hold",
         {.count = kMaxSectionStrings + 1, .chunks = nullptr},
         "stringCount larger than the file can hold."},
        {"a count the text cannot hold",
         {.count = 1000000, .chunks = [](forge::IffWriter& w) { TextChunk(w, std::string("a\0b\0", 4)); }},
         "NOT ENOUGH DATA! Check string count."},
        {"data after the INFO fields", {.extraInInfo = true, .chunks = nullptr}, "Extra data in CHUNK INFO. Tag"},
        {"TKEY entry of 1001 ids", {.chunks = keys(1001)}, "TKEY id count above 1000."},
        {"colour table short of one record",
         {.chunks =
              [](forge::IffWriter& w) {
                  w.beginChunk(MakeIffTag("COLR"));
                  // Three values cannot serve two strings, because a colour record takes more than
                  // one value.
                  for (int i = 0; i < 3; ++i) w.s32le(1);
                  w.endChunk();
              }},
         "At end of CHUNK. Not enough data ? Tag at current position = '....'.\n"},
        {"font table with one value too many",
         {.chunks =
              [](forge::IffWriter& w) {
                  w.beginChunk(MakeIffTag("FONT"));
                  // A font takes one value per string, so here the same three values are one too
                  // many.
                  for (int i = 0; i < 3; ++i) w.s32le(1);
                  w.endChunk();
              }},
         "extra data in CHUNK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageSection section;
        std::vector<uint8_t> bytes = Build(c.raw);
        std::string fatal;
        // The two captures are nested so that one parse yields both the fatal text, which must be
        // empty, and the log.
        const std::string log = LogDuring([&] { fatal = FatalTextOf([&] { EXPECT_FALSE(Read(section, bytes)); }); });
        EXPECT_EQ(fatal, "");
        EXPECT_FALSE(section.isLoaded());
        EXPECT_EQ(section.getStr(0, true), nullptr);
        EXPECT_NE(log.find(c.fault), std::string::npos) << log;
        EXPECT_EQ(CountOf(log, "\n"), 1) << log;
        // rfind with position 0 can match only at the very start, so this checks that the line
        // begins with the file name and the path to the fault.
        EXPECT_EQ(
            log.rfind("LanguageSection::load: the file 's.enu' is damaged and not used: File:s.enu, Path:/DATA/LANG",
                      0),
            0u)
            << log;
    }
    // 1000 ids is still a good entry.
    LanguageSection section;
    ASSERT_TRUE(Read(section, Build({.chunks = keys(1000)})));
    // Looking at the second entry shows that the first one's 1000 ids were stepped over exactly.
    EXPECT_EQ(section.getTextKeys()[1].ids.size(), 1000u);
}

TEST(LanguageSection, CorruptBytesLoadOrAreRefusedNeverOverread) {
    forge::LanguageSectionDesc desc = WideDesc();
    // Adds a key table, whose entries vary in length, so that damage to its counts is tried as
    // well.
    desc.keys = {{0, {1, 2}}, {1, {3}}, {2, {}}, {3, {4, 5, 6}}};
    const std::vector<uint8_t> whole = forge::LanguageSectionFile(desc);
    int refused = 0;
    for (size_t at = 0; at < whole.size(); ++at) {
        // In the top byte of a signed size or count, 0x7F makes a huge positive number and 0xFF a
        // negative one; 0x00 and 0x01 make fields too small or nearly right.
        for (uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
            std::vector<uint8_t> bytes = whole;
            bytes[at] = value;
            LanguageSection section;
            bool read = true;
            // Some changes, such as another letter in a string, leave the file valid, so either
            // result is accepted as long as nothing fatal is reported.
            EXPECT_EQ(FatalTextOf([&] { read = Read(section, bytes); }), "");
            if (!read) ++refused;
        }
    }
    // Guards the loop itself: if no change were refused, the damage would not be reaching the
    // parser's checks.
    EXPECT_GT(refused, 0);
    // Unlike a changed byte, a cut at any length from one byte to one short of the whole must be
    // refused.
    for (size_t n = 1; n < whole.size(); ++n) {
        LanguageSection section;
        EXPECT_FALSE(Read(section, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)))) << n;
    }
}

// INFO alone is a valid section file: an empty section, whatever count it gives; the tables
// that come without a TEXT chunk are read as usual.
TEST(LanguageSection, InfoWithoutTextIsAnEmptySection) {
    // A count of 1000000 is refused when a short TEXT chunk contradicts it, but it is accepted
    // here, where there is no text to compare it with.
    for (int count : {1, 3, 1000000}) {
        SCOPED_TRACE(count);
        LanguageSection section;
        EXPECT_EQ(FatalTextOf([&] { EXPECT_TRUE(Read(section, Build({.count = count, .chunks = nullptr}))); }), "");
        EXPECT_TRUE(section.isLoaded());
        EXPECT_EQ(section.getStringCount(), count);
        EXPECT_EQ(section.getStr(0, true), nullptr);
        EXPECT_EQ(section.getStr(count - 1, true), nullptr);
        std::string log = LogDuring([&] { EXPECT_EQ(section.getStr(0), nullptr); });
        EXPECT_NE(log.find("LanguageSection::getStr:string number (0) is NULL !\n"), std::string::npos);
    }
    LanguageSection keyed;
    ASSERT_TRUE(Read(keyed, Build({.count = 1, .chunks = [](forge::IffWriter& w) {
                                       w.beginChunk(MakeIffTag("TKEY"));
                                       // One entry: string index 0 with the single id 500. The key
                                       // table is kept, but looking up 500 leads to a string that
                                       // has no text, hence the null.
                                       w.s32le(0);
                                       w.s32le(1);
                                       w.s32le(500);
                                       w.endChunk();
                                   }})));
    EXPECT_EQ(keyed.getTextKeys().size(), 1u);
    EXPECT_EQ(keyed.getStr(500, true), nullptr);
}

}  // namespace
