// The translation server's socket: requests go out through a send queue (a partial send keeps
// the rest for the next poll), replies come in as a byte stream framed by their zero unit, so a
// reply split over several receives is joined and two replies in one receive are two.
//
// A request: three 32-bit words in little-endian order (id, target language, user language),
// then the text in UTF-16 little-endian with its zero unit. A reply: the id in bytes 0-3, two
// words the link does not read, then the translated text up to its zero unit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/tcp_socket.h"

namespace LanguageTranslationServer {

// One reply taken off the link: the request id and the translated text.
struct Reply {
    int32_t id = 0;
    std::u16string text;
};

// What carries the requests: the socket link, or a fake in tests. send returns false when the
// request could not be sent. poll appends the replies that are complete by now; a transport
// that has lost its peer says so through connected().
class Transport {
  public:
    virtual ~Transport() = default;
    virtual bool send(int32_t id, const char* targetLanguage, const char* userLanguage, const char16_t* text) = 0;
    virtual void poll(std::vector<Reply>& /*replies*/) {}
    virtual bool connected() const { return true; }
};

// The 32-bit word a language travels as: third letter << 16 | the language manager's id.
uint32_t LanguageWord(const char* code);

// Cuts the reply stream into replies. A reply holds at most kMaxReplyBytes bytes with its zero
// unit; a longer one is cut there (logged once) and the rest of it, up to its zero unit, skipped.
class ReplyFramer {
  public:
    static constexpr size_t kMaxReplyBytes = 1024;
    static constexpr size_t kHeaderBytes = 12;

    void feed(const uint8_t* data, size_t size, std::vector<Reply>& replies);
    // Bytes held of the reply in progress (always fewer than kMaxReplyBytes between feeds).
    size_t buffered() const { return size_; }
    bool skipping() const { return skipping_; }
    void clear();

  private:
    void finish(std::vector<Reply>& replies);

    uint8_t buffer_[kMaxReplyBytes] = {};
    size_t size_ = 0;
    // After a cut: the units of the rest are dropped until the zero unit; half holds the first
    // byte of a unit split between receives.
    bool skipping_ = false;
    bool half_ = false;
    uint8_t halfByte_ = 0;
};

// The whole request as it goes on the wire (text up to its zero unit, which is written too).
std::vector<uint8_t> EncodeRequest(int32_t id, uint32_t targetWord, uint32_t userWord, const char16_t* text);

class CTranslationSock final : public Transport {
  public:
    // Requests past this many unsent bytes are refused (a server that stopped reading).
    static constexpr size_t kMaxQueuedBytes = 64 * 1024;

    CTranslationSock() = default;
    // Tries to connect to the address until limitMs have passed on the program's clock; a refused
    // attempt waits a little (on that clock) before the next, a pending one waits for the answer.
    // A refused attempt ends the tries early when keepTrying (if given) says there is no point
    // (the program that was to listen has ended).
    bool connect(platform::NetAddress to, uint32_t limitMs, const std::function<bool()>& keepTrying = {});

    bool send(int32_t id, const char* targetLanguage, const char* userLanguage, const char16_t* text) override;
    void poll(std::vector<Reply>& replies) override;
    bool connected() const override { return socket_.isOpen(); }
    size_t queuedBytes() const { return queue_.size(); }
    int lastError() const { return lastError_; }

  private:
    void flush();
    void lost(const char* what);

    platform::TcpSocket socket_;
    std::vector<uint8_t> queue_;
    ReplyFramer framer_;
    int lastError_ = 0;
};

}  // namespace LanguageTranslationServer
