#include "charwin/drag_gump.h"

#include "charwin/window_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "world/object_manager.h"

CDragGump::CDragGump() : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "drag gump";
    const int32_t graphic = int32_t(HeldItem.graphic) + HeldItem.graphicOffset;
    artId = graphic >= 0 && graphic < 0x4000 ? graphic + kFirstItemArt : -1;
    const ArtItem art = GetArt(artId);
    const Size s = art ? SkipDrawHandler::size(art) : Size{};
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, -1);
    if (Bitmap16* bmp = currentBitmap()) {
        SetSpanHue(HeldItem.hue);
        SkipDrawHandler::draw(HeldItem.hue ? SpanHue : SpanCopy, art, bmp->view(), {0, 0});
        SetSpanHue(0);
    }
}
