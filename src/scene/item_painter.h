// The scene's painter of the world's draw items (the ScenePainter of world/scene_painter.h): each
// operation is the scene function for that kind of item (scene/item_draw.h, mobile_draw.h,
// land_draw.h and the culling of draw_manager.h). src/app installs it once at start-up; the demo
// tools install it for their session and tests for their scope.
#pragma once

class ScenePainter;

namespace SceneView {
ScenePainter& ItemPainter();
void InstallItemPainter();
}  // namespace SceneView
