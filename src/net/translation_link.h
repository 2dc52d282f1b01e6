// The link to the local translation server, as speech uses it: a text in another language is
// sent for translation with the speaker's serial (never an object pointer), and the reply is
// handed to the requester's callback with that serial. Without a connected link every request
// is refused (-1) and the caller shows the text untranslated.
#pragma once
#include <cstdint>
#include <string>

namespace LanguageTranslationServer {

// The requester's callback: (user data, value, prefix, translated text). Speech passes the
// speaker's serial as value and no user data.
using Callback = void (*)(void* userData, uint32_t value, const char16_t* prefix, const char16_t* text);

// What carries the requests: the socket link, or a fake in tests. send returns false when the
// request could not be sent.
class Transport {
  public:
    virtual ~Transport() = default;
    virtual bool send(int32_t id, const char* targetLanguage, const char* userLanguage, const char16_t* text) = 0;
};
// Installs a connected transport (null: none). The link is enabled while one is installed.
void SetTransport(Transport* transport);
bool isEnabled();

// Two codes are the same language when their first two letters are equal without regard to case.
bool SameLanguage(const char* a, const char* b);
// False for a missing or empty code or one equal to the user's; else it becomes the target.
bool setTargetLanguageCode(const char* code);
// The request id, or -1 when nothing was sent.
int32_t requestTranslation(const char16_t* prefix, const char16_t* text, Callback callback, void* userData,
                           uint32_t value);
// A reply: the request of that id gets prefix + text and its callback runs; none: dropped.
void deliverReply(int32_t id, const char16_t* text);
// Forget every request and the target (tests, shutdown).
void reset();

namespace Packet {
void update();
}
}  // namespace LanguageTranslationServer
