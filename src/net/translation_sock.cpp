/*
 * Carries translation requests and replies over one TCP link. send encodes a request into a byte
 * queue, and flush pushes out what the socket will take; poll flushes again, then feeds received
 * bytes to the framer, which appends finished replies to the caller's list. A failure in either
 * direction goes through lost, which closes the socket and empties both buffers. connect must
 * succeed first: on a closed socket send refuses and poll adds nothing.
 */
#include "net/translation_sock.h"

#include <cerrno>
#include <cstring>

#include "core/app/mv_report.h"
#include "core/text/language_manager.h"
#include "platform/clock.h"

namespace LanguageTranslationServer {
namespace {
// A refused attempt (the server is still starting) waits this long before the next one; a pending
// one waits at most this long for its answer before it is looked at again.
constexpr uint32_t kConnectStepMs = 50;
// Receives taken in one poll, so a server that floods the link cannot hold the main loop.
constexpr int kMaxReceivesPerPoll = 16;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

uint32_t LanguageWord(const char* code) {
    if (!code || !code[0]) return 0;
    // A one-letter code ends at code[1], so code[2] is read only after a second letter; a
    // two-letter code yields 0 from its terminator.
    const uint32_t third = code[1] ? static_cast<uint8_t>(code[2]) : 0;
    return third << 16 | LanguageManager::getLanguageId(code);
}

void ReplyFramer::clear() {
    size_ = 0;
    skipping_ = false;
    half_ = false;
}

void ReplyFramer::finish(std::vector<Reply>& replies) {
    Reply r;
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id |= static_cast<uint32_t>(buffer_[i]) << (8 * i);
    r.id = static_cast<int32_t>(id);
    // The zero unit is already off size_ here: a two-letter reply of 18 bytes arrives as 16 and
    // gives the units at 12 and 14.
    for (size_t i = kHeaderBytes; i + 1 < size_; i += 2)
        r.text.push_back(static_cast<char16_t>(buffer_[i] | buffer_[i + 1] << 8));
    replies.push_back(std::move(r));
    size_ = 0;
}

void ReplyFramer::feed(const uint8_t* data, size_t size, std::vector<Reply>& replies) {
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (skipping_) {
            if (!half_) {
                halfByte_ = b;
                half_ = true;
            } else {
                half_ = false;
                if (halfByte_ == 0 && b == 0) skipping_ = false;  // the cut reply's zero unit
            }
            continue;
        }
        // There is always room, because a full buffer is finished below at once. Zeros are tested
        // only on whole units: 41 00 00 4E is two units, not an end.
        buffer_[size_++] = b;
        // The text's units start after the header; a zero unit ends the reply.
        if (size_ > kHeaderBytes && (size_ - kHeaderBytes) % 2 == 0 && buffer_[size_ - 1] == 0 &&
            buffer_[size_ - 2] == 0) {
            // This comes before the size test, so a reply whose zero unit fills the last two bytes
            // of the buffer is complete, not cut.
            size_ -= 2;
            finish(replies);
            continue;
        }
        if (size_ == kMaxReplyBytes) {
            // No room for more: what came is the reply, the rest of it is dropped unread.
            MVReport::warning(
                "LanguageTranslationServer::Packet::update: a reply of more than %zu bytes was cut.\n",
                kMaxReplyBytes);
            finish(replies);
            // The 1012 bytes after the header are 506 whole units, so the cut falls between units
            // and skipping starts on a first byte.
            skipping_ = true;
            half_ = false;
        }
    }
}

std::vector<uint8_t> EncodeRequest(int32_t id, uint32_t targetWord, uint32_t userWord, const char16_t* text) {
    std::vector<uint8_t> out;
    Put32(out, static_cast<uint32_t>(id));
    Put32(out, targetWord);
    Put32(out, userWord);
    // A null text goes out as an empty one: 12 bytes of words and the zero unit.
    for (const char16_t* t = text; t && *t; ++t) {
        out.push_back(static_cast<uint8_t>(*t & 0xFF));
        out.push_back(static_cast<uint8_t>(*t >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

bool CTranslationSock::connect(platform::NetAddress to, uint32_t limitMs, const std::function<bool()>& keepTrying) {
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.TickCount();
    for (;;) {
        platform::ConnectState state = socket_.startConnect(to);
        while (state == platform::ConnectState::Pending) {
            // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
            const uint32_t elapsed = clock.TickCount() - start;
            if (elapsed >= limitMs) break;
            const uint32_t step = limitMs - elapsed < kConnectStepMs ? limitMs - elapsed : kConnectStepMs;
            const uint32_t before = clock.TickCount();
            state = socket_.waitConnected(static_cast<int>(clock.RealWaitMs(step)));
            if (state == platform::ConnectState::Pending) {
                // If the wait ends early by the program's clock, the rest of the step is slept so
                // the loop does not spin: 50 asked and 20 seen sleeps 30.
                const uint32_t seen = clock.TickCount() - before;
                if (seen < step) clock.SleepMs(step - seen);
            }
        }
        if (state == platform::ConnectState::Connected) {
            // Bytes left from an earlier link would put the new stream out of step.
            queue_.clear();
            framer_.clear();
            return true;
        }
        lastError_ = socket_.lastError();
        socket_.close();
        const uint32_t elapsed = clock.TickCount() - start;
        // The limit is tested first, so keepTrying is not asked once time is up. Even a limit of 0
        // makes one attempt.
        if (elapsed >= limitMs || (keepTrying && !keepTrying())) return false;
        // Refused: the server may not be listening yet.
        clock.SleepMs(limitMs - elapsed < kConnectStepMs ? limitMs - elapsed : kConnectStepMs);
    }
}

bool CTranslationSock::send(int32_t id, const char* targetLanguage, const char* userLanguage, const char16_t* text) {
    if (!socket_.isOpen()) return false;
    std::vector<uint8_t> bytes = EncodeRequest(id, LanguageWord(targetLanguage), LanguageWord(userLanguage), text);
    // A request is queued whole or not at all, since part of one would misalign all that follow.
    if (queue_.size() + bytes.size() > kMaxQueuedBytes) {
        MVReport::warning("LanguageTranslationServer::requestTranslation: the server is not reading; request %d "
                          "dropped.\n",
                          static_cast<int>(id));
        return false;
    }
    queue_.insert(queue_.end(), bytes.begin(), bytes.end());
    flush();
    return socket_.isOpen();  // a link that broke under this send: the caller shows the text as it is
}

void CTranslationSock::flush() {
    while (!queue_.empty() && socket_.isOpen()) {
        platform::IoResult r = socket_.send(queue_.data(), queue_.size());
        if (r.status == platform::IoStatus::Moved) {
            // Only the bytes taken leave the queue, so the next send resumes in mid-request where
            // this one stopped.
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(r.bytes));
            continue;
        }
        if (r.status != platform::IoStatus::WouldBlock) lost("send failed");
        return;
    }
}

void CTranslationSock::lost(const char* what) {
    lastError_ = socket_.lastError();
    MVReport::warning("LanguageTranslationServer: the link to the translation server is gone (%s, error %d).\n", what,
                      lastError_);
    socket_.close();
    queue_.clear();
    framer_.clear();
}

void CTranslationSock::poll(std::vector<Reply>& replies) {
    flush();
    uint8_t buffer[ReplyFramer::kMaxReplyBytes];
    // At most 16 receives of 1024 bytes, 16384 in all; what remains waits for the next poll.
    for (int n = 0; n < kMaxReceivesPerPoll && socket_.isOpen(); ++n) {
        platform::IoResult r = socket_.receive(buffer, sizeof buffer);
        if (r.status == platform::IoStatus::Moved) {
            framer_.feed(buffer, r.bytes, replies);
            continue;
        }
        // Replies completed before the loss stay in the caller's list; only the unfinished one is
        // discarded.
        if (r.status == platform::IoStatus::Closed) lost("closed by the server");
        if (r.status == platform::IoStatus::Failed) lost("receive failed");
        return;
    }
}

}  // namespace LanguageTranslationServer
