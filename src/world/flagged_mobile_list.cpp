#include "world/flagged_mobile_list.h"

#include <algorithm>
#include <list>

#include "core/app/mv_report.h"
#include "world/mobile.h"

namespace FlaggedMobileList {
namespace {
// Few mobiles are ever flagged at once; the list keeps the order they were marked in.
std::list<CMobile*> g_list;

class Forgetter : public FlaggedMobileSink {
  public:
    void Forget(CMobile* mobile) override { Remove(mobile); }
};
Forgetter g_forgetter;
}  // namespace

void startup() {
    MVReport::outputText("FlaggedMobileList::startup: begin.\n");
    Reset();
}

// Forgets the nodes without touching the mobiles (they may be gone by now).
void Reset() {
    g_list.clear();
    SetFlaggedMobileSink(&g_forgetter);
}

void Add(CMobile* mobile) {
    if (!mobile || mobile->flagged) return;
    SetFlaggedMobileSink(&g_forgetter);
    g_list.push_back(mobile);
    mobile->flagged = 1;
}

void Remove(CMobile* mobile) {
    if (!mobile) return;
    auto it = std::find(g_list.begin(), g_list.end(), mobile);
    if (it == g_list.end()) return;
    g_list.erase(it);
    mobile->flagged = 0;
    mobile->DirtyScreenRect();
}

void Clear() {
    while (!g_list.empty()) {
        CMobile* mobile = g_list.front();
        g_list.pop_front();
        mobile->flagged = 0;
        mobile->DirtyScreenRect();
    }
}

size_t Count() { return g_list.size(); }
}  // namespace FlaggedMobileList
