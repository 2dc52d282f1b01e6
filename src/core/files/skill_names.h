// The skill names of "skills.idx" / "skills.mul": per skill number a usable flag and a name, and
// the skill numbers in the order of their names. Read at start and again by the windows that
// show skills.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// Slots of the table: the skills data holds items 0 to 48, the server's name list may fill 50.
constexpr int kMaxSkills = 50;
constexpr int kSkillFileItems = 49;
constexpr size_t kMaxSkillNameLength = 79;

struct SkillNames {
    // Highest skill number present plus one: a missing item keeps the numbers of the others.
    int count = 0;
    std::array<uint8_t, kMaxSkills> usable{};
    std::array<std::string, kMaxSkills> name;
    // sorted[i]: the skill number at place i in ascending byte order of the names.
    std::array<uint8_t, kMaxSkills + 1> sorted{};
};

extern SkillNames g_skillNames;

void LoadSkillNames();
// The nine placeholder names (skills 0 to 8) that stand until the data or the server names them.
void ResetSkillNamesToPlaceholders();
