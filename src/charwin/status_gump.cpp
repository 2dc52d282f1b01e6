#include "charwin/status_gump.h"

#include <algorithm>

#include "core/gfx/font_manager.h"
#include "gumps/window_art.h"
#include "world/obj.h"

std::vector<CStatusGump*> StatusGroup::live() const {
    std::vector<CStatusGump*> out;
    for (const GumpHandle& h : members)
        if (CGump* g = h.get(); g && g->IsStatusGump()) out.push_back(static_cast<CStatusGump*>(g));
    return out;
}

namespace {
template <class Better>
CStatusGump* Extreme(const StatusGroup& g, Better better) {
    CStatusGump* best = nullptr;
    for (CStatusGump* m : g.live())
        if (!best || better(m, best)) best = m;
    return best;
}
}  // namespace

CStatusGump* StatusGroup::leftMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->x < b->x; });
}
CStatusGump* StatusGroup::rightMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->x > b->x; });
}
CStatusGump* StatusGroup::topMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->y < b->y; });
}
CStatusGump* StatusGroup::bottomMost() const {
    return Extreme(*this, [](CStatusGump* a, CStatusGump* b) { return a->y > b->y; });
}

namespace {
int32_t ArtFor(CObj* owner, int32_t small) {
    if (!small) return CStatusGump::kLargeArt;
    return owner && owner->IsPlayer() ? CStatusGump::kPlayerBarArt : CStatusGump::kOtherBarArt;
}
}  // namespace

CStatusGump::CStatusGump(CObj* owner_, int32_t small_) : CGump(0, 0, nullptr, owner_, 1, 0, 0), small(small_) {
    debugName = "status gump";
    gumpArt = ArtFor(owner_, small_);
    const Size s = WindowArt::ArtSize(gumpArt);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, gumpArt);
    Redraw(this, 1, 1, 1, 1);
}

void CStatusGump::Redraw(CStatusGump* window, int32_t maxima, int32_t first, int32_t second, int32_t third) {
    if (!window) return;
    // The values themselves are drawn by the status window proper; what stands here is the
    // background and the name, which every redraw of the whole window needs.
    if (!(maxima && first && second && third)) return;
    WindowArt::RedrawArea(*window, window->gumpArt, {0, 0, window->width, window->height});
    Bitmap16* bmp = window->currentBitmap();
    CObj* o = window->owner();
    if (bmp && o) {
        if (const char* name = o->GetName()) FontManager::DrawString({8, 4}, 1, 0, name, bmp->view());
    }
    ++window->fullRedraws;
}

void CStatusGump::JoinGroup(CStatusGump* other) {
    if (!other || other == this) return;
    if (!other->group_) {
        other->group_ = std::make_shared<StatusGroup>();
        other->group_->members.push_back(other->handle());
    }
    if (group_ == other->group_) return;
    LeaveGroup();
    group_ = other->group_;
    group_->members.push_back(handle());
}

void CStatusGump::LeaveGroup() {
    if (!group_) return;
    auto& m = group_->members;
    const GumpHandle me = handle();
    m.erase(std::remove(m.begin(), m.end(), me), m.end());
    group_.reset();
}

void CStatusGump::OnClose() { LeaveGroup(); }

bool CStatusGump::GetStatusGroupEdges(StatusGroupEdges& edges) {
    if (!group_ || group_->live().size() < 2) return false;
    edges.leftMost = group_->leftMost();
    edges.rightMost = group_->rightMost();
    edges.topMost = group_->topMost();
    edges.bottomMost = group_->bottomMost();
    return true;
}

StatusGroup* StatusGroupOf(CGump* gump) {
    if (!gump || !gump->IsStatusGump()) return nullptr;
    return static_cast<CStatusGump*>(gump)->group();
}
