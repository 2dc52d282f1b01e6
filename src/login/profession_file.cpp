/*
 * Turns the profession text file into a list of records and then into a tree. ReadFile loads the
 * text up to a size limit and hands it to Parse, which fills one working record per block and
 * appends it when the block ends; a bad line is logged and skipped, and reading goes on. Link must
 * run after all reading, because it resolves child names to parent positions in the list. Those
 * positions hold only while the list keeps its order.
 */
#include "login/profession_file.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "core/app/mv_report.h"
#include "core/files/file_manager.h"

namespace {

// The position in this table is the skill's index, from 0 for Alchemy to 48 for Disarm, so the
// order must not change. The names have no blanks because the parser ends a token at a blank.
constexpr std::array<const char*, 49> kSkillNames = {
    "Alchemy",       "Anatomy",       "AnimalLore",         "ItemID",          "ArmsLore",     "Parrying",
    "Begging",       "Blacksmith",    "Bowcraft",           "Peacemaking",     "Camping",      "Carpentry",
    "Cartography",   "Cooking",       "DetectHidden",       "Enticement",      "EvaluateIntelligence",
    "Healing",       "Fishing",       "ForensicEvaluation", "Herding",         "Hiding",       "Provocation",
    "Inscription",   "Lockpicking",   "Magery",             "ResistingSpells", "Tactics",      "Snooping",
    "Musicianship",  "Poisoning",     "Archery",            "SpiritSpeak",     "Stealing",     "Tailoring",
    "AnimalTaming",  "TasteIdentification", "Tinkering",    "Tracking",        "Veterinary",   "Swordsmanship",
    "MaceFighting",  "Fencing",       "Wrestling",          "Lumberjacking",   "Mining",       "Meditation",
    "Stealth",       "Disarm"};

// Changes only A to Z, whatever the locale; other bytes, including those above 127, pass
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

// strtok over one line: the next token after pos, pos moved past it (and its one separator).
std::string_view NextToken(std::string_view line, size_t& pos, std::string_view seps) {
    while (pos < line.size() && seps.find(line[pos]) != std::string_view::npos) ++pos;
    const size_t start = pos;
    while (pos < line.size() && seps.find(line[pos]) == std::string_view::npos) ++pos;
    // For "Magery, 50" with the list separators the first call gives "Magery" and steps over the
    // comma, and the next skips the blank and gives "50". At the end of the line the token is
    // empty, which callers take as a missing value.
    const std::string_view token = line.substr(start, pos - start);
    if (pos < line.size()) ++pos;
    return token;
}

// Decimal as the file's readers take it: an optional sign and the leading digits; anything else 0.
int64_t ReadNumber(std::string_view t) {
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int64_t v = 0;
    // The limit is applied at each digit, so a long run of digits cannot overflow: "99999999999"
    // gives 2147483647. "-12abc" gives -12.
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (t[i] - '0'), INT32_MAX);
    return negative ? -v : v;
}

int32_t To32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Out-of-range values stop at the limit instead of wrapping: 70000 becomes 32767, not 4464.
int16_t To16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Record names and child names are both cut here, to the same length, so an overlong name still
// matches when Link compares them.
std::string Cut(std::string_view s) { return std::string(s.substr(0, Profession::kNameLength)); }

constexpr std::string_view kBlank = " \t\n\r";
// The quote is a separator here, so a quoted Name loses its quotes, but it also ends at the first
// blank: "Old Mage" gives Old. TrueName is read differently for that reason.
constexpr std::string_view kNameSeps = " \t\n\r\"";
// The dot separates too, so a value of 50.5 is read as 50.
constexpr std::string_view kListSeps = " ,.\t\n\r\"";

void Skip(int line, const char* why) { MVReport::warning("prof.txt line %d: %s; the line is skipped.\n", line, why); }

}  // namespace

int32_t SkillIndexFromName(std::string_view name) {
    for (size_t i = 0; i < kSkillNames.size(); ++i)
        if (EqualNoCase(name, kSkillNames[i])) return int32_t(i);
    return -1;
}

namespace Profession {

void Parse(std::string_view text, List& list) {
    Record current;
    bool open = false;
    int lineNo = 0;
    size_t at = 0;
    while (at < text.size()) {
        // One read of at most 254 characters, through its newline.
        size_t end = at;
        // The rest of a longer line is taken by the next read as a line of its own. lineNo counts
        // these reads, so the numbers in later warnings can be higher than the file's real line
        // numbers.
        while (end < text.size() && end - at < kLineLimit) {
            if (text[end++] == '\n') break;
        }
        const std::string_view line = text.substr(at, end - at);
        at = end;
        ++lineNo;

        // Begin and End are matched with their case and anywhere in the line, before any keyword
        // is looked at, so a value must not contain either word.
        if (line.find("Begin") != std::string_view::npos) {
            if (open) Skip(lineNo, "a block begins inside another; the earlier one, never ended, is dropped");
            current = Record{};
            open = true;
            continue;
        }
        if (line.find("End") != std::string_view::npos) {
            if (!open) {
                Skip(lineNo, "\"End\" without its \"Begin\"");
                continue;
            }
            // When the list is full the block is dropped but parsing goes on, so later lines are
            // still checked and reported.
            if (list.size() >= kMaxRecords) {
                Skip(lineNo, "too many professions");
            } else {
                list.push_back(std::move(current));
            }
            // The record may just have been moved from, so it is replaced by a fresh one before
            // anything else uses it.
            current = Record{};
            open = false;
            continue;
        }
        size_t pos = 0;
        const std::string_view keyword = NextToken(line, pos, kBlank);
        if (keyword.empty()) continue;
        const std::string key = LowerCopy(keyword);
        static const std::array<const char*, 9> kKnown = {"name",     "truename", "desc",  "toplevel", "gump",
                                                          "type",     "children", "skill", "stat"};
        // This test comes before the one for an open block, so that comments between blocks cause
        // no warning.
        if (std::find_if(kKnown.begin(), kKnown.end(), [&](const char* k) { return key == k; }) == kKnown.end())
            continue;  // comments and unknown keywords
        if (!open) {
            Skip(lineNo, "a keyword outside a block");
            continue;
        }
        if (key == "name") {
            const std::string_view v = NextToken(line, pos, kNameSeps);
            if (v.empty()) {
                Skip(lineNo, "Name without a value");
                continue;
            }
            current.name = Cut(v);
        } else if (key == "truename") {
            // The one separator after the keyword is already passed; leading quotes go, the text
            // runs to the next quote (or the line's end).
            std::string_view rest = line.substr(std::min(pos, line.size()));
            while (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
            size_t stop = rest.find_first_of("\"\r\n");
            // With no closing quote or line end found, stop is npos and the whole rest is kept.
            // TrueName "Old Mage" gives Old Mage.
            rest = rest.substr(0, stop);
            if (rest.empty()) {
                Skip(lineNo, "TrueName without a value");
                continue;
            }
            current.trueName = Cut(rest);
        } else if (key == "desc") {
            current.desc = To32(ReadNumber(NextToken(line, pos, kBlank)));
        } else if (key == "toplevel") {
            // Only "true" has an effect; other values leave the flag as it was, whereas Type below
            // sets its flag either way.
            if (EqualNoCase(NextToken(line, pos, kBlank), "true")) current.topLevel = 1;
        } else if (key == "gump") {
            // A gump-art number; the pressed picture is the next one.
            const int64_t picture = ReadNumber(NextToken(line, pos, kBlank));
            // Text that is not a number reads as 0 and passes this check.
            if (picture < 0 || picture > Profession::kMaxPicture) {
                Skip(lineNo, "a Gump number outside 0 to 65535");
                continue;
            }
            current.picture = int32_t(picture);
        } else if (key == "type") {
            current.isCategory = EqualNoCase(NextToken(line, pos, kBlank), "category") ? 1 : 0;
        } else if (key == "children") {
            for (std::string_view c = NextToken(line, pos, kListSeps); !c.empty(); c = NextToken(line, pos, kListSeps)) {
                if (current.children.size() >= kMaxChildrenPerRecord) {
                    Skip(lineNo, "too many children");
                    break;
                }
                // Children are kept as names because their records may come later in the file;
                // Link looks them up.
                current.children.push_back(Cut(c));
            }
        } else if (key == "skill") {
            const std::string_view name = NextToken(line, pos, kListSeps);
            if (name.empty()) {
                Skip(lineNo, "Skill without a value");
                continue;
            }
            if (current.skills.size() >= kMaxSkillsPerRecord) {
                Skip(lineNo, "too many skills");
                continue;
            }
            const std::string_view value = NextToken(line, pos, kListSeps);
            // An unknown skill name is stored with index -1, not dropped, so users of the record
            // must check the index. A missing value becomes 0.
            current.skills.push_back({To16(SkillIndexFromName(name)), To16(ReadNumber(value))});
        } else if (key == "stat") {
            const std::string_view which = NextToken(line, pos, kListSeps);
            if (which.empty()) {
                Skip(lineNo, "Stat without a value");
                continue;
            }
            // The number is read whatever the stat is called; a name other than str, dex or int is
            // then ignored without a warning.
            const int16_t v = To16(ReadNumber(NextToken(line, pos, kListSeps)));
            if (EqualNoCase(which, "str"))
                current.strength = v;
            else if (EqualNoCase(which, "dex"))
                current.dexterity = v;
            else if (EqualNoCase(which, "int"))
                current.intelligence = v;
        }
    }
    if (open) MVReport::warning("prof.txt: the file ends inside a block; that block is dropped.\n");
}

// Records are added behind those already in the list. If the file cannot be opened, the list stays
// unchanged.
void ReadFile(const char* name, List& list) {
    FileManager::Stream f = FileManager::open(name, "r");
    if (!f) {
        MVReport::error("File:%s, Function:readProfessions: cannot open file '%s'.\n", "login/profession_gump.cpp",
                        name);
        return;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        const size_t n = FileManager::read(chunk, 1, sizeof chunk, f);
        if (n == 0) break;
        if (text.size() + n > kMaxFileBytes) {
            MVReport::warning("readProfessions: %s is longer than %zu bytes; the rest is not read.\n", name,
                              kMaxFileBytes);
            // The text never exceeds the limit before this, so the subtraction cannot go below
            // zero. A block cut off here is dropped by Parse with its own warning.
            text.append(chunk, kMaxFileBytes - text.size());
            break;
        }
        text.append(chunk, n);
    }
    FileManager::close(f);
    Parse(text, list);
}

void Link(List& list) {
    // The first record of each name, so that linking is one pass over the children.
    std::unordered_map<std::string, int32_t> first;
    first.reserve(list.size());
    // emplace keeps the entry that is already there, so of several records with one name, ignoring
    // case, the first is linked; Find picks the same one.
    for (size_t i = 0; i < list.size(); ++i) first.emplace(LowerCopy(list[i].name), int32_t(i));
    for (size_t i = 0; i < list.size(); ++i)
        for (const std::string& child : list[i].children) {
            const auto it = first.find(LowerCopy(child));
            // A child listed by several records ends up under the last of them. A name without a
            // record is passed over.
            if (it != first.end()) list[size_t(it->second)].parent = int32_t(i);
        }
    // Records that name each other (or themselves) would make a circle of parents that the back
    // button never leaves: each circle is cut where the walk up comes back into it, so that every
    // record reaches the top. One walk per record, each record visited once.
    std::vector<uint8_t> state(list.size(), 0);  // 0 not seen, 1 on the walk, 2 done
    std::vector<size_t> walk;
    size_t cut = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        walk.clear();
        int32_t at = int32_t(r);
        while (at != kNoParent && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            walk.push_back(size_t(at));
            at = list[size_t(at)].parent;
        }
        // Meeting a record in state 1 means the walk has come back into itself. State 2 means an
        // earlier walk already led from there to the top, so nothing is cut.
        if (at != kNoParent && state[size_t(at)] == 1) {
            // The last record walked is the one pointing back. With parents 0 to 1, 1 to 2 and 2
            // to 1, the walk is 0, 1, 2 and record 2 loses its parent, leaving 0 under 1 under 2.
            list[walk.back()].parent = kNoParent;
            ++cut;
        }
        // Marked only after the circle test, which needs this walk's records to differ from
        // finished ones.
        for (size_t w : walk) state[w] = 2;
    }
    if (cut) MVReport::warning("Profession::Link: %zu circle(s) of categories naming each other cut.\n", cut);
}

int32_t Find(const List& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (EqualNoCase(list[i].name, name)) return int32_t(i);
    return -1;
}

}  // namespace Profession
