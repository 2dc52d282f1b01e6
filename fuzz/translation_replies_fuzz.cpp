// Random reply streams from the translation server, cut into random receives, through the
// framing and on to the link's requests. The framing holds at most one reply's bytes, a reply's
// text never passes the cut, and every reply uses up bytes of the stream (none is made from
// nothing); the request's callback sees only texts within that bound.
//
// Input: byte 0 = the seed of the receive sizes; the rest the stream.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/text/language_manager.h"
#include "fuzz_bounds.h"
#include "net/translation_link.h"
#include "net/translation_sock.h"

namespace {

namespace LTS = LanguageTranslationServer;
constexpr size_t kMostUnits = (LTS::ReplyFramer::kMaxReplyBytes - LTS::ReplyFramer::kHeaderBytes) / 2;
// The shortest reply: its header and its zero unit.
constexpr size_t kLeastReplyBytes = LTS::ReplyFramer::kHeaderBytes + 2;

struct NullTransport : LTS::Transport {
    bool send(int32_t, const char*, const char*, const char16_t*) override { return true; }
};
NullTransport g_transport;
size_t g_calls = 0;

void Shown(void*, uint32_t value, const char16_t*, const char16_t* text) {
    if (value != 77) std::abort();
    size_t n = 0;
    while (text[n]) fuzzing::Bound("a shown reply's units", ++n, kMostUnits);
    ++g_calls;
}

bool Setup() {
    LanguageManager::setUserLanguageCodeString("enu");
    LTS::SetTransport(&g_transport);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    if (size < 1) return 0;
    LTS::reset();
    g_calls = 0;
    // Requests 1 and 2 wait for their replies.
    for (int i = 0; i < 2; ++i) {
        if (!LTS::setTargetLanguageCode("deu") || LTS::requestTranslation(nullptr, u"x", &Shown, nullptr, 77) < 0)
            std::abort();
    }
    LTS::ReplyFramer framer;
    std::vector<LTS::Reply> replies;
    uint32_t state = data[0] | 1u;
    size_t at = 1;
    while (at < size) {
        state = state * 1103515245u + 12345u;
        size_t piece = 1 + (state >> 16) % 2048;
        if (piece > size - at) piece = size - at;
        framer.feed(data + at, piece, replies);
        at += piece;
        fuzzing::Bound("the framing's held bytes", framer.buffered(), LTS::ReplyFramer::kMaxReplyBytes - 1);
    }
    fuzzing::Bound("replies", replies.size(), (size - 1) / kLeastReplyBytes);
    for (const LTS::Reply& r : replies) {
        fuzzing::Bound("a reply's units", r.text.size(), kMostUnits);
        LTS::deliverReply(r.id, r.text.c_str());
    }
    fuzzing::Bound("callbacks", g_calls, replies.size());
    return 0;
}
