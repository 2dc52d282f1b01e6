// The world-entry completion held for the messenger link. The stand-in messenger notes each
// client that connects in its log (the install's messenger/messenger.log); the hold ends a settling
// time after the first such note written since the hold began (the client marks its link up on its
// next poll), or at its limit, so that a client whose messenger never comes up still enters.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace testshard {

constexpr uint32_t kLinkWaitLimitMs = 10000;
constexpr uint32_t kLinkSettleMs = 500;

class MessengerLinkWait {
  public:
    MessengerLinkWait(const std::string& installDir, uint32_t now);
    // Whether the completion may go at time now (ms, the clock of the constructor's now).
    bool Ready(uint32_t now);
    // Whether the hold ended at its limit with no connection noted.
    bool timedOut() const { return timedOut_; }

  private:
    bool connectedSinceStart();

    std::string log_;
    uint64_t from_ = 0;  // the log's size when the hold began: older notes are another run's
    uint32_t start_ = 0;
    std::optional<uint32_t> seenAt_;
    bool timedOut_ = false;
};

}  // namespace testshard
