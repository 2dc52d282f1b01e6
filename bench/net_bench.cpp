// The receive side of the game connection beside plain copies of the same bytes: Huffman
// decoding of 1 MB of the server's stream against a memcpy of the decoded bytes, and framing
// plus dispatch of 1,000,000 small messages against a memcpy of the framed stream.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/client_sock.h"
#include "net/huffman_decoder.h"
#include "net/huffman_table.h"
#include "net/message_dispatch.h"
#include "testshard/huffman_encoder.h"

namespace {

// The input as the server writes it: units of up to 512 bytes, each closed by the end code and
// zero padding (the test server's encoder).
std::vector<uint8_t> EncodeUnits(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < plain.size(); at += 512)
        testshard::HuffmanEncode(plain.data() + at, std::min<size_t>(512, plain.size() - at), out);
    return out;
}

// Server-like bytes: mostly small values and a few letters, as world messages are.
struct HuffmanFixture {
    std::vector<uint8_t> plain, wire;
    HuffmanFixture() {
        std::mt19937 rng(9);
        while (wire.size() < (1u << 20)) {
            for (int i = 0; i < 4096; ++i) {
                uint32_t r = rng();
                plain.push_back(r % 4 == 0 ? uint8_t(r >> 8) : uint8_t((r >> 8) % 16));
            }
            wire = EncodeUnits(plain);
        }
    }
};
const HuffmanFixture& Huffman() {
    static HuffmanFixture f;
    return f;
}

void BM_HuffmanDecode1MB(benchmark::State& state) {
    const HuffmanFixture& f = Huffman();
    std::vector<uint8_t> out(f.plain.size());
    for (auto _ : state) {
        HuffmanDecodeResult r = HuffmanDecode(f.wire.data(), f.wire.size(), 0, out.data(), out.size());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.wire.size()));
    state.counters["decoded_bytes"] = double(f.plain.size());
}
BENCHMARK(BM_HuffmanDecode1MB)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDecodedBytes(benchmark::State& state) {
    const HuffmanFixture& f = Huffman();
    std::vector<uint8_t> out(f.plain.size());
    for (auto _ : state) {
        std::memcpy(out.data(), f.plain.data(), f.plain.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.wire.size()));
}
BENCHMARK(BM_MemcpyDecodedBytes)->Unit(benchmark::kMicrosecond);

// 1,000,000 messages of 1, 2, 3 and 10 bytes (a variable one among them).
struct FramingFixture {
    std::vector<uint8_t> stream;
    FramingFixture() {
        std::mt19937 rng(4);
        for (int i = 0; i < 1000000; ++i) {
            switch (rng() % 4) {
                case 0:
                    stream.push_back(0x55);
                    break;
                case 1:
                    stream.insert(stream.end(), {0x73, uint8_t(i)});
                    break;
                case 2:
                    stream.insert(stream.end(), {0x22, uint8_t(i), 0});
                    break;
                default:
                    stream.insert(stream.end(), {0x1C, 0, 10, 1, 2, 3, 4, 5, 6, 7});
                    break;
            }
        }
    }
};
const FramingFixture& Framing() {
    static FramingFixture f;
    return f;
}

size_t g_dispatched = 0;
void Count(MessageView m, CClientSock&) { g_dispatched += m.size; }

void BM_FrameAndDispatch1MMessages(benchmark::State& state) {
    const FramingFixture& f = Framing();
    for (uint8_t id : {0x55, 0x73, 0x22, 0x1C}) PacketManager::SetHandler(id, &Count);
    CClientSock sock;
    for (auto _ : state) {
        g_dispatched = 0;
        size_t at = 0;
        while (at < f.stream.size()) at += sock.injectReceivedForTest(f.stream.data() + at, f.stream.size() - at);
        benchmark::DoNotOptimize(g_dispatched);
    }
    for (uint8_t id : {0x55, 0x73, 0x22, 0x1C}) PacketManager::SetHandler(id, nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.stream.size()));
}
BENCHMARK(BM_FrameAndDispatch1MMessages)->Unit(benchmark::kMillisecond);

void BM_MemcpyFramedStream(benchmark::State& state) {
    const FramingFixture& f = Framing();
    std::vector<uint8_t> out(CClientSock::kBufferSize);
    for (auto _ : state) {
        for (size_t at = 0; at < f.stream.size(); at += out.size()) {
            size_t n = std::min(out.size(), f.stream.size() - at);
            std::memcpy(out.data(), f.stream.data() + at, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000000);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.stream.size()));
}
BENCHMARK(BM_MemcpyFramedStream)->Unit(benchmark::kMillisecond);

}  // namespace
