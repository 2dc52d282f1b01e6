// The palette section of the forged intro movie: 20 frames of 320 x 240 (about 1.3 s at 15 fps),
// two key frames each followed by delta frames. The picture has a noise band that scrolls left
// (literal runs; raw entries where it enters), a band of bars that scrolls down (negative motion),
// still gradients and stripes (long, medium and short copies), a disc that moves across (motion
// blocks inside, packed and raw entries at its rim) and a foot that repeats the noise band from
// far back. Frame 5 reuses frame 4's codes with its own entries; frame 11 holds the second key
// frame with the zeroed codes.
#include <algorithm>
#include <cstdlib>

#include "forge/movie_encoder_palette.h"
#include "forge/movie_reference_palette.h"
#include "forge/movie_sections.h"

namespace forge {

namespace {

constexpr int32_t kWidth = 320, kHeight = 240, kFrames = 20, kSecondKey = 10;

// The scene's own time: it stands still over the held frame after the second key frame.
int32_t SceneTime(int32_t frame) { return frame <= kSecondKey + 1 ? std::min(frame, kSecondKey) : frame - 1; }

uint8_t Noise(int32_t x, int32_t y) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return uint8_t(192 + (h & 31));
}

std::vector<uint8_t> Scene(int32_t t) {
    std::vector<uint8_t> p(size_t(kWidth) * kHeight);
    const int32_t cx = 40 + 12 * t, cy = 80 + 4 * t;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t v;
            if (y < 40) {
                v = Noise(x + 4 * t, y);
            } else if (y < 120) {
                v = uint8_t(((y - 4 * t + 400) / 4) % 32);  // bars moving down
            } else if (y < 160) {
                v = uint8_t(32 + (y - 120) * 31 / 40);      // a still gradient
            } else if (y < 200) {
                v = uint8_t(64 + ((x + 4 * t + (y - 160) / 2) / 8) % 16);  // stripes moving left
                if ((x * 7 + y * 3) % 29 == 0) v = uint8_t(96 + (x + y) % 5);  // a scatter of specks
            } else if (y < 210) {
                v = uint8_t(240 + (x / 3) % 16);
            } else {
                v = Noise(x + 4 * t, y - 210);  // the noise band once more, from far back
            }
            const int32_t dx = x - cx, dy = y - cy, r2 = dx * dx + dy * dy;
            if (y >= 40 && r2 < 22 * 22) v = uint8_t(r2 < 8 * 8 ? 130 : r2 < 15 * 15 ? 140 + (dx + 30) / 8 : 150);
            p[size_t(y) * kWidth + size_t(x)] = v;
        }
    }
    return p;
}

std::vector<std::array<uint8_t, 3>> Palette(bool sunset) {
    std::vector<std::array<uint8_t, 3>> pal;
    const size_t count = sunset ? 64 : 256;
    for (size_t i = 0; i < count; ++i) {
        const int k = int(i);
        std::array<uint8_t, 3> e{};
        if (k < 32) e = {uint8_t(sunset ? 200 + k : 40 + k * 3), uint8_t(sunset ? 60 + k * 2 : 80 + k * 4), uint8_t(sunset ? 40 : 200)};
        else if (k < 64) e = {uint8_t(sunset ? 230 : 20 + k), uint8_t(sunset ? 100 + k : 60 + k * 2), uint8_t(sunset ? 60 + k : 220)};
        else if (k < 128) e = {uint8_t(60 + (k % 16) * 8), uint8_t(120 + (k % 16) * 6), uint8_t(40)};
        else if (k < 192) e = {uint8_t(255), uint8_t(40 + (k - 128) * 3), uint8_t(20 + (k - 128))};
        else e = {uint8_t((k - 192) * 4), uint8_t((k - 192) * 4), uint8_t((k - 192) * 4)};
        pal.push_back(e);
    }
    return pal;
}

}  // namespace

std::vector<PaletteSectionFrame> PaletteSectionSymbols() {
    const MotionSymbol vectors[] = {{0, 0}, {4, 0}, {0, -4}, {-12, -4}};
    std::vector<PaletteSectionFrame> frames;
    PaletteReference ref;
    for (int32_t t = 0; t < kFrames; ++t) {
        PaletteSectionFrame f;
        if (t == 0 || t == kSecondKey) {
            f.key = true;
            f.keyFrame.width = kWidth;
            f.keyFrame.height = kHeight;
            f.keyFrame.palette = Palette(t == kSecondKey);
            f.keyFrame.passedField = t == kSecondKey;
            const std::vector<uint8_t> picture = Scene(SceneTime(t));
            f.keyFrame.commands = CompressPicture(picture);
            ref.Key(f.keyFrame, 100);
        } else if (t == 5) {
            // The last frame's codes again, over entries of their own: the disc's colours turn.
            f.delta = frames.back().delta;
            f.delta.codeBits = 0;
            f.delta.codes.clear();
            for (auto& e : f.delta.raw)
                for (auto& i : e) i = uint8_t(i ^ 8);
            for (auto& e : f.delta.packed)
                for (auto& i : e.index) i = uint8_t(i ^ 8);
            ref.Delta(f.delta);
        } else if (t == kSecondKey + 1) {
            f.delta.motion.push_back({0, 0});  // the zeroed codes all name this vector: a still frame
            ref.Delta(f.delta);
        } else {
            f.delta = EncodeDelta(ref.picture, Scene(SceneTime(t)), kWidth, kHeight, vectors);
            ref.Delta(f.delta);
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

std::vector<ForgedMovieChunk> ForgePaletteSection() {
    std::vector<ForgedMovieChunk> chunks;
    for (const PaletteSectionFrame& f : PaletteSectionSymbols()) {
        ForgedMovieChunk c;
        c.tag = f.key ? std::array<char, 4>{'V', 'K', 'e', 'y'} : std::array<char, 4>{'V', 'D', 'l', 't'};
        c.payload = f.key ? WriteKeyFrame(f.keyFrame) : WriteDeltaFrame(f.delta);
        chunks.push_back(std::move(c));
    }
    return chunks;
}

}  // namespace forge
