#include "world/object_manager.h"

#include "core/app/mv_report.h"
#include "world/tile_data.h"

namespace CObjectManager {
void startup() {
    MVReport::outputText("CObjectManager::startup: begin.\n");
    LoadTileData();
}
void shutdown() {
    MVReport::outputText("CObjectManager::shutdown: begin.\n");
    TileData::Clear();
}
void UpdateMovement() {}
}  // namespace CObjectManager

void AgeKeptBarks() {}
