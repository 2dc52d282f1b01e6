#include "dialogs/text/death_status.h"

#include "audio/music_manager.h"
#include "core/app/mv_report.h"
#include "dialogs/text/death_menu_gump.h"
#include "gumps/gump_manager.h"
#include "net/message_reader.h"
#include "scene/death_fade.h"
#include "world/held_item.h"
#include "world/mobile.h"
#include "world/war_mode.h"

namespace {
void CloseModal() {
    if (CGump* modal = CGumpManager::GetModal()) CGumpManager::DeleteGump(modal);
}
}  // namespace

namespace PacketManager {
void handleDeathStatus(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t action = r.getByte();
    if (r.error()) {
        MVReport::error("PacketManager::handleDeathStatus: message of %u bytes too short; dropped.\n",
                        unsigned(message.size));
        return;
    }
    CGumpManager::CloseDisposableGumps();
    if (action == 1) {
        // The resurrection went through: the death menu goes, found by its handle (the modal
        // window may be a query or a box over it, which stays unanswered otherwise).
        DeathFade::CloseDeathMenu();
        return;
    }
    DeleteHeldPicture();
    CloseModal();
    DeathFade::Start();
    // Every text over an object and every line of the system-message stack.
    for (CGump* g = CGumpManager::TopGump(); g;) {
        CGump* next = g->nextSibling;
        if (g->IsBarkGump()) CGumpManager::DeleteGump(g);
        g = next;
    }
    MusicManager::PlaySong(DeathStatusText::kDeathSong, 1, 1);
    if (pPlayerObject && pPlayerObject->warMode) RequestWarMode(0);
}
}  // namespace PacketManager

void InstallDeathStatusMessage() { PacketManager::SetHandler(DeathStatusText::kDeathStatus, &PacketManager::handleDeathStatus); }
