// The server's half of the login connection's XOR stream: from the client's 4-byte seed it
// rebuilds the same key stream and takes it off every byte it receives. Written apart from the
// client's stream on purpose, so that a fault on one side shows up as a mismatch in the tests.
#pragma once
#include <cstddef>
#include <cstdint>

struct NetKeys;

namespace testshard {

class LoginStreamUndo {
  public:
    LoginStreamUndo() = default;
    // Registers from the seed, with the set-up and step constants of keys.
    void start(uint32_t seed, const NetKeys& keys);
    // Turns count received bytes back into what the client queued, in place.
    void undo(uint8_t* data, size_t count);

  private:
    uint32_t a_ = 0;
    uint32_t b_ = 0;
    uint32_t k_[3] = {0, 0, 0};
};

}  // namespace testshard
