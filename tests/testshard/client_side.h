// The client's side of the wire as the tests play it against the scripted server: written
// straight from the formulas with raw library calls, apart from the server's code, so that the two
// cannot agree on a shared mistake.
#pragma once
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "net/huffman_table.h"
#include "net/net_keys.h"
#include "platform/tcp_socket.h"

namespace clientside {

// The login stream as a single pass over 16-bit halves, as the formula states it.
class XorStream {
  public:
    XorStream(uint32_t seed, const NetKeys& k) : k1_(k.xorK[0]), k2_(k.xorK[1]), k3_(k.xorK[2]) {
        const uint16_t sLo = uint16_t(seed), sHi = uint16_t(seed >> 16);
        const uint16_t nLo = uint16_t(~sLo), nHi = uint16_t(~sHi);
        const uint16_t aLo = uint16_t(sLo ^ k.xorS[0]), aHi = uint16_t(nLo ^ k.xorS[1]);
        const uint16_t bHi = uint16_t(nHi ^ k.xorS[2]), bLo = uint16_t(sHi ^ k.xorS[3]);
        a_ = uint32_t(aHi) * 65536u + aLo;
        b_ = uint32_t(bHi) * 65536u + bLo;
    }
    std::vector<uint8_t> apply(const std::vector<uint8_t>& in) {
        std::vector<uint8_t> out;
        for (uint8_t byte : in) {
            out.push_back(uint8_t(byte ^ uint8_t(a_ % 256u)));
            const uint32_t oldA = a_, oldB = b_;
            const uint32_t t = ((oldA << 31) | (oldB >> 1)) ^ k1_;
            b_ = ((oldA << 31) | (t >> 1)) ^ k2_;
            a_ = ((oldA >> 1) | (oldB << 31)) ^ k3_;
        }
        return out;
    }

  private:
    uint32_t a_, b_;
    uint32_t k1_, k2_, k3_;
};

// The send cipher: Blowfish CFB64 enciphering, key and feedback row changing after 21,036 bytes.
class Encipher {
  public:
    explicit Encipher(const NetKeys& k) : keys_(k) { init(1, keys_.iv1[1]); }
    std::vector<uint8_t> apply(const std::vector<uint8_t>& in) {
        std::vector<uint8_t> out(in.size());
        size_t done = 0;
        while (done < in.size()) {
            if (count_ == 21036) {
                const int next = (index_ + 3) % 11;
                init(next, keys_.iv2[next]);
            }
            const size_t n = std::min(in.size() - done, size_t(21036 - count_));
            BF_cfb64_encrypt(in.data() + done, out.data() + done, long(n), &key_, iv_, &num_, BF_ENCRYPT);
            count_ += int(n);
            done += n;
        }
        return out;
    }
    int keyIndex() const { return index_; }

  private:
    void init(int index, const uint8_t* row) {
        index_ = index;
        BF_set_key(&key_, 6, keys_.blowfishKeys[index]);
        std::memcpy(iv_, row, 8);
        num_ = 0;
        count_ = 0;
    }
    NetKeys keys_;
    BF_KEY key_;
    uint8_t iv_[8];
    int num_ = 0;
    int count_ = 0;
    int index_ = 1;
};

// Decodes whole coded writes: after the end code the rest of its byte is skipped. done tells
// whether the input ended right after an end code's byte.
inline std::vector<uint8_t> HuffmanDecode(const std::vector<uint8_t>& in, bool* done = nullptr) {
    std::map<std::pair<int, uint32_t>, int> codes;
    for (int s = 0; s < kHuffmanSymbols; ++s) codes[{kHuffmanCodes[s].bits, kHuffmanCodes[s].code}] = s;
    std::vector<uint8_t> out;
    int bits = 0;
    uint32_t acc = 0;
    bool atEnd = true;
    for (size_t i = 0; i < in.size(); ++i) {
        for (int b = 7; b >= 0; --b) {
            acc = acc * 2 + ((in[i] >> b) & 1u);
            ++bits;
            auto it = codes.find({bits, acc});
            atEnd = false;
            if (it == codes.end()) continue;
            bits = 0;
            acc = 0;
            if (it->second == kHuffmanEndOfUnit) {
                atEnd = true;
                break;
            }
            out.push_back(uint8_t(it->second));
        }
    }
    if (done) *done = atEnd && bits == 0;
    return out;
}

// Blocking helpers on the test's thread: poll with a timeout, never a sleep.
inline bool SendAll(platform::TcpSocket& s, const std::vector<uint8_t>& bytes) {
    size_t off = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (off < bytes.size() && std::chrono::steady_clock::now() < until) {
        platform::IoResult r = s.send(bytes.data() + off, bytes.size() - off);
        if (r.status == platform::IoStatus::Failed || r.status == platform::IoStatus::Closed) return false;
        if (r.status == platform::IoStatus::Moved)
            off += r.bytes;
        else
            s.poll(10);
    }
    return off == bytes.size();
}

// Receives until n bytes came (or the peer closed, or 5 seconds passed).
inline std::vector<uint8_t> ReceiveExactly(platform::TcpSocket& s, size_t n) {
    std::vector<uint8_t> got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t chunk[4096];
    while (got.size() < n && std::chrono::steady_clock::now() < until) {
        if (!s.waitReadable(20).readable) continue;
        platform::IoResult r = s.receive(chunk, std::min(sizeof chunk, n - got.size()));
        if (r.status == platform::IoStatus::Moved)
            got.insert(got.end(), chunk, chunk + r.bytes);
        else if (r.status != platform::IoStatus::WouldBlock)
            break;
    }
    return got;
}

// Receives until the peer closes (or 5 seconds pass).
inline std::vector<uint8_t> ReceiveUntilClosed(platform::TcpSocket& s) {
    std::vector<uint8_t> got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t chunk[4096];
    while (std::chrono::steady_clock::now() < until) {
        if (!s.waitReadable(20).readable) continue;
        platform::IoResult r = s.receive(chunk, sizeof chunk);
        if (r.status == platform::IoStatus::Moved)
            got.insert(got.end(), chunk, chunk + r.bytes);
        else if (r.status != platform::IoStatus::WouldBlock)
            break;
    }
    return got;
}

inline std::vector<uint8_t> SeedBytes(uint32_t seed) {
    return {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
}

}  // namespace clientside
