/*
 * Keeps one process-wide flag, false at start, for separate modules to share.
 */
#include "gumps/skill_request.h"

namespace {
bool g_skillGumpRequested = false;
}

void SetSkillGumpRequested(bool requested) { g_skillGumpRequested = requested; }
bool IsSkillGumpRequested() { return g_skillGumpRequested; }
