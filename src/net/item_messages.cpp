/*
 * Holds the texts for a refused lift and the hook object through which item messages reach the
 * screen. The hooks pointer starts at a built-in default object and can be exchanged at run time.
 */
#include "net/item_messages.h"

#include "dialogs/text/text_manager.h"

const char* const kLiftRejectTexts[kLiftRejectTextCount] = {
    "You can not pick that up.",
    "That is too far away.",
    "That is out of sight.",
    "That item does not belong to you.  You'll have to steal it.",
    "You are already holding an item.",
};

void ItemMessageHooks::ShowText(const char* text) { ShowScreenMessage(0, 3, text); }

namespace {
ItemMessageHooks g_defaultHooks;
ItemMessageHooks* g_hooks = &g_defaultHooks;
}  // namespace

// Null brings the default back, so g_hooks is never null. Only the pointer is kept: the caller's
// object must stay alive while installed.
void SetItemMessageHooks(ItemMessageHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }

namespace PacketManager {
void handleOpenContainer(MessageView, CClientSock&) {}
void handleContainerItem(MessageView, CClientSock&) {}
void handleContainerContents(MessageView, CClientSock&) {}
void handleEquipItem(MessageView, CClientSock&) {}
void handleLiftReject(MessageView, CClientSock&) {}
void handleClearSquare(MessageView, CClientSock&) {}
void handleDropAccept(MessageView, CClientSock&) {}
}  // namespace PacketManager

void InstallItemMessages() {}
