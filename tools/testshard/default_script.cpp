/*
 * Plays a fixed login exchange with one client: it waits for the account login, logs the name from
 * it, sends a list with one server and then listens until the client closes. DefaultLoginScript
 * only builds the list of steps; the name is read when the login step runs.
 */
#include "testshard/default_script.h"

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "platform/tcp_socket.h"

namespace testshard {

namespace {
constexpr uint8_t kAccountLogin = 0x80;
constexpr uint8_t kServerList = 0xA8;
constexpr size_t kNameField = 30;
constexpr size_t kServerNameField = 32;
constexpr uint8_t kDefaultLoginKey = 0;
}  // namespace

std::vector<uint8_t> BuildServerList(uint8_t loginKey, const std::vector<ServerListEntry>& servers) {
    ByteWriter w;
    w.u8(kServerList);
    w.u16be(0);  // the length, patched below
    w.u8(loginKey);
    w.u16be(static_cast<uint16_t>(servers.size()));
    for (const ServerListEntry& s : servers) {
        w.u16be(s.id);
        w.fixedString(s.name, kServerNameField);
        w.u8(s.load);
        w.u8(static_cast<uint8_t>(s.timeZone));
        w.u32be(s.address);
    }
    // The length covers the whole message: 6 bytes ahead of the entries and 40 for each server, so
    // one server gives 46.
    w.patchU16be(1, static_cast<uint16_t>(w.size()));
    return w.take();
}

std::string AccountNameOf(const ShardMessage& accountLogin) {
    ByteReader r(accountLogin.bytes.data(), accountLogin.bytes.size());
    r.skip(1);
    std::string name = r.fixedString(kNameField);
    // Control bytes would split or garble the log line; bytes from 0x80 up pass unchanged.
    for (char& ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) == 0x7F) ch = '?';
    return name;
}

ShardScript DefaultLoginScript(int acceptTimeoutMs, int idleTimeoutMs) {
    ShardScript script;
    script.push_back(Accept(acceptTimeoutMs));
    script.push_back(Expect(kAccountLogin, idleTimeoutMs, [](const ShardMessage& m) {
        MVReport::message("testshard: account login of \"%s\"\n", AccountNameOf(m).c_str());
    }));
    script.push_back(Send(BuildServerList(kDefaultLoginKey, {{1, "Test Shard", 0, 0, platform::kLoopback}})));
    script.push_back(DrainUntilClosed(idleTimeoutMs));
    return script;
}

}  // namespace testshard
