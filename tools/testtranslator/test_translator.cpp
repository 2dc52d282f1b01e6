/*
 * Plays a translation server for one client at a time, with the faults that the chosen mode asks
 * for. After start, each poll accepts a client if there is none, cuts the received bytes into
 * requests, records them in seen_ and queues the answers in out_, which writeDue sends. Replies
 * held back in Late mode wait in held_ until release, and the second part of an over-long reply
 * waits in afterOverlong_.
 */
#include "testtranslator/test_translator.h"

#include "core/text/language_manager.h"
#include "net/translation_link.h"

namespace testtranslator {
namespace {
// A request longer than this is taken as garbage: the client is dropped.
constexpr size_t kMaxRequestBytes = 64 * 1024;
// Three 32-bit words, low byte first: the id, the target and the user. The text follows in 16-bit
// units up to a zero unit.
constexpr size_t kHeaderBytes = 12;
constexpr size_t kOverlongTextBytes = 1100;

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The cast through unsigned char stops sign extension where char is signed: byte 0xE9 becomes
// 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& s) {
    std::u16string w;
    for (char c : s) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return w;
}
}  // namespace

bool ParseMode(const std::string& word, Mode& mode) {
    static const struct {
        const char* word;
        Mode mode;
    } kModes[] = {{"normal", Mode::Normal},     {"split", Mode::Split},       {"duplicate", Mode::Duplicate},
                  {"unknown", Mode::UnknownId}, {"overlong", Mode::Overlong}, {"silent", Mode::Silent},
                  {"late", Mode::Late}};
    for (const auto& m : kModes) {
        if (word == m.word) {
            mode = m.mode;
            return true;
        }
    }
    return false;
}

// The low 16 bits hold the language id and the next 8 the third letter of its code. If no listed
// code matches both, 0x00750409 is named "u1033"; a third byte outside a to z is left out of the
// name.
std::string TargetName(uint32_t word) {
    const char third = static_cast<char>((word >> 16) & 0xFF);
    const uint32_t id = word & 0xFFFF;
    for (const auto& code : LanguageManager::languageCodes()) {
        if (code->code[2] == third && code->id == id) return code->code;
    }
    std::string name;
    if (third >= 'a' && third <= 'z') name.push_back(third);
    return name + std::to_string(id);
}

// Mirrors the request layout. With terminated false the zero unit is missing, so the reader can't
// tell where the text ends until more bytes come.
std::vector<uint8_t> TestTranslator::EncodeReply(int32_t id, uint32_t target, uint32_t user,
                                                 const std::u16string& text, bool terminated) {
    std::vector<uint8_t> out;
    Put32(out, static_cast<uint32_t>(id));
    Put32(out, target);
    Put32(out, user);
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (terminated) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// The lock is taken before listening, so a start refused for the lock never opens the port. On
// failure error_ holds the reason.
bool TestTranslator::start(const Options& options) {
    options_ = options;
    if (options.holdLock) {
        platform::NamedLock::Failure failure;
        lock_ = platform::NamedLock::TryTake(LanguageTranslationServer::kServerLockName, &failure);
        if (!lock_) {
            error_ = failure.heldElsewhere ? "another translation server holds the lock"
                                           : "cannot make the lock file " + failure.path;
            return false;
        }
    }
    if (!listener_.listen({platform::kLoopback, options.port})) {
        error_ = "cannot listen on port " + std::to_string(options.port);
        return false;
    }
    return true;
}

void TestTranslator::poll() {
    if (!client_.isOpen()) {
        platform::TcpSocket peer = listener_.accept(0);
        if (peer.isOpen()) {
            client_ = std::move(peer);
            // Half a request or an unsent reply of the previous client must not run into the new
            // connection.
            in_.clear();
            out_.clear();
        }
    }
    if (!client_.isOpen()) return;
    // The end of an over-long reply goes out a poll after its start.
    if (!afterOverlong_.empty() && out_.empty()) {
        out_.push_back(std::move(afterOverlong_));
        // A moved-from vector has no guaranteed content; clearing it keeps the same bytes from
        // being queued again.
        afterOverlong_.clear();
    }
    // Reading before writing lets an answer leave in the same poll as its request arrived.
    readRequests();
    writeDue();
}

// Only queues the replies, in the order of their requests; the next poll sends them.
void TestTranslator::release() {
    for (auto& r : held_) out_.push_back(std::move(r));
    held_.clear();
}

void TestTranslator::readRequests() {
    uint8_t buffer[4096];
    for (;;) {
        platform::IoResult r = client_.receive(buffer, sizeof buffer);
        if (r.status == platform::IoStatus::Moved) {
            in_.insert(in_.end(), buffer, buffer + r.bytes);
            continue;
        }
        // A closed or failed connection still has its complete requests parsed below, so they
        // appear in seen_ even though no answer can go out.
        if (r.status != platform::IoStatus::WouldBlock) client_.close();
        break;
    }
    size_t pos = 0;
    for (;;) {
        if (in_.size() - pos < kHeaderBytes) break;
        // Steps by whole units from the end of the header, so two zero bytes that belong to
        // different units aren't taken for the end. For the text "Hi" the zero unit is found at
        // offset 16 and the next request starts at 18.
        size_t end = pos + kHeaderBytes;
        while (end + 1 < in_.size() && (in_[end] != 0 || in_[end + 1] != 0)) end += 2;
        if (end + 1 >= in_.size()) break;  // its zero unit has not come yet
        SeenRequest req;
        req.id = static_cast<int32_t>(Get32(&in_[pos]));
        req.target = Get32(&in_[pos + 4]);
        req.user = Get32(&in_[pos + 8]);
        for (size_t i = pos + kHeaderBytes; i < end; i += 2)
            req.text.push_back(static_cast<char16_t>(in_[i] | in_[i + 1] << 8));
        seen_.push_back(req);
        answer(req);
        pos = end + 2;
    }
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Complete requests are gone by now, so what remains is a single unfinished one.
    if (in_.size() > kMaxRequestBytes) client_.close();
}

// The reply text is the request's text behind the target's name in brackets, which shows which
// language was asked for.
void TestTranslator::answer(const SeenRequest& r) {
    const std::u16string text = u"[" + Widen(TargetName(r.target)) + u"] " + r.text;
    std::vector<uint8_t> reply = EncodeReply(r.id, r.target, r.user, text);
    switch (options_.mode) {
        case Mode::Normal:
            queue(std::move(reply));
            break;
        case Mode::Split: {
            // Three writes: inside the header, inside the text, the rest with the zero unit.
            const size_t a = 5, b = reply.size() > 16 ? reply.size() - 3 : 14;
            // For a reply of 24 bytes the cuts fall at 5 and 21, giving pieces of 5, 16 and 3
            // bytes. The second cut splits the last text unit between its two bytes.
            queue({reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(a)});
            queue({reply.begin() + static_cast<std::ptrdiff_t>(a), reply.begin() + static_cast<std::ptrdiff_t>(b)});
            queue({reply.begin() + static_cast<std::ptrdiff_t>(b), reply.end()});
            break;
        }
        case Mode::Duplicate:
            queue(std::move(reply));
            // The same id with a different text, so the two replies can be told apart.
            queue(EncodeReply(r.id, r.target, r.user, text + u" (again)"));
            break;
        case Mode::UnknownId:
            // Flipping one high bit makes an id other than the one asked for: 5 becomes
            // 0x40000005. The stray reply goes ahead of the real one.
            queue(EncodeReply(r.id ^ 0x40000000, r.target, r.user, u"[nobody asked]"));
            queue(std::move(reply));
            break;
        case Mode::Overlong: {
            std::u16string many(kOverlongTextBytes / 2, u'x');
            // 550 units without a zero unit, 1112 bytes with the header. The part kept for later
            // begins with the missing zero unit and then carries a complete, correct reply to the
            // same id.
            queue(EncodeReply(r.id, r.target, r.user, many, false));
            afterOverlong_ = {0, 0};
            const std::vector<uint8_t> again = EncodeReply(r.id, r.target, r.user, text);
            afterOverlong_.insert(afterOverlong_.end(), again.begin(), again.end());
            break;
        }
        // The request still shows in seen_.
        case Mode::Silent:
            break;
        case Mode::Late:
            held_.push_back(std::move(reply));
            break;
    }
}

// Each call adds a separate chunk, and in Split mode the chunk borders decide what goes out in
// each poll.
void TestTranslator::queue(std::vector<uint8_t> bytes) { out_.push_back(std::move(bytes)); }

void TestTranslator::writeDue() {
    // In Split mode one poll finishes at most one chunk, so the pieces go out in separate polls;
    // otherwise all that is queued may go.
    const size_t chunks = options_.mode == Mode::Split ? 1 : out_.size();
    for (size_t n = 0; n < chunks && !out_.empty() && client_.isOpen();) {
        std::vector<uint8_t>& front = out_.front();
        platform::IoResult r = client_.send(front.data(), front.size());
        if (r.status == platform::IoStatus::Moved) {
            // A send may take only part of a chunk. The rest stays in front, and the chunk counts
            // toward the limit only once it is empty.
            front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(r.bytes));
            if (front.empty()) {
                out_.erase(out_.begin());
                ++n;
            }
            continue;
        }
        // When the socket can take no more, the remainder waits for the next poll; any other
        // status ends the connection.
        if (r.status != platform::IoStatus::WouldBlock) client_.close();
        return;
    }
}

}  // namespace testtranslator
