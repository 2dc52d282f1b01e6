// The graphic manager: pixel format, palette, pictures and the overlay draw of each tick. So far
// it starts, stops and presents the frame buffer at the draw step.
#pragma once

namespace GraphicManager {
void startup();
void deletePalette();
void createGameGumps();
// The draw step of a tick: the dirty parts of the scene, all gumps, then the frame is presented.
void drawOverlay();
// The animation data of art (animdata.mul).
void LoadAnimData();
}  // namespace GraphicManager
