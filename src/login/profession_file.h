// The profession file "prof.txt": blocks from "Begin" to "End", each a profession record (name,
// true name, description number, picture, category and top-level flags, three stats, skills and
// children), and the linking of each record to the category that names it. Read every time the
// profession screen is made; the screen owns the records.
//
// The file's rules: a line is read 254 characters at a time (a longer one goes on as the next
// line); a line containing "Begin" anywhere starts a record and one containing "End" anywhere ends
// it, both tested before the keyword; keywords compare without case. Outside text is never
// trusted: names are cut at 127 characters, numbers that are not numbers read 0, keyword lines
// outside a block or without their value are logged and skipped, an "End" without its "Begin" is
// skipped (a block ends once), and the records, skills and children a file can make are bounded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Profession {

constexpr size_t kLineLimit = 254;
constexpr size_t kNameLength = 127;
constexpr size_t kMaxRecords = 4096;
constexpr size_t kMaxSkillsPerRecord = 64;
constexpr size_t kMaxChildrenPerRecord = 256;
constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr int32_t kUnknownSkill = -1;
constexpr int32_t kNoParent = -1;
constexpr int64_t kMaxPicture = 65535;  // the largest gump-art number a Gump line may name

struct Record {
    std::string name;
    std::string trueName;
    int32_t desc = 0;
    int32_t picture = 0;
    uint8_t isCategory = 0;
    uint8_t topLevel = 0;
    int16_t strength = 0, dexterity = 0, intelligence = 0;
    struct Skill {
        int16_t number = kUnknownSkill;  // SkillIndexFromName; -1 for a name the table lacks
        int16_t value = 0;
        friend bool operator==(const Skill&, const Skill&) = default;
    };
    std::vector<Skill> skills;
    std::vector<std::string> children;
    // The index in the list of the first category whose children name this record.
    int32_t parent = kNoParent;
};

// Records in the order their blocks end.
using List = std::vector<Record>;

// Reads the file of that name through the search paths and appends its blocks to list; the file
// is closed again. A file that cannot be opened is logged and adds nothing.
void ReadFile(const char* name, List& list);
// Appends the blocks of the file's text to list. Every skipped line is logged with its number.
void Parse(std::string_view text, List& list);
// Sets each record's parent: for every child name of every record, the first record of that
// name (without case) gets the naming record as parent. Names that match nothing are skipped. A
// circle of records naming each other (or one naming itself) is cut (logged once), so that the
// back button reaches the top from every record.
void Link(List& list);
// The first record whose name equals name without case, or -1.
int32_t Find(const List& list, std::string_view name);

}  // namespace Profession

// The skill number of a prof.txt skill name (without case), or -1.
int32_t SkillIndexFromName(std::string_view name);
