// The handlers of the server's commerce messages: ShopBuyList 0x74 (prices and names of a
// vendor's stock), ShopSellList 0x9E (the sell window), BuyItems 0x3B (the answer to a bill),
// SecureTrade 0x6F (the trade window) and Dye 0x95 (the dye picker). A message cut inside its
// fixed fields is logged and skipped; a list stops at the message end or a partial entry; an
// unknown serial, a vendor or partner that is no mobile, a container that is none: logged,
// nothing opens.
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

namespace CommerceMessageIds {
constexpr uint8_t kShopBuyList = 0x74;
constexpr uint8_t kShopSellList = 0x9E;
constexpr uint8_t kBuyItems = 0x3B;
constexpr uint8_t kSecureTrade = 0x6F;
constexpr uint8_t kDye = 0x95;
}  // namespace CommerceMessageIds

namespace CommerceLimits {
// A copied shop or offer name keeps at most this many bytes.
constexpr size_t kNameLength = 255;
}  // namespace CommerceLimits

namespace PacketManager {
void handleShopBuyList(MessageView message, CClientSock& connection);
void handleShopSellList(MessageView message, CClientSock& connection);
void handleBuyItems(MessageView message, CClientSock& connection);
void handleSecureTrade(MessageView message, CClientSock& connection);
void handleDye(MessageView message, CClientSock& connection);
}  // namespace PacketManager

// Installs the five handlers and the trade's mobile hooks (after the world's own).
void InstallCommerceMessages();

// Dye requests wait while a dye window is open (at most kMaxWaitingDyes; a request past them is
// logged and dropped): when the open one has answered, the oldest waiting one opens.
constexpr size_t kMaxWaitingDyes = 16;
void OpenWaitingDyeRequest();
void ClearWaitingDyeRequests();
size_t WaitingDyeRequests();
