// PLACEHOLDER bodies: the mobiles are being built.
#include "world/mobile.h"

CPlayerMobile* pPlayerObject = nullptr;

CMobile::CMobile() : CContainerObj(0, 0, 0) {}
CMobile::CMobile(uint32_t serial_, uint16_t body, int8_t graphicOffset_)
    : CContainerObj(serial_, body, graphicOffset_) {}
CMobile::~CMobile() {}
int32_t CMobile::GetArt() { return -1; }
int32_t CMobile::GetAnimFrame() { return anim.playing ? anim.frame : -1; }
void CMobile::ComputeStepOffset() {}
void CMobile::PlayFootstep() {}
void CMobile::SetNotoriety(int32_t value) { notoriety = value; }
bool CMobile::IsNotInnocent() { return notoriety % 100 != 1; }
bool CMobile::IsNotCriminal() { return true; }
int32_t CMobile::GetNotoriety() { return notoriety % 100; }
void CMobile::Die(uint32_t, int32_t) {}
void CMobile::PlayAnimation(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t CMobile::StopAction() { return 0; }
void CMobile::IdleAnimation() {}
CItemObj* CMobile::Layer(int32_t layer) const { return layer >= 0 && layer < kLayers ? layers[layer] : nullptr; }

CPlayerMobile::CPlayerMobile(uint32_t serial_, uint16_t body, int8_t graphicOffset_) {
    serial = serial_;
    graphic = body & 0x3fff;
    graphicOffset = graphicOffset_;
}
CPlayerMobile::~CPlayerMobile() {}
void CPlayerMobile::ComputeStepOffset() {}
void CPlayerMobile::SetNotoriety(int32_t value) { notoriety = value; }
void CPlayerMobile::AddWalkKey(uint32_t) {}
void CPlayerMobile::SetWalkKey(uint32_t, int32_t) {}
uint32_t CPlayerMobile::TakeWalkKey() { return 0; }

void SetServerFlags(CObj*, uint8_t) {}
int32_t GetFramesPerTile(CMobile*) { return 1; }
void SetFootstepSink(FootstepSink*) {}
bool NotorietyWarning() { return true; }
int32_t AddDeathRecord(uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
bool IsInDeathTable(uint32_t, uint32_t) { return false; }
CObj* FindDyingMobileCorpse(uint32_t) { return nullptr; }
void RemoveDeathRecord(uint32_t, uint32_t, bool) {}
const std::vector<DeathRecord>& DeathTable() {
    static std::vector<DeathRecord> none;
    return none;
}
