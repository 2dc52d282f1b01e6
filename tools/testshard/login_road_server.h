// The test server's login road, played reactively over TestShard's connections from a shard
// description: the login server on 127.0.0.1 answers each account login by the account's state
// (or refuses it: bad password reason 0, else the state), sends the server list with a fresh key
// byte that the next account login must carry, and relays to the chosen server with the run's key
// (address 0 for a full one, a closed port for a dead one). The game server on 127.0.0.2 checks
// the seed and the game login, sends the characters, checks the play request, sends the entry
// point, waits for the status and version requests the entry sends, completes the login and
// asks for both versions; it answers deletions, echoes pings and records the disconnect. Every
// step goes to the report log (never a password, never a key).
//
// A variant (a script, chosen by name) changes one answer so that each way the road can go is
// playable: each refusal, no servers, an error message, a delete refusal, the older combined
// list, a relay to the login peer itself, and closes at four points with the login listener kept
// or closed.
//
// With a world script, the game connection goes on into a ShardWorld after the login completes:
// its messages go to the world, and the world's own messages go out between them (a tick every
// kWorldTickMs while no message comes).
//
// Threads: the handlers run on the shard's thread; steps() may be read from any thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/mv_report.h"
#include "forge/shard_files.h"
#include "testshard/shard_create.h"
#include "testshard/messenger_wait.h"
#include "testshard/shard_world.h"
#include "testshard/test_shard.h"

namespace testshard {

enum class RoadScript {
    Road,  // the whole road as the description gives it
    Refuse,  // every account login refused with reason value
    NoServers,  // a server list of 0 servers
    ErrorAtLogin,  // 0x53 value in answer to the account login
    ErrorAtPlay,  // 0x53 value in answer to the play request
    DeleteRefused,  // every deletion refused with reason value
    OldList,  // the older combined list 0x81 in place of 0xA8
    RelaySelf,  // the relay names the login connection's own peer
    CloseAfterLogin,  // the server closes after the account login (once)
    CloseAfterList,  // ... after sending the server list (once)
    CloseAtRelay,  // ... in place of the relay (once)
    CloseAtPlay,  // ... in place of the answer to the play request (once)
};

struct RoadVariant {
    RoadScript script = RoadScript::Road;
    int value = 0;
    bool closeListener = false;  // the close variants: the login listener closes with it
};

// "road", "refuse-N", "no-servers", "error-login-N", "error-play-N", "delete-refused-N",
// "old-list", "relay-self", "close-after-login", "close-after-list", "close-at-relay",
// "close-at-play", the last four also with "-unlistened" (the listener closed too).
std::optional<RoadVariant> ParseRoadScript(std::string_view name);
// One example name of each kind, for usage texts and tests.
std::vector<std::string> RoadScriptNames();

constexpr int kWorldTickMs = 25;

struct RoadOptions {
    RoadVariant variant;
    uint32_t randomSeed = 1;  // the run's relay key and key bytes come from it
    int acceptTimeoutMs = kDefaultTimeoutMs;  // for the first client
    int reconnectTimeoutMs = kDefaultTimeoutMs;  // for each client after a close; then the run ends
    int idleTimeoutMs = kDefaultTimeoutMs;  // for each message
    // The world played after the login completes (a ShardWorld script name; empty: none), over
    // the files of installDir, on this clock (ms; unset: the steady clock since the road began).
    std::string worldScript;
    std::string installDir = ".";
    std::function<uint32_t()> clock;
    std::string worldLogPath;  // the world's decisions, one line each (empty: the report log only)
    // A creation run (shard_create.h): its accounts and cities join the shard's, and 0x00 is
    // checked and answered by the script.
    std::optional<CreationScript> creation;
};

class LoginRoadServer {
  public:
    LoginRoadServer(forge::ShardDescription shard, RoadOptions options);
    LoginRoadServer(const LoginRoadServer&) = delete;
    LoginRoadServer& operator=(const LoginRoadServer&) = delete;

    // The steps for a TestShard; this object must outlive the shard that runs them.
    ShardScript script();

    // What the road did, one line per step, in order.
    std::vector<std::string> steps() const;
    // The run's relay key (tests check the game seed against it).
    uint32_t relayKey() const { return relayKey_; }
    // The key byte of the last server list sent (unset before the first).
    std::optional<uint8_t> lastKeyByte() const;
    // The characters as they stand after this run's deletions.
    std::vector<forge::ShardCharacter> characters() const;

  private:
    ShardStep next();
    std::vector<ShardStep> onMessage(const ShardMessage& m);
    std::vector<ShardStep> onClosed();
    std::vector<ShardStep> login(const ShardMessage& m);
    std::vector<ShardStep> game(const ShardMessage& m);
    std::vector<ShardStep> common(const ShardMessage& m);
    std::vector<ShardStep> closeHere(const char* where);
    std::vector<ShardStep> create(const ShardMessage& m);
    std::vector<ShardStep> enter(uint16_t x, uint16_t y, int16_t z);
    // The characters of the logged-in account (a creation account's own, else the shard's).
    std::vector<forge::ShardCharacter> accountCharacters() const;
    std::vector<uint8_t> serverList();
    uint32_t now() const;
    // The world's messages as one write (none: no step).
    static void AddSend(std::vector<ShardStep>& steps, const std::vector<std::vector<uint8_t>>& messages);
    // The world's answer to the client's message, with the world's line for when it is all written.
    void SendWorldAnswer(std::vector<ShardStep>& steps, const ShardMessage& m);
    std::vector<ShardStep> tick();
    // LoginComplete, the version requests and the world's start.
    std::vector<ShardStep> complete();
    void step(const char* fmt, ...) MV_PRINTF(2, 3);

    forge::ShardDescription shard_;
    RoadOptions options_;
    std::mt19937 random_;
    uint32_t relayKey_ = 0;
    uint16_t closedPort_ = 0;
    uint32_t assistValue_ = 0;

    // Only the shard's thread changes these (characters_ and keyByte_ under mutex_).
    bool gamePhase_ = false;
    bool closedOnce_ = false;
    bool entered_ = false;
    bool statusSeen_ = false;
    bool versionSeen_ = false;
    std::string account_;
    std::optional<uint16_t> chosenServer_;
    // The player's card went before the completion, which waits for the messenger link.
    bool cardBeforeEntry_ = false;
    std::optional<MessengerLinkWait> linkWait_;
    mutable std::mutex mutex_;
    std::optional<uint8_t> keyByte_;
    std::vector<forge::ShardCharacter> characters_;
    std::map<std::string, std::vector<forge::ShardCharacter>> creationCharacters_;
    // Where the world begins after a creation (the new character's city); unset: the course start.
    std::optional<std::pair<uint16_t, uint16_t>> worldStart_;
    std::vector<std::string> steps_;
    // The world of the game connection (the shard's thread only), from the login's completion.
    std::unique_ptr<ShardWorld> world_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace testshard
