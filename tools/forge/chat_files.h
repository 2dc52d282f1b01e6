// The forged install's chat pieces beside its text section: a macro that opens the chat window
// (Alt+K, "Open Chat") and saved desktops that hold the popup-help place (record 9), the chat
// window's placement (record 10, open, minimised or not) and the GM chat's (record 12), for
// tests and demos to put where the client reads the character's desktop.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

constexpr const char* kChatMacroHeader = "K 0 1 0";
constexpr const char* kChatMacroAction = "Open Chat";
// The saved chat placement of the forged desktops.
constexpr int32_t kDesktopChatX = 40, kDesktopChatY = 30, kDesktopChatWidth = 520, kDesktopChatHeight = 360;
constexpr int32_t kDesktopChatPaneX = 150, kDesktopChatPaneY = 100;
// "<install>/desktops/<name>": open and shown, open and minimised.
constexpr const char* kChatDesktopOpen = "chat-open.mvs";
constexpr const char* kChatDesktopMinimised = "chat-minimised.mvs";

std::vector<uint8_t> ChatDesktopFile(uint32_t serial, bool minimised);
bool AppendChatMacros(const std::string& dir, std::string* error);
bool WriteChatFiles(const std::string& installDir, std::string* error);

}  // namespace forge
