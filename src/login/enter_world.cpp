#include "login/enter_world.h"

#include <string>

#include "charwin/container_gump.h"
#include "controls/scroll_choice_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "dialogs/sequence/effect_sequence.h"
#include "dialogs/text/client_version.h"
#include "dialogs/text/bark_gump.h"
#include "gumps/skill_request.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/prompt_messages.h"
#include "scene/draw_manager.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/player_movement.h"
#include "world/weather_manager.h"

namespace {

constexpr uint8_t kEnterWorld = 0x1B, kServerChange = 0x76, kPlayerUpdate = 0x20;
constexpr uint16_t kBodyMask = 0x3FFF;
constexpr uint8_t kStatusTypeStats = 5;

uint32_t g_playerSerial = 0;

bool Send(CClientSock& connection, const uint8_t* message, size_t length) {
    return length && connection.isConnected() && connection.sendPacket(message, length);
}

void CloseScreen(GumpHandle& screen) { Login::DeleteScreen(screen); }

}  // namespace

MapArea& CurrentMapArea() {
    static MapArea area;
    return area;
}

uint32_t PlayerSerial() { return g_playerSerial; }

void ResetWorldState() {
    g_gameAreaOffset = Point{0, 0};
    g_frame.ringStart = 0;
    SequenceReplay::EndAll();  // nothing recorded or played in the old world goes on
    CObjectManager::DeleteAllObjects();
    MapManager::Reset();
    ResetWalkState();
    g_prompt = PendingPrompt{};  // a prompt of the old world is not answered in the new one
}

namespace PacketManager {

void handleEnterWorld(MessageView message, CClientSock& connection) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    r.skip(4);
    const uint16_t body = r.getShort();
    const int16_t x = r.getSignedShort();
    const int16_t y = r.getSignedShort();
    const int16_t z = r.getSignedShort();
    const uint8_t direction = r.getByte();
    const uint8_t mapId = r.getByte();
    r.skip(4);
    MapArea area;
    area.x = r.getShort();
    area.y = r.getShort();
    area.width = r.getShort();
    area.height = r.getShort();
    if (r.error()) return MVReport::error("PacketManager::handleEnterWorld: short message.\n");
    MVReport::outputText("PacketManager::handleEnterWorld: the player enters the world.\n");

    Login::State& s = Login::state();
    // 1. The relay's progress box (and the list's "Connecting... ").
    Login::DeleteWaitingGump();
    if (CGump* g = ScrollChoice::ConnectingMessage().get()) g->Close();
    ScrollChoice::ConnectingMessage().reset();
    // 2. The title.
    const std::string title = s.playerName + " (" + s.chosenServerName + ")";
    SetMainWindowTitle(title.c_str());
    // 3. Map area and serial.
    CurrentMapArea() = area;
    if (serial != g_playerSerial) g_playerSerial = serial;
    // 4. The player mobile.
    CPlayerMobile* player = pPlayerObject;
    if (player) {
        player->serial = serial;
        WorldObjects::SerialChanged(player);
        player->strength = player->dexterity = player->intelligence = -1;
        player->graphic = body & kBodyMask;
    }
    // 5. The world of the previous connection goes, and with it a skills window asked before.
    ResetWorldState();
    SetSkillGumpRequested(false);
    // 6-7. The player into the world, the map around it.
    if (player) {
        player->direction = direction;
        player->prevZ = z;
        player->PlaceInWorld(x, y, z);
    }
    MapManager::SetMapArea(area.x, area.y, area.width, area.height);
    MapManager::SetPlayerPlaced(player != nullptr);
    MapManager::SetCenter(x, y, z, mapId);
    if (player) player->ComputeStepOffset();
    // 8. The login screens are done with.
    s.backToMenu = false;
    CloseScreen(s.charSelect);
    CloseScreen(s.charCreation);
    CloseScreen(s.cityMap);
    // 9-10.
    ShowScreenMessage(0, 3, Login::kWelcomeText);
    ClearBackBuffer();
    CApp::state().inWorld = 1;
    DrawManager::updateRoofClip();
    // 11-14. The first requests of the game phase. The tip request follows what the last tip
    // window saved: into the character's copy of the settings, which the start of the game (0x55)
    // reads only after this message.
    for (const int key : {ConfigKey::ShowTips, ConfigKey::LastTip}) {
        std::string value;
        if (getMVCfgDirective(key, value)) applyConfigDirective(key, value, true);
    }
    uint8_t m[64];
    if (g_settings.ShowTips) Send(connection, m, buildTipRequest(m, sizeof m, uint16_t(g_settings.LastTip), 1));
    if (g_settings.EnableMessenger) Send(connection, m, buildGreetingCard(m, sizeof m, serial));
    Send(connection, m, buildStatusRequest(m, sizeof m, kStatusTypeStats, serial));
    Send(connection, m, buildClientVersion(m, sizeof m, kClientVersionText));
}

void handleServerChange(MessageView message, CClientSock&) {
    MessageReader r(message);
    r.skip(6);
    const uint8_t mapId = r.getByte();
    MapArea area;
    area.x = r.getShort();
    area.y = r.getShort();
    area.width = r.getShort();
    area.height = r.getShort();
    if (r.error()) return MVReport::error("PacketManager::handleServerChange: short message.\n");
    CurrentMapArea() = area;
    MapManager::SetMapArea(area.x, area.y, area.width, area.height);
    MapManager::SetCenter(-1, -1, -1, mapId);
    CApp::state().inWorld = 1;
}

void handlePlayerUpdate(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t body = r.getShort();
    r.skip(1);
    const uint16_t hue = r.getShort();
    const uint8_t flags = r.getByte();
    const int16_t x = r.getSignedShort();
    const int16_t y = r.getSignedShort();
    const uint16_t mapId = r.getShort();
    const uint8_t direction = r.getByte();
    const int8_t z = r.getSignedByte();
    if (r.error()) return MVReport::error("PacketManager::handlePlayerUpdate: short message.\n");
    CPlayerMobile* player = pPlayerObject;
    if (serial != g_playerSerial || !player) {
        // Logged, not a box: nothing a server sends opens a native window.
        MVReport::warning("PacketManager::handlePlayerUpdate: Z change received for non-player object 0x%08x.\n",
                          serial);
        return;
    }
    CloseLayer29Window();
    WeatherManager::Stop();  // the weather starts anew with the server's next message
    Walk().refuse = false;
    MapManager::SetCenter(x, y, z, mapId);
    player->RemoveFromDrawList();
    player->locX = x;
    player->locY = y;
    player->z = z;
    player->graphic = body & kBodyMask;
    player->direction = direction;
    player->ComputeStepOffset();
    player->AddToDrawList();
    player->hue = NormalizeHue(hue);
    SetServerFlags(player, flags);
    SetPlayerPosition(-1, -1, -1, -1);
    Walk().resyncSent = false;
}

}  // namespace PacketManager

void InstallEnterWorldMessages() {
    PacketManager::SetHandler(kEnterWorld, &PacketManager::handleEnterWorld);
    PacketManager::SetHandler(kServerChange, &PacketManager::handleServerChange);
    PacketManager::SetHandler(kPlayerUpdate, &PacketManager::handlePlayerUpdate);
}
