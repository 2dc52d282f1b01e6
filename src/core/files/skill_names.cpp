#include "core/files/skill_names.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "core/files/dhd_cache.h"

SkillNames g_skillNames;

void LoadSkillNames() {
    SkillNames s;
    // The macros are read at start-up before the data files open: a try then would fail once per
    // skill. The names are read again once the files are open.
    if (!DataFile::FileOf(DataFile::SkillsIdx).data) {
        g_skillNames = s;
        MVReport::outputText("LoadSkillNames: the data files are not open yet; no skills.\n");
        return;
    }
    for (int n = 0; n < kSkillFileItems; ++n) {
        uint32_t length = 0;
        const uint8_t* item =
            CDHDCache::GetCacheItem(DataFile::SkillsIdx, DataFile::Skills, static_cast<uint32_t>(n), &length, nullptr);
        if (!item || length == 0) continue;
        ByteReader r(item, length);
        s.usable[n] = r.u8();
        std::string name = r.fixedString(length - 1);
        if (name.size() > kMaxSkillNameLength) name.resize(kMaxSkillNameLength);
        s.name[n] = name;
        s.count = n + 1;
    }
    for (int i = 0; i < s.count; ++i) s.sorted[i] = static_cast<uint8_t>(i);
    // Names that compare equal keep their order.
    std::stable_sort(s.sorted.begin(), s.sorted.begin() + s.count,
                     [&s](uint8_t a, uint8_t b) { return s.name[a].compare(s.name[b]) < 0; });
    g_skillNames = s;
    MVReport::outputText("LoadSkillNames: %d skills.\n", s.count);
}

void ResetSkillNamesToPlaceholders() {
    static const char* const kPlaceholders[] = {"Magic Defense", "Battle Defense", "Stealing", "Hiding", "First Aid",
                                                "Peek",          "Melee",          "Ranged Weapons", "Alchemy"};
    SkillNames s;
    for (const char* name : kPlaceholders) {
        s.name[size_t(s.count)] = name;
        s.sorted[size_t(s.count)] = uint8_t(s.count);
        ++s.count;
    }
    std::stable_sort(s.sorted.begin(), s.sorted.begin() + s.count,
                     [&](uint8_t a, uint8_t b) { return s.name[a].compare(s.name[b]) < 0; });
    g_skillNames = s;
}
