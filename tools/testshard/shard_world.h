// The test server's world after the game login: the player's cell, facing and walk sequence kept
// by the server's own walk model, the shard's items and mobiles, and a named script that decides
// how walk requests are answered (at once, delayed, held, one ack dropped, ...) and what the world
// sends of its own (a patroller's steps, a death, teleports, forced steps, target requests).
//
// It runs without sockets: a test hands it each whole client message with the time and sends back
// what it returns; the socket server does the same after the game connection's 0x1B. Every
// decision goes to the log with its reason. Single-threaded: one caller at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testshard {

class WalkModel;

// The scripts (shard_world.cpp has the table): how walks are answered and what the world does.
//   walkabout        acks at once; the course's doorway (1035, 980) is closed (0x21); the 12th ack
//                    is lost (the client's resync is answered with 0x20); the patroller walks; the
//                    teleporter at the course's south-east corner (1039, 999) sends the player back
//                    to the start, and a target request (0x6C) follows it; the player's light.
//   at-once          acks at once, nothing else.
//   delayed          every ack 250 ms after its request.
//   held             acks held until four wait or 1000 ms after the first held one.
//   drop-ack         the 2nd ack is lost.
//   unsent-sequence  the 2nd ack names a sequence never sent (its own + 128).
//   closed-doorway   the doorway rejects.
//   forced           0x97 at 500 ms (a turn) and 1000 ms (a move), never with a walk unanswered.
//   pathfind         nineteen 0x38 at 100 ms.
//   follow           0x15 at 100 ms: the player follows the standing mobile.
//   target           0x6C at 100 ms; the reply is answered by 0x99, that one's by 0xB4.
//   death            the patroller walks; the dying mobile dies at 500 ms (0xAF, its corpse by
//                    0x1A, 0x89, 0x1D).
//   items            acks at once; the item world of item_model.h answers use, lift, drop and
//                    equip, and its typed commands ("refuse N", "bounce", "refill", ...).
//   speech           acks at once; speech is echoed and the mobile by the player talks
//                    (shard_speech.h has its typed commands).
//   character        acks at once; the status, paperdoll and war-mode answers and the combat and
//                    status commands of shard_character.h.
//   play             the world scripts/run serves: acks at once, the patroller walks, the items
//                    world and the speech world joined (a typed line the speaker does not answer
//                    goes on to the item and world commands). A later subsystem adds its part to
//                    the world's pieces (WorldPieces in shard_world.cpp) and turns it on here.
//   create           the world after a character creation (shard_create.h): acks at once, the
//                    items and speech of play, the player entering at the new character's city.
//   messenger        the play world with greeting cards: 0xBB with the player's serial and
//                    messenger id 4242 after entering, a second one 3 s later; a card the player
//                    gives (0xBB) or the typed "card" is answered by the standing mobile's 0xBB
//                    (messenger id 7).
//   audio            the surroundings (shard_audio.h): the patroller about, the items, and the typed
//                    weather, light, time, music, ambient, sound, drag and hostile commands.
//   commerce         the items and speech of play with a vendor, a trade partner and a dye tub
//                    (commerce_model.h has its answers and typed commands).
//   dialogs          acks at once; the speech part (its tips) and the server's windows of
//                    shard_dialogs.h on typed commands, their answers decoded into the log.
//   spellbook        the play world's items and speech with spell_model.h: the book of 12 spells
//                    and the map in the backpack, the walk keys, the quest arrow, the map's
//                    edit policy and the hostile commands.
// Every script enters with a 0x20 onto the course's start (kCourseStartX, kCourseStartY of
// forge/shard_files.h) and sends 0x1A/0x78 for what is within 18 tiles, 0x1D for what leaves.
// Typed speech commands do the timed events on demand: "teleport", "push" or "push D" (a forced
// step), "pathfind", "follow", "unfollow", "target", "multi", "objects", "die", "light"; and in
// every script "flood KIND N", N messages of one kind at once (shard_flood.h).

// The world's named scripts ("walkabout" first), for usage texts and tests.
std::vector<std::string> ShardWorldScriptNames();
bool IsShardWorldScript(const std::string& name);
// The player's greeting card (0xBB) with which a script answers the client's own card before the
// world-entry completion (0x55), which it then holds for the messenger link (messenger_wait.h);
// empty: the script sends no card before entering.
std::vector<uint8_t> CardBeforeEntry(const std::string& script, uint32_t playerSerial);

class ShardWorld {
  public:
    // The forged install folder (its map/statics/tiledata), the script by name ("walkabout", ...).
    ShardWorld(const std::string& installDir, const std::string& script);
    ~ShardWorld();
    ShardWorld(const ShardWorld&) = delete;
    ShardWorld& operator=(const ShardWorld&) = delete;

    // Where Enter puts the player in place of the course's start (a created character's city).
    void SetStart(int32_t x, int32_t y);
    // What the world sends right after the game login completes (the first view, a teleport).
    std::vector<std::vector<uint8_t>> Enter(uint32_t now);
    // The client's whole message (id first) at time now (ms): the whole messages to send back.
    std::vector<std::vector<uint8_t>> Receive(const uint8_t* data, size_t size, uint32_t now);
    // What the world sends of its own at time now (patroller steps, the death, delayed acks...).
    std::vector<std::vector<uint8_t>> Tick(uint32_t now);
    const std::vector<std::string>& Log() const;  // one line per decision, with its reason
    // Each log line is also appended to this file, with its time (empty: none).
    void SetLogFile(const std::string& path);
    // The line to log once the connection has taken every byte of what the latest Receive returned
    // (a flood's end on the wire), taken once; empty: none.
    std::string TakeAfterSend();
    void Note(uint32_t now, const std::string& line);  // a log line at time now

    // The server's side of the walk, for tests.
    int32_t playerX() const;
    int32_t playerY() const;
    int32_t playerZ() const;
    uint8_t facing() const;
    uint8_t expectedSequence() const;
    // The walk keys the client's requests carried, in order.
    const std::vector<uint32_t>& walkKeys() const;
    // The world's serials, for tests and scripts.
    uint32_t playerSerial() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace testshard
