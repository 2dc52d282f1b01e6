#include "world/flagged_mobile_list.h"

#include "core/app/mv_report.h"

namespace FlaggedMobileList {
void startup() { MVReport::outputText("FlaggedMobileList::startup: begin.\n"); }
}  // namespace FlaggedMobileList
