#include "world/flagged_mobile_list.h"

#include "core/app/mv_report.h"

// PLACEHOLDER bodies: the flagged-mobile list is being built.
namespace FlaggedMobileList {
void startup() {
    MVReport::outputText("FlaggedMobileList::startup: begin.\n");
    Reset();
}
void Reset() {}
void Add(CMobile*) {}
void Remove(CMobile*) {}
void Clear() {}
size_t Count() { return 0; }
}  // namespace FlaggedMobileList
