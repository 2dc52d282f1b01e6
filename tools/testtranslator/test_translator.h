// A stand-in for the local translation server: it holds the server's lock, listens on a loopback
// port and answers each request with "[" + target language + "] " + the text. Its modes give the
// client the replies it has to cope with. It is polled (by its program's loop or by a test on the
// test's own thread) and never blocks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/tcp_socket.h"

namespace testtranslator {

enum class Mode {
    Normal,
    Split,  // each reply goes out in three writes, one per poll
    Duplicate,  // two replies for one request, the second ending " (again)"
    UnknownId,  // a reply with an id never asked for, then the right one
    Overlong,  // 1,100 bytes of text without a zero unit; the next poll ends it and answers again
    Silent,  // requests are read and never answered
    Late,  // replies are held until release()
};
// "normal", "split", "duplicate", "unknown", "overlong", "silent", "late"; false for another word.
bool ParseMode(const std::string& word, Mode& mode);

// A request as the server read it.
struct SeenRequest {
    int32_t id = 0;
    uint32_t target = 0, user = 0;  // language words: third letter << 16 | language id
    std::u16string text;
};

// The language code for a language word: the language manager's record with that third letter
// and id, else the letter and the id in decimal.
std::string TargetName(uint32_t word);

class TestTranslator {
  public:
    struct Options {
        uint16_t port = 0;  // 0: any free port
        Mode mode = Mode::Normal;
        bool holdLock = true;  // take the server's lock, as the real server does
    };
    // Takes the lock (when asked) and listens; false when either fails (why: in error()).
    bool start(const Options& options);
    uint16_t port() const { return listener_.port(); }
    const std::string& error() const { return error_; }

    // Accepts a waiting client, reads what came, answers by the mode and writes what is due.
    void poll();
    // Late mode: the held replies go out on the next polls.
    void release();
    const std::vector<SeenRequest>& requests() const { return seen_; }
    bool clientConnected() const { return client_.isOpen(); }

    // A reply's bytes: the id, the two words, the text in UTF-16 little-endian and, unless
    // unterminated, its zero unit.
    static std::vector<uint8_t> EncodeReply(int32_t id, uint32_t target, uint32_t user, const std::u16string& text,
                                            bool terminated = true);

  private:
    void readRequests();
    void answer(const SeenRequest& r);
    void queue(std::vector<uint8_t> bytes);
    void writeDue();

    Options options_;
    std::unique_ptr<platform::NamedLock> lock_;
    platform::TcpListener listener_;
    platform::TcpSocket client_;
    std::vector<uint8_t> in_;
    // What is to be written: whole chunks, one chunk per poll in split mode.
    std::vector<std::vector<uint8_t>> out_;
    std::vector<std::vector<uint8_t>> held_;
    std::vector<uint8_t> afterOverlong_;
    std::vector<SeenRequest> seen_;
    std::string error_;
};

}  // namespace testtranslator
