#include "app/app_desktop_hooks.h"

#include <cstdint>

#include "chat/chat_messages.h"
#include "core/files/save_config_options.h"
#include "input/macros.h"
#include "net/client_sock.h"

void AppDesktopHooks::OpenChat() {
    uint8_t message[128];
    const size_t n = BuildChatOpen(message, sizeof message, nullptr);
    if (n && g_clientSock) g_clientSock->sendPacket(message, n);
}

void AppDesktopHooks::LoadMacros() { ::LoadMacros(); }
void AppDesktopHooks::SaveConfigOptions() { ::SaveConfigOptions(); }

AppDesktopHooks& TheAppDesktopHooks() {
    static AppDesktopHooks hooks;
    return hooks;
}
