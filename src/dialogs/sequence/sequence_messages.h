// The handlers of the spectacle messages: the sound effect (0x54), the graphical effects (0x70,
// 0xC0), a mobile's action (0x6E) and the sequence switch (0x7B). While a sequence is recorded,
// the effect, action and sound handlers append records instead of acting (the effect and action
// recorders are the effect window's and the mobile's; the sound record is written here). Their
// bytes are net's (net/effect_messages.h); a short message is logged and skipped.
#pragma once
#include "net/message_dispatch.h"

class CClientSock;

namespace PacketManager {
void handleSoundEffect(MessageView message, CClientSock& connection);  // 0x54
void handleGraphicEffect(MessageView message, CClientSock& connection);  // 0x70
void handleHuedEffect(MessageView message, CClientSock& connection);  // 0xC0
void handleAnimation(MessageView message, CClientSock& connection);  // 0x6E
void handleSequence(MessageView message, CClientSock& connection);  // 0x7B
}  // namespace PacketManager

// The texts of 0x7B's refusals, shown in a message box (one at a time; while one is open the
// next is only logged).
constexpr char kAlreadySequencing[] = "already sequencing!";
constexpr char kNotSequencing[] = "not sequencing!";

// The five handlers and the replay's hooks (start-up).
void InstallSequenceMessages();
