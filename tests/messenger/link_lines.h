// Helpers of the messenger tests: the lines an unconnected link holds to send, decoded, and a
// link object installed for the scope of a test.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "net/gms_sock.h"

namespace mvtest {

// The queued lines of the link (each without its zero unit), in order.
inline std::vector<std::u16string> QueuedLines() {
    std::vector<std::u16string> lines;
    if (!g_gmsSock) return lines;
    const uint8_t* b = g_gmsSock->pendingBytes();
    std::u16string line;
    for (size_t i = 0; i + 1 < g_gmsSock->pendingCount(); i += 2) {
        const char16_t c = static_cast<char16_t>(b[i] | b[i + 1] << 8);
        if (c == 0) {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    return lines;
}

// A fresh, unconnected link and link state for the test; the old ones come back after it.
class ScopedLink {
  public:
    ScopedLink() : previous_(std::move(g_gmsSock)), state_(MessengerLink::state()) {
        MessengerLink::ResetForTest();
        g_gmsSock = std::make_unique<CGMSSock>();
    }
    ~ScopedLink() {
        g_gmsSock = std::move(previous_);
        MessengerLink::state() = state_;
    }
    ScopedLink(const ScopedLink&) = delete;
    ScopedLink& operator=(const ScopedLink&) = delete;
    // The queued lines forgotten (a new link object).
    void Clear() { g_gmsSock = std::make_unique<CGMSSock>(); }

  private:
    std::unique_ptr<CGMSSock> previous_;
    MessengerLink::State state_;
};

}  // namespace mvtest
