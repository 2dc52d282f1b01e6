// The object manager: world objects, their lists and the tile data tables.
#pragma once

namespace CObjectManager {
void startup();
void shutdown();
void UpdateMovement();
}  // namespace CObjectManager

// Once a second: the ageing of texts kept over objects.
void AgeKeptBarks();
