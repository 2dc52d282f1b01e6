// The handlers of the server messages that open container windows, fill containers, dress
// mobiles and settle the fate of the lifted item: OpenContainer 0x24, ContainerItem 0x25,
// ContainerContents 0x3C, EquipItem 0x2E, LiftReject 0x27, ClearSquare 0x28 and DropAccept 0x29.
// Each reads its message through MessageReader (never past its length); counts are capped by the
// records present, partial records dropped, and bad records logged and skipped.
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

class CGump;
class CContainerObj;

namespace ItemMessageIds {
constexpr uint8_t kOpenContainer = 0x24;
constexpr uint8_t kContainerItem = 0x25;
constexpr uint8_t kContainerContents = 0x3C;
constexpr uint8_t kEquipItem = 0x2E;
constexpr uint8_t kLiftReject = 0x27;
constexpr uint8_t kClearSquare = 0x28;
constexpr uint8_t kDropAccept = 0x29;
}  // namespace ItemMessageIds

// Gump types of 0x24 with a meaning of their own.
namespace ContainerGumpTypes {
constexpr uint16_t kPaperdoll = 10;
constexpr uint16_t kShop = 48;
constexpr uint16_t kPlainA = 500, kPlainB = 501;
constexpr uint16_t kRadarSmall = 5010, kRadarLarge = 5011;
constexpr uint16_t kSpellbook = 0xFFFF;
}  // namespace ContainerGumpTypes

// The texts of the lift reject reasons 0 to 4; later reasons show nothing.
constexpr int32_t kLiftRejectTextCount = 5;
extern const char* const kLiftRejectTexts[kLiftRejectTextCount];
constexpr int32_t kContainerRecordSize = 19;  // one record of 0x3C

namespace PacketManager {
void handleOpenContainer(MessageView message, CClientSock& connection);  // 0x24
void handleContainerItem(MessageView message, CClientSock& connection);  // 0x25
void handleContainerContents(MessageView message, CClientSock& connection);  // 0x3C
void handleEquipItem(MessageView message, CClientSock& connection);  // 0x2E
void handleLiftReject(MessageView message, CClientSock& connection);  // 0x27
void handleClearSquare(MessageView message, CClientSock& connection);  // 0x28
void handleDropAccept(MessageView message, CClientSock& connection);  // 0x29
}  // namespace PacketManager

// The windows these messages reach beyond the container windows and the system-message line of
// a reject. The defaults: the spellbook window is made centred and linked (and an open one
// repainted), a container window is redrawn whole, a text goes to the system-message stack
// (hue 0, font 3).
class ItemMessageHooks {
  public:
    virtual ~ItemMessageHooks() = default;
    virtual CGump* MakeSpellbookWindow(CContainerObj* book);
    virtual void RedrawSpellbook(CGump* window);
    virtual void RedrawContainerWindow(CGump* window);
    virtual void ShowText(const char* text);
};
void SetItemMessageHooks(ItemMessageHooks* hooks);  // null: the defaults

// Installs the seven handlers; called once at start-up.
void InstallItemMessages();
