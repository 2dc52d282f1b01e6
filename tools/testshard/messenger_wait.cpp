/*
 * The log's size is noted at construction, and each Ready call searches what was appended since
 * then for the connection note; once that is found, only the clock decides.
 */
#include "testshard/messenger_wait.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace testshard {
namespace {
constexpr char kConnectedNote[] = "a client connected";
constexpr uint64_t kMaxReadBytes = 1 << 20;  // of the log past the hold's start
}  // namespace

MessengerLinkWait::MessengerLinkWait(const std::string& installDir, uint32_t now)
    : log_((std::filesystem::path(installDir) / "messenger" / "messenger.log").string()), start_(now) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(log_, ec);
    // A log that can't be measured, such as one not created yet, is read from its beginning.
    from_ = ec ? 0 : uint64_t(size);
}

bool MessengerLinkWait::connectedSinceStart() {
    std::ifstream in(log_, std::ios::binary);
    if (!in) return false;
    in.seekg(std::streamoff(from_));
    if (!in) return false;
    std::string text;
    text.reserve(4096);
    char buffer[4096];
    while (text.size() < kMaxReadBytes && in.read(buffer, sizeof buffer).gcount() > 0)
        text.append(buffer, size_t(in.gcount()));
    return text.find(kConnectedNote) != std::string::npos;
}

bool MessengerLinkWait::Ready(uint32_t now) {
    if (!seenAt_ && connectedSinceStart()) seenAt_ = now;
    // This comes before the limit check: a note found 9900 ms into the hold ends it at 10400, not
    // at 10000.
    if (seenAt_) return now - *seenAt_ >= kLinkSettleMs;
    if (now - start_ >= kLinkWaitLimitMs) {
        timedOut_ = true;
        return true;
    }
    return false;
}

}  // namespace testshard
