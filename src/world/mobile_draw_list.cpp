// PLACEHOLDER bodies: the cell lists of corpses and mobiles (with their big-mobile components)
// are being built.
#include "world/mobile.h"

CBigMobComponent* CBigMobComponent::Make(int32_t, int32_t, int32_t, int32_t, CContainerObj*) { return nullptr; }
CBigMobComponent::CBigMobComponent(int32_t, int32_t, int32_t top, int32_t bottom, CContainerObj* owner_)
    : bandTop(top), bandBottom(bottom), owner(owner_) {}
CBigMobComponent::~CBigMobComponent() {}
void CBigMobComponent::Release() { delete this; }
void CBigMobComponent::DrawClip(const Rect&) {}
bool CBigMobComponent::IsCulled() { return true; }

void CCorpse::AddToDrawList() {}
void CCorpse::RemoveFromDrawList() {}
void CMobile::AddToDrawList() {}
void CMobile::RemoveFromDrawList() {}
Point CMobile::StepListCell() { return {locX, locY}; }
Point CPlayerMobile::StepListCell() { return {locX, locY}; }
