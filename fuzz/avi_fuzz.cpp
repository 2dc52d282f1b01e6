// The intro's fall-back movie from memory: the AVI demuxer and the listed decoders over the
// bytes, every picture scaled into a canary-bordered frame, every sound frame taken. What the
// file can make grow is bounded: steps (pictures and sound frames) by the file's chunks, pictures
// by 2048 x 2048, and nothing is written outside the frame.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto d = platform::VideoDecoder::Open(platform::MemoryByteSource(data, size), &error);
    if (!d) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (d->width() < 1 || d->height() < 1 || d->width() > platform::kMaxMovieSide ||
        d->height() > platform::kMaxMovieSide)
        std::abort();
    constexpr int kW = 64, kH = 48, kBorder = 8, kPitch = kW + 2 * kBorder;
    constexpr uint16_t kCanary = 0x7ABC;
    std::vector<uint16_t> frame(size_t{kPitch} * (kH + 2 * kBorder), kCanary);
    uint16_t* inside = frame.data() + kBorder * kPitch + kBorder;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) inside[y * kPitch + x] = 0;
    // Each step takes at least one chunk of the file (8 bytes of header), and the decoders drain a
    // few more at its end.
    const size_t maxSteps = size / 8 + 64;
    size_t steps = 0;
    for (;;) {
        const auto s = d->Next();
        if (s == platform::VideoDecoder::Step::End || s == platform::VideoDecoder::Step::Error) break;
        if (++steps > maxSteps) std::abort();
        if (s == platform::VideoDecoder::Step::Video) d->ScaleFrame(inside, kW, kH, kPitch);
        if (s == platform::VideoDecoder::Step::Audio && d->audio().size() % static_cast<size_t>(d->audioChannels()))
            std::abort();
    }
    for (int y = 0; y < kH + 2 * kBorder; ++y)
        for (int x = 0; x < kPitch; ++x) {
            const bool in = y >= kBorder && y < kBorder + kH && x >= kBorder && x < kBorder + kW;
            if (!in && frame[size_t(y) * kPitch + x] != kCanary) std::abort();
        }
    return 0;
}
