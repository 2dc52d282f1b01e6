// The system lines that tell the player how a skill changed: the skills message handler calls
// ReportSkillChange for a single-skill update before the skill table takes the new value.
#pragma once
#include <cstdint>

// Values in tenths of a percent; oldValue the one the skill table still holds. A line (hue 88,
// font 3) once the change gathered since the last notice reaches "SkillReportDiff" in magnitude,
// naming the change of this update.
void ReportSkillChange(int32_t skill, int32_t oldValue, int32_t newValue);
// Forgets the changes gathered since the last notices.
void ResetSkillChangeReports();
