#include "world/object_manager.h"

#include "core/app/mv_report.h"

namespace CObjectManager {
void startup() { MVReport::outputText("CObjectManager::startup: begin.\n"); }
void shutdown() { MVReport::outputText("CObjectManager::shutdown: begin.\n"); }
void UpdateMovement() {}
}  // namespace CObjectManager

void AgeKeptBarks() {}
