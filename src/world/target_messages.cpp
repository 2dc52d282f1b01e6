/*
 * Runs a server target request from its arrival to the reply. A handler reads the whole message
 * first, then stores the request, installs sendTargetObject as the reply function and turns target
 * mode on; the placement requests load the preview last. The pick or the cancel sends one target
 * message and then ends the mode. The request's type, cursor id and flag live in the shared
 * CurrentTargetRequest, so replies must be built before EndTarget resets the flag.
 */
#include "world/target_messages.h"

#include <algorithm>
#include <vector>

#include "core/app/mv_report.h"
#include "net/client_sock.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/draw_item.h"
#include "world/multi_preview.h"
#include "world/obj.h"
#include "world/targeting.h"

namespace {

constexpr uint8_t kMultiTarget = 0x99;
constexpr uint8_t kTargetObjectList = 0xB4;
constexpr size_t kObjectListEntryBytes = 10;  // five 16-bit values

// A request's common part: target mode on, sendTargetObject answers. A new request replaces the
// one in progress.
void BeginServerTarget(uint8_t type, uint32_t cursorId) {
    // The flag is not set here, because only 0x6C carries one; handleTarget stores it before
    // calling.
    TargetRequest& request = CurrentTargetRequest();
    request.type = type;
    request.cursorId = cursorId;
    // Installed before the mode goes on, so a reply function is in place by the time the mouse is
    // told.
    SetTargetReply(&PacketManager::sendTargetObject);
    EnterTargetMode();
}

// Cursor id and flag are not parameters: the reply takes them from the stored request. Nothing is
// sent when the build returns 0 or there is no connection, yet the callers end target mode all the
// same.
void SendTarget(uint8_t type, uint32_t serial, uint16_t x, uint16_t y, uint16_t z, uint16_t graphic) {
    uint8_t message[32];
    const size_t n = PacketManager::buildTarget(message, sizeof message, type, serial, x, y, z, graphic);
    if (n && g_clientSock) g_clientSock->sendPacket(message, n);
}

// Must follow SendTarget, since the reply echoes the flag cleared here. The stored type and cursor
// id stay until the next request overwrites them.
void EndTarget() {
    SetTargetReply(nullptr);
    LeaveTargetMode();
    CurrentTargetRequest().flag = 0;
}

}  // namespace

namespace PacketManager {

void handleTarget(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t type = r.getByte();
    const uint32_t cursorId = r.getLong();
    const uint8_t flag = r.getByte();
    // Checked once after all fields and before anything is stored, so a short message leaves a
    // request in progress untouched.
    if (r.error()) {
        MVReport::error("PacketManager::handleTarget: message of %u bytes too short, skipped.\n",
                        unsigned(message.size));
        return;
    }
    CurrentTargetRequest().flag = flag;
    BeginServerTarget(type, cursorId);
}

void handleMultiTarget(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t type = r.getByte();
    const uint32_t cursorId = r.getLong();
    // Skips twelve bytes that are not used: one 32-bit value and four 16-bit ones.
    r.skip(4 + 4 * 2);
    const uint16_t multiId = r.getShort();
    const int16_t x = r.getSignedShort(), y = r.getSignedShort(), z = r.getSignedShort();
    if (r.error()) {
        MVReport::error("PacketManager::handleMultiTarget: message of %u bytes too short, skipped.\n",
                        unsigned(message.size));
        return;
    }
    // The flag of an earlier 0x6C stays: the reply echoes it.
    BeginServerTarget(type, cursorId);
    // Without a preview the request still stands and the player can pick; only the picture is
    // absent.
    if (CMultiPreview* preview = CMultiPreview::instance()) preview->LoadMulti(multiId, x, y, z);
}

void handleTargetObjectList(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t type = r.getByte();
    const uint32_t cursorId = r.getLong();
    const int16_t x = r.getSignedShort(), y = r.getSignedShort(), z = r.getSignedShort();
    const uint16_t count = r.getShort();
    if (r.error()) {
        MVReport::error("PacketManager::handleTargetObjectList: message of %u bytes too short, skipped.\n",
                        unsigned(message.size));
        return;
    }
    // Only whole entries that are there: a count past the message end is cut to them.
    const uint64_t present = r.remaining() / kObjectListEntryBytes;
    // For example, 5 entries announced with 34 bytes left: 34 / 10 gives 3 whole entries, so 3 are
    // taken and the last 4 bytes are ignored.
    const uint64_t taken = std::min<uint64_t>(count, present);
    if (taken < count)
        MVReport::warning("PacketManager::handleTargetObjectList: %u entries announced, %u present.\n", unsigned(count),
                          unsigned(taken));
    std::vector<PreviewObjectRecord> records(static_cast<size_t>(taken));
    for (PreviewObjectRecord& e : records) {
        e.graphic = r.getShort();
        e.hue = r.getShort();
        e.x = r.getSignedShort();
        e.y = r.getSignedShort();
        e.z = r.getSignedShort();
    }
    BeginServerTarget(type, cursorId);
    if (CMultiPreview* preview = CMultiPreview::instance()) preview->LoadObjList(records, x, y, z);
}

void sendTargetObject(CDrawItem* picked) {
    // Returns before EndTarget, so target mode and the reply function stay and the player can pick
    // again.
    if (!picked) return;
    LastTarget& last = LastTargetState();
    // The message fields are 16 bits wide, so a negative height goes out as its two's complement:
    // -5 becomes 0xFFFB. The last target keeps the full signed values.
    const uint16_t x = uint16_t(picked->locX), y = uint16_t(picked->locY), z = uint16_t(picked->z);
    if (picked->IsLand()) {
        last = LastTarget{};
        last.kind = LastTarget::kLand;
        last.x = picked->locX, last.y = picked->locY, last.z = picked->z;
        SendTarget(1, 0, x, y, z, 0);
    } else if (picked->IsObj() && picked->IsDynamic()) {
        auto* o = static_cast<CItemObj*>(picked);
        if (!o->IsPlayer()) {
            // Read before last is reset, or the comparison below would have nothing to compare
            // with. Picking the same mobile twice running calls ShowTarget only the first time; a
            // land or static pick in between makes it count as new again.
            const uint32_t previous = last.kind == LastTarget::kObject ? last.serial : 0xFFFFFFFF;
            last = LastTarget{};
            last.kind = LastTarget::kObject;
            last.serial = o->serial;
            if (o->IsMobile() && o->serial != previous) Targeting().ShowTarget(o->serial);
        }
        // Outside the player test: the player is answered like any other object, but the last
        // target stays as it was.
        SendTarget(0, o->serial, x, y, z, o->graphic);
    } else {
        // A static object (or another drawn thing without a serial): a location with its graphic.
        const uint16_t graphic = picked->IsObj() ? static_cast<CObj*>(picked)->graphic : 0;
        last = LastTarget{};
        last.kind = LastTarget::kStatic;
        last.x = picked->locX, last.y = picked->locY, last.z = picked->z;
        last.graphic = graphic;
        SendTarget(1, 0, x, y, z, graphic);
    }
    EndTarget();
}

void sendTargetCancel() {
    // Type and serial are 0 here; the coordinates 0xFFFF are what mark the cancel. The last target
    // is not touched.
    SendTarget(0, 0, 0xFFFF, 0xFFFF, 0, 0);
    EndTarget();
    SetNameWaitingField(nullptr);  // no field waits for a name any more
}

}  // namespace PacketManager

void InstallTargetMessages() {
    PacketManager::SetHandler(PacketManager::kTarget, &PacketManager::handleTarget);
    PacketManager::SetHandler(kMultiTarget, &PacketManager::handleMultiTarget);
    PacketManager::SetHandler(kTargetObjectList, &PacketManager::handleTargetObjectList);
}
