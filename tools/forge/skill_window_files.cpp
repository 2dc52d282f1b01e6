/*
 * Builds the skill groups file, adds single-colour placeholder pictures for several windows to a
 * gump item list, and saves desktops for the demo character. The groups pass through a small
 * structure that is turned into fixed-size bytes before writing. Both desktop writers share one
 * helper, which finds the character's folder from the forged shard and lets a callback choose the
 * window records.
 */
#include "forge/skill_window_files.h"

#include "core/files/byte_reader.h"
#include "forge/art_files.h"
#include "core/files/file_manager.h"
#include "core/files/safe_path.h"
#include "forge/desktop_files.h"
#include "forge/forge.h"
#include "forge/shard_files.h"

namespace forge {

SkillGroupsFile DemoSkillGroups() {
    SkillGroupsFile f;
    f.names = {"Crafts", "Combat"};
    // The numbers stored are one more than the index in names: 1 is "Crafts" at names[0]. Skills
    // not listed here or below stay in group 0.
    for (int s : {0, 3, 7, 13, 20}) f.groupOfSkill[size_t(s)] = 1;  // Alchemy, Item ID, Blacksmith...
    for (int s : {1, 5, 40, 41}) f.groupOfSkill[size_t(s)] = 2;  // Anatomy, Parrying, Swordsmanship...
    return f;
}

std::vector<uint8_t> SkillGroupsBytes(const SkillGroupsFile& file) {
    ByteWriter w;
    // The count includes group 0 although its name is not stored. The demo groups give 3, and the
    // whole file is 4 + 2 * 17 + 50 * 4 = 238 bytes.
    w.u32le(uint32_t(file.names.size() + 1));
    for (const std::string& n : file.names) {
        // The slot starts zeroed and at most 16 characters are copied, so its last byte is always
        // a terminator.
        char slot[17] = {};
        for (size_t i = 0; i < n.size() && i < 16; ++i) slot[i] = n[i];
        w.bytes(slot, sizeof slot);
    }
    // Writes exactly 50 numbers whatever the vector's size: missing skills become group 0 and
    // extra ones are dropped.
    for (size_t s = 0; s < 50; ++s) w.u32le(uint32_t(s < file.groupOfSkill.size() ? file.groupOfSkill[s] : 0));
    return w.take();
}

bool WriteSkillGroupsFile(const std::string& path, const SkillGroupsFile& file, std::string* error) {
    return WriteFile(path, SkillGroupsBytes(file), error);
}

namespace {
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }
}  // namespace

// Appends to the caller's list and leaves the entries already in it alone.
void AddSkillWindowArts(std::vector<IndexedItem>& items, bool withSkillArt) {
    // Every picture is one flat colour, as the callback ignores the coordinates. The item's extra
    // word has the width in its high half and the height in its low half: 320 by 60 gives
    // 0x0140003C.
    auto add = [&](uint32_t id, int w, int h, uint16_t colour) {
        items.push_back(
            {id, EncodeGumpArt(w, h, [colour](int, int) { return colour; }), uint32_t(w) << 16 | uint32_t(h)});
    };
    if (withSkillArt) {
        add(8000, kSkillBackgroundWidth, 60, Rgb(12, 10, 6));
        add(8001, kSkillBackgroundWidth, 40, Rgb(13, 11, 6));
        add(8002, kSkillBackgroundWidth, 30, Rgb(14, 11, 7));
        add(8003, kSkillBackgroundWidth, 50, Rgb(12, 10, 6));
    }
    add(2086, 14, 14, Rgb(28, 24, 4));  // open folder
    add(2087, 14, 14, Rgb(20, 16, 4));  // closed folder
    add(2088, 14, 16, Rgb(18, 18, 18));  // thumb
    add(2100, 110, 20, Rgb(16, 8, 8));  // title
    add(2101, 3, 2, Rgb(3, 3, 3));  // dotted leader
    add(2102, 120, 12, Rgb(10, 14, 10));
    add(2103, 10, 10, Rgb(4, 20, 4));  // use
    add(2104, 10, 10, Rgb(8, 28, 8));
    add(2105, 80, 24, Rgb(16, 12, 6));  // minimised skills window
    add(2106, 70, 16, Rgb(10, 10, 22));  // "New Group"
    add(2436, 10, 10, Rgb(4, 28, 4));  // lock up
    add(2438, 10, 10, Rgb(28, 4, 4));  // lock down
    // The fighting style window.
    add(2110, 290, 220, Rgb(10, 8, 5));
    // Red rises by 4 with each id, from 4 to 24, so neighbouring pictures can be told apart and
    // all stay within the 5-bit range.
    for (uint32_t id = 2111; id <= 2116; ++id) add(id, 50, 34, Rgb(4 + int(id - 2111) * 4, 6, 10));
    add(2117, 8, 14, Rgb(26, 26, 26));
    add(2118, 8, 14, Rgb(30, 30, 30));
    // Green climbs by one with each id, from 10 for 2119 to 21 for 2130.
    for (uint32_t id = 2119; id <= 2130; ++id) add(id, 50, 24, Rgb(6, 10 + int(id - 2119), 6));
    add(2131, 80, 24, Rgb(10, 8, 5));
    // Skill group window.
    for (uint32_t id = 5100; id <= 5108; ++id) add(id, 10, 10, Rgb(14, 12, 8));
    add(5050, 40, 20, Rgb(6, 20, 6));
    add(5051, 40, 20, Rgb(6, 26, 6));
    add(5052, 40, 20, Rgb(20, 6, 6));
    add(5053, 40, 20, Rgb(26, 6, 6));
    // The name field: a bar stretched to its width from a left, a middle and a right piece.
    for (uint32_t id = 5210; id <= 5212; ++id) add(id, 8, 20, Rgb(28, 28, 24));
    // Profile dividers and minimised form.
    for (uint32_t id = 92; id <= 97; ++id) add(id, 20, 6, Rgb(8, 6, 4));
    add(2516, 80, 24, Rgb(20, 18, 12));
    add(kSignArt, 240, 160, Rgb(18, 14, 8));
}

namespace {

// The demo character's saved desktop, its records written by fill, in its per-character folder.
template <class Fill>
bool WriteDemoDesktop(const std::string& installDir, Fill fill, std::string* error) {
    // Uses the same shard, account, server and character as WriteShardFiles, so the desktop lands
    // in the folder chosen by the same names as the character's configuration.
    const ShardDescription shard = ForgedShard();
    if (shard.characters.empty()) return false;
    std::string system;
    if (!MakeCharacterPath(kDemoAccount, DemoServer(shard).name, shard.characters[0].name, "desktop.mvs", system)) {
        if (error) *error = "no per-character folder for the demo character";
        return false;
    }
    // The writer is given the serial of the shard's entry point, the player's own. The callback
    // must add its records before write is called.
    DesktopFileWriter w(shard.entry.serial);
    fill(w);
    return w.write(Join(installDir, FileManager::NativeName(system)), error);
}

}  // namespace

bool WriteSkillsDesktop(const std::string& installDir, std::string* error) {
    // Both records go through one writer into one file. The fighting window's arguments match
    // those in WriteFightingDesktop.
    return WriteDemoDesktop(installDir, [](DesktopFileWriter& w) { w.skills(10, 10, 0, 320, 420).fighting(340, 10, 0); },
                            error);
}

bool WriteFightingDesktop(const std::string& installDir, std::string* error) {
    return WriteDemoDesktop(installDir, [](DesktopFileWriter& w) { w.fighting(340, 10, 0); }, error);
}

}  // namespace forge
