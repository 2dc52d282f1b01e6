// The forged skill groups file and the arts of the skills, skill group, fighting style, profile
// and sign windows. "skillgrp.mul" is written from the forge's own knowledge of the format:
// little-endian group count, the names of groups 1 onward in 17-byte slots, then 50 group numbers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

struct SkillGroupsFile {
    std::vector<std::string> names;  // groups 1 onward (group 0 is never stored)
    std::vector<int32_t> groupOfSkill = std::vector<int32_t>(50, 0);
};
// The three groups of the forged install: "Crafts" and "Combat" beside group 0.
SkillGroupsFile DemoSkillGroups();
// The bytes as the format holds them; count = names + 1. Names longer than 16 are cut.
std::vector<uint8_t> SkillGroupsBytes(const SkillGroupsFile& file);
bool WriteSkillGroupsFile(const std::string& path, const SkillGroupsFile& file, std::string* error);

// The arts of these windows. withSkillArt adds 8000-8003 (the skills window's own background);
// an install without them shows the window on art 2080.
constexpr uint32_t kSkillBackgroundArt = 8000;
constexpr int kSkillBackgroundWidth = 320;
constexpr uint32_t kSignArt = 2500;  // a sign with a text rectangle
void AddSkillWindowArts(std::vector<IndexedItem>& items, bool withSkillArt);

// The demo character's saved desktop with the skills window (record 4) and the fighting style
// window (record 7) open, in its per-character folder of the install (forge --desktop skills).
bool WriteSkillsDesktop(const std::string& installDir, std::string* error);
// The demo character's saved desktop with the fighting style window alone at (340, 10) (forge
// --desktop fighting): the only way the client opens that window is from a saved desktop.
bool WriteFightingDesktop(const std::string& installDir, std::string* error);

}  // namespace forge
