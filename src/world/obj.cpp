// PLACEHOLDER bodies: the world object classes are being built.
#include "world/obj.h"

#include "world/mdari_vunager.h"

ObjHandle::ObjHandle(const CObj* object) {
    if (!object || !object->handleIndex()) return;
    index_ = object->handleIndex();
    generation_ = ObjHandles::Generation(index_);
}

bool CObj::poolBuilding = false;

CObj::CObj() { handleIndex_ = ObjHandles::Acquire(this); }
CObj::~CObj() { ObjHandles::Release(handleIndex_); }
void CObj::Release() { delete this; }
uint32_t CObj::GetTileFlags() { return 0; }
int32_t CObj::GetTopZ() { return z; }
void CObj::RemoveFromWorld() {}
int32_t CObj::ComputeDrawKey() { return z; }
int32_t CObj::GetHeight() { return 0; }
int32_t CObj::GetAnimId() { return 0; }
int32_t CObj::GetArt() { return -1; }
bool CObj::IsPile() { return false; }
bool CObj::UsesAmountArt() { return false; }
void CObj::PlaceInWorld(int32_t, int32_t, int32_t) {}
bool CObj::IsInRange(int32_t) { return true; }
bool CObj::IsInReach() { return true; }
bool CObj::IsInside(const CContainerObj*) const { return false; }
const char* CObj::GetName() { return ""; }
bool CObj::IsFlesh() const { return false; }
bool CObj::IsBlood() const { return false; }
void CObj::SetPersonalLight(int32_t) {}

CItemObj::CItemObj() {}
CItemObj::~CItemObj() {}
void CItemObj::Release() { delete this; }
void CItemObj::RemoveFromWorld() {}
bool CItemObj::IsEquipped() { return false; }
bool CItemObj::CanLift() { return false; }
Point CItemObj::GetScreenAnchor() { return {}; }
void CItemObj::AddToContainer(CContainerObj*, int32_t, int32_t, int32_t) {}
bool CItemObj::Equip(CMobile*, int32_t) { return false; }
CItemObj* CItemObj::Outermost() { return this; }

CContainerObj::CContainerObj(uint32_t serial_, uint16_t graphic_, int8_t graphicOffset_) {
    serial = serial_;
    graphic = graphic_ & 0x3fff;
    graphicOffset = graphicOffset_;
}
CContainerObj::~CContainerObj() {}
bool CContainerObj::IsSpellbook() { return false; }
void CContainerObj::DeleteContents() {}

CMapObj::CMapObj(uint32_t serial_, uint16_t graphic_, int8_t graphicOffset_) {
    serial = serial_;
    graphic = graphic_ & 0x3fff;
    graphicOffset = graphicOffset_;
}
CMapObj::~CMapObj() {}
int32_t CMapObj::EditPin(int32_t command, int32_t, int32_t, int32_t) { return command - 1; }

CCorpse::CCorpse(uint32_t serial_, uint16_t graphic_) : CContainerObj(serial_, graphic_, 0) {}
bool CCorpse::SetLayerSerial(int32_t, uint32_t) { return false; }
uint32_t CCorpse::LayerSerial(int32_t) const { return 0; }

const char* GetItemName(int32_t, bool) { return ""; }
bool IsFleshGraphic(int32_t) { return false; }
bool IsBloodGraphic(int32_t) { return false; }
void AddMultiComp(CObj*) {}

bool IsPlayerObject(const CObj* object) { return object && const_cast<CObj*>(object)->IsPlayer(); }
namespace {
WorldLists g_lists;
ObjectWindowHooks g_noWindows;
ObjectWindowHooks* g_windows = &g_noWindows;
}  // namespace
WorldLists& Lists() { return g_lists; }
void SetObjectWindowHooks(ObjectWindowHooks* hooks) { g_windows = hooks ? hooks : &g_noWindows; }
ObjectWindowHooks& ObjectWindows() { return *g_windows; }
namespace WorldObjects {
CItemObj* FindDynamic(uint32_t serial) {
    for (CItemObj* o = g_lists.dynamicHead; o; o = o->nextDynamic)
        if (o->serial == serial) return o;
    return nullptr;
}
}  // namespace WorldObjects
