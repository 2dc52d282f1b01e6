/*
 * Turns the server's position, path, follow and group messages into calls on the walk code and the
 * player object. Each handler reads its whole message first, then drops it with a log line if it
 * was short or no player exists, so a bad message changes no state. Rejections, acknowledgements
 * and forced steps go on to the step queue, which keeps the sequence numbers and decides when to
 * resynchronise. A path request takes a longer way: the walk code limits how often it acts and
 * calls back through the path sink defined here, which runs the search and starts the walker.
 * InstallPositionMessages connects both the sink and the handlers.
 */
#include "world/position_messages.h"

#include "core/app/mv_report.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"

namespace {
constexpr uint8_t kMoveReject = 0x21, kMoveAck = 0x22, kMovePlayer = 0x97, kPathfind = 0x38, kFollow = 0x15,
                  kGroup = 0x39;
constexpr uint16_t kPositionBarkHue = 0, kPositionBarkFont = 3;
constexpr int32_t kMapWidth = 6144, kMapHeight = 4096;
// Bits 3-6 of a direction byte mean nothing: a byte with one set is no direction.
constexpr uint8_t kDirectionJunk = 0x78;

// Accepts null, so the result of an object lookup can be passed straight in and an unknown object
// shows nothing.
void Bark(CObj* over, const char* text) {
    if (over) over->AddBark(text, kPositionBarkHue, kPositionBarkFont, nullptr, false);
}

// The player, or null with the message logged as skipped.
CPlayerMobile* PlayerFor(const char* handler) {
    if (!pPlayerObject) MVReport::warning("%s: no player yet; skipped.\n", handler);
    return pPlayerObject;
}

// The server's path request walks through the path module.
class PathRequestWalker final : public WalkPathSink {
  public:
    bool WalkPathTo(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t x, int32_t y, int32_t z, int32_t limit,
                    int32_t tolerance, int32_t facing) override {
        // The search frees the nodes of the previous one and ends a walk standing on them, so the
        // old path is gone even when no new one is found.
        PathNode* goal = PathManager::FindPath(fromX, fromY, fromZ, x, y, z, limit, tolerance);
        return goal && BeginPathWalk(goal, facing);
    }
    void StopPathWalk() override { EndPathWalk(); }
};
PathRequestWalker g_pathWalker;

// Checked once after all the reads of a message; the values read must not be used before it.
bool Cut(const MessageReader& r, const char* handler) {
    if (!r.error()) return false;
    MVReport::error("%s: short message; skipped.\n", handler);
    return true;
}
}  // namespace

namespace PacketManager {

void handleMoveReject(MessageView message, CClientSock&) {
    static const char* kName = "PacketManager::handleMoveReject";
    MessageReader r(message);
    const uint8_t sequence = r.getByte();
    const uint16_t x = r.getShort(), y = r.getShort();
    const uint8_t direction = r.getByte();
    const int8_t z = r.getSignedByte();
    if (Cut(r, kName)) return;
    CPlayerMobile* p = PlayerFor(kName);
    if (!p) return;
    // The coordinates are unsigned, so only the upper bounds need testing: 6143, 4095 is the last
    // cell accepted.
    if (x >= kMapWidth || y >= kMapHeight) {
        MVReport::error("%s: (%u, %u) lies off the map; skipped.\n", kName, unsigned(x), unsigned(y));
        return;
    }
    // A byte sequence can never be -1, the value that means the centre is already set, so this
    // call moves the centre as well as the player. It also empties the step queue and lets walking
    // resume after a resync.
    SetPlayerPosition(sequence, x, y, z);
    // Only the facing is kept: 0x83 gives 3.
    p->direction = direction & 7;
}

void handleMoveAck(MessageView message, CClientSock&) {
    static const char* kName = "PacketManager::handleMoveAck";
    MessageReader r(message);
    const uint8_t sequence = r.getByte();
    const uint8_t notoriety = r.getByte();
    if (Cut(r, kName)) return;
    CPlayerMobile* p = PlayerFor(kName);
    if (!p) return;
    // Any byte is kept: the scene reads it through its bounded notoriety accessor.
    p->SetNotoriety(notoriety);
    // A sequence other than the oldest waiting step's starts a resync; the notoriety above is kept
    // either way.
    HandleWalkAck(sequence);
}

void handleMovePlayer(MessageView message, CClientSock&) {
    static const char* kName = "PacketManager::handleMovePlayer";
    MessageReader r(message);
    const uint8_t direction = r.getByte();
    if (Cut(r, kName) || !PlayerFor(kName)) return;
    // The high bit passes and the walk code masks it off: 0x83 steps in direction 3, while 0x0b
    // has bit 3 set and is skipped.
    if (direction & kDirectionJunk) {
        MVReport::error("%s: direction byte 0x%02x is no direction; skipped.\n", kName, unsigned(direction));
        return;
    }
    HandleForcedStep(direction);
}

void handlePathfind(MessageView message, CClientSock&) {
    static const char* kName = "PacketManager::handlePathfind";
    MessageReader r(message);
    const int16_t x = r.getSignedShort(), y = r.getSignedShort(), z = r.getSignedShort();
    if (Cut(r, kName) || !PlayerFor(kName)) return;
    PathfindTo(x, y, z);
}

void handleFollow(MessageView message, CClientSock&) {
    static const char* kName = "PacketManager::handleFollow";
    MessageReader r(message);
    const uint32_t follower = r.getLong(), followed = r.getLong();
    if (Cut(r, kName)) return;
    CPlayerMobile* p = PlayerFor(kName);
    if (!p) return;
    if (follower == 0 || followed == 0) {
        Barks().SetSpeakerName("YOU");
        Bark(p, "No longer following.");
        p->following = 0;
        Walk().acknowledgedOnly = false;
    }
    CObj* o = CObjectManager::FindObject(followed);
    // An object the client does not know starts no following.
    if (!o) return;
    Barks().SetSpeakerName("???");
    Bark(o, "Now following.");
    // The followed serial and distance, as the game view's follow click keeps them, so that
    // following walks toward this object and not one named earlier.
    p->following = 1;
    p->followSerial = followed;
    // Offsets run from the followed object to the player: a player at x 100 and an object at 103
    // give -3.
    p->followDX = p->locX - o->locX;
    p->followDY = p->locY - o->locY;
    // While the server leads, a step is shown only once the server took it.
    Walk().acknowledgedOnly = true;
}

void handleGroup(MessageView message, CClientSock&) {
    static const char* kName = "PacketManager::handleGroup";
    MessageReader r(message);
    const uint32_t first = r.getLong(), second = r.getLong();
    if (Cut(r, kName)) return;
    CPlayerMobile* p = PlayerFor(kName);
    if (!p) return;
    // A nonzero first serial reports a joining, shown only when it is the player's own and drawn
    // over the second object. With first zero, second 1 or 0 picks one of the two texts below, and
    // any other value ends here.
    if (first != 0 || (second != 0 && second != 1)) {
        if (first == p->serial) Bark(CObjectManager::FindObject(second), "Now grouped.");
        return;
    }
    Bark(p, second == 1 ? "Removed from group." : "Illegal group.");
}

}  // namespace PacketManager

void InstallPositionMessages() {
    // The walk code keeps this pointer, so the walker is a static object that outlives every
    // request.
    SetWalkPathSink(&g_pathWalker);
    PacketManager::SetHandler(kMoveReject, &PacketManager::handleMoveReject);
    PacketManager::SetHandler(kMoveAck, &PacketManager::handleMoveAck);
    PacketManager::SetHandler(kMovePlayer, &PacketManager::handleMovePlayer);
    PacketManager::SetHandler(kPathfind, &PacketManager::handlePathfind);
    PacketManager::SetHandler(kFollow, &PacketManager::handleFollow);
    PacketManager::SetHandler(kGroup, &PacketManager::handleGroup);
}
