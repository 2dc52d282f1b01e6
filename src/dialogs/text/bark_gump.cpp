#include "dialogs/text/bark_gump.h"

#include <algorithm>
#include <cstring>

#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "dialogs/text/text_manager.h"
#include "gumps/gump_manager.h"
#include "platform/clock.h"
#include "world/draw_item.h"
#include "world/obj.h"

bool CBarkGump::suppressRestack = false;

namespace {
// Texts wrap at this width over heads.
constexpr int32_t kWrapWidth = 200;
// How long a text stays: a base time and a little more per character, so a long line can be
// read; the world keeps these values when it re-creates texts (startTime and lifetime).
constexpr uint32_t kBaseLifetimeMs = 5000, kPerCharMs = 100, kMaxLifetimeMs = 20000;
// Barks an object keeps that trimming may delete.
constexpr size_t kMaxTrimmable = 3;

Rect GameArea() { return Rect::FromPointSize(g_gameAreaOffset, GetGameViewSize()); }

// The object's live barks, oldest first (dead handles dropped).
std::vector<CBarkGump*> LiveBarks(CObj* object) {
    std::vector<CBarkGump*> out;
    auto& list = object->barks;
    list.erase(std::remove_if(list.begin(), list.end(), [](const GumpHandle& h) { return !h.get(); }), list.end());
    for (const GumpHandle& h : list)
        if (CGump* g = h.get(); g && g->IsBarkGump()) out.push_back(static_cast<CBarkGump*>(g));
    return out;
}

// Point over which the object's texts stand, in screen pixels.
Point ScreenAnchorOf(CObj* object) {
    Point world;
    if (object->IsDynamic())
        world = static_cast<CItemObj*>(object)->GetScreenAnchor();
    else
        world = {(object->screenRect.left + object->screenRect.right) / 2, object->screenRect.top};
    return world - DrawManager::ViewCorner() + g_gameAreaOffset;
}

class SuppressRestack {
  public:
    SuppressRestack() : old_(CBarkGump::suppressRestack) { CBarkGump::suppressRestack = true; }
    ~SuppressRestack() { CBarkGump::suppressRestack = old_; }

  private:
    bool old_;
};
}  // namespace

CBarkGump::CBarkGump(CObj* speaker_, const char* text_, uint16_t hue_, uint16_t font_, CGump* anchor_, bool persistent)
    : CGump(0, 0, nullptr, nullptr, 1, 0, 0),
      speaker(speaker_),
      anchor(anchor_),
      text(text_ ? text_ : ""),
      hue(hue_),
      font(font_),
      persistent_(persistent) {
    debugName = "bark gump";
    startTime = platform::GetClock().TickCount();
    lifetime = std::min<uint32_t>(kMaxLifetimeMs,
                                  kBaseLifetimeMs + kPerCharMs * uint32_t(std::min<size_t>(text.size(), 1000)));
    if (auto info = FontManager::CalcInfoWrap(font, text.c_str(), kWrapWidth, 0)) {
        width = std::clamp(info->widestLine, 0, kWrapWidth);
        height = std::clamp(info->totalHeight, 0, 1024);
    }
    rowPitch = width;
    if (width > 0 && height > 0) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(width), uint16_t(height));
        FontManager::DrawstringBuf({0, 0}, font, hue, text.c_str(), width, frames[0]->view(), 0, 0, true);
    }
    TextManager::recordText(text.c_str());
    CGumpManager::AddGump(this, nullptr);
    if (speaker_) {
        speaker_->barks.push_back(handle());
        FollowSpeaker();
    } else if (CGump* a = anchor.get()) {
        int32_t ax = 0, ay = 0;
        CGump::GumpToScreenCoords(a, ax, ay);
        x = ax + (a->width - width) / 2;
        y = ay - height;
    }
}

CBarkGump::~CBarkGump() = default;

void CBarkGump::OnClose() {
    CObj* s = speaker.get();
    if (!s) return;
    const GumpHandle me = handle();
    auto& list = s->barks;
    list.erase(std::remove(list.begin(), list.end(), me), list.end());
    if (!suppressRestack) RestackBarks(s);
}

void CBarkGump::FollowSpeaker() {
    CObj* s = speaker.get();
    if (!s) return;
    const Point p = ScreenAnchorOf(s);
    const Rect area = GameArea();
    x = std::clamp(p.x - width / 2, area.left, std::max(area.left, area.right - width));
    y = std::clamp(p.y - height, area.top, std::max(area.top, area.bottom - height));
}

void CBarkGump::RestackBarks(CObj* object) {
    if (!object) return;
    const std::vector<CBarkGump*> barks = LiveBarks(object);
    if (barks.empty()) return;
    const Rect area = GameArea();
    // The newest stands lowest, right over the speaker; older ones go above it while they fit.
    int32_t bottom = std::clamp(ScreenAnchorOf(object).y, area.top, area.bottom);
    std::vector<CBarkGump*> doomed;
    for (auto it = barks.rbegin(); it != barks.rend(); ++it) {
        CBarkGump* b = *it;
        b->FollowSpeaker();
        if (bottom - b->height < area.top && !b->IsPersistent()) {
            doomed.push_back(b);
            continue;
        }
        b->y = std::max(area.top, bottom - b->height);
        bottom = b->y;
    }
    if (doomed.empty()) return;
    SuppressRestack quiet;
    for (CBarkGump* b : doomed) CGumpManager::DeleteGump(b);
}

// ---- the object's overhead texts (the bark module stands above the object module) ----

GumpHandle CObj::AddBark(const char* text, uint16_t hue, uint16_t font, CGump* parentGump, bool persistent) {
    TrimBarks();
    auto* bark = new CBarkGump(this, text, hue, font, parentGump, persistent);
    CBarkGump::RestackBarks(this);
    return bark->handle();
}

GumpHandle CObj::ReplaceBark(const char* text, uint16_t hue, uint16_t font, CGump* parentGump) {
    ClearBarks();
    return AddBark(text, hue, font, parentGump, false);
}

void CObj::TrimBarks() {
    SuppressRestack quiet;
    std::vector<CBarkGump*> live = LiveBarks(this);
    size_t count = live.size();
    for (CBarkGump* b : live) {
        if (count < kMaxTrimmable) break;
        if (b->IsPersistent()) continue;
        CGumpManager::DeleteGump(b);
        --count;
    }
}

void CObj::ClearBarks() {
    SuppressRestack quiet;
    for (CBarkGump* b : LiveBarks(this))
        if (!b->IsPersistent()) CGumpManager::DeleteGump(b);
}

void CObj::DeleteAllBarks() {
    SuppressRestack quiet;
    for (CBarkGump* b : LiveBarks(this)) CGumpManager::DeleteGump(b);
    barks.clear();
}
