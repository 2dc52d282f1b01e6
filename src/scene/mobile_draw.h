// Mobiles and corpses in the scene: the action and pose of a body's animation, mirroring, the
// anchor and rectangle, the worn layers in their drawing order, hues and shadows.
#pragma once
#include <cstdint>

class CCorpse;
class CMobile;

namespace MobileDraw {
// Pixel-exact hit tests at world pixel (x, y): the body's current frame (and the worn layers of
// a human), a seated mobile through its seated picture; a corpse's pose frame.
bool HitTest(CMobile* mobile, int32_t x, int32_t y);
bool HitTestCorpse(CCorpse* corpse, int32_t x, int32_t y);
}  // namespace MobileDraw
