/*
 * Turns five server messages into changes of the light, weather, music, game clock and drag
 * effects. Each handler reads its fields in wire order, asks Cut once, and only then acts, so a
 * truncated message changes no state. InstallSurroundingsMessages registers the handlers with the
 * dispatcher. Radar redraws go through g_radar, which starts at the logging object and is never
 * null.
 */
#include "gumps/surroundings_messages.h"

#include "audio/music_manager.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "gumps/missile_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "scene/light_manager.h"
#include "scene/view_buffer.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/weather_manager.h"

namespace {

constexpr uint8_t kGlobalLight = 0x4F, kWeather = 0x65, kPlayMusic = 0x6D, kGameTime = 0x5B, kDragEffect = 0x23;
constexpr uint8_t kDragSpeed = 5, kDragFixed = 1, kDragExplode = 0;

LogRadarRedraw g_logRadar;
RadarRedraw* g_radar = &g_logRadar;

// Called once after a handler's last read, so it relies on the reader still reporting an error
// from an earlier read. True means the handler must return without using its values.
bool Cut(const MessageReader& r, const char* handler) {
    if (!r.error()) return false;
    MVReport::error("%s: short message; skipped.\n", handler);
    return true;
}

// A serial's object when it names a mobile; a location otherwise.
CObj* MobileOf(uint32_t serial) {
    CObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? o : nullptr;
}

}  // namespace

void LogRadarRedraw::Redraw() { MVReport::message("GlobalLight: the radar window would be redrawn.\n"); }
// The pointer is kept but not owned: an installed object must be replaced, or reset with null,
// before it is destroyed. Null puts the logging object back, which lets handleGlobalLight call
// through g_radar unchecked.
void SetRadarRedraw(RadarRedraw* radar) { g_radar = radar ? radar : &g_logRadar; }

namespace PacketManager {

void handleGlobalLight(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t level = r.getByte();
    if (Cut(r, "PacketManager::handleGlobalLight")) return;
    // A repeated level stops here, so it causes neither a radar redraw nor a repaint of the view.
    if (level == thelightthingie::GlobalLightLevel()) return;
    thelightthingie::SetGlobalLightLevel(level);
    g_radar->Redraw();
    SceneView::InvalidateView();
}

void handleWeather(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t type = r.getByte();
    const uint8_t count = r.getByte();
    const int8_t temperature = r.getSignedByte();
    if (Cut(r, "PacketManager::handleWeather")) return;
    WeatherManager::SetWeather(type, count, temperature);
}

void handlePlayMusic(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint16_t song = r.getShort();
    if (Cut(r, "PacketManager::handlePlayMusic")) return;
    if (!MusicManager::PlaySong(song, 1, 0)) MVReport::warning("PacketManager::handlePlayMusic: song %u not played.\n", song);
}

void handleGameTime(MessageView message, CClientSock&) {
    MessageReader r(message);
    // Declarators are initialised from left to right, which keeps the wire order; as arguments of
    // a single call, the reads could run in any order.
    const uint8_t hour = r.getByte(), minute = r.getByte(), second = r.getByte();
    if (Cut(r, "PacketManager::handleGameTime")) return;
    // Stored as they come: the clock's own step wraps values beyond its range.
    CApp::GameClock& c = CApp::state().clock;
    // Reached only when all three bytes were present, so the clock never mixes old and new parts.
    c.hour = hour;
    c.minute = minute;
    c.second = second;
}

void handleDragEffect(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint16_t graphic = r.getShort();
    const uint8_t offset = r.getByte();
    r.skip(4);  // the amount and a word nothing reads
    const uint32_t sourceSerial = r.getLong();
    EffectPoint from;
    from.x = r.getShort();
    from.y = r.getShort();
    from.z = r.getSignedByte();
    const uint32_t targetSerial = r.getLong();
    EffectPoint to;
    to.x = r.getShort();
    to.y = r.getShort();
    to.z = r.getSignedByte();
    if (Cut(r, "PacketManager::handleDragEffect")) return;
    // The sum is cut to 16 bits: graphic 0xFFFF with offset 2 gives picture 1.
    const uint16_t picture = static_cast<uint16_t>(graphic + offset);
    CObj* source = MobileOf(sourceSerial);
    CObj* target = MobileOf(targetSerial);
    // The message's coordinates serve only a side whose serial finds no mobile; a mobile found is
    // passed as the object instead.
    if (source && target) DragEffectObjToObj(picture, source, target, kDragSpeed, kDragFixed, kDragExplode);
    else if (source) DragEffectObjToLoc(picture, source, to, kDragSpeed, kDragFixed, kDragExplode);
    else if (target) DragEffectLocToObj(picture, from, target, kDragSpeed, kDragFixed, kDragExplode);
    else DragEffectLocToLoc(picture, from, to, kDragSpeed, kDragFixed, kDragExplode);
}

}  // namespace PacketManager

void InstallSurroundingsMessages() {
    PacketManager::SetHandler(kGlobalLight, &PacketManager::handleGlobalLight);
    PacketManager::SetHandler(kWeather, &PacketManager::handleWeather);
    PacketManager::SetHandler(kPlayMusic, &PacketManager::handlePlayMusic);
    PacketManager::SetHandler(kGameTime, &PacketManager::handleGameTime);
    PacketManager::SetHandler(kDragEffect, &PacketManager::handleDragEffect);
}
