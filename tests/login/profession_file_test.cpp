#include "login/profession_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "forge/data_files.h"
#include "forge/profession_files.h"
#include "support/test_env.h"

namespace {

using Profession::List;
using Profession::Record;

List Read(const std::string& text) {
    List list;
    Profession::Parse(text, list);
    Profession::Link(list);
    return list;
}

// The forge's records come back from its file as they went in; parents from the children lists.
TEST(ProfessionFile, ForgedFileRoundTrips) {
    const auto& forged = forge::DemoProfessions();
    const List list = Read(forge::ProfessionFileText(forged));
    ASSERT_EQ(list.size(), forged.size());
    for (size_t i = 0; i < forged.size(); ++i) {
        const forge::ForgedProfession& f = forged[i];
        const Record& r = list[i];
        EXPECT_EQ(r.name, f.name);
        EXPECT_EQ(r.trueName, f.trueName);
        EXPECT_EQ(r.desc, f.desc);
        EXPECT_EQ(r.picture, f.gump);
        EXPECT_EQ(r.isCategory, f.category ? 1 : 0);
        EXPECT_EQ(r.topLevel, f.topLevel ? 1 : 0);
        EXPECT_EQ(r.strength, f.strength);
        EXPECT_EQ(r.dexterity, f.dexterity);
        EXPECT_EQ(r.intelligence, f.intelligence);
        ASSERT_EQ(r.skills.size(), f.skills.size()) << f.name;
        for (size_t k = 0; k < f.skills.size(); ++k) {
            EXPECT_EQ(r.skills[k].number, SkillIndexFromName(f.skills[k].first));
            EXPECT_EQ(r.skills[k].value, f.skills[k].second);
        }
        EXPECT_EQ(r.children, f.children) << f.name;  // joined by ", ", "." and " " alike
    }
    auto parentOf = [&](const char* name) {
        const int32_t p = list[size_t(Profession::Find(list, name))].parent;
        return p < 0 ? std::string("(none)") : list[size_t(p)].name;
    };
    EXPECT_EQ(parentOf("Knight"), "Warriors");
    EXPECT_EQ(parentOf("Brawler"), "Warriors");
    EXPECT_EQ(parentOf("Artisans"), "Crafters");
    EXPECT_EQ(parentOf("Carpenter"), "Artisans");
    EXPECT_EQ(parentOf("Mage"), "(none)");
    EXPECT_EQ(list[size_t(Profession::Find(list, "Knight"))].strength, 60);
    EXPECT_EQ(list[size_t(Profession::Find(list, "Brawler"))].skills[2].number, Profession::kUnknownSkill);
}

// Every rule the file can break, once: what stays, what goes, and a log line for each skip.
TEST(ProfessionFile, HostileFileGivesSoundRecordsAndLogs) {
    List list;
    const std::string log = mvtest::LogDuring([&] {
        Profession::Parse(forge::HostileProfessionFileText(), list);
        Profession::Link(list);
    });
    ASSERT_EQ(list.size(), 5u);
    const Record& alpha = list[0];
    EXPECT_EQ(alpha.name, "Alpha");
    EXPECT_EQ(alpha.desc, 0);  // "x7"
    EXPECT_EQ(alpha.picture, 12);  // "12abc"
    EXPECT_EQ(alpha.isCategory, 1);
    EXPECT_EQ(alpha.topLevel, 1);
    EXPECT_EQ(alpha.children, (std::vector<std::string>{"Beta", "Nobody", "Gamma"}));
    EXPECT_TRUE(alpha.skills.empty());
    const Record& beta = list[1];
    EXPECT_EQ(beta.trueName, "The Beta One");
    EXPECT_EQ(beta.strength, 60);
    EXPECT_EQ(beta.dexterity, 0);  // "Luck" is no stat
    // Alchemy, an unknown name, and Tactics from the first 254 characters of the long line.
    EXPECT_EQ(beta.skills, (std::vector<Record::Skill>{{0, 30}, {-1, 20}, {27, 10}}));
    // "Beginning" began a new block: Gamma never ended; the new one took the long name, cut.
    EXPECT_EQ(list[2].name, std::string(Profession::kNameLength, 'N'));
    EXPECT_EQ(list[2].desc, 4);
    EXPECT_EQ(list[3].name, "alpha");
    EXPECT_EQ(list[4].name, "Delta");
    // Parents: Beta under Alpha; ALPHA names the first Alpha, not the second; Nobody and Gamma
    // match nothing.
    EXPECT_EQ(list[1].parent, 0);
    EXPECT_EQ(list[0].parent, 4);
    EXPECT_EQ(list[3].parent, Profession::kNoParent);
    EXPECT_EQ(list[2].parent, Profession::kNoParent);
    for (const char* expected : {"line 1: a keyword outside a block", "line 9: Skill without a value",
                                 "line 10: Stat without a value", "line 11: Name without a value",
                                 "line 13: \"End\" without its \"Begin\"", "line 14: a keyword outside a block",
                                 "a block begins inside another", "the file ends inside a block"})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
}

// A picture number outside the gump art's 0 to 65535 is refused when read (a logged skip): the
// pressed picture is the number plus one, which must not overflow.
TEST(ProfessionFile, PictureNumbersOutsideTheArtRangeAreRefused) {
    const struct {
        const char* value;
        int32_t picture;
    } kCases[] = {{"0", 0}, {"65535", 65535}, {"65536", 0}, {"2147483647", 0}, {"4294967295", 0}, {"-1", 0},
                  {"-2147483648", 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        List list;
        const std::string log = mvtest::LogDuring([&] {
            Profession::Parse(std::string("Begin\nName Fixed\nGump ") + c.value + "\nEnd\n", list);
        });
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].picture, c.picture);
        EXPECT_EQ(log.find("Gump number outside") != std::string::npos, c.picture == 0 && std::string(c.value) != "0");
    }
}

TEST(ProfessionFile, SkillNamesWithoutCase) {
    const struct {
        const char* name;
        int32_t number;
    } cases[] = {{"Alchemy", 0},       {"alchemy", 0},   {"EVALUATEINTELLIGENCE", 16}, {"Veterinary", 39},
                 {"Swordsmanship", 40}, {"Disarm", 48},  {"Remove Trap", -1},          {"", -1},
                 {"Alchemy ", -1}};
    for (const auto& c : cases) EXPECT_EQ(SkillIndexFromName(c.name), c.number) << c.name;
}

// A line is read 254 characters at a time; "Begin" and "End" are found anywhere in a line.
// Categories that name each other (or themselves) form no circle of parents: from every record
// the back button reaches the top within as many steps as there are records.
// Every skill a forged profession starts with shows under its own name: the forged skill-name
// table is numbered as the file's names map (spaces aside, without case).
TEST(ProfessionFile, ForgedSkillTableNamesEachProfessionsSkills) {
    const auto& table = forge::SkillNameList();
    auto folded = [](std::string_view s) {
        std::string out;
        for (char c : s)
            if (c != ' ') out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return out;
    };
    for (const forge::ForgedProfession& p : forge::DemoProfessions())
        for (const auto& [name, value] : p.skills) {
            const int32_t n = SkillIndexFromName(name);
            if (n < 0) continue;  // a name the client does not know (the Brawler's, on purpose)
            ASSERT_LT(size_t(n), table.size()) << p.name << ": " << name;
            EXPECT_EQ(folded(table[size_t(n)]), folded(name)) << p.name << " starts with skill " << n;
        }
}

TEST(ProfessionFile, CategoriesNamingEachOtherLeaveAWayBackToTheTop) {
    auto category = [](const std::string& name, const std::vector<std::string>& children) {
        std::string s = "Begin\nName " + name + "\nType Category\n";
        if (!children.empty()) s += "Children";
        for (const std::string& c : children) s += " " + c;
        if (!children.empty()) s += "\n";
        return s + "End\n";
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"itself", category("Loop", {"Loop"})},
        {"each other", category("A", {"B"}) + category("B", {"A"})},
        {"three round", category("A", {"B"}) + category("B", {"C"}) + category("C", {"A"})},
        {"a chain kept", category("Top", {"Mid"}) + category("Mid", {"Leaf"}) + category("Leaf", {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const List list = Read(c.text);
        ASSERT_FALSE(list.empty());
        for (size_t start = 0; start < list.size(); ++start) {
            int32_t at = int32_t(start);
            size_t steps = 0;
            while (at != Profession::kNoParent && steps <= list.size()) at = list[size_t(at)].parent, ++steps;
            EXPECT_EQ(at, Profession::kNoParent) << "from " << list[start].name;
        }
    }
    const List chain = Read(cases[3].text);
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[2].parent, 1);
    EXPECT_EQ(chain[1].parent, 0);
}

TEST(ProfessionFile, LinesAndMarkers) {
    // The first read of the long line ends right after "Name" (a Name without its value); " Zed"
    // is the next line. "LegEnd" holds "End": the block ends there, and the real End is a second.
    const std::string pad(250, ' ');
    const List list = Read("Begin\n" + pad + "Name Zed\nName LegEnd\nEnd\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "");
    const List named = Read("Begin\n" + std::string(240, ' ') + "Name Zed\nEnd\n");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].name, "Zed");
}

}  // namespace
