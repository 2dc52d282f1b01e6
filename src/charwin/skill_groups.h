// The player's own skill groups and the skill values the server reports. The groups are kept per
// account, server and character in "skillgrp.mul" (little-endian: the group count, the names of
// groups 1 onward in 17-byte slots, then the group of each of the 50 skills); the values are the
// server's, in tenths, with the lock state of each skill.
//
// The file is outside input: a count outside 1..12 is refused (only group 0 is kept), names are
// cut at 16 characters, and group numbers are kept as read but checked wherever they index.
// Saves replace the file atomically, so a failed save keeps the old groups.
// Main thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kMaxSkillGroups = 12;
constexpr size_t kSkillGroupNameSlot = 17;  // 16 characters and the terminator
constexpr int32_t kSkillSlots = 50;
constexpr const char* kSkillGroupFile = "skillgrp.mul";
constexpr const char* kMiscellaneousGroup = "Miscellaneous";

struct SkillGroupTable {
    int32_t count = 1;  // 1..kMaxSkillGroups; group 0 always exists
    std::array<std::array<char, kSkillGroupNameSlot>, kMaxSkillGroups> name{};
    std::array<int32_t, kSkillSlots> group{};  // as read: may name no group

    const char* Name(int32_t g) const { return g >= 0 && g < kMaxSkillGroups ? name[size_t(g)].data() : ""; }
    void SetName(int32_t g, const std::string& text);
    // The group a skill is listed in, or -1 when its number names none shown.
    int32_t GroupOf(int32_t skill) const;
};
extern SkillGroupTable g_skillGroups;

// The values the server reports for the player's skills.
struct SkillValueTable {
    std::array<uint16_t, kSkillSlots> value{}, realValue{};
    std::array<uint8_t, kSkillSlots> lock{};
};
extern SkillValueTable g_skillValues;

// Decode/encode the file's bytes. Parse resets the names (group 0 "Miscellaneous") and the
// count to 1 first; a refused count keeps group 0 only, a short file keeps what was read before
// its end. False when the bytes were refused or cut short (logged).
bool ParseSkillGroups(const uint8_t* data, size_t size, SkillGroupTable& table);
std::vector<uint8_t> FormatSkillGroups(const SkillGroupTable& table);

// The per-character system name ("Desktop\account\server\character\skillgrp.mul"), or empty when
// the server or character name is not set (or refused).
std::string SkillGroupCharacterFile();

// Resets the skill names to their placeholders, then reads the file by the location rule: the
// character's own file, else the plain one; no file leaves only group 0.
void LoadSkillGroups();
// ---- what the skills window (skill_gump.cpp) does for its group window and lock buttons ----
// The art of a lock state (0 up, 1 down, 2 locked); 0 for any other value.
int32_t SkillLockArt(int32_t state);
// Deletes a group (never group 0): its skills go to group 0, later groups move down by one in
// the table and in the open flags of every skills window, which then repaint; the groups are
// saved. True when skills moved. The skills window's delete key and the group window share it.
bool DeleteSkillGroup(int32_t group);
// The player's skills window repainted (after a rename elsewhere).
void RedrawPlayerSkillGump();
// The player's skills window's own entry of a lock state (a click before the server answers).
void SetPlayerSkillWindowLock(int32_t skill, int32_t state);

// Writes the table to the character's own file when its folder exists, else the plain one. A
// failure is logged and the old file stays. False when nothing was written.
bool SaveSkillGroups();
