// The graphic manager: pixel format, palette, pictures and the overlay draw of each tick. So far
// it starts, stops and presents the frame buffer at the draw step.
#pragma once

namespace GraphicManager {
void startup();
void deletePalette();
void createGameGumps();
}  // namespace GraphicManager
