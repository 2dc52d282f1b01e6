// testshard [--install DIR] [--once] [--script NAME]: the scripted server on the login port that
// DIR/login.cfg names (127.0.0.1,7775 in the forged install), with the keys of DIR/keys.cfg. It
// serves the login road from DIR/shard.txt (the forged shard's accounts, servers and characters),
// in the variant NAME when given ("road" by default), to one client after another (only one run
// with --once), and logs each step to stderr and its report log; every client message also goes,
// decoded where it can be, into DIR/testshard-messages.log. A world script NAME ("walkabout", see
// shard_world.h; "play" is the one scripts/run starts) plays the whole road and then the world of
// the course on the game connection, its decisions logged into DIR/testshard-world.log.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/app/mv_report.h"
#include "core/files/login_servers.h"
#include "forge/shard_files.h"
#include "net/net_keys.h"
#include "testshard/login_road_server.h"
#include "testshard/ping_echo.h"
#include "testshard/shard_create.h"
#include "testshard/shard_description.h"
#include "testshard/shard_world.h"
#include "testshard/test_shard.h"

namespace {

constexpr uint16_t kFallbackPort = 7775;
constexpr int kAcceptTimeoutMs = 24 * 60 * 60 * 1000;
constexpr int kIdleTimeoutMs = 10 * 60 * 1000;

// The port of the first numeric LoginServer line of login.cfg.
uint16_t LoginPortOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    const std::string key = "LoginServer=";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, key.size(), key) != 0) continue;
        uint32_t address = 0;
        uint16_t port = 0;
        if (ParseNumericAddress(std::string_view(line).substr(key.size()), address, port)) return port;
    }
    MVReport::warning("testshard: no numeric LoginServer in %s, using port %u\n", path.c_str(),
                      unsigned(kFallbackPort));
    return kFallbackPort;
}

}  // namespace

int main(int argc, char** argv) {
    std::string install = ".";
    bool once = false;
    std::string scriptName = "road";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) {
            install = argv[++i];
        } else if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            scriptName = argv[++i];
        } else {
            std::fprintf(stderr, "usage: testshard [--install DIR] [--once] [--script NAME]\nscripts:");
            for (const std::string& name : testshard::RoadScriptNames()) std::fprintf(stderr, " %s", name.c_str());
            for (const std::string& name : testshard::ShardWorldScriptNames())
                std::fprintf(stderr, " %s", name.c_str());
            for (const std::string& name : testshard::CreationScriptNames()) std::fprintf(stderr, " %s", name.c_str());
            std::fprintf(stderr, "\n");
            return 2;
        }
    }
    // A world script plays the whole road, then the world; a creation script's world comes after
    // the new character's creation.
    const std::optional<testshard::CreationScript> creation = testshard::ParseCreationScript(scriptName);
    const bool world = creation || testshard::IsShardWorldScript(scriptName);
    const std::optional<testshard::RoadVariant> variant =
        world ? std::optional<testshard::RoadVariant>(testshard::RoadVariant{})
              : testshard::ParseRoadScript(scriptName);
    if (!variant) {
        std::fprintf(stderr, "testshard: no script named \"%s\"\n", scriptName.c_str());
        return 2;
    }
    MVReport::setEcho(true);
    MVReport::start();
    testshard::ShardOptions options;
    options.loginPort = LoginPortOf(install + "/login.cfg");
    options.keys = LoadNetKeys(install + "/" + kNetKeysFileName);
    // A client in another process has its own clock; the log gives milliseconds since the start.
    const auto started = std::chrono::steady_clock::now();
    options.clock = [started] {
        return uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    };
    options.messageLogPath = install + "/testshard-messages.log";
    forge::ShardDescription description;
    if (!testshard::LoadShardDescription(install + "/" + forge::kShardDescriptionFile, description)) return 1;
    // The round-trip responders for the listed servers' addresses start beside the road, here.
    const auto pingEchoes = testshard::StartPingEchoes(description);
    MVReport::message("testshard: listening on 127.0.0.1,%u, script %s\n", unsigned(options.loginPort),
                      scriptName.c_str());
    testshard::RoadOptions road;
    road.variant = *variant;
    road.randomSeed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    road.acceptTimeoutMs = kAcceptTimeoutMs;
    // A run ends when no client comes back within this after a close (with --once, the program).
    road.reconnectTimeoutMs = once ? kIdleTimeoutMs : kAcceptTimeoutMs;
    road.idleTimeoutMs = kIdleTimeoutMs;
    if (world) road.worldScript = creation ? testshard::kCreationWorld : scriptName;
    road.creation = creation;
    road.installDir = install;
    road.clock = options.clock;
    road.worldLogPath = install + "/testshard-world.log";
    int failures = 0;
    do {
        testshard::LoginRoadServer server(description, road);
        testshard::TestShard shard(server.script(), options);
        if (!shard.start()) return 1;
        testshard::ShardResult result = shard.join();
        if (!result.ok) ++failures;
        ++road.randomSeed;
    } while (!once);
    MVReport::stop();
    return failures == 0 ? 0 : 1;
}
