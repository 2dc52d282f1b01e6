/*
 * Carries out requests by forwarding them to the chat, skill, spell, macro and configuration
 * functions. Most methods pass their arguments straight on; opening the chat builds a message and
 * sends it, and the pane query reads the chat window's own fields.
 */
#include "app/app_desktop_hooks.h"

#include <cstdint>

#include "charwin/character_desktop.h"
#include "charwin/skill_groups.h"
#include "charwin/spell_icon_gump.h"
#include "charwin/spellbook_gump.h"
#include "chat/chat_gump.h"
#include "chat/chat_messages.h"
#include "core/files/save_config_options.h"
#include "input/macros.h"
#include "net/client_sock.h"

void AppDesktopHooks::OpenChat() {
    uint8_t message[128];
    const size_t n = BuildChatOpen(message, sizeof message, nullptr);
    // A zero length or an absent socket means nothing is sent.
    if (n && g_clientSock) g_clientSock->sendPacket(message, n);
}

// Record 10 keeps the chat window's split as the user list's width and the input area's height.
Point AppDesktopHooks::ChatPaneOffset(CGump* chat) {
    // This test must precede the static_cast, which checks nothing at run time.
    if (!chat || !chat->IsChatGump()) return {};
    const ChatGump* c = static_cast<ChatGump*>(chat);
    return {c->userListWidth, c->inputHeight};
}

// The leading :: selects the free function; without it the name would find this method and recurse
// endlessly.
void AppDesktopHooks::LoadMacros() { ::LoadMacros(); }
void AppDesktopHooks::SaveConfigOptions() { ::SaveConfigOptions(); }
void AppDesktopHooks::LoadSkillGroups() { ::LoadSkillGroups(); }
void AppDesktopHooks::SaveSkillGroups() { ::SaveSkillGroups(); }
void AppDesktopHooks::SkillsRequested() { RequestSkillsWindowFromDesktop(); }
CGump* AppDesktopHooks::MakeFighting(int32_t x, int32_t y) { return MakeFightingWindow(x, y); }
CGump* AppDesktopHooks::MakeSpellIcon(int32_t x, int32_t y, int32_t spell) { return MakeSpellIconWindow(x, y, spell); }
int32_t AppDesktopHooks::SpellIconSpell(CGump* icon) { return SpellOfIcon(icon); }
int32_t AppDesktopHooks::SpellbookPage(CGump* book) { return SpellbookSpread(book); }
int32_t AppDesktopHooks::SpellbookPageCount(CGump* book) { return ::SpellbookPageCount(book); }
void AppDesktopHooks::SetSpellbookPage(CGump* book, int32_t page) { SetSpellbookSpread(book, page); }

AppDesktopHooks& TheAppDesktopHooks() {
    // Constructed on the first call; later calls return the same object.
    static AppDesktopHooks hooks;
    return hooks;
}
