#include "dialogs/text/skill_report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/files/config.h"
#include "core/files/skill_names.h"
#include "dialogs/text/bark_gump.h"

namespace {
// The change gathered per skill since its last notice. 32 bits, so that rises of 12.8 points and
// more and falls of any size are reported at the threshold.
std::array<int32_t, kMaxSkills> g_skillChange{};
}  // namespace

void ResetSkillChangeReports() { g_skillChange.fill(0); }

void ReportSkillChange(int32_t skill, int32_t oldValue, int32_t newValue) {
    if (skill < 0 || skill >= kMaxSkills) return;
    const int64_t change = int64_t(newValue) - oldValue;
    if (change == 0) return;
    int64_t gathered = int64_t(g_skillChange[size_t(skill)]) + change;
    gathered = std::clamp<int64_t>(gathered, INT32_MIN, INT32_MAX);
    g_skillChange[size_t(skill)] = int32_t(gathered);
    const int64_t threshold = std::max<int64_t>(1, g_settings.SkillReportDiff);
    if ((gathered < 0 ? -gathered : gathered) < threshold) return;
    g_skillChange[size_t(skill)] = 0;
    const std::string& name = g_skillNames.name[size_t(skill)];
    char line[512];
    std::snprintf(line, sizeof line,
                  change > 0 ? "Your skill in %s has increased by %.1f%%.  It is now %.1f%%."
                             : "Your skill in %s has decreased by %.1f%%.  It is now %.1f%%.",
                  name.c_str(), double(change < 0 ? -change : change) / 10.0, double(newValue) / 10.0);
    ShowScreenMessage(88, 3, line);
}
