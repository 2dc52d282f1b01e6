/*
 * Keeps the one window sink that GetServerWindowSink hands out: a pointer that starts at a default
 * object and that SetServerWindowSink redirects. The pointer is never null, so callers use the
 * returned reference without a check. The default sink's windows do nothing, and its openWebPage
 * answers 0. The message handlers have empty bodies, so a message given to them changes no state.
 */
#include "net/speech_messages.h"

namespace SpeechText {
void BlankControls(std::string&) {}
void BlankControls(std::u16string&) {}
std::string EscapeForLog(const std::string& t) { return t; }
std::string EscapeForLog(const std::u16string&) { return {}; }
}  // namespace SpeechText

void ServerWindowSink::openTips(const TipRecord&) {}
void ServerWindowSink::openTextEntry(const TextEntryRecord&) {}
void ServerWindowSink::openGenericGump(const GenericGumpRecord&) {}
void ServerWindowSink::openItemMenu(const ItemMenuRecord&) {}
void ServerWindowSink::openPopupHelp(const PopupHelpRecord&) {}
int ServerWindowSink::openWebPage(const std::string&) { return 0; }
namespace {
ServerWindowSink g_defaultSink;
ServerWindowSink* g_sink = &g_defaultSink;
}  // namespace
// Null puts the default sink back, which keeps g_sink valid. The sink is not owned: it must be
// replaced here before it is destroyed.
void SetServerWindowSink(ServerWindowSink* sink) { g_sink = sink ? sink : &g_defaultSink; }
ServerWindowSink& GetServerWindowSink() { return *g_sink; }

namespace PacketManager {
void handleAsciiSpeech(MessageView, CClientSock&) {}
void handleLocalizedMessage(MessageView, CClientSock&) {}
void handleMobileName(MessageView, CClientSock&) {}
void handleTipWindow(MessageView, CClientSock&) {}
void handleTextEntry(MessageView, CClientSock&) {}
void handleOpenGenericGump(MessageView, CClientSock&) {}
void handleItemMenu(MessageView, CClientSock&) {}
void handleOpenWebPage(MessageView, CClientSock&) {}
void handlePopupHelp(MessageView, CClientSock&) {}
void showMessage(uint32_t, uint16_t, uint8_t, uint16_t, uint16_t, const char*, const char*) {}
}  // namespace PacketManager
void HandleUnicodeSpeech(MessageView, CClientSock&) {}
void ShowUnicodeSpeech(uint32_t, uint16_t, uint8_t, uint16_t, uint16_t, const char*, const char*, const char16_t*) {}
void FilterUnicodeText(char16_t*) {}
std::u16string LocalizedText(uint32_t) { return {}; }
void InstallSpeechMessages() {}
