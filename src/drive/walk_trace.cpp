/*
 * Logs the walk from both sides: the server's walk messages as they arrive, and the client's step
 * requests, resyncs and position as seen in its walk state. Traced stands in front of the saved
 * handlers, while Look compares the current state with what the shared trace remembers and logs
 * the differences. Look sees only what is there when it is called, so a step queued and removed
 * between two calls goes unlogged. Traced therefore calls it on both sides of the handler.
 */
#include "drive/walk_trace.h"

#include <cstdio>
#include <string>

#include "core/app/mv_report.h"
#include "net/message_dispatch.h"
#include "net/message_reader.h"
#include "world/mobile.h"
#include "world/player_movement.h"

namespace WalkTrace {
namespace {

constexpr uint8_t kTraced[] = {0x20, 0x21, 0x22, 0x38, 0x97};
constexpr size_t kRemembered = 8;  // queued steps already told (a queue holds 4)

// The sequence is one byte and comes round again, so the tick and direction are kept with it to
// tell a new step from an older one of the same number.
struct Told {
    uint8_t sequence = 0;
    uint32_t tick = 0;
    uint8_t direction = 0;
};

// While placed is false the remembered position counts as unknown, so the first Look that finds a
// player logs a position even at 0,0,0.
struct Trace {
    bool active = false;
    MessageHandler before[256] = {};
    Told told[kRemembered];
    size_t toldNext = 0;
    bool resyncSent = false;
    bool placed = false;
    int32_t x = 0, y = 0, z = 0, facing = 0;
};

Trace& T() {
    static Trace t;
    return t;
}

// The line holds the server's numbers and names: an argument, never the format.
void Log(const std::string& line) { MVReport::outputText("WalkTrace: %s\n", line.c_str()); }

// Reads the state at the moment of the call, so the point where a caller builds its line decides
// whether it shows the state before or after a change.
std::string Place() {
    CPlayerMobile* p = pPlayerObject;
    if (!p) return "no player";
    const WalkState& w = Walk();
    char text[160];
    std::snprintf(text, sizeof text, "player at %d,%d,%d facing %d; %d queued, %d unacknowledged%s", int(p->locX),
                  int(p->locY), int(p->z), int(p->direction & 7), int(w.count), int(UnacknowledgedSteps()),
                  IsWalkResyncing() ? ", resynchronising" : "");
    return text;
}

// What a traced message says, read before its handler runs.
std::string Describe(MessageView m) {
    MessageReader in(m);
    char text[160];
    switch (m.id()) {
        case 0x20: {
            const uint32_t serial = in.getLong();
            in.skip(6);  // body, a byte, hue, flags
            const uint16_t x = in.getShort(), y = in.getShort();
            in.skip(2);
            const uint8_t direction = in.getByte();
            const int8_t z = in.getSignedByte();
            std::snprintf(text, sizeof text, "0x20 the player 0x%08X placed at %u,%u,%d facing %u", unsigned(serial),
                          unsigned(x), unsigned(y), int(z), unsigned(direction & 7));
            break;
        }
        case 0x21: {
            const uint8_t sequence = in.getByte();
            const uint16_t x = in.getShort(), y = in.getShort();
            const uint8_t direction = in.getByte();
            const int8_t z = in.getSignedByte();
            std::snprintf(text, sizeof text, "0x21 the step of sequence %u is rejected: back to %u,%u,%d facing %u",
                          unsigned(sequence), unsigned(x), unsigned(y), int(z), unsigned(direction & 7));
            break;
        }
        case 0x22: {
            const uint8_t sequence = in.getByte();
            const uint8_t notoriety = in.getByte();
            std::snprintf(text, sizeof text, "0x22 the step of sequence %u is acknowledged (notoriety %u)",
                          unsigned(sequence), unsigned(notoriety));
            break;
        }
        case 0x38: {
            const uint16_t x = in.getShort(), y = in.getShort();
            // The height is 16 bits wide here, against one signed byte in 0x20 and 0x21.
            const int16_t z = in.getSignedShort();
            std::snprintf(text, sizeof text, "0x38 a path to %u,%u,%d is asked for", unsigned(x), unsigned(y), int(z));
            break;
        }
        case 0x97: {
            const uint8_t direction = in.getByte();
            // Printed whole in hex, not masked to the low three bits as elsewhere: 0x83 stays 0x83
            // instead of becoming 3.
            std::snprintf(text, sizeof text, "0x97 the player is moved in direction 0x%02X", unsigned(direction));
            break;
        }
        default:
            std::snprintf(text, sizeof text, "0x%02X", unsigned(m.id()));
            break;
    }
    std::string s = text;
    // One test after the switch serves all the cases; a line marked this way may show values the
    // message did not hold.
    if (in.error()) s += " (cut short)";
    return s;
}

void Traced(MessageView message, CClientSock& connection) {
    Trace& t = T();
    Look();  // the requests queued before it come first
    // The text is made before the handler and the place after it, so the logged line pairs what
    // the server said with the state the handler left.
    const std::string said = Describe(message);
    if (MessageHandler h = t.before[message.id()]) h(message, connection);
    Log(said + " -> " + Place());
    // Logs what the handler itself changed now, ahead of any later message.
    Look();
}

bool WasTold(const StepQueueEntry& e) {
    for (const Told& k : T().told)
        if (k.sequence == e.sequence && k.tick == e.tick && k.direction == e.direction) return true;
    return false;
}

}  // namespace

void Start() {
    Trace& t = T();
    // Hooking twice would store Traced as the handler to forward to, and it would call itself
    // endlessly.
    if (t.active) return;
    t = Trace{};
    t.active = true;
    for (uint8_t id : kTraced) {
        t.before[id] = PacketManager::HandlerFor(id);
        PacketManager::SetHandler(id, &Traced);
    }
    // Takes the flag as it stands, so a resync already under way is not logged as a new one.
    t.resyncSent = Walk().resyncSent;
    MVReport::outputText("WalkTrace: tracing the walk (%s)\n", Place().c_str());
}

void Stop() {
    Trace& t = T();
    if (!t.active) return;
    // Only ids still pointing at Traced are given back; a later replacement keeps its place.
    for (uint8_t id : kTraced)
        if (PacketManager::HandlerFor(id) == &Traced) PacketManager::SetHandler(id, t.before[id]);
    t = Trace{};
}

bool Active() { return T().active; }

void Look() {
    Trace& t = T();
    if (!t.active) return;
    const WalkState& w = Walk();
    // The count says how many entries are in use, and kQueue caps the index whatever the count
    // holds.
    for (int32_t i = 0; i < w.count && i < WalkState::kQueue; ++i) {
        const StepQueueEntry& e = w.entries[i];
        if (WasTold(e)) continue;
        t.told[t.toldNext] = {e.sequence, e.tick, e.direction};
        // The oldest entry is overwritten first. The ring must stay longer than the queue, or a
        // step still waiting would be forgotten and logged again at the next call.
        t.toldNext = (t.toldNext + 1) % kRemembered;
        char text[120];
        std::snprintf(text, sizeof text, "request sequence %u direction %u%s (%s, to z %d)", unsigned(e.sequence),
                      unsigned(e.direction & 7), e.run ? " running" : "", e.isMove() ? "a step" : "a turn", int(e.z));
        Log(std::string(text) + " -> " + Place());
    }
    // Logs only the change from clear to set; copying the flag on the next line lets a later
    // resync be logged once the flag has been seen clear.
    if (w.resyncSent && !t.resyncSent) Log("resync sent (0x22 0 0) -> " + Place());
    t.resyncSent = w.resyncSent;
    CPlayerMobile* p = pPlayerObject;
    if (!p) return;
    const int32_t x = p->locX, y = p->locY, z = p->z, facing = p->direction & 7;
    // A turn on the spot counts as a change: facing 2 to 3 on the same cell logs a line. Bits of
    // the direction above the low three do not.
    if (!t.placed || x != t.x || y != t.y || z != t.z || facing != t.facing) {
        t.placed = true;
        t.x = x, t.y = y, t.z = z, t.facing = facing;
        Log("position: " + Place());
    }
}

}  // namespace WalkTrace
