/*
 * Builds AVI movies in memory and writes the intro's one to disk. AviBytes lays out the given
 * tracks as header lists, interleaved data and an index; Chunk fills in its size when its scope
 * closes, so the brace blocks fix the file's layout. WriteIntroAvi gets its bytes from
 * IntroAviBytes, which computes pictures and tone samples from the frame and sample numbers alone
 * and hands both tracks to AviBytes.
 */
#include "forge/movie_avi_files.h"

#include <cmath>
#include <filesystem>

#include "core/files/byte_reader.h"
#include "forge/forge.h"

namespace forge {

namespace {

// A 3 x 5 digit font, one row of three bits per entry (bit 2 the left column).
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr int kDigitScale = 8, kDigitTop = 48, kDigitLeft = 36, kDigitAdvance = 32;

void Fourcc(ByteWriter& w, const char (&s)[5]) { w.bytes(s, 4); }

// A chunk of id with its size patched afterwards; pads to an even length.
struct Chunk {
    ByteWriter& w;
    size_t sizeAt;
    Chunk(ByteWriter& writer, const char (&id)[5]) : w(writer) {
        Fourcc(w, id);
        sizeAt = w.size();
        w.u32le(0);
    }
    ~Chunk() {
        // Runs at the closing brace, so inner chunks must close before outer ones. The size leaves
        // out the id, the size field and this chunk's own pad byte, but an enclosing list counts
        // that pad, as it closes later.
        const size_t bytes = w.size() - sizeAt - 4;
        w.patchU32le(sizeAt, static_cast<uint32_t>(bytes));
        if (bytes & 1) w.u8(0);
    }
};

struct IndexEntry {
    char id[4];
    uint32_t flags, offset, size;
};

}  // namespace

AviRgb IntroAviPixel(int frame, int x, int y) {
    if (y < kAviBitCellHeight) {
        // Needs x in 0..159, as a larger x would make the shift count negative. Frame 5 lights
        // bits 2 and 0, the cells at x 100 and 140; numbers from 256 on show only their low eight
        // bits.
        const int bit = 7 - x / kAviBitCellWidth;
        const bool on = (frame >> bit) & 1;
        // A dark seam between cells keeps them apart when scaled.
        if (x % kAviBitCellWidth == 0) return {0, 0, 96};
        return on ? AviRgb{255, 255, 255} : AviRgb{0, 0, 0};
    }
    const int digits[3] = {frame / 100 % 10, frame / 10 % 10, frame % 10};
    for (int d = 0; d < 3; ++d) {
        // Division rounds toward zero, so a pixel up to 7 left of or above the digit also gives
        // cell 0; the edge comparisons below rule it out before the font is indexed.
        const int cx = (x - kDigitLeft - d * kDigitAdvance) / kDigitScale, cy = (y - kDigitTop) / kDigitScale;
        if (x >= kDigitLeft + d * kDigitAdvance && cx < 3 && y >= kDigitTop && cy < 5 &&
            (kDigits[digits[d]][cy] >> (2 - cx) & 1))
            return {255, 224, 0};
    }
    return {32, static_cast<uint8_t>(64 + y), static_cast<uint8_t>(48 + x / 2)};
}

int16_t IntroAviSample(uint32_t i) {
    return static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * 3.14159265358979 * 440.0 * i / kIntroAviRate)));
}

std::vector<uint8_t> IntroAviFrameBytes(int frame) {
    std::vector<uint8_t> out;
    out.reserve(size_t{kIntroAviWidth} * kIntroAviHeight * 3);
    // Rows go bottom up to match the positive height in the header. A row is 480 bytes, already a
    // multiple of four, so it needs no padding.
    for (int row = kIntroAviHeight - 1; row >= 0; --row)
        for (int x = 0; x < kIntroAviWidth; ++x) {
            const AviRgb c = IntroAviPixel(frame, x, row);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
    return out;
}

std::vector<uint8_t> AviBytes(const AviVideoTrack* video, const AviSoundTrack* sound) {
    const uint32_t frames = video ? static_cast<uint32_t>(video->frames.size()) : 0;
    // A rate of 0 falls back to 15, which also keeps the microseconds per picture from dividing by
    // zero.
    const uint32_t fps = video && video->fps ? video->fps : 15;
    const uint16_t blockAlign = sound ? static_cast<uint16_t>(sound->channels * sound->bits / 8) : 0;
    uint32_t soundBytes = 0;
    if (sound)
        for (const auto& c : sound->chunks) soundBytes += static_cast<uint32_t>(c.size());
    const uint32_t streams = (video ? 1u : 0u) + (sound ? 1u : 0u);

    ByteWriter w;
    Fourcc(w, "RIFF");
    // Patched by hand, not through Chunk, whose destructor would run only after take() had already
    // built the result.
    const size_t riffSize = w.size();
    w.u32le(0);
    Fourcc(w, "AVI ");
    {
        Chunk hdrl(w, "LIST");
        Fourcc(w, "hdrl");
        {
            Chunk avih(w, "avih");
            w.u32le(1000000 / fps);
            w.u32le(0);
            w.u32le(0);
            w.u32le(0x10);  // has an index
            w.u32le(frames);
            w.u32le(0);
            w.u32le(streams);
            w.u32le(0);
            w.u32le(video ? static_cast<uint32_t>(video->width) : 0);
            w.u32le(video ? static_cast<uint32_t>(video->height) : 0);
            w.zeros(16);
        }
        if (video) {
            Chunk strl(w, "LIST");
            Fourcc(w, "strl");
            {
                Chunk strh(w, "strh");
                Fourcc(w, "vids");
                w.u32le(video->compression);
                w.u32le(0);
                w.u16le(0);
                w.u16le(0);
                w.u32le(0);
                w.u32le(1);    // scale
                w.u32le(fps);  // rate
                w.u32le(0);
                w.u32le(frames);
                w.u32le(0);
                w.u32le(0xFFFFFFFF);
                w.u32le(0);
                w.u16le(0);
                w.u16le(0);
                w.u16le(static_cast<uint16_t>(video->width));
                w.u16le(static_cast<uint16_t>(video->height));
            }
            {
                Chunk strf(w, "strf");
                w.u32le(40);
                w.u32le(static_cast<uint32_t>(video->width));
                w.u32le(static_cast<uint32_t>(video->height));
                w.u16le(1);
                w.u16le(video->bitCount);
                w.u32le(video->compression);
                w.u32le(static_cast<uint32_t>(int64_t{video->width} * video->height * video->bitCount / 8));
                w.zeros(16);
            }
        }
        if (sound) {
            Chunk strl(w, "LIST");
            Fourcc(w, "strl");
            {
                Chunk strh(w, "strh");
                Fourcc(w, "auds");
                w.u32le(0);
                w.u32le(0);
                w.u16le(0);
                w.u16le(0);
                w.u32le(0);
                // Rate over scale gives blocks a second: 44100 / 2 = 22050 for the intro's sound.
                // The length below is counted in the same blocks.
                w.u32le(blockAlign);                 // scale
                w.u32le(sound->rate * blockAlign);   // rate: bytes a second
                w.u32le(0);
                w.u32le(blockAlign ? soundBytes / blockAlign : 0);
                w.u32le(0);
                w.u32le(0xFFFFFFFF);
                w.u32le(blockAlign);
                w.zeros(8);
            }
            {
                Chunk strf(w, "strf");
                w.u16le(sound->formatTag);
                w.u16le(sound->channels);
                w.u32le(sound->rate);
                w.u32le(sound->rate * blockAlign);
                w.u16le(blockAlign);
                w.u16le(sound->bits);
                w.u16le(0);
            }
        }
    }
    std::vector<IndexEntry> index;
    {
        Chunk movi(w, "LIST");
        const size_t moviStart = w.size();
        Fourcc(w, "movi");
        const char* videoId = video && video->compression == 0 ? "00db" : "00dc";
        // The two digits are the stream number, which must follow the order of the strl lists
        // above: sound is stream 1 after a video and stream 0 alone.
        const char* soundId = video ? "01wb" : "00wb";
        const size_t chunks = std::max(frames, sound ? static_cast<uint32_t>(sound->chunks.size()) : 0u);
        auto put = [&](const char* id, const std::vector<uint8_t>& bytes, uint32_t flags) {
            // Taken before the chunk is written, so the offset points at its id. It counts from
            // the "movi" letters, not the file's start, which gives the first chunk offset 4.
            IndexEntry e{{id[0], id[1], id[2], id[3]}, flags, static_cast<uint32_t>(w.size() - moviStart),
                         static_cast<uint32_t>(bytes.size())};
            index.push_back(e);
            w.bytes(id, 4);
            w.u32le(static_cast<uint32_t>(bytes.size()));
            w.bytes(bytes.data(), bytes.size());
            if (bytes.size() & 1) w.u8(0);
        };
        for (size_t i = 0; i < chunks; ++i) {
            if (video && i < video->frames.size()) put(videoId, video->frames[i], 0x10);
            if (sound && i < sound->chunks.size()) put(soundId, sound->chunks[i], 0x10);
        }
    }
    {
        Chunk idx1(w, "idx1");
        for (const IndexEntry& e : index) {
            w.bytes(e.id, 4);
            w.u32le(e.flags);
            w.u32le(e.offset);
            w.u32le(e.size);
        }
    }
    // Must wait until idx1 has closed. The size leaves out the "RIFF" letters and the size field
    // itself, 8 bytes.
    w.patchU32le(riffSize, static_cast<uint32_t>(w.size() - 8));
    return w.take();
}

std::vector<uint8_t> IntroAviBytes(int frames) {
    AviVideoTrack video;
    video.width = kIntroAviWidth;
    video.height = kIntroAviHeight;
    video.fps = kIntroAviFps;
    AviSoundTrack sound;
    sound.rate = kIntroAviRate;
    // 22050 / 15 is exactly 1470, so sound and picture stay in step; a frame rate that doesn't
    // divide the sample rate would lose samples here.
    const uint32_t perFrame = kIntroAviRate / kIntroAviFps;
    for (int n = 0; n < frames; ++n) {
        video.frames.push_back(IntroAviFrameBytes(n));
        std::vector<uint8_t> chunk;
        for (uint32_t i = 0; i < perFrame; ++i) {
            // The sample number runs on across pictures, so the tone's phase has no jump between
            // chunks. The unsigned cast keeps the two's complement bits: -2 becomes the bytes FE
            // FF.
            const uint16_t s = static_cast<uint16_t>(IntroAviSample(static_cast<uint32_t>(n) * perFrame + i));
            chunk.push_back(static_cast<uint8_t>(s));
            chunk.push_back(static_cast<uint8_t>(s >> 8));
        }
        sound.chunks.push_back(std::move(chunk));
    }
    return AviBytes(&video, &sound);
}

bool WriteIntroAvi(const std::string& folder, std::string* error) {
    const std::string music = Join(folder, "music");
    std::error_code ec;
    // Passing ec keeps a file system error here from throwing; the returned result rests on
    // WriteFile alone.
    std::filesystem::create_directories(music, ec);
    std::string ignored;
    return WriteFile(Join(music, "intro.avi"), IntroAviBytes(), error ? error : &ignored);
}

}  // namespace forge
