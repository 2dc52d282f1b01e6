// testshard [--install DIR] [--once]: the scripted server on the login port that DIR/login.cfg
// names (127.0.0.1,7775 in the forged install), with the keys of DIR/keys.cfg. It plays the
// default script for one client after another (only one with --once) and logs what it decodes
// to stderr and its report log; every client message also goes, decoded where it can be, into
// DIR/testshard-messages.log.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/app/mv_report.h"
#include "core/files/login_servers.h"
#include "net/net_keys.h"
#include "testshard/default_script.h"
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--install") == 0 && i + 1 < argc) {
            install = argv[++i];
        } else if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else {
            std::fprintf(stderr, "usage: testshard [--install DIR] [--once]\n");
            return 2;
        }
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
    MVReport::message("testshard: listening on 127.0.0.1,%u\n", unsigned(options.loginPort));
    int failures = 0;
    do {
        testshard::TestShard shard(testshard::DefaultLoginScript(kAcceptTimeoutMs, kIdleTimeoutMs), options);
        if (!shard.start()) return 1;
        testshard::ShardResult result = shard.join();
        if (!result.ok) ++failures;
    } while (!once);
    MVReport::stop();
    return failures == 0 ? 0 : 1;
}
