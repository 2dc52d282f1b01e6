#include "world/object_messages.h"

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "net/client_sock.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/held_item.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/object_pools.h"

namespace {

constexpr uint32_t kItemSerialFlag = 0x40000000;
constexpr uint32_t kAmountFollows = 0x80000000;  // 0x1A's serial
constexpr uint16_t kOffsetFollows = 0x8000;  // 0x1A's graphic
constexpr uint16_t kDirectionFollows = 0x8000;  // 0x1A's x
constexpr uint16_t kHueFollows = 0x8000, kFlagsFollow = 0x4000;  // 0x1A's y
constexpr uint16_t kEquipHueFollows = 0x8000;  // 0x78's equipment graphic
constexpr uint8_t kMobileHiddenFlag = 0x80;
constexpr uint8_t kRunningBit = 0x80;
constexpr int32_t kCorpseEntries = 40;

void Cut(const char* handler, MessageView message) {
    MVReport::error("PacketManager::%s: message of %u bytes cut inside its fields; skipped.\n", handler,
                    unsigned(message.size));
}

bool IsPlayerSerial(uint32_t serial) { return pPlayerObject && serial == pPlayerObject->serial; }

CMobile* AsMobile(CObj* object) { return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr; }

// The facing as the mobiles keep it: one of the eight directions, and the run bit.
uint8_t MobileDirection(uint8_t direction) { return uint8_t((direction & kRunningBit) | (direction & 7)); }

// Position messages mean nothing before the player mobile exists.
bool PlayerExists(const char* handler) {
    if (pPlayerObject) return true;
    MVReport::warning("PacketManager::%s: no player yet; message skipped.\n", handler);
    return false;
}

// The player's flags from 0x77 or 0x78: nothing else of the player is taken from these messages.
// The status windows that show the player redraw whole when the flags changed.
void TakePlayerFlags(uint8_t flags) {
    CPlayerMobile* p = pPlayerObject;
    const uint8_t before = p->serverFlags;
    if (p->inList) {
        p->RemoveFromDrawList();
        SetServerFlags(p, flags);
        p->AddToDrawList();
    } else {
        SetServerFlags(p, flags);
    }
    if (p->serverFlags != before) ObjectWindows().MobileFlagsChanged(p);
}

struct EquipEntry {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint8_t layer = 0;
    uint16_t hue = 0;
};

// The next entry of 0x78's equipment list; false at its end (a zero serial, the message end or
// an entry cut short).
bool NextEquipEntry(MessageReader& r, EquipEntry* e) {
    if (r.remaining() == 0) return false;
    e->serial = r.getLong();
    if (!r.error() && e->serial == 0) return false;
    const uint16_t graphic = r.getShort();
    e->layer = r.getByte();
    e->graphic = graphic & ~kEquipHueFollows;
    e->hue = (graphic & kEquipHueFollows) ? r.getShort() : 0;
    if (r.error()) {
        MVReport::warning("PacketManager::handleMobileIncoming: equipment entry cut short; the list ends there.\n");
        return false;
    }
    return true;
}

// Puts one listed item on the mobile: the item known under its serial is taken out of the world
// and reused, else a new one is made. Entries that cannot name a worn item are skipped.
void EquipEntryOn(CMobile* mobile, const EquipEntry& e) {
    if (!(e.serial & kItemSerialFlag) || e.serial == mobile->serial || IsPlayerSerial(e.serial)) {
        MVReport::warning(
            "PacketManager::handleMobileIncoming: equipment 0x%08x of mobile 0x%08x is no item; skipped.\n", e.serial,
            mobile->serial);
        return;
    }
    CObj* known = CObjectManager::FindObject(e.serial);
    if (known && known->IsMobile()) {
        MVReport::warning("PacketManager::handleMobileIncoming: equipment 0x%08x names a mobile; skipped.\n", e.serial);
        return;
    }
    CItemObj* item = nullptr;
    if (known) {
        item = static_cast<CItemObj*>(known);
        if (!item->notPlaced) item->RemoveFromWorld();
    } else if (IsContainerGraphic(e.graphic)) {
        item = new CContainerObj(e.serial, e.graphic, 0);
    } else {
        item = NewDynamicObj(e.serial, e.graphic, 0);
    }
    item->hue = NormalizeHue(e.hue);
    item->Equip(mobile, e.layer);
}

// The fields that 0x77 and 0x78 share, in their order.
struct MobileFields {
    uint32_t serial = 0;
    uint16_t body = 0, x = 0, y = 0, hue = 0;
    int8_t z = 0;
    uint8_t direction = 0, flags = 0, notoriety = 0;
};
MobileFields ReadMobileFields(MessageReader& r) {
    MobileFields f;
    f.serial = r.getLong();
    f.body = r.getShort();
    f.x = r.getShort();
    f.y = r.getShort();
    f.z = r.getSignedByte();
    f.direction = r.getByte();
    f.hue = r.getShort();
    f.flags = r.getByte();
    f.notoriety = r.getByte();
    return f;
}

}  // namespace

namespace PacketManager {

void handleWorldItem(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t rawSerial = r.getLong();
    const uint16_t rawGraphic = r.getShort();
    const int8_t graphicOffset = (rawGraphic & kOffsetFollows) ? int8_t(r.getByte()) : 0;
    const uint16_t amount = (rawSerial & kAmountFollows) ? r.getShort() : 1;
    const uint16_t rawX = r.getShort();
    const uint16_t rawY = r.getShort();
    uint8_t direction = (rawX & kDirectionFollows) ? r.getByte() : 0;
    const int8_t z = r.getSignedByte();
    const uint16_t hue = (rawY & kHueFollows) ? r.getShort() : 0;
    const uint8_t flags = (rawY & kFlagsFollow) ? r.getByte() : 0;
    if (r.error()) return Cut("handleWorldItem", message);
    if (!PlayerExists("handleWorldItem")) return;

    const uint32_t serial = rawSerial & ~kAmountFollows;
    if (IsPlayerSerial(serial)) return;  // the player never comes through this message
    // An item's direction byte is its light id; a mobile's is a facing.
    if (!(serial & kItemSerialFlag)) direction = MobileDirection(direction);
    CObjectManager::HandleMove(serial, rawGraphic & ~kOffsetFollows, graphicOffset, amount, rawX & ~kDirectionFollows,
                               rawY & ~(kHueFollows | kFlagsFollow), z, direction, hue, flags);
}

void handleDeleteObject(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    if (r.error()) return Cut("handleDeleteObject", message);
    // The lifted item is in no list of the world: its serial alone ends the held state.
    HeldItemDeleted(serial);
    CObj* object = CObjectManager::FindObject(serial);
    if (!object || IsPlayerSerial(serial)) return;
    // A dying mobile stays until its death animation ends.
    if (object->IsMobile() && IsInDeathTable(0, serial)) return;
    if (pPlayerObject && object == pPlayerObject->Layer(0)) EndHeldItem("the item in the held slot was deleted");
    // Its picture's end may have moved or released the item.
    object = CObjectManager::FindObject(serial);
    if (!object) return;
    KeepBarks(object);
    CObjectManager::DeferRelease(object);
}

void handleMobileMoving(MessageView message, CClientSock&) {
    MessageReader r(message);
    const auto [serial, body, x, y, hue, z, direction, flags, notoriety] = ReadMobileFields(r);
    if (r.error()) return Cut("handleMobileMoving", message);
    if (!PlayerExists("handleMobileMoving")) return;

    CObj* object = CObjectManager::FindObject(serial);
    if (!object) return;  // a mobile comes first with 0x78
    if (CMobile* m = AsMobile(object)) m->SetNotoriety(notoriety);
    if (IsPlayerSerial(serial))
        TakePlayerFlags(flags);
    else
        CObjectManager::HandleMove(serial, body, 0, 0, x, y, z, MobileDirection(direction), hue, flags);
}

void handleMobileIncoming(MessageView message, CClientSock& connection) {
    MessageReader r(message);
    const auto [serial, body, x, y, hue, z, direction, flags, notoriety] = ReadMobileFields(r);
    if (r.error()) return Cut("handleMobileIncoming", message);
    if (!PlayerExists("handleMobileIncoming")) return;

    const bool wasKnown = CObjectManager::FindObject(serial) != nullptr;
    const bool isPlayer = IsPlayerSerial(serial);
    if (isPlayer)
        TakePlayerFlags(flags);
    else
        CObjectManager::HandleMove(serial, body, 0, 0, x, y, z, MobileDirection(direction), hue, flags);

    // The move may have released it (out of range), or it may be an item under a mobile's message.
    CMobile* mobile = AsMobile(CObjectManager::FindObject(serial));
    if (!mobile) return;
    const bool wasInList = mobile->inList != 0;
    mobile->RemoveFromDrawList();
    mobile->SetNotoriety(notoriety);

    EquipEntry e;
    while (NextEquipEntry(r, &e)) {
        EquipEntryOn(mobile, e);
        // Each step may change the world under the mobile: it is looked up again.
        mobile = AsMobile(CObjectManager::FindObject(serial));
        if (!mobile) return;
    }
    if (wasInList) mobile->AddToDrawList();

    if (g_settings.ShowIncomingNames && !wasKnown && !(flags & kMobileHiddenFlag) && mobile->graphic != 0 && !isPlayer) {
        uint8_t m[8];
        const size_t n = buildClickObject(m, sizeof m, serial);
        if (n) connection.sendPacket(m, n);
    }
}

void handleCorpseEquipment(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    if (r.error()) return Cut("handleCorpseEquipment", message);
    CObj* object = CObjectManager::FindObject(serial);
    if (!object || !object->IsCorpse()) return;
    CCorpse* corpse = static_cast<CCorpse*>(object);
    for (int32_t i = 0; i < kCorpseEntries && r.remaining() > 0; ++i) {
        const uint8_t layer = r.getByte();
        if (layer == 0) break;
        const uint32_t item = r.getLong();
        if (r.error()) {
            MVReport::warning("PacketManager::handleCorpseEquipment: entry %d cut short; the list ends there.\n", i);
            break;
        }
        corpse->SetLayerSerial(layer, item);  // a layer outside the table is logged and skipped
    }
}

void handleDeathAnimation(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint32_t corpseSerial = r.getLong();
    const uint32_t flag = r.getLong();
    if (r.error()) return Cut("handleDeathAnimation", message);
    // The player's death comes with its own message: releasing the player at the animation's end
    // would leave the session without one.
    if (IsPlayerSerial(serial)) {
        MVReport::warning("PacketManager::handleDeathAnimation: names the player 0x%08x; ignored.\n", serial);
        return;
    }
    if (CMobile* m = AsMobile(CObjectManager::FindObject(serial))) m->Die(corpseSerial, flag == 0 ? 1 : 0);
}

void handlePersonalLight(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint8_t level = r.getByte();
    if (r.error()) return Cut("handlePersonalLight", message);
    if (CObj* object = CObjectManager::FindObject(serial)) object->SetPersonalLight(level);
}

}  // namespace PacketManager

void InstallObjectMessages() {
    using namespace ObjectMessageIds;
    PacketManager::SetHandler(kWorldItem, &PacketManager::handleWorldItem);
    PacketManager::SetHandler(kDeleteObject, &PacketManager::handleDeleteObject);
    PacketManager::SetHandler(kMobileMoving, &PacketManager::handleMobileMoving);
    PacketManager::SetHandler(kMobileIncoming, &PacketManager::handleMobileIncoming);
    PacketManager::SetHandler(kCorpseEquipment, &PacketManager::handleCorpseEquipment);
    PacketManager::SetHandler(kDeathAnimation, &PacketManager::handleDeathAnimation);
    PacketManager::SetHandler(kPersonalLight, &PacketManager::handlePersonalLight);
}
