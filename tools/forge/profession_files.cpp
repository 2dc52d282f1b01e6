/*
 * Forges the data behind a profession screen: a text file of records, a text section and the
 * pictures. DemoProfessions is the source for the record file and for the picture pairs, while the
 * section takes its titles from kTitles; the two are tied only by the description number, which
 * also fixes a record's picture ids. WriteProfessionFiles writes the record file, the section and
 * the arts in that order and stops at the first failure. The hostile and the large text are built
 * apart from the demo data and are just returned as strings.
 */
#include "forge/profession_files.h"

#include <algorithm>
#include <cstdio>

#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace forge {

namespace {

// Packs five bits a channel with red on top: Rgb(31, 31, 0) is 0x7FE0. The clamp keeps a value
// over 31 from spilling into the channel above it.
uint16_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return uint16_t(std::clamp(v, 0, 31)); };
    return uint16_t(c(r) << 10 | c(g) << 5 | c(b));
}

enum class Look : uint8_t { Piece, Thumb, Band, Button, Picture, PressedPicture };

// Pixel turns this into a picture; the colour is the fill, while frames, grooves and marks have
// fixed colours there.
struct Art {
    uint32_t id;
    int width, height;
    Look look;
    uint16_t colour;
};

// Gives the colour of one pixel and depends on nothing but its arguments, so the encoder may ask
// for pixels in any order. The edge is one pixel wide; the title band does not use it and has its
// own three-pixel borders.
uint16_t Pixel(const Art& a, int x, int y) {
    const bool edge = x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1;
    const uint16_t light = Rgb(28, 28, 24);
    switch (a.look) {
        // The groove is tested before the edge, so it runs out through both sides of a piece and
        // stays unbroken where pieces are joined. At height 14 it takes rows 6 and 7.
        case Look::Piece:
            // The track: a groove along the middle rows, the right end a post.
            if (y == a.height / 2 || y == a.height / 2 - 1) return Rgb(3, 3, 3);
            return edge ? light : a.colour;
        case Look::Thumb:
            return edge ? Rgb(31, 31, 0) : a.colour;
        case Look::Band:
            // At height 40 the borders are rows 0 to 2 and 37 to 39.
            return y < 3 || y >= a.height - 3 ? Rgb(26, 20, 6) : a.colour;
        case Look::Button:
            if (edge) return light;
            // A bar in the middle half of the button: at 64 x 24 it covers x 17 to 47 and y 11 to
            // 13.
            return std::abs(y - a.height / 2) <= 1 && x > a.width / 4 && x < a.width * 3 / 4 ? light : a.colour;
        case Look::Picture:
        case Look::PressedPicture: {
            // A framed picture with a diamond in the middle; pressed: the diamond lit.
            if (edge) return light;
            const int dx = std::abs(x - a.width / 2), dy = std::abs(y - a.height / 2);
            // The sum of the two distances makes the diamond. At 98 x 62 the limit is 62 / 3 = 20,
            // so it reaches 19 pixels from the centre (49, 31) each way.
            if (dx + dy < a.height / 3) return a.look == Look::PressedPicture ? Rgb(31, 31, 16) : Rgb(4, 4, 4);
            return a.colour;
        }
    }
    // Reached only by a look outside the enum; it gives every path a return value.
    return a.colour;
}

const std::vector<Art>& Arts() {
    // Built on the first call and kept for the whole run, so references to its elements stay
    // valid.
    static const std::vector<Art> arts = [] {
        std::vector<Art> v;
        // The widths come from the header, whose thumb travel rests on them: 8 + 3 * 29 + 6 = 101.
        v.push_back({213, kSliderLeftWidth, kSliderHeight, Look::Piece, Rgb(12, 10, 6)});
        v.push_back({214, kSliderMiddleWidth, kSliderHeight, Look::Piece, Rgb(10, 9, 6)});
        v.push_back({215, kSliderRightWidth, kSliderHeight, Look::Piece, Rgb(16, 12, 6)});
        v.push_back({216, kSliderThumbWidth, kSliderHeight, Look::Thumb, Rgb(24, 6, 6)});
        v.push_back({1419, 350, 40, Look::Band, Rgb(9, 6, 14)});
        v.push_back({5545, kProfessionPictureWidth, kProfessionPictureHeight, Look::Picture, Rgb(8, 8, 8)});
        v.push_back({4506, 64, 24, Look::Button, Rgb(14, 8, 4)});
        v.push_back({4509, 64, 24, Look::Button, Rgb(20, 12, 6)});
        v.push_back({4510, 64, 24, Look::Button, Rgb(8, 4, 2)});
        v.push_back({5504, kProfessionPictureWidth, kProfessionPictureHeight, Look::Picture, Rgb(6, 10, 20)});
        v.push_back({5506, kProfessionPictureWidth, kProfessionPictureHeight, Look::PressedPicture, Rgb(6, 10, 20)});
        int i = 0;
        for (const ForgedProfession& p : DemoProfessions()) {
            // Each channel stays between 6 and 25, inside Rgb's range. The green step of 11
            // repeats only after 20 records, so the ten pictures differ in colour: record 0 gets
            // (6, 6, 6), record 1 (11, 17, 13).
            const uint16_t c = Rgb(6 + (i * 5) % 20, 6 + (i * 11) % 20, 6 + (i * 7) % 20);
            v.push_back({uint32_t(p.gump), kProfessionPictureWidth, kProfessionPictureHeight, Look::Picture, c});
            // The pressed picture takes the next id and the same fill, so the pair differs only in
            // the diamond.
            v.push_back({uint32_t(p.gump + 1), kProfessionPictureWidth, kProfessionPictureHeight,
                         Look::PressedPicture, c});
            ++i;
        }
        return v;
    }();
    return arts;
}

// The two flags stand side by side and both are bool, so swapping category and top still compiles.
// Children come last, which is why the categories spell out empty skills and zero stats.
ForgedProfession Record(const char* name, const char* trueName, int32_t desc, bool category, bool top,
                        std::vector<std::pair<std::string, int32_t>> skills = {}, int32_t str = 0, int32_t dex = 0,
                        int32_t intel = 0, std::vector<std::string> children = {}) {
    ForgedProfession p;
    p.name = name;
    p.trueName = trueName;
    p.desc = desc;
    // Two ids a record leave room for the pressed picture: description 9 gets 5570 + 18 = 5588,
    // and 5589 beside it. Two records with one description number would claim the same ids.
    p.gump = int32_t(kProfessionPictureFirst) + 2 * desc;
    p.category = category;
    p.topLevel = top;
    p.skills = std::move(skills);
    p.strength = str, p.dexterity = dex, p.intelligence = intel;
    p.children = std::move(children);
    return p;
}

// The index is the description number, so the order has to follow the numbers in DemoProfessions.
// A new record needs its title here too, or ProfessionTitle gives an empty text for it.
const char* const kTitles[] = {"Warriors", "Crafters", "Mage",     "Knight",  "Ranger",
                               "Brawler",  "Smith",    "Artisans", "Tailor", "Carpenter"};

}  // namespace

const std::vector<ForgedProfession>& DemoProfessions() {
    // The records are in file order with their description numbers rising from 0. Children are
    // listed by name, not by true name: the Knight is "Knight" to its parent. Apart from the
    // Knight, whose stats add up to 80, the professions' stats come to 65, and each skill set
    // comes to 100.
    static const std::vector<ForgedProfession> v = [] {
        std::vector<ForgedProfession> r;
        r.push_back(Record("Warriors", "Warriors", 0, true, true, {}, 0, 0, 0, {"Knight", "Ranger", "Brawler"}));
        // Applies to the record just pushed, so it must stay right behind it. The line becomes
        // "Knight, Ranger.Brawler".
        r.back().mixedSeparators = true;
        r.push_back(Record("Crafters", "Crafters", 1, true, true, {}, 0, 0, 0, {"Smith", "Artisans"}));
        r.push_back(Record("Mage", "Mage", 2, false, true,
                           {{"Magery", 50}, {"Meditation", 30}, {"EvaluateIntelligence", 20}}, 20, 10, 35));
        // Strength over the slider's 45: the screen shows 45.
        r.push_back(Record("Knight", "Knight of the Realm", 3, false, false,
                           {{"Swordsmanship", 50}, {"Tactics", 30}, {"Parrying", 20}}, 60, 10, 10));
        r.push_back(Record("Ranger", "Ranger", 4, false, false, {{"Archery", 50}, {"Tracking", 30}, {"Camping", 20}},
                           25, 30, 10));
        // A skill the table does not know: accepting this profession is refused.
        r.push_back(Record("Brawler", "Brawler", 5, false, false,
                           {{"Wrestling", 50}, {"Anatomy", 30}, {"Kickboxing", 20}}, 35, 20, 10));
        r.push_back(Record("Smith", "Smith", 6, false, false,
                           {{"Blacksmith", 50}, {"Mining", 30}, {"ArmsLore", 20}}, 40, 15, 10));
        // A category inside a category: it is a child of Crafters and therefore not top level.
        r.push_back(Record("Artisans", "Artisans", 7, true, false, {}, 0, 0, 0, {"Tailor", "Carpenter"}));
        r.back().mixedSeparators = true;
        r.push_back(Record("Tailor", "Tailor", 8, false, false, {{"Tailoring", 50}, {"Cooking", 30}, {"Fishing", 20}},
                           20, 30, 15));
        r.push_back(Record("Carpenter", "Carpenter", 9, false, false,
                           {{"Carpentry", 50}, {"Lumberjacking", 30}, {"Healing", 20}}, 30, 25, 10));
        return r;
    }();
    return v;
}

// Lines end in CR LF and each record is a Begin and End block. The stat lines depend on the
// category flag, while skills and children are written whenever their lists hold something.
std::string ProfessionFileText(const std::vector<ForgedProfession>& records) {
    std::string t = "; professions of the forged world\r\n\r\n";
    // Holds only the lines with numbers. Names and true names are appended directly and may have
    // any length, but a skill line longer than this would be cut and lose its line end.
    char line[512];
    for (const ForgedProfession& p : records) {
        t += "Begin\r\n";
        t += "\tName\t\t" + p.name + "\r\n";
        t += "\tTrueName\t\"" + p.trueName + "\"\r\n";
        std::snprintf(line, sizeof line, "\tDesc\t\t%d\r\n", int(p.desc));
        t += line;
        t += std::string("\tTopLevel\t") + (p.topLevel ? "true" : "false") + "\r\n";
        std::snprintf(line, sizeof line, "\tGump\t\t%d\r\n", int(p.gump));
        t += line;
        t += std::string("\tType\t\t") + (p.category ? "Category" : "Profession") + "\r\n";
        if (!p.category) {
            std::snprintf(line, sizeof line, "\tStat\t\tStr %d\r\n\tStat\t\tDex %d\r\n\tStat\t\tInt %d\r\n",
                          int(p.strength), int(p.dexterity), int(p.intelligence));
            t += line;
        }
        for (const auto& [name, value] : p.skills) {
            std::snprintf(line, sizeof line, "\tSkill\t\t%s %d\r\n", name.c_str(), int(value));
            t += line;
        }
        if (!p.children.empty()) {
            t += "\tChildren\t";
            static const char* const kJoin[] = {", ", ".", " "};
            for (size_t i = 0; i < p.children.size(); ++i) {
                // The join before child i is number (i - 1) % 3, so the space comes up only from
                // the fourth child on: "A, B.C D". Without the flag it is a plain space
                // throughout.
                if (i) t += p.mixedSeparators ? kJoin[(i - 1) % 3] : " ";
                t += p.children[i];
            }
            t += "\r\n";
        }
        t += "End\r\n\r\n";
    }
    return t;
}

// Written out by hand because ProfessionFileText cannot produce such blocks. The remarks at the
// line ends give the result expected of a reader. Lines end in LF alone here, unlike the demo
// file's.
std::string HostileProfessionFileText() {
    std::string t;
    t += "Name Stray\n";  // before any block
    t += "Begin\n";
    t += "  Name Alpha\n";
    t += "  Desc x7\n";  // not a number: 0
    t += "  Gump 12abc\n";  // leading digits: 12
    t += "  Type CATEGORY\n";
    t += "  TopLevel TRUE\n";
    t += "  Children Beta, Nobody.Gamma\n";
    t += "  Skill\n";  // no value
    t += "  Stat\n";
    t += "  Name\n";
    t += "End\n";
    t += "End\n";  // a second End
    t += "  Desc 9\n";  // after the block
    t += "Begin\n";
    t += "  Name Beta\n";
    t += "  TrueName \"The Beta One\" trailing\n";
    t += "  Stat Str 60\n";
    t += "  Stat Luck 5\n";
    t += "  Skill Alchemy 30\n";
    t += "  Skill Juggling 20\n";  // not in the table: -1
    // 300 characters: the first 254 are one line, the rest the next (a keyword nobody knows).
    std::string longLine = "  Skill Tactics 10 ";
    // The start is 19 characters long, so 281 are added to reach 300, not counting the line break.
    longLine += std::string(300 - longLine.size(), 'x');
    t += longLine + "\n";
    t += "End\n";
    t += "Begin\n";
    t += "  Name Gamma\n";
    t += "  TrueName \"Beginning\"\n";  // "Begin" inside: a new block starts here
    t += "  Name " + std::string(200, 'N') + "\n";  // cut at 127
    t += "  Desc 4\n";
    t += "End\n";
    t += "Begin\n";
    t += "  Name alpha\n";  // a second Alpha (by case): children resolve to the first
    t += "End\n";
    t += "Begin\n";
    t += "  Name Delta\n";
    t += "  Children ALPHA\n";
    t += "End\n";
    t += "Begin\n";
    t += "  Name Unended\n";  // the file ends inside the block
    return t;
}

// Numbers the records from Prof0000; a count of zero or less gives just the heading comment. With
// 25 records the last category is Prof0020 with the children Prof0021 to Prof0024.
std::string LargeProfessionFileText(int count) {
    std::vector<ForgedProfession> v;
    // A negative count turned straight into size_t would ask for a huge block, hence the lower
    // bound.
    v.reserve(size_t(std::max(count, 0)));
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "Prof%04d", i);
        ForgedProfession p;
        // Must come before the loop over the children, which writes their names into the same
        // buffer.
        p.name = p.trueName = name;
        p.desc = i;
        // All records share one picture id, unlike the demo records, so no further arts are called
        // for by a large count.
        p.gump = int32_t(kProfessionPictureFirst);
        if (i % 10 == 0) {
            p.category = p.topLevel = true;
            // The bound by count keeps the last category from naming records that are not written.
            // A category that is itself the last record gets no children, and so no Children line.
            for (int c = i + 1; c < std::min(count, i + 10); ++c) {
                std::snprintf(name, sizeof name, "Prof%04d", c);
                p.children.push_back(name);
            }
            p.mixedSeparators = true;
        } else {
            p.strength = 25, p.dexterity = 20, p.intelligence = 20;
            p.skills = {{"Alchemy", 50}, {"Anatomy", 30}, {"Fishing", 20}};
        }
        v.push_back(std::move(p));
    }
    return ProfessionFileText(v);
}

// Any negative number stands for the advanced choice, and one past the table gives an empty text.
std::u16string ProfessionTitle(int32_t desc) {
    if (desc < 0) return u"Advanced";
    if (desc >= int32_t(std::size(kTitles))) return {};
    std::u16string s;
    // Widens character by character, which is right only as long as the titles are plain ASCII.
    for (const char* c = kTitles[desc]; *c; ++c) s += char16_t(*c);
    return s;
}

std::u16string ProfessionDescription(int32_t desc) {
    if (desc < 0) return u"Set your own stats with the sliders and pick three skills from the list.";
    std::u16string s = u"The ";
    s += ProfessionTitle(desc);
    s += u" of the forged world. ";
    // Number 5 is the Brawler, whose Kickboxing is the unknown skill; if the records are
    // renumbered, this has to move along.
    s += desc == 5 ? u"Some of their fighting is not known to the skill table." : u"A fine start for a new character.";
    return s;
}

LanguageSectionDesc ProfessionSection() {
    LanguageSectionDesc d;
    d.language = "enu";
    d.name = "professn";
    d.charSize = 2;
    // With ten titles the layout is: 0 the advanced title, 1 to 10 the titles, 11 empty, 12 the
    // introduction, 13 the advanced text, 14 to 23 the descriptions. Description d thus has its
    // title at d + 1 and its text at n + 4 + d, and a new title moves everything after the titles.
    const int32_t n = int32_t(std::size(kTitles));
    d.texts.push_back(ProfessionTitle(-1));  // entry 0: the advanced choice's title
    for (int32_t i = 0; i < n; ++i) d.texts.push_back(ProfessionTitle(i));
    // The entry must stay empty, and no title before it may be, or the titles would seem to end
    // early.
    d.texts.push_back(u"");  // E: the empty entry that ends the titles
    d.texts.push_back(kProfessionIntroduction);
    d.texts.push_back(ProfessionDescription(-1));
    for (int32_t i = 0; i < n; ++i) d.texts.push_back(ProfessionDescription(i));
    return d;
}

bool WriteProfessionFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    if (!WriteText(Join(installDir, "prof.txt"), ProfessionFileText(DemoProfessions()), error)) return false;
    if (!WriteLanguageSection(installDir, ProfessionSection(), error)) return false;
    // Unlike WriteOptionsFiles, this passes on all its arts without looking at which ids the index
    // already holds.
    std::vector<IndexedItem> items;
    for (const Art& a : Arts())
        items.push_back({a.id, EncodeGumpArt(a.width, a.height, [&a](int x, int y) { return Pixel(a, x, y); }),
                         uint32_t(a.width) << 16 | uint32_t(a.height)});
    return AppendGumpArtItems(installDir, cdClientDir, items, error);
}

}  // namespace forge
