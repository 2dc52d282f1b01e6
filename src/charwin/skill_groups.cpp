/*
 * Holds the shared tables of skill groups and skill values, and converts the groups to and from
 * their file. LoadSkillGroups takes the character's file or else the plain one, reads a bounded
 * number of bytes and passes them to ParseSkillGroups, which fills the table as it goes, so a
 * short file still leaves a usable part. SaveSkillGroups goes the other way through
 * FormatSkillGroups. Group numbers of skills are not checked on loading; GroupOf checks them on
 * lookup.
 */
#include "charwin/skill_groups.h"

#include <cstring>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/login_servers.h"
#include "core/files/safe_path.h"
#include "core/files/skill_names.h"
#include "platform/file_system.h"

SkillGroupTable g_skillGroups;
SkillValueTable g_skillValues;

namespace {
// A file of ours is at most 4 + 11 * 17 + 200 bytes; a larger one is read only that far.
constexpr size_t kMaxSkillGroupFileBytes = 4 + (kMaxSkillGroups - 1) * kSkillGroupNameSlot + 4 * kSkillSlots;

// Takes over the stream and closes it. One pass can overshoot the limit of 391 bytes, since the
// buffer holds 512, so the surplus is cut off afterwards.
bool ReadWhole(FileManager::Stream s, std::vector<uint8_t>& out) {
    out.clear();
    uint8_t buf[512];
    size_t n;
    while (out.size() < kMaxSkillGroupFileBytes && (n = FileManager::read(buf, 1, sizeof buf, s)) > 0)
        out.insert(out.end(), buf, buf + n);
    if (out.size() > kMaxSkillGroupFileBytes) out.resize(kMaxSkillGroupFileBytes);
    FileManager::close(s);
    // An empty file also counts as found, so an empty character file keeps the plain one from
    // being read.
    return true;
}
}  // namespace

void SkillGroupTable::SetName(int32_t g, const std::string& text) {
    if (g < 0 || g >= kMaxSkillGroups) return;
    auto& slot = name[size_t(g)];
    // Clearing the whole slot first removes the tail of a longer old name and guarantees a
    // terminator: at most 16 of the 17 bytes are then copied, so a 20-character name loses its
    // last 4.
    slot.fill(0);
    std::memcpy(slot.data(), text.data(), std::min(text.size(), kSkillGroupNameSlot - 1));
}

int32_t SkillGroupTable::GroupOf(int32_t skill) const {
    if (skill < 0 || skill >= kSkillSlots) return -1;
    const int32_t g = group[size_t(skill)];
    // With 5 groups a stored 7 gives -1, and the skill is then listed under no header.
    return g >= 0 && g < count ? g : -1;
}

bool ParseSkillGroups(const uint8_t* data, size_t size, SkillGroupTable& table) {
    // The skills' group numbers are not reset here. Skills that a refused or short file does not
    // reach keep the numbers they had, and GroupOf returns -1 for those the new count no longer
    // covers.
    table.count = 1;
    for (auto& slot : table.name) slot.fill(0);
    table.SetName(0, kMiscellaneousGroup);
    ByteReader r(data, size);
    const int32_t count = r.s32le();
    if (r.error()) {
        MVReport::warning("LoadSkillGroups: '%s' is too short for its group count; only '%s'.\n", kSkillGroupFile,
                          kMiscellaneousGroup);
        return false;
    }
    if (count < 1 || count > kMaxSkillGroups) {
        MVReport::error("LoadSkillGroups: '%s' names %d groups (1 to %d are possible); only '%s'.\n", kSkillGroupFile,
                        count, kMaxSkillGroups, kMiscellaneousGroup);
        return false;
    }
    table.count = count;
    for (int32_t g = 1; g < count; ++g) {
        const uint8_t* slot = r.peek(kSkillGroupNameSlot);
        if (!slot) {
            // The names read so far stay; the rest of the slots stay empty.
            MVReport::warning("LoadSkillGroups: '%s' ends inside the name of group %d.\n", kSkillGroupFile, g);
            return false;
        }
        r.skip(kSkillGroupNameSlot);
        // The scan stops at 16 characters, so a slot without a terminator is cut there and never
        // read past its end.
        size_t n = 0;
        while (n < kSkillGroupNameSlot - 1 && slot[n]) ++n;
        table.SetName(g, std::string(reinterpret_cast<const char*>(slot), n));
    }
    for (int32_t s = 0; s < kSkillSlots; ++s) {
        const int32_t g = r.s32le();
        if (r.error()) {
            MVReport::warning("LoadSkillGroups: '%s' ends at the group of skill %d.\n", kSkillGroupFile, s);
            return false;
        }
        table.group[size_t(s)] = g;
    }
    return true;
}

std::vector<uint8_t> FormatSkillGroups(const SkillGroupTable& table) {
    // Clamped to 1..12 because ParseSkillGroups refuses other counts, and the saved file must load
    // again.
    const int32_t count = table.count < 1 ? 1 : table.count > kMaxSkillGroups ? kMaxSkillGroups : table.count;
    std::vector<uint8_t> out;
    auto put32 = [&](int32_t v) {
        const uint32_t u = uint32_t(v);
        // Lowest byte first on any machine: 258 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
    };
    put32(count);
    // Group 0 gets no slot; the parser gives it its fixed name.
    for (int32_t g = 1; g < count; ++g) {
        const auto& slot = table.name[size_t(g)];
        out.insert(out.end(), slot.begin(), slot.end());
        // The last byte of the slot is forced to zero, whatever the table holds, so the written
        // name is terminated.
        out.back() = 0;
    }
    for (int32_t v : table.group) put32(v);
    return out;
}

std::string SkillGroupCharacterFile() {
    if (g_login.serverName.empty() || g_settings.PlayerName.empty()) return {};
    std::string system;
    if (!MakeCharacterPath(g_settings.AcctID, g_login.serverName, g_settings.PlayerName, kSkillGroupFile, system))
        return {};
    return system;
}

void LoadSkillGroups() {
    ResetSkillNamesToPlaceholders();
    g_skillGroups.count = 1;
    g_skillGroups.SetName(0, kMiscellaneousGroup);
    std::vector<uint8_t> bytes;
    bool found = false;
    const std::string own = SkillGroupCharacterFile();
    if (!own.empty()) {
        int error = 0;
        if (std::FILE* f = platform::fs::OpenRegularFile(CharacterFolderLocalName(own), "rb", &error))
            found = ReadWhole(f, bytes);
    }
    // Tried when the character has no own file or it could not be opened.
    if (!found && FileManager::isStarted()) {
        if (FileManager::Stream s = FileManager::open(kSkillGroupFile, "rb")) found = ReadWhole(s, bytes);
    }
    if (!found) return;  // only group 0; the skills keep their groups
    ParseSkillGroups(bytes.data(), bytes.size(), g_skillGroups);
}

bool SaveSkillGroups() {
    const std::vector<uint8_t> bytes = FormatSkillGroups(g_skillGroups);
    // The string is only a byte container; building it from iterators keeps the zero bytes inside.
    const std::string text(bytes.begin(), bytes.end());
    int error = 0;
    const std::string own = SkillGroupCharacterFile();
    if (!own.empty()) {
        const std::string local = CharacterFolderLocalName(own);
        // Only a missing folder lets control go on to the plain file below; a failed write returns
        // at once.
        switch (SaveCharacterFile(local, text, &error)) {
            case CharacterFileSave::Saved:
                return true;
            case CharacterFileSave::Failed:
                // The install's file holds the groups of the characters without their own file.
                MVReport::error(
                    "SaveSkillGroups: cannot write the character's file '%s': %s; the old groups stay, "
                    "and the install's '%s' is not touched.\n",
                    local.c_str(), platform::fs::ErrorText(error).c_str(), kSkillGroupFile);
                return false;
            case CharacterFileSave::NoFolder:
                break;
        }
    }
    if (platform::fs::WriteFileAtomic(CApp::get_HDpath(kSkillGroupFile), text, false, &error)) return true;
    MVReport::error("SaveSkillGroups: cannot open file '%s' for writing: %s; the old groups stay.\n", kSkillGroupFile,
                    platform::fs::ErrorText(error).c_str());
    return false;
}
