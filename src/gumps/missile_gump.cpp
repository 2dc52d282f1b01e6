/*
 * Plays graphical effects: missiles on a fixed path, missiles homing on an object, animations
 * standing at a place or on a mobile, and lightning. MakeEffect either writes a record into the
 * sequence being recorded or builds a CMissileGump for the gump manager. Update moves the effect,
 * steps its frame and ends it. Most forms show through their own CMissileDrawItem, but an effect
 * on a mobile has none: it is linked into the mobile's chain and drawn with it. Screen and map
 * positions advance side by side, and Finish undoes both ways of showing.
 */
#include "gumps/missile_gump.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/text/sequence.h"
#include "platform/clock.h"
#include "scene/rotated_blit.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace {

// A chain longer than this is damaged; its walk stops there.
constexpr int32_t kChainLimit = 4096;

EffectSequenceHooks g_defaultSequenceHooks;
// Never null: SetEffectSequenceHooks puts the default object back when it is given null, so Finish
// can call through it unchecked.
EffectSequenceHooks* g_sequenceHooks = &g_defaultSequenceHooks;

// double to integer without the undefined conversion of an out-of-range value.
int32_t TruncToInt32(double v) {
    // NaN is the one value that differs from itself; it becomes 0 here because it would pass both
    // range tests below and reach the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
int16_t TruncToInt16(double v) {
    if (!(v == v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}
int32_t ClampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

EffectPoint MapPointOf(CObj* object) { return {object->locX, object->locY, object->z}; }

// The screen point of an object: the centre of its rectangle in view pixels; an object that is
// not in the lists has no rectangle yet, so its location's projection stands in.
Point ScreenPointOf(CObj* object) {
    if (!object->inList) return ProjectEffectPoint(MapPointOf(object));
    const Rect& r = object->screenRect;
    const Point corner = DrawManager::ViewCorner();
    // Halving the width in 64 bits avoids overflow at extreme coordinates. With left 100, right
    // 144 and a view corner at 20, x is 100 + 22 - 20 = 102.
    return {ClampToInt32(r.left + (int64_t(r.right) - r.left) / 2 - corner.x),
            ClampToInt32(r.top + (int64_t(r.bottom) - r.top) / 2 - corner.y)};
}

// Null and objects that are not dynamic give 0, and the dynamic test has to come before the cast
// to CItemObj.
uint32_t SerialOf(CObj* object) { return object && object->IsDynamic() ? static_cast<CItemObj*>(object)->serial : 0; }

CMobile* MobileOf(CObj* object) { return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr; }

// Used after a mobile's effect chain or a chained effect's frame has changed, since such effects
// have no draw item of their own to list again.
void Relist(CObj* object) {
    // An object that is not listed (one being destroyed among them) is not drawn: nothing to do.
    if (!object || !object->inList) return;
    object->RemoveFromDrawList();
    object->AddToDrawList();
}

bool Recording() { return RecordingSequence() != nullptr; }

// Each coordinate keeps only its low 16 bits, so a z of -5 is written as 65531 and must be read
// back as a signed value.
void WritePoint(ByteWriter& w, const EffectPoint& p) {
    w.u16le(uint16_t(p.x));
    w.u16le(uint16_t(p.y));
    w.u16le(uint16_t(p.z));
}

void AppendRecord(int32_t kind, const ByteWriter& w) {
    if (CSequence* s = RecordingSequence()) {
        // A failed append is only reported: the effect is then absent from the sequence, and the
        // caller still gets null from MakeEffect.
        if (!s->Append(kind, w.buffer().data(), w.size()))
            MVReport::error("CreateEffect: the sequence record of kind %d could not be kept.\n", int(kind));
    }
}

void WriteHue(ByteWriter& w, const EffectHue* hue) {
    if (!hue) return;
    w.u32le(hue->hue);
    w.u32le(hue->renderMode);
}

// The record of an effect while a sequence is recorded: the plain kinds 0-6, the hued ones 9-15
// (lightning 11) with hue and render mode after the plain fields. Objects are their serials.
void RecordEffect(int32_t type, CObj* source, CObj* target, uint16_t graphic, const EffectPoint& from,
                  const EffectPoint& to, const EffectBytes& b, const EffectHue* hue) {
    ByteWriter w;
    int32_t kind = -1;
    switch (type) {
        case EffectType::kMoving:
            w.u16le(graphic);
            // An object takes the place of its point. A serial has four bytes and a point six, so
            // the layout can only be read by the record's kind: object to location takes 2 + 4 + 6
            // + 3 = 15 bytes before any hue.
            if (source)
                w.u32le(SerialOf(source));
            else
                WritePoint(w, from);
            if (target)
                w.u32le(SerialOf(target));
            else
                WritePoint(w, to);
            w.u8(b.speed);
            w.u8(b.fixed);
            w.u8(b.explode);
            // The same two null tests that chose the fields above choose the kind here; they must
            // stay in step or the record would be read with the wrong layout.
            kind = source ? (target ? EffectRecord::kObjToObj : EffectRecord::kObjToLoc)
                          : (target ? EffectRecord::kLocToObj : EffectRecord::kLocToLoc);
            break;
        case EffectType::kLightning:
            // Without an object there is nothing to record, just as MakeEffect creates no
            // lightning without one.
            if (!source) return;
            w.u32le(SerialOf(source));
            kind = EffectRecord::kLightning;
            break;
        case EffectType::kAtLocation:
        case EffectType::kOnObject:
            // The two standing kinds differ only in their leading field, serial or point; the six
            // bytes after it are shared.
            if (type == EffectType::kOnObject) {
                if (!source) return;
                w.u32le(SerialOf(source));
                kind = EffectRecord::kOnObject;
            } else {
                WritePoint(w, from);
                kind = EffectRecord::kAtLocation;
            }
            w.u16le(graphic);
            w.u8(b.speed);
            w.u8(b.duration);
            w.u8(b.backwards);
            w.u8(b.bounce);
            break;
        default:
            return;
    }
    if (hue) {
        // The shift is applied after the plain kind is settled, and the hue goes last, so a hued
        // record begins with exactly the plain record's fields.
        kind += EffectRecord::kHuedOffset;
        WriteHue(w, hue);
    }
    AppendRecord(kind, w);
}

// The manager deletes the effect later, possibly on its first tick, so the returned pointer is for
// immediate use and not for keeping.
CMissileGump* Added(CMissileGump* effect) {
    CGumpManager::AddGump(effect);
    return effect;
}

// Returns null while recording, for an unknown type, and for lightning or an effect on an object
// when the source is null. Callers must expect that.
CMissileGump* MakeEffect(int32_t type, CObj* source, CObj* target, uint16_t graphic, const EffectPoint& from,
                         const EffectPoint& to, const EffectBytes& b, const EffectHue* hueOrNull) {
    // Tested before anything is built, so an effect created during recording is stored and not
    // shown.
    if (Recording()) {
        RecordEffect(type, source, target, graphic, from, to, b, hueOrNull);
        return nullptr;
    }
    const EffectHue hue = hueOrNull ? *hueOrNull : EffectHue{};
    switch (type) {
        case EffectType::kMoving:
            // Objects win over points: from is used only without a source and to only without a
            // target. A target object selects a homing constructor, a target point one with a
            // fixed path.
            if (source && target)
                return Added(new CMissileGump(source, target, graphic, b.speed, b.fixed, b.explode, hue));
            if (source) return Added(new CMissileGump(source, to, graphic, b.speed, b.fixed, b.explode, hue));
            if (target) return Added(new CMissileGump(from, target, graphic, b.speed, b.fixed, b.explode, hue));
            return Added(new CMissileGump(from, to, graphic, b.speed, b.fixed, b.explode, hue));
        case EffectType::kLightning:
            if (!source) return nullptr;
            return Added(new CMissileGump(EffectLightning{}, source, hue));
        case EffectType::kAtLocation:
            return Added(new CMissileGump(EffectAt{}, from, graphic, b.speed, b.duration, b.backwards, b.bounce, hue));
        case EffectType::kOnObject:
            if (!source) return nullptr;
            return Added(
                new CMissileGump(EffectOn{}, source, graphic, b.speed, b.duration, b.backwards, b.bounce, hue));
        default:
            return nullptr;
    }
}

}  // namespace

// ---- the draw item ----------------------------------------------------------------------------

CMissileDrawItem::CMissileDrawItem(CMissileGump* owner_) : owner(owner_) {}

CMissileDrawItem::~CMissileDrawItem() {
    RemoveFromDrawList();
    // When the effect itself resets the pointer, it is already empty here and the test fails. When
    // the item is destroyed from elsewhere, it must be let go, or the effect would delete it a
    // second time.
    if (owner && owner->drawItem.get() == this) (void)owner->drawItem.release();
    owner = nullptr;
}

// Detaches from the effect and then destroys itself, so the item must not be touched after the
// call. The effect, left without a draw item, deletes itself on its next tick.
void CMissileDrawItem::Release() {
    if (owner && owner->drawItem.get() == this) (void)owner->drawItem.release();
    owner = nullptr;
    delete this;
}

void CMissileDrawItem::Relist() {
    // The item leaves the list while it still has its old cell and joins again once the new one is
    // set.
    RemoveFromDrawList();
    // The map's wrap moves every draw item's cell at once (the world's ShiftObjects): the path
    // moves with it.
    if (placed_ && (locX != placedX_ || locY != placedY_)) {
        // The difference between the cell found and the cell last set is the shift. Placed at 100
        // with mapX 100.4 and found at 612, it adds 512: mapX becomes 612.4 and keeps its
        // fraction.
        const int32_t dx = int32_t(locX) - placedX_, dy = int32_t(locY) - placedY_;
        mapX += dx, mapY += dy;
        if (owner) owner->targetX += dx, owner->targetY += dy;
    }
    // The cell is only the truncated position; the fractions stay in mapX, mapY and mapZ, so that
    // steps smaller than one cell add up.
    locX = TruncToInt16(mapX);
    locY = TruncToInt16(mapY);
    z = TruncToInt16(mapZ);
    // Remembered so that the next call can tell a move made by others from the item's own.
    placedX_ = locX, placedY_ = locY;
    placed_ = true;
    AddToDrawList();
}

void CMissileDrawItem::ComputeScreenRect() {
    if (!owner) {
        screenRect = imageRect = {};
        return;
    }
    const Size size = owner->ImageSize();
    // The effect's point is the middle of the image's bottom edge. An image of 44 by 60 at x 200,
    // y 300 covers 178 to 222 across and 240 to 300 down.
    const int64_t left = int64_t(owner->x) - size.width / 2;
    Rect image{ClampToInt32(left), ClampToInt32(int64_t(owner->y) - size.height), ClampToInt32(left + size.width),
               owner->y};
    Rect bounds = image;
    // Only the bounds are turned. imageRect keeps the upright image for the drawing, while
    // screenRect covers the rotated one.
    if (owner->angle != 0 && size.width > 0) RotateRectBounds(owner->angle, bounds);
    const Point corner = DrawManager::ViewCorner();
    // The effect's x and y are in view pixels, so the view corner that ScreenPointOf takes away is
    // added back here.
    imageRect = image.offset(corner);
    screenRect = bounds.offset(corner);
}

void CMissileDrawItem::DrawClip(const Rect& clip) {
    if (!owner) return;
    // Lightning frames are gump art rather than item art, and are drawn without angle, hue or
    // render mode.
    if (owner->lightning) {
        DrawEffectGumpArt(owner->currentGraphic, imageRect, clip);
        return;
    }
    DrawEffectArt(owner->currentGraphic, owner->angle, imageRect, screenRect, clip, owner->hue, owner->renderMode);
}

// ---- construction -------------------------------------------------------------------------------

CMissileGump::CMissileGump() { debugName = "missile gump"; }

// Covers effects destroyed without OnClose; Finish does its work only once, so being called from
// both places is harmless.
CMissileGump::~CMissileGump() { Finish(); }

void CMissileGump::SetGraphics(uint16_t graphic_, bool usesRange) {
    // With all four equal the effect has a single frame, which is what remains if neither an
    // animation record nor a range is found below.
    graphic = firstGraphic = lastGraphic = currentGraphic = graphic_;
    const GraphicManager::AnimDataRecord* rec = GraphicManager::animData(graphic_);
    if (rec && rec->frameCount > 0) {
        // Effects step their frames at the record's start delay.
        animated = true;
        frameInterval = rec->startDelay;
        animFrame = 0;
        // The record's frames are offsets from the base graphic, not graphics themselves.
        currentGraphic = uint16_t(graphic_ + rec->frames[0]);
        return;
    }
    // The bound keeps graphics beyond the tile table from being looked up. Moving effects pass
    // their rotate flag as usesRange, so a fixed one without an animation record keeps one frame.
    if (!usesRange || graphic_ >= TileData::kRecords) return;
    // The frames of a plain graphic follow it; a quality of 0 leaves one frame (not one before
    // the graphic).
    const TileDataItem* item = TileData::Item(graphic_);
    // The tile's quality serves as the frame count: graphic 1000 with quality 5 runs from 1000 to
    // 1004. The cap keeps the last frame from wrapping past 16 bits.
    if (item && item->quality > 0) lastGraphic = uint16_t(std::min<int32_t>(graphic_ + item->quality - 1, 0xFFFF));
}

void CMissileGump::SetAngleFromVelocity() {
    const float radians = static_cast<float>(std::atan2(velocityY, velocityX));
    // The cast wraps the result into one byte, so an angle of 100 becomes 228.
    angle = uint8_t(AngleFromRadians(radians) - 128);
}

// Sets up a flight whose length is fixed in advance. The target cell and graphic must already be
// set, because the projection and the frames are taken from them.
void CMissileGump::StartPath(Point sourceScreen, const EffectPoint& from, uint8_t speedByte, uint8_t fixed,
                             uint8_t explodeByte) {
    x = sourceScreen.x, y = sourceScreen.y;
    screenX = sourceScreen.x, screenY = sourceScreen.y;
    const Point target = ProjectEffectPoint({targetX, targetY, targetZ});
    targetScreenX = target.x, targetScreenY = target.y;
    const int64_t dx = int64_t(target.x) - sourceScreen.x, dy = int64_t(target.y) - sourceScreen.y;
    const int64_t distance = int64_t(std::sqrt(double(dx * dx + dy * dy)));
    // The number of whole steps; the added 10 keeps the divisor above zero at speed 0. For dx 300,
    // dy 400 and speed 5, the distance 500 at 20 pixels a tick gives 25 steps of 12 and 16 pixels.
    const int64_t n = distance / (int64_t(speedByte) * 2 + 10);
    // Points closer than one step: no motion, arriving on the first tick.
    if (n > 0) {
        velocityX = double(dx) / double(n);
        velocityY = double(dy) / double(n);
    }
    // One tick more than the steps: with 25 steps the missile reaches the target on tick 25 and
    // arrives on tick 26.
    remaining = int32_t(std::min<int64_t>(n + 1, std::numeric_limits<int32_t>::max()));
    rotate = fixed == 0;
    SetGraphics(graphic, rotate);
    if (rotate) SetAngleFromVelocity();
    if (!animated) frameInterval = 1;
    speed = (int32_t(speedByte) + 3) * 2;
    explode = explodeByte != 0;

    drawItem = std::make_unique<CMissileDrawItem>(this);
    drawItem->mapX = from.x, drawItem->mapY = from.y, drawItem->mapZ = from.z;
    // Divided by the same step count as the screen path, so the map position used for the drawing
    // order reaches the target cell together with the image.
    if (n > 0) {
        drawItem->velocityX = double(int64_t(targetX) - from.x) / double(n);
        drawItem->velocityY = double(int64_t(targetY) - from.y) / double(n);
        drawItem->velocityZ = double(int64_t(targetZ) - from.z) / double(n);
    }
    // Comes last because the cell is derived from the map position set above.
    drawItem->Relist();
}

// Starts a flight that follows an object. The constructors must set speed, rotate and the graphics
// first: the speed scales the velocity, and rotate decides whether the angle is taken from it.
void CMissileGump::AimAt(CObj* target, const EffectPoint& from, Point sourceScreen) {
    homing = true;
    // Update asks for the target through owner(), which lets it notice that the object has gone.
    setOwner(target);
    targetSerial = SerialOf(target);
    const EffectPoint to = MapPointOf(target);
    targetX = to.x, targetY = to.y, targetZ = to.z;
    x = sourceScreen.x, y = sourceScreen.y;
    screenX = sourceScreen.x, screenY = sourceScreen.y;
    const Point aim = ScreenPointOf(target);
    targetScreenX = aim.x, targetScreenY = aim.y;
    const double dx = double(aim.x) - sourceScreen.x, dy = double(aim.y) - sourceScreen.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // The map velocity follows the screen velocity: scaled by speed / distance, which is the
    // screen velocity x over dx wherever dx is not 0.
    const double scale = distance > 0 ? speed / distance : 0.0;
    velocityX = dx * scale, velocityY = dy * scale;
    // Homing flight ends by nearness and not by a countdown, so the count is not used.
    remaining = 0;
    if (rotate) SetAngleFromVelocity();

    drawItem = std::make_unique<CMissileDrawItem>(this);
    drawItem->mapX = from.x, drawItem->mapY = from.y, drawItem->mapZ = from.z;
    drawItem->velocityX = (double(to.x) - from.x) * scale;
    drawItem->velocityY = (double(to.y) - from.y) * scale;
    drawItem->velocityZ = (double(to.z) - from.z) * scale;
    drawItem->Relist();
}

// The common part of both standing forms. It makes no draw item and links no chain; the
// constructors do one or the other afterwards.
void CMissileGump::StandAt(const EffectPoint& at, uint8_t speedByte, uint8_t duration, uint8_t backwardsByte,
                           uint8_t bounceByte) {
    targetX = at.x, targetY = at.y, targetZ = at.z;
    remaining = duration;
    SetGraphics(graphic, true);
    // Speeds of 11 and more would make the interval 0 or wrap it: one tick is the fastest.
    if (!animated) frameInterval = uint8_t(std::max(11 - int32_t(speedByte), 1));
    backwards = backwardsByte != 0;
    bounce = bounceByte != 0;
    stationary = true;
}

CMissileGump::CMissileGump(const EffectPoint& from, const EffectPoint& to, uint16_t graphic_, uint8_t speed_,
                           uint8_t fixed, uint8_t explode_, EffectHue hue_)
    : CMissileGump() {
    hue = hue_.hue, renderMode = hue_.renderMode, graphic = graphic_;
    // The target cell, hue and graphic go in before StartPath, which projects the first and builds
    // the frames from the last.
    targetX = to.x, targetY = to.y, targetZ = to.z;
    StartPath(ProjectEffectPoint(from), from, speed_, fixed, explode_);
}

CMissileGump::CMissileGump(CObj* from, const EffectPoint& to, uint16_t graphic_, uint8_t speed_, uint8_t fixed,
                           uint8_t explode_, EffectHue hue_)
    : CMissileGump() {
    hue = hue_.hue, renderMode = hue_.renderMode, graphic = graphic_;
    targetX = to.x, targetY = to.y, targetZ = to.z;
    if (!from) {
        MVReport::error("CMissileGump::CMissileGump: no source object.\n");
        return;  // no draw item: ends on its first tick
    }
    StartPath(ScreenPointOf(from), MapPointOf(from), speed_, fixed, explode_);
}

CMissileGump::CMissileGump(const EffectPoint& from, CObj* to, uint16_t graphic_, uint8_t speed_, uint8_t fixed,
                           uint8_t explode_, EffectHue hue_)
    : CMissileGump() {
    hue = hue_.hue, renderMode = hue_.renderMode, graphic = graphic_;
    // As with a missing source, the object stays without a draw item and Update removes it on its
    // first tick.
    if (!to) {
        MVReport::error("CMissileGump::CMissileGump: no target object.\n");
        return;
    }
    // This form does not go through StartPath, so the flags, frames and speed are prepared here
    // before AimAt needs them.
    rotate = fixed == 0;
    SetGraphics(graphic_, rotate);
    if (!animated) frameInterval = 1;
    speed = (int32_t(speed_) + 3) * 2;
    explode = explode_ != 0;
    AimAt(to, from, ProjectEffectPoint(from));
}

CMissileGump::CMissileGump(CObj* from, CObj* to, uint16_t graphic_, uint8_t speed_, uint8_t fixed, uint8_t explode_,
                           EffectHue hue_)
    : CMissileGump() {
    hue = hue_.hue, renderMode = hue_.renderMode, graphic = graphic_;
    if (!from || !to) {
        MVReport::error("CMissileGump::CMissileGump: no source or target object.\n");
        return;
    }
    rotate = fixed == 0;
    SetGraphics(graphic_, rotate);
    if (!animated) frameInterval = 1;
    speed = (int32_t(speed_) + 3) * 2;
    explode = explode_ != 0;
    // The flight begins at the middle of the source's rectangle on the screen but at its cell on
    // the map.
    AimAt(to, MapPointOf(from), ScreenPointOf(from));
}

CMissileGump::CMissileGump(EffectAt, const EffectPoint& at, uint16_t graphic_, uint8_t speed_, uint8_t duration,
                           uint8_t backwards_, uint8_t bounce_, EffectHue hue_)
    : CMissileGump() {
    hue = hue_.hue, renderMode = hue_.renderMode, graphic = graphic_;
    StandAt(at, speed_, duration, backwards_, bounce_);
    const Point p = ProjectEffectPoint(at);
    x = p.x, y = p.y;
    screenX = p.x, screenY = p.y;
    drawItem = std::make_unique<CMissileDrawItem>(this);
    drawItem->mapX = at.x, drawItem->mapY = at.y, drawItem->mapZ = at.z;
    drawItem->Relist();
}

CMissileGump::CMissileGump(EffectOn, CObj* object, uint16_t graphic_, uint8_t speed_, uint8_t duration,
                           uint8_t backwards_, uint8_t bounce_, EffectHue hue_)
    : CMissileGump() {
    hue = hue_.hue, renderMode = hue_.renderMode, graphic = graphic_;
    if (!object) {
        MVReport::error("CMissileGump::CMissileGump: no object to stand on.\n");
        return;
    }
    const EffectPoint at = MapPointOf(object);
    StandAt(at, speed_, duration, backwards_, bounce_);
    const Point p = ScreenPointOf(object);
    x = p.x, y = p.y;
    screenX = p.x, screenY = p.y;
    CMobile* mobile = MobileOf(object);
    if (!mobile) {
        // Only mobiles draw a chain of effects: on anything else it stands at its location.
        const Point q = ProjectEffectPoint(at);
        x = q.x, y = q.y;
        screenX = q.x, screenY = q.y;
        drawItem = std::make_unique<CMissileDrawItem>(this);
        drawItem->mapX = at.x, drawItem->mapY = at.y, drawItem->mapZ = at.z;
        drawItem->Relist();
        return;
    }
    // Marks the effect as drawn by its mobile; this flag is what lets it live in Update without a
    // draw item and what makes LeaveChain unlink it.
    onObject = true;
    setOwner(mobile);
    targetSerial = mobile->serial;
    // Appended at the end of the mobile's chain.
    CGump* last = nullptr;
    int32_t steps = 0;
    // Finds the tail, so that newer effects are drawn after older ones. The walk also stops at a
    // handle that is empty or names some other gump, and the new effect is then linked behind the
    // last one seen.
    for (CGump* g = mobile->effects.get(); g && g->IsMissileGump() && steps < kChainLimit; ++steps) {
        last = g;
        g = static_cast<CMissileGump*>(g)->nextEffect.get();
    }
    if (last)
        static_cast<CMissileGump*>(last)->nextEffect = handle();
    else
        mobile->effects = handle();
    // The mobile is listed again because its chain has just changed.
    Relist(mobile);
}

CMissileGump::CMissileGump(EffectLightning, CObj* object, EffectHue hue_) : CMissileGump() {
    hue = hue_.hue, renderMode = hue_.renderMode;
    if (!object) {
        MVReport::error("CMissileGump::CMissileGump: no object for the lightning.\n");
        return;
    }
    // The object is used only for its position: the bolt keeps no link to it and stays where it
    // struck even if the object moves or goes.
    const EffectPoint at = MapPointOf(object);
    targetX = at.x, targetY = at.y, targetZ = at.z;
    lightning = stationary = true;
    firstGraphic = uint16_t(EffectArt::kLightningFirst);
    lastGraphic = uint16_t(EffectArt::kLightningFirst + EffectArt::kLightningFrames - 1);
    graphic = firstGraphic;
    // Starts on a random frame, so bolts do not all begin alike.
    currentGraphic = uint16_t(firstGraphic + platform::GetRandom().Next() % EffectArt::kLightningFrames);
    // Counted down once a tick, so the bolt is removed on the sixth.
    remaining = 6;
    frameInterval = 1;
    const Point p = ProjectEffectPoint(at, true);
    x = p.x, y = p.y;
    screenX = p.x, screenY = p.y;
    drawItem = std::make_unique<CMissileDrawItem>(this);
    drawItem->mapX = at.x, drawItem->mapY = at.y, drawItem->mapZ = at.z;
    drawItem->Relist();
}

Size CMissileGump::ImageSize() const {
    // currentGraphic is a gump number for lightning and an item number otherwise; mixing the two
    // would measure an unrelated image.
    if (lightning) return GetGumpSize(currentGraphic);
    return SkipDrawHandler::size(GetArt(kFirstItemArt + currentGraphic));
}

// ---- the tick ----------------------------------------------------------------------------------

void CMissileGump::Arrive(const EffectPoint& at, uint16_t explosion, uint8_t duration) {
    // The explosion is constructed directly instead of through MakeEffect, which would only record
    // it if a sequence were being recorded at that moment. It takes over the missile's hue and
    // render mode. The missile is deleted afterwards, so the caller has to return at once.
    if (explode)
        CGumpManager::AddGump(new CMissileGump(EffectAt{}, at, explosion, 10, duration, 0, 0, {hue, renderMode}));
    CGumpManager::DeleteGump(this);
}

// Moves to the next frame when it is due and tells whether the graphic changed, which lets Update
// leave a standing effect's drawing alone on the other ticks.
bool CMissileGump::StepFrame() {
    // With an interval of 3 the frame steps on every third tick; intervals of 0 and 1 both step on
    // each tick.
    if (++frameTick < frameInterval) return false;
    frameTick = 0;
    const uint16_t before = currentGraphic;
    if (animated) {
        const GraphicManager::AnimDataRecord* rec = GraphicManager::animData(graphic);
        // The record is looked up again at each step, and the interval is taken from it again;
        // without a record the current frame stays.
        if (rec && rec->frameCount > 0) {
            animFrame = uint8_t((animFrame + 1) % rec->frameCount);
            frameInterval = rec->startDelay;
            currentGraphic = uint16_t(graphic + rec->frames[animFrame]);
        }
    } else if (lightning) {
        // A random choice over the whole range, which may hit the same frame again and then counts
        // as no change.
        currentGraphic =
            uint16_t(firstGraphic + platform::GetRandom().Next() % (uint32_t(lastGraphic - firstGraphic) + 1));
    } else if (backwards) {
        // Frames start at the first one even when running backwards, so a range of 10 to 13 shows
        // 10, 13, 12, 11, 10 and then 13 again.
        if (currentGraphic > firstGraphic) {
            --currentGraphic;
        } else if (bounce) {
            // A single frame has nowhere to turn: it stays.
            currentGraphic = std::min<uint16_t>(uint16_t(firstGraphic + 1), lastGraphic);
            backwards = false;
        } else {
            currentGraphic = lastGraphic;
        }
    } else {
        if (currentGraphic < lastGraphic) {
            ++currentGraphic;
        } else if (bounce) {
            // Turning skips the end frame so that it is not shown twice: 10 to 13 runs 12, 13, 12,
            // 11, 10, 11.
            currentGraphic = std::max<uint16_t>(uint16_t(lastGraphic - 1), firstGraphic);
            backwards = true;
        } else {
            currentGraphic = firstGraphic;
        }
    }
    // Compared with the graphic before the step, so a one-frame effect reports no change however
    // often it steps.
    return currentGraphic != before;
}

// One tick of the effect: first the end conditions and the movement, then the frame, then the
// listing at the new place. Each deletion is followed by a return, because the effect must not be
// used after it.
void CMissileGump::Update() {
    if (IsClosed()) return;
    // Catches effects whose constructor was given no object and those whose draw item was
    // destroyed by others. Past this point a moving effect has a draw item, since only standing
    // effects can be on an object.
    if (!drawItem && !onObject) {
        CGumpManager::DeleteGump(this);
        return;
    }
    if (!stationary) {
        if (homing) {
            CObj* target = owner();
            if (!target) {
                // The object it flew at is gone: nothing left to hit.
                CGumpManager::DeleteGump(this);
                return;
            }
            const EffectPoint at = MapPointOf(target);
            // The course is worked out again only when the target's cell or height has changed;
            // otherwise the velocity stays as it is.
            if (at != EffectPoint{targetX, targetY, targetZ}) {
                targetX = at.x, targetY = at.y, targetZ = at.z;
                const Point aim = ScreenPointOf(target);
                targetScreenX = aim.x, targetScreenY = aim.y;
                // Measured from the missile's present position, so it bends toward the new place
                // at the same speed instead of starting over.
                const double dx = double(aim.x) - screenX, dy = double(aim.y) - screenY;
                const double distance = std::sqrt(dx * dx + dy * dy);
                const double scale = distance > 0 ? speed / distance : 0.0;
                velocityX = dx * scale, velocityY = dy * scale;
                drawItem->velocityX = (double(at.x) - drawItem->mapX) * scale;
                drawItem->velocityY = (double(at.y) - drawItem->mapY) * scale;
                drawItem->velocityZ = (double(at.z) - drawItem->mapZ) * scale;
                if (rotate) SetAngleFromVelocity();
            }
            const int64_t dx = int64_t(targetScreenX) - x, dy = int64_t(targetScreenY) - y;
            // A fast missile can step over the 24-pixel square: once the target lies behind it,
            // it has arrived too.
            const bool passed =
                (double(targetScreenX) - screenX) * velocityX + (double(targetScreenY) - screenY) * velocityY < 0;
            // Checked before this tick's step, and on each axis separately, so the arrival zone is
            // a square and not a circle.
            if ((std::abs(dx) <= EffectArt::kArrivalDistance && std::abs(dy) <= EffectArt::kArrivalDistance) ||
                passed) {
                Arrive({targetX, targetY, targetZ + 1}, EffectArt::kHomingExplosion, 9);
                return;
            }
            screenX += velocityX, screenY += velocityY;
            // The fractions stay in screenX and screenY; adding to the truncated x and y would
            // lose part of each step and bend the path.
            x = TruncToInt32(screenX), y = TruncToInt32(screenY);
        } else {
            screenX += velocityX, screenY += velocityY;
            x = TruncToInt32(screenX), y = TruncToInt32(screenY);
            if (--remaining <= 0) {
                Arrive({targetX, targetY, targetZ}, EffectArt::kFixedPathExplosion, 13);
                return;
            }
        }
    }

    const bool changed = StepFrame();
    // The byte wraps round the full turn, so 250 becomes 14.
    if (spin) angle = uint8_t(angle + 20);

    if (stationary) {
        // A duration of 0 ends on the first tick rather than wrapping to 255.
        if (--remaining <= 0) {
            CGumpManager::DeleteGump(this);
            return;
        }
        // A standing effect does not move, so without a new frame there is nothing to list again.
        if (!changed) return;
        if (onObject) {
            // This effect has no draw item; the mobile is listed again in its place, and nothing
            // happens if it has gone.
            Relist(owner());
            return;
        }
    }
    if (!drawItem) return;
    if (!stationary) {
        // One map step for each screen step keeps the cell that Relist derives in line with the
        // image.
        drawItem->mapX += drawItem->velocityX;
        drawItem->mapY += drawItem->velocityY;
        drawItem->mapZ += drawItem->velocityZ;
    }
    drawItem->Relist();
}

// ---- deletion -------------------------------------------------------------------------------------

void CMissileGump::LeaveChain() {
    if (!onObject) return;
    // Cleared before the unlinking, so a second call returns at once.
    onObject = false;
    CMobile* mobile = MobileOf(owner());
    // With the mobile gone there is no chain head left to mend.
    if (!mobile) return;
    const GumpHandle self = handle();
    // The head of the chain is held by the mobile and not by another effect, so removing the first
    // effect needs its own case.
    if (mobile->effects == self) {
        mobile->effects = nextEffect;
    } else {
        int32_t steps = 0;
        for (CGump* g = mobile->effects.get(); g && g->IsMissileGump() && steps < kChainLimit; ++steps) {
            auto* e = static_cast<CMissileGump*>(g);
            // The chain links only forward, so the effect before this one must be searched for and
            // pointed past it.
            if (e->nextEffect == self) {
                e->nextEffect = nextEffect;
                break;
            }
            g = e->nextEffect.get();
        }
    }
    // Dropped only after its value has been handed to the mobile or the effect before; earlier,
    // the rest of the chain would be lost.
    nextEffect.reset();
    Relist(mobile);
}

void CMissileGump::Finish() {
    // Reached from both OnClose and the destructor. The flag is set before any work, so a nested
    // call does nothing either.
    if (finished_) return;
    finished_ = true;
    drawItem.reset();
    LeaveChain();
    if (CSequence* s = sequence) {
        // Cleared before the hook runs, because the default hook deletes the sequence and the
        // pointer would be left dangling.
        sequence = nullptr;
        g_sequenceHooks->EffectFinished(s);
    }
}

void CMissileGump::OnClose() { Finish(); }

// By default an effect's sequence ends with it; a hook that replaces this one receives the pointer
// after the effect has given it up.
void EffectSequenceHooks::EffectFinished(CSequence* sequence) { delete sequence; }
// The hooks object is not copied or owned, so it must live for as long as it is installed.
void SetEffectSequenceHooks(EffectSequenceHooks* hooks) { g_sequenceHooks = hooks ? hooks : &g_defaultSequenceHooks; }

// ---- creation ---------------------------------------------------------------------------------

CMissileGump* CreateEffect(int32_t type, CObj* source, CObj* target, uint16_t graphic, const EffectPoint& from,
                           const EffectPoint& to, const EffectBytes& bytes) {
    // A null hue differs from a hue of 0: while recording it selects the plain record kinds, and
    // otherwise it gives the default EffectHue.
    return MakeEffect(type, source, target, graphic, from, to, bytes, nullptr);
}

CMissileGump* CreateHuedEffect(int32_t type, CObj* source, CObj* target, uint16_t graphic, const EffectPoint& from,
                               const EffectPoint& to, const EffectBytes& bytes, EffectHue hue) {
    // The address of the parameter is enough, since MakeEffect copies or writes the hue before it
    // returns.
    return MakeEffect(type, source, target, graphic, from, to, bytes, &hue);
}

// The four drag effects bypass MakeEffect, so they play at once and are not written into a
// sequence even while one is recorded.
CMissileGump* DragEffectLocToLoc(uint16_t graphic, const EffectPoint& from, const EffectPoint& to, uint8_t speed,
                                 uint8_t fixed, uint8_t explode) {
    return Added(new CMissileGump(from, to, graphic, speed, fixed, explode));
}
CMissileGump* DragEffectLocToObj(uint16_t graphic, const EffectPoint& from, CObj* to, uint8_t speed, uint8_t fixed,
                                 uint8_t explode) {
    if (!to) return nullptr;
    return Added(new CMissileGump(from, to, graphic, speed, fixed, explode));
}
CMissileGump* DragEffectObjToLoc(uint16_t graphic, CObj* from, const EffectPoint& to, uint8_t speed, uint8_t fixed,
                                 uint8_t explode) {
    if (!from) return nullptr;
    return Added(new CMissileGump(from, to, graphic, speed, fixed, explode));
}
CMissileGump* DragEffectObjToObj(uint16_t graphic, CObj* from, CObj* to, uint8_t speed, uint8_t fixed,
                                 uint8_t explode) {
    // Refused here, before the constructor could report the missing object and make an effect that
    // only lives until its first tick.
    if (!from || !to) return nullptr;
    return Added(new CMissileGump(from, to, graphic, speed, fixed, explode));
}

// ---- drawing on objects, shifting, deleting all -------------------------------------------------------

void DrawMobileEffects(CMobile* mobile, const Rect& clip) {
    if (!mobile) return;
    int32_t steps = 0;
    // Runs from the oldest effect to the newest, so later ones are drawn over earlier ones; the
    // step bound ends a chain that loops.
    for (CGump* g = mobile->effects.get(); g && g->IsMissileGump() && steps < kChainLimit; ++steps) {
        auto* e = static_cast<CMissileGump*>(g);
        DrawObjectEffects(e->currentGraphic, e->angle, mobile->screenRect, clip, e->hue, e->renderMode);
        g = e->nextEffect.get();
    }
}

// Widens a mobile's rectangle until the current image of each effect walked fits in it by size, so
// a large effect is not cut to the mobile's own area.
Rect GrowForMobileEffects(CMobile* mobile, const Rect& rect) {
    Rect r = rect;
    if (!mobile) return r;
    // The chain is walked through checked handles; a chain that loops ends at the bound.
    int32_t steps = 0;
    for (CGump* g = mobile->effects.get(); g && g->IsMissileGump() && steps < 1024; ++steps) {
        auto* effect = static_cast<CMissileGump*>(g);
        const Size s = effect->ImageSize();
        if (s.width > r.width()) {
            // The growth is split over both sides, with the odd pixel going right: a width of 44
            // and an image of 65 give 21, so 10 to the left and 11 to the right.
            const int32_t d = s.width - r.width();
            r.left -= d / 2;
            r.right += d - d / 2;
        }
        if (s.height > r.height()) {
            const int32_t d = s.height - r.height();
            r.top -= d / 2;
            r.bottom += d - d / 2;
        }
        g = effect->nextEffect.get();
    }
    return r;
}

void ShiftAllEffects(int32_t dx, int32_t dy) {
    // Position and target move by the same amount, so the direction and distance left are
    // unchanged and the velocities need no update.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (!g->IsMissileGump()) continue;
        auto* e = static_cast<CMissileGump*>(g);
        e->x = ClampToInt32(int64_t(e->x) + dx);
        e->y = ClampToInt32(int64_t(e->y) + dy);
        // The exact position has to move along with x and y, or the next tick would derive them
        // from it and undo the shift.
        e->screenX += dx, e->screenY += dy;
        e->targetScreenX = ClampToInt32(int64_t(e->targetScreenX) + dx);
        e->targetScreenY = ClampToInt32(int64_t(e->targetScreenY) + dy);
    }
}

void DeleteAllEffects() {
    // A reference to the manager's own variable, not a copy: the next gump is kept where the
    // manager can reach it during a deletion.
    CGump*& next = CGumpManager::DeleteWalkNext();
    // Saved and put back at the end, because a walk already in progress may be using the same
    // variable.
    CGump* const outer = next;
    for (CGump* g = CGumpManager::TopGump(); g; g = next) {
        next = g->nextSibling;
        if (g->IsMissileGump()) CGumpManager::DeleteGump(g);
    }
    next = outer;
}

// ---- the scene's view of the effects ---------------------------------------------------------------

namespace {
class MissileEffects final : public SceneEffects {
  public:
    Rect GrowForEffects(CMobile* mobile, const Rect& rect) override { return GrowForMobileEffects(mobile, rect); }
    void DrawEffects(CMobile* mobile, const Rect& clip) override {
        // A mobile without a live first effect is skipped before the chain is walked.
        if (mobile && mobile->effects.get()) DrawMobileEffects(mobile, clip);
    }
    // The leading :: is needed: without it the name would mean this member, which would call
    // itself without end.
    void DeleteAllEffects() override { ::DeleteAllEffects(); }
    void ShiftAllEffects(int32_t dx, int32_t dy) override { ::ShiftAllEffects(dx, dy); }
};
// Lives as long as the program, since the scene is given only a pointer to it.
MissileEffects g_missileEffects;
}  // namespace

void InstallMissileEffects() { SetSceneEffects(&g_missileEffects); }
