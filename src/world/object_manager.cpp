#include "world/object_manager.h"

#include "core/app/mv_report.h"
#include "world/tile_data.h"

// PLACEHOLDER bodies beside the start-up: the object manager is being built.
HeldItemRecord HeldItem;

void SetObjectActionSink(ObjectActionSink*) {}

namespace CObjectManager {
void startup() {
    MVReport::outputText("CObjectManager::startup: begin.\n");
    LoadTileData();
}
void shutdown() {
    MVReport::outputText("CObjectManager::shutdown: begin.\n");
    TileData::Clear();
}
CObj* FindObject(uint32_t) { return nullptr; }
void HandleMove(uint32_t, uint16_t, int8_t, uint16_t, int32_t, int32_t, int32_t, uint8_t, uint16_t, uint8_t) {}
void CreateObject(uint32_t, uint16_t, int8_t, uint16_t, int32_t, int32_t, uint32_t, uint16_t) {}
void DeleteAllObjects() {}
CObj* GetObjAtScreenLoc(int32_t, int32_t) { return nullptr; }
void GetObject(CObj*, int32_t) {}
void UseObject(CObj*) {}
void ShowStaticName(CObj*) {}
void UpdateMovement() {}
void TurnToFacingTarget() {}
void DeferRelease(CObj*) {}
void FlushDeferredReleases() {}
bool InWalk() { return false; }
}  // namespace CObjectManager

CObj* GetObjectAt(int32_t, int32_t, int32_t) { return nullptr; }
int32_t GetTopZAt(int32_t, int32_t) { return 0; }
void KeepBarks(CObj*) {}
void RestoreBarks(CObj*) {}
void AgeKeptBarks() {}
uint16_t NormalizeHue(uint16_t hue) { return hue; }
bool IsContainerGraphic(int32_t) { return false; }
bool IsMapGraphic(int32_t) { return false; }
bool IsAmountArtGraphic(int32_t graphic) { return graphic == 654 || graphic == 3821; }
bool IsScrollGraphic(int32_t) { return false; }
