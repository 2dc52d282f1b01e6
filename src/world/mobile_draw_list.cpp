// The cell lists of corpses and mobiles. Their pictures reach below the anchor row into cells
// that are drawn later, so each is listed once in its own (shifted) cell and once more per 44-px
// band below the anchor as a big-mobile component in the cells in front; a component draws its
// band of the owner's picture, so the lower parts cover what those cells hold behind them.
#include <algorithm>

#include "core/app/mv_report.h"
#include "world/mobile.h"

namespace {
constexpr int32_t kBandHeight = 44;
// Bodies from here on are drawn whole from their own cell.
constexpr uint16_t kFirstHumanBody = 400;

const char kCorpseBrokenHead[] =
    "CCorpse::RemoveFromDrawList: code would have asserted because 'DrawMapThingie::table[locY][locX] == this' "
    "evaluates to 0. the GMs are getting this assertion failure a lot, but I cannot, even after spending many "
    "hours following them around in the game :-(\n";
const char kMobileBrokenHead[] =
    "CMobile::RemoveFromDrawList(): code would have asserted because 'DrawMapThingie::table[locY][locX] == this' "
    "evaluates to 0\n";

// Every component of the owner leaves its cell list and is freed; the owner's list is empty after.
void ReleaseComponents(CContainerObj* owner) {
    while (CBigMobComponent* c = owner->bigMobComponents) {
        owner->bigMobComponents = c->nextMobComp;
        if (c->nextMobComp) c->nextMobComp->prevMobComp = nullptr;
        c->nextMobComp = c->prevMobComp = nullptr;
        c->Release();
    }
}

// The bands below the anchor row, each listed i cells in front of the owner's cell.
void MakeComponents(CContainerObj* owner, Point cell) {
    const int32_t bottom = owner->screenRect.bottom;
    // A band 64 cells on would wrap onto the owner's own slot of the table.
    for (int32_t i = 1; i < DrawMapThingie::kSize; ++i) {
        const int64_t top = int64_t(owner->anchorRowY) + int64_t(kBandHeight) * (i - 1);
        if (top >= bottom) break;
        const int32_t t = int32_t(top);
        if (!CBigMobComponent::Make(cell.x + i, cell.y + i, t, std::min(bottom, t + kBandHeight), owner)) break;
    }
}
}  // namespace

// ---- CBigMobComponent ----

CBigMobComponent* CBigMobComponent::Make(int32_t cellX, int32_t cellY, int32_t top, int32_t bottom,
                                         CContainerObj* owner) {
    // A component draws through its owner; one without an owner could only crash later.
    if (!owner) {
        MVReport::error("CBigMobComponent::CBigMobComponent: myOwner == NULL\n");
        return nullptr;
    }
    CBigMobComponent* c = new CBigMobComponent(cellX, cellY, top, bottom, owner);
    // The keys are the owner's (set by the constructor), not the base's z: listed straight away.
    c->InsertIntoCell(cellX, cellY);
    if (!c->IsCulled()) c->DirtyScreenRect();
    return c;
}

CBigMobComponent::CBigMobComponent(int32_t cellX, int32_t cellY, int32_t top, int32_t bottom, CContainerObj* owner_)
    : bandTop(top), bandBottom(bottom), owner(owner_) {
    locX = int16_t(cellX);
    locY = int16_t(cellY);
    z = owner->z;
    screenRect = {owner->screenRect.left, top, owner->screenRect.right, bottom};
    columnKey = owner->columnKey;
    drawKey = owner->drawKey;
    rowKey = cellX + cellY;
    nextMobComp = owner->bigMobComponents;
    if (nextMobComp) nextMobComp->prevMobComp = this;
    owner->bigMobComponents = this;
}

CBigMobComponent::~CBigMobComponent() {
    // Left here rather than in the base destructor, where the owner's culling is no longer asked.
    if (inList) {
        if (!IsCulled()) DirtyScreenRect();
        UnlinkFromCell();
    }
    if (prevMobComp)
        prevMobComp->nextMobComp = nextMobComp;
    else if (owner && owner->bigMobComponents == this)
        owner->bigMobComponents = nextMobComp;
    if (nextMobComp) nextMobComp->prevMobComp = prevMobComp;
    nextMobComp = prevMobComp = nullptr;
}

void CBigMobComponent::Release() { delete this; }

void CBigMobComponent::DrawClip(const Rect& rect) {
    if (!owner) return;
    const Point corner = DrawManager::ViewCorner();
    Rect band = rect;
    band.top = std::max(band.top, bandTop - corner.y);
    band.bottom = std::min(band.bottom, bandBottom - corner.y);
    if (band.empty()) return;
    DrawManager::ClipState& clip = DrawManager::Clip();
    const int32_t before = clip.componentDrawing;
    clip.componentDrawing = 1;
    owner->DrawClip(band);
    clip.componentDrawing = before;
}

bool CBigMobComponent::IsCulled() { return owner ? owner->IsCulled() : true; }

// ---- corpses ----

void CCorpse::AddToDrawList() {
    if (inList)
        RemoveFromDrawList();
    else
        ReleaseComponents(this);  // left over from an unlink that bypassed RemoveFromDrawList
    SetListKeys();
    inList = 1;
    // The rectangle gives the cell shift and the anchor row.
    ComputeScreenRect();
    const Point cell{locX + cellShift, locY - cellShift};
    InsertIntoCell(cell.x, cell.y);
    if (!IsCulled()) DirtyScreenRect();
    MakeComponents(this, cell);
}

void CCorpse::RemoveFromDrawList() {
    ReleaseComponents(this);
    if (!inList) return;
    if (!IsCulled()) DirtyScreenRect();
    UnlinkFromCell(kCorpseBrokenHead);
}

// ---- mobiles ----

void CMobile::AddToDrawList() {
    if (inList)
        RemoveFromDrawList();
    else
        ReleaseComponents(this);
    SetListKeys();
    Point cell = StepListCell();
    inList = 1;
    ComputeScreenRect();
    cell = {cell.x + cellShift, cell.y - cellShift};
    InsertIntoCell(cell.x, cell.y);
    if (!IsCulled()) DirtyScreenRect();
    if (graphic < kFirstHumanBody) MakeComponents(this, cell);
    PlayFootstep();
}

void CMobile::RemoveFromDrawList() {
    if (!inList) return;
    ReleaseComponents(this);
    if (!IsCulled()) DirtyScreenRect();
    UnlinkFromCell(kMobileBrokenHead);
}

// A mobile's position is already the step's destination while the step is shown: the list cell
// is the one in front of both cells of the step.
Point CMobile::StepListCell() {
    Point cell{locX, locY};
    if (!moving) return cell;
    switch (direction & 7) {
        case 0:
        case 1:
            cell.y += 1;
            break;
        case 5:
        case 6:
            cell.x += 1;
            break;
        case 7:
            cell.x += 1, cell.y += 1;
            break;
        default:
            break;
    }
    return cell;
}

// The player's position stays the step's source until the step ends.
Point CPlayerMobile::StepListCell() {
    Point cell{locX, locY};
    if (!stepInProgress) return cell;
    switch (direction & 7) {
        case 1:
        case 2:
            cell.x += 1;
            break;
        case 3:
            cell.x += 1, cell.y += 1;
            break;
        case 4:
        case 5:
            cell.y += 1;
            break;
        default:
            break;
    }
    return cell;
}
