// Statics, items, containers and map items drawn from their run-length art. An object's look
// (art, size, pile, tile flags) is taken anew for each rectangle and each draw: the art's bytes
// belong to the data cache and do not outlive the next fetch.
#include "scene/item_draw.h"

#include <unordered_set>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/skip_draw_handler.h"
#include "scene/circle_trans.h"
#include "scene/tile_rasteriser.h"
#include "scene/view_buffer.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/preview_obj.h"
#include "world/tile_data.h"

namespace {

constexpr int32_t kCensorArt = 24871;  // the item art of graphic 8487
// The hue a grey object is drawn with: a dynamic item with kItemHiddenFlag set, or any object with
// art while the player is a ghost.
constexpr uint16_t kGreyHue = 995;
constexpr uint16_t kHighlightHue = 54;  // hue entry 53
constexpr uint16_t kHighestDrawnHue = 60000;
constexpr uint8_t kItemHiddenFlag = 0x80;
constexpr int32_t kPileShift = 5;
// The tile flags that choose a span handler. Draw adds kHuedMode to them, and HandlerForMode looks
// the sum up as one exact value.
constexpr uint32_t kModeBits = TileFlags::Translucent | TileFlags::Foliage | TileFlags::PartialHue;
constexpr uint32_t kHuedMode = 2;

ItemDraw::OnObjectSource g_onObject = nullptr;
// Keys already reported. A graphic outside the tile data is its own key and a damaged art id has
// bit 40 set, so graphic 70000 and art 70000 cannot silence each other.
std::unordered_set<int64_t> g_reported;

bool ItemPlayerIsGhost() { return pPlayerObject && pPlayerObject->IsGhost(); }

// A damaged object is reported the first time it is met, not at every rectangle it touches.
bool FirstReport(int64_t key) { return g_reported.insert(key).second; }

// What an object looks like this draw. `bad` objects are neither drawn nor picked.
struct Look {
    ArtItem art;
    Size size;
    uint32_t flags = 0;
    bool hasArt = false;
    bool pile = false;
    bool bad = false;
};

// There are three outcomes for callers to tell apart: bad (skip the object), neither bad nor
// hasArt (treat it as a land diamond), and hasArt (art, size and pile are filled). The range check
// comes first, so tile data is read only for records that exist.
Look LookOf(CObj* o) {
    Look l;
    // Widened before the addition so that a large graphic and offset cannot overflow into a
    // valid-looking id.
    const int64_t id = int64_t{o->graphic} + o->graphicOffset;
    if (id < 0 || id >= TileData::kRecords) {
        if (FirstReport(id))
            MVReport::warning("ItemDraw: object graphic %lld is outside the tile data: not drawn\n",
                              static_cast<long long>(id));
        l.bad = true;
        return l;
    }
    l.flags = TileData::ItemFlags(o->graphic, o->graphicOffset);
    const int32_t artId = ItemDraw::ArtIdOf(o);
    if (artId < 0) return l;
    l.art = GetArt(artId);
    if (!l.art) return l;
    l.size = SkipDrawHandler::size(l.art);
    if (l.size.width <= 0 || l.size.height <= 0) {
        if (FirstReport(int64_t{1} << 40 | artId))
            MVReport::warning("ItemDraw: art %lld is damaged: not drawn\n", static_cast<long long>(artId));
        l.bad = true;
        return l;
    }
    // Set only once the size is known to be positive, so callers may use size whenever hasArt
    // holds.
    l.hasArt = true;
    l.pile = o->IsPile();
    return l;
}

// A point is inside when its sum is 21 to 65 and its difference -22 to 22. The middle (22, 22)
// gives 44 and 0 and is in; the corner (0, 0) gives 0 and is out.
bool InLandDiamond(int64_t dx, int64_t dy) { return 20 < dx + dy && dx + dy < 66 && -22 <= dy - dx && dy - dx < 23; }

bool IsOnObject(CObj* o) {
    // Only dynamic objects are CItemObj here, so this test must come before the cast that reads
    // serial.
    if (!g_onObject || !o->IsDynamic()) return false;
    const uint32_t serial = g_onObject();
    return serial != 0 && static_cast<CItemObj*>(o)->serial == serial;
}

// The tile data of the preview's graphic says translucent for the length of one draw.
class TranslucentScope {
  public:
    TranslucentScope(int32_t graphic, int32_t offset) : graphic_(graphic), offset_(offset) {
        saved_ = TileData::ItemFlags(graphic, offset);
        TileData::SetItemFlags(graphic, offset, saved_ | TileFlags::Translucent);
    }
    // Puts the flags back on every way out of the draw. The record belongs to the graphic, not to
    // the one object, so a lasting change would reach every object that shares it.
    ~TranslucentScope() { TileData::SetItemFlags(graphic_, offset_, saved_); }
    TranslucentScope(const TranslucentScope&) = delete;
    TranslucentScope& operator=(const TranslucentScope&) = delete;

  private:
    int32_t graphic_, offset_;
    uint32_t saved_ = 0;
};

}  // namespace

namespace ItemDraw {

bool IsNeverDrawn(int32_t graphic) { return graphic == 1 || (graphic >= 8600 && graphic <= 8610); }

// The whole value is matched, not single bits: 0x8 blends, 0xA (0x8 with a hue) blends hued, while
// 0x40000 without a hue matches no case and copies.
SpanHandler HandlerForMode(uint32_t mode) {
    switch (mode) {
        case 0x2:
        case 0x20002:
            return SpanHue;
        case 0x8:
        case 0x40008:
            return SpanBlend;
        case 0xA:
            return SpanHueBlend;
        case 0x20008:
        case 0x60008:
            return SpanBlendReverse;
        case 0x40002:
        case 0x60002:
            return SpanPartialHue;
        case 0x4000A:
            return SpanPartialHueBlend;
        default:
            return CopyPixels;
    }
}

int32_t ArtIdOf(CObj* object) {
    if (g_settings.CensorFlesh && object->IsFlesh()) return kCensorArt;
    return object->GetArt();
}

bool HitTest(CObj* object, int32_t dx, int32_t dy) {
    if (!object) return false;
    const Look l = LookOf(object);
    if (l.bad) return false;
    if (!l.hasArt) return InLandDiamond(dx, dy);
    if (SkipDrawHandler::pixelAt(l.art, {dx, dy}) != 0) return true;
    // The second copy of a pile lies 5 pixels right and down, so the point is moved back by as
    // much: (12, 9) is tested in the art at (7, 4).
    return l.pile && SkipDrawHandler::pixelAt(l.art, {dx - kPileShift, dy - kPileShift}) != 0;
}

void SetOnObjectSource(OnObjectSource source) { g_onObject = source; }

void ResetReportsForTest() { g_reported.clear(); }

// The art stands centred on C with its bottom at R + 43. With column 10, row 20, z 5 and art 44 x
// 60, C is 220 and R is 420, giving left 198, right 242, top 403, bottom 463. As a pile it becomes
// left 196, right 245, top 398.
void ComputeScreenRect(CObj* o) {
    const Look l = LookOf(o);
    const int32_t C = o->columnKey * 22, R = o->rowKey * 22 - 4 * o->z;
    Rect& screenRect = o->screenRect;
    if (l.hasArt) {
        const int32_t shift = l.pile ? kPileShift : 0;
        const int32_t width = l.size.width + shift;
        screenRect.bottom = R + 43;
        screenRect.top = screenRect.bottom - l.size.height - shift;
        screenRect.left = C - width / 2;
        screenRect.right = screenRect.left + width;
    } else if (l.bad) {
        screenRect = {C, R + 43, C, R + 43};
    } else {
        screenRect = {C, R, C + 44, R + 44};
    }
}

void Draw(CObj* o, const Rect& rect) {
    if (IsNeverDrawn(o->graphic)) return;
    const bool grey = (o->IsDynamic() && (static_cast<CItemObj*>(o)->serverFlags & kItemHiddenFlag)) || ItemPlayerIsGhost();
    const Look l = LookOf(o);
    if (l.bad || (l.flags & TileFlags::Internal)) return;
    const SceneTarget& t = SceneView::CurrentTarget();
    if (!t.surface.valid()) return;
    // From view pixels to the pixels of the target surface.
    const Rect clip = rect.offset({-t.origin.x, -t.origin.y});
    const Point at = t.FromWorld(o->screenRect.origin());

    if (!l.hasArt) {
        const Surface16 s = t.surface.clipped(clip);
        if (grey)
            TileRasteriser::DrawFlatTileGrey(0, s, at);
        else
            TileRasteriser::DrawFlatTile(0, s, at);
        return;
    }
    if (o->hue > kHighestDrawnHue) return;

    const Rect own = o->screenRect.offset({-t.corner.x - t.origin.x, -t.corner.y - t.origin.y});
    // The unclipped blit is kept for a single picture that lies wholly inside the clip; a pile
    // always takes the clipped one.
    const bool clipped = l.pile || own.intersect(clip) != own;
    const uint16_t drawnHue = grey ? kGreyHue : o->hue;
    const bool highlighted = IsOnObject(o);
    SetSpanHue(highlighted ? kHighlightHue : drawnHue);
    // Grey drops the tile flags, so a grey object has mode 2 and is plainly hued, even if its tile
    // is translucent.
    uint32_t mode = grey ? 0 : (l.flags & kModeBits);
    if (drawnHue != 0 || highlighted) mode |= kHuedMode;
    const SpanHandler handler =
        drawnHue == 0 && g_settings.CensorBlood && o->IsBlood() ? SpanTintRed : HandlerForMode(mode);

    // Statics in the circle of transparency go through the circle's blender, in view pixels; culled
    // foliage is see-through already and keeps its own handler.
    const bool throughCircle = CircleTrans::IsOn() && handler != SpanBlendReverse && CircleTrans::contains(o);
    SkipDrawHandler::setTarget(t.surface);
    auto blit = [&](Point p) {
        if (throughCircle)
            CircleTrans::drawArt(handler, l.art, rect, p.x + t.origin.x, p.y + t.origin.y);
        else if (clipped)
            SkipDrawHandler::drawClipped(handler, l.art, clip, p);
        else
            SkipDrawHandler::drawUnclipped(handler, l.art, p);
    };
    blit(at);
    if (l.pile) blit({at.x + kPileShift, at.y + kPileShift});
}

void DrawPreview(CPreviewObj* o, const Rect& rect) {
    const int64_t id = int64_t{o->graphic} + o->graphicOffset;
    if (id < 0 || id >= TileData::kRecords) return Draw(o, rect);  // reported there, not drawn
    // Must live until Draw returns: Draw reads the flags anew through LookOf and so finds the
    // translucent bit. The range check above keeps this from writing a record that does not exist.
    TranslucentScope translucent(o->graphic, o->graphicOffset);
    Draw(o, rect);
}

}  // namespace ItemDraw
