// Greeting cards (0xBB) of any length and values through the installed handler, with the
// messenger on or off: the user id changes only from none to the card's, at most one launch per
// run of cards, and every card queues at most one line.
//
// Input: byte 0 bit 0 = EnableMessenger; then cards, each a length byte (mod 12) and its bytes
// after the id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/files/config.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "messenger/messenger_lines.h"
#include "net/gms_sock.h"
#include "net/message_dispatch.h"
#include "world/mobile.h"

namespace {
class CountingLauncher : public MessengerLauncher {
  public:
    int Launch(const MessengerLaunch&) override { return ++launches, -1; }
    int launches = 0;
};

struct Setup {
    CountingLauncher launcher;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        Messenger::Install();
        SetMessengerLauncher(&launcher);
        pPlayerObject = new CPlayerMobile(0x00000100, 400, 0);
        g_clientSock = std::make_unique<CClientSock>();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* s = new Setup;
    if (size < 1) return 0;
    MessengerLink::ResetForTest();
    s->launcher.launches = 0;
    g_settings.EnableMessenger = data[0] & 1;
    g_gmsSock = std::make_unique<CGMSSock>();
    size_t at = 1;
    while (at < size) {
        const size_t length = data[at++] % 12;
        std::vector<uint8_t> message{0xBB};
        for (size_t i = 0; i < length && at < size; ++i) message.push_back(data[at++]);
        const int32_t before = MessengerUserId();
        const size_t queued = g_gmsSock->pendingCount();
        PacketManager::handleGreetingCard(MessageView{message.data(), message.size()}, *g_clientSock);
        if (before != -1 && MessengerUserId() != before) std::abort();
        fuzzing::Bound("lines per card", g_gmsSock->pendingCount() - queued > 0 ? 1 : 0, 1);
        fuzzing::Bound("launches", size_t(s->launcher.launches), 1);
    }
    return 0;
}
