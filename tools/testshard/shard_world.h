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

// The world's named scripts ("walkabout" first), for usage texts and tests.
std::vector<std::string> ShardWorldScriptNames();
bool IsShardWorldScript(const std::string& name);

class ShardWorld {
  public:
    // The forged install folder (its map/statics/tiledata), the script by name ("walkabout", ...).
    ShardWorld(const std::string& installDir, const std::string& script);
    ~ShardWorld();
    ShardWorld(const ShardWorld&) = delete;
    ShardWorld& operator=(const ShardWorld&) = delete;

    // What the world sends right after the game login completes (the first view, a teleport).
    std::vector<std::vector<uint8_t>> Enter(uint32_t now);
    // The client's whole message (id first) at time now (ms): the whole messages to send back.
    std::vector<std::vector<uint8_t>> Receive(const uint8_t* data, size_t size, uint32_t now);
    // What the world sends of its own at time now (patroller steps, the death, delayed acks...).
    std::vector<std::vector<uint8_t>> Tick(uint32_t now);
    const std::vector<std::string>& Log() const;  // one line per decision, with its reason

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
