// Palette frames (key and delta frames) decoded by the video output and held against the forge's
// reference renderer pixel for pixel, and every bound of their input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forge/movie_encoder_palette.h"
#include "forge/movie_reference_palette.h"
#include "forge/movie_sections.h"
#include "movie/movie_video.h"
#include "support/test_env.h"

namespace {

using namespace movie;
using forge::DeltaFrameSymbols;
using forge::KeyFrameSymbols;
using forge::LzCommand;
using forge::LzForm;

// The masks go to the decoder and the six numbers of the reference format to the renderer, so both
// must describe one layout: 0x07E0 is six bits starting at bit 5, which is the 6 and the second
// shift of 5 in the 5-6-5 entry. If only one side is changed, correct pixels fail the comparison.
struct Format {
    const char* name;
    uint32_t red, green, blue;
    forge::ReferenceFormat reference;
};
const Format k555{"5-5-5", 0x7C00, 0x03E0, 0x001F, {5, 5, 5, 10, 5, 0}};
const Format k565{"5-6-5", 0xF800, 0x07E0, 0x001F, {5, 6, 5, 11, 5, 0}};

// A player's video side over our own surfaces or the caller's two buffers (flag 0x800).
struct Player {
    MovieOptions options;
    MovieVideoState state;
    // The options hold raw pointers into these vectors, so they must not be resized after
    // construction and a player must not be copied. The destructor body runs Shutdown before the
    // members are destroyed, so the buffers are still there during that call.
    std::vector<uint16_t> buffers[2];

    // callerPixels counts 16-bit pixels for each buffer and matters only with kCallerBuffers. A
    // caller who asks for doubled width has to include the factor of two.
    Player(const Format& f, uint32_t flags, int32_t colourLevel = 100, size_t callerPixels = 0) {
        options.flags = flags;
        options.screenRedMask = f.red;
        options.screenGreenMask = f.green;
        options.screenBlueMask = f.blue;
        options.colourLevel = colourLevel;
        // With the caller's buffers the pixel format is worked out from the masks before Init;
        // otherwise only the masks are handed over.
        if (flags & kCallerBuffers) {
            EXPECT_TRUE(MovieVideo::FormatFromMasks(f.red, f.green, f.blue, &options.format));
            for (int i = 0; i < 2; ++i) {
                // The fill value marks untouched memory: DeltaBeforeAnyKeyFrameIsSkipped looks for
                // it to prove that nothing was written.
                buffers[i].assign(callerPixels, 0x1111);
                options.callerBuffers[i] = buffers[i].data();
            }
            options.callerBufferBytes = callerPixels * 2;
        }
        EXPECT_TRUE(MovieVideo::Init(options, state));
    }
    ~Player() { MovieVideo::Shutdown(options, state); }

    // Kind 1 is a key frame and kind 2 a delta frame. The tests take false to mean that the frame
    // was skipped.
    bool Render(int32_t kind, const std::vector<uint8_t>& payload) {
        return MovieVideo::RenderFrame(options, state, kind, payload);
    }
    // The back frame as 16-bit pixels, width x height (x 2 with doubled width), without the pitch.
    std::vector<uint16_t> Frame() const {
        const bool wide = options.flags & kDoubleWidth;
        // The size comes from the options, which a key frame changes, so this needs a drawn key
        // frame first. A later, smaller key frame gives a smaller result.
        const size_t rowPixels = size_t(options.frameWidth) * (wide ? 2 : 1);
        std::vector<uint16_t> out(rowPixels * size_t(options.frameHeight));
        const uint8_t* base = (options.flags & kCallerBuffers) ? static_cast<const uint8_t*>(options.callerBuffers[0])
                                                               : state.surfaces[0].data();
        // Rows in the caller's buffers follow each other without a gap: 320 pixels doubled are 640
        // pixels, or 1280 bytes. Our own surfaces have a pitch of their own, so the rows are
        // copied one by one to make both cases comparable.
        const size_t pitch = (options.flags & kCallerBuffers) ? rowPixels * 2 : size_t(state.surfacePitch);
        for (int32_t y = 0; y < options.frameHeight; ++y)
            std::memcpy(&out[size_t(y) * rowPixels], base + size_t(y) * pitch, rowPixels * 2);
        return out;
    }
    // Frame reads slot 0, so a frame must be compared before this call. Tests that never swap keep
    // drawing into the same slot.
    void Swap() { MovieVideo::SwapSurfaces(options, state); }
};

// How many pixels differ, and the first of them.
::testing::AssertionResult SamePixels(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want) {
    // The loop below indexes both vectors by the length of the first, so unequal sizes have to
    // return here.
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.size() << " against " << want.size();
    size_t bad = 0, first = 0;
    // The count goes up only when a pixel differs, because the && stops before it otherwise; the
    // index is therefore stored at the first difference and left alone after that.
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && bad++ == 0) first = i;
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ, the first at " << first << ": " << got[first]
                                         << " against " << want[first];
}

// Length and distance stay 0 for the forms that only carry literals, Literals and End.
LzCommand Command(LzForm form, std::vector<uint8_t> literal, uint32_t length = 0, uint32_t distance = 0) {
    LzCommand c;
    c.form = form;
    c.literal = std::move(literal);
    c.length = length;
    c.distance = distance;
    return c;
}

// A small key frame: a picture of w x h indices through CompressPicture and a palette whose
// entry i is distinct for every i.
KeyFrameSymbols SmallKey(int32_t w, int32_t h, uint8_t seed = 0) {
    KeyFrameSymbols k;
    k.width = uint16_t(w);
    k.height = uint16_t(h);
    // The red channel alone tells the entries apart; blue wraps at 256, so entry 37 gets 259 - 256
    // = 3.
    for (int i = 0; i < 256; ++i) k.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    std::vector<uint8_t> picture(size_t(w) * size_t(h));
    // 251 is prime, so the index repeats only after 251 pixels, and in a 16 x 8 picture no two
    // pixels share one. A pixel taken from the wrong place therefore has the wrong index. Another
    // seed shifts all of them: pixel 20 is 260 % 251 = 9 with seed 0 and 14 with seed 5.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t((i * 13 + seed) % 251);
    k.commands = forge::CompressPicture(picture);
    return k;
}

// This looks at the forged symbols alone and decodes nothing. It guards the comparison below,
// which would still pass if the forge stopped producing one of these forms but would then prove
// less.
TEST(MoviePaletteSection, UsesEveryFormTheDecoderReads) {
    const auto frames = forge::PaletteSectionSymbols();
    ASSERT_EQ(frames.size(), 20u);
    bool forms[5] = {}, endNone = false, endThree = false, field = false, noCodes = false, raw = false,
         packed = false, motion = false, negative = false;
    for (const auto& f : frames) {
        if (f.key) {
            field = field || f.keyFrame.passedField;
            // The form is used as an index, so the enumerators have to stay within 0 to 4.
            for (const LzCommand& c : f.keyFrame.commands) forms[int(c.form)] = true;
            const LzCommand& end = f.keyFrame.commands.back();
            EXPECT_EQ(end.form, LzForm::End);
            endNone = endNone || end.literal.empty();
            endThree = endThree || end.literal.size() == 3;
            continue;
        }
        // Zero code bits means that the frame brings no codes and uses those of the frame before.
        noCodes = noCodes || f.delta.codeBits == 0;
        raw = raw || !f.delta.raw.empty();
        packed = packed || !f.delta.packed.empty();
        motion = motion || !f.delta.motion.empty();
        for (const auto& m : f.delta.motion) negative = negative || m.dx < 0 || m.dy < 0;
    }
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(forms[i]) << "form " << i;
    EXPECT_TRUE(field);
    EXPECT_TRUE(endNone || endThree);
    EXPECT_TRUE(noCodes);
    EXPECT_TRUE(raw);
    EXPECT_TRUE(packed);
    EXPECT_TRUE(motion);
    EXPECT_TRUE(negative);
}

// The forged section frame by frame, against the reference, in each format, with and without
// doubled width, on our surfaces and in the caller's buffers, at colour levels 100 and 50.
TEST(MoviePaletteFrames, SectionEqualsTheReference) {
    const auto symbols = forge::PaletteSectionSymbols();
    const auto chunks = forge::ForgePaletteSection();
    // Both lists are walked by one index: the symbols feed the reference and the chunks feed the
    // decoder, so entry i must be the same frame in both.
    ASSERT_EQ(symbols.size(), chunks.size());
    struct Case {
        const Format* format;
        uint32_t flags;
        int32_t level;
    };
    // The level counts only together with kColourLevel; the reference is given 100 when the flag
    // is not set.
    const Case cases[] = {
        {&k555, 0, 100},
        {&k565, 0, 100},
        {&k555, kDoubleWidth, 100},
        {&k565, kDoubleWidth | kCallerBuffers, 100},
        {&k555, kCallerBuffers | kColourLevel, 50},
        {&k565, kColourLevel | kDoubleWidth, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format->name) + " flags " + std::to_string(c.flags) + " level " +
                     std::to_string(c.level));
        // Each buffer has room for the doubled frame, 640 x 240 = 153600 pixels. The cases without
        // doubling use half of it.
        Player p(*c.format, c.flags, c.level, size_t(320) * 240 * 2);
        // Delta frames build on the picture before them, so the reference lives as long as the
        // player does and both start afresh for each case.
        forge::PaletteReference ref;
        for (size_t i = 0; i < chunks.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            if (symbols[i].key) {
                EXPECT_EQ(chunks[i].tag, (std::array<char, 4>{'V', 'K', 'e', 'y'}));
                ref.Key(symbols[i].keyFrame, (c.flags & kColourLevel) ? c.level : 100);
            } else {
                EXPECT_EQ(chunks[i].tag, (std::array<char, 4>{'V', 'D', 'l', 't'}));
                ASSERT_TRUE(ref.Delta(symbols[i].delta));
            }
            ASSERT_TRUE(p.Render(symbols[i].key ? 1 : 2, chunks[i].payload));
            // The check is fatal because later delta frames start from this picture, and one wrong
            // frame would bring a row of failures after it.
            ASSERT_TRUE(SamePixels(p.Frame(), ref.Pixels(c.format->reference, c.flags & kDoubleWidth)));
            p.Swap();
        }
    }
}

// The cases the format's description singles out, each a short run of frames of its own.
TEST(MoviePaletteFrames, EdgeCasesEqualTheReference) {
    auto keyWith = [](std::vector<LzCommand> commands, bool field) {
        // The picture has 32 pixels, which is what the hand-written commands below are measured
        // against.
        KeyFrameSymbols k = SmallKey(8, 4);
        k.passedField = field;
        k.commands = std::move(commands);
        return k;
    };
    std::vector<uint8_t> three = {1, 2, 3};
    struct Case {
        const char* name;
        std::vector<KeyFrameSymbols> keys;       // drawn in order
        std::vector<DeltaFrameSymbols> deltas;   // then these
    };
    // Seed 5 changes every index from the key frame drawn before it, so the second frame cannot
    // pass by leaving the first one on the surface.
    KeyFrameSymbols noPalette = SmallKey(16, 8, 5);
    noPalette.palette.clear();
    KeyFrameSymbols odd = SmallKey(13, 7);
    DeltaFrameSymbols codebookOnly;  // M = 0: the codes index the codebook
    codebookOnly.raw.push_back({});
    for (int i = 0; i < 16; ++i) codebookOnly.raw[0][size_t(i)] = uint8_t(200 + i);
    codebookOnly.packed.push_back({{9, 19, 29, 39}, 0x1B1B1B1B});
    // The book holds two entries, raw as code 0 and packed as code 1, so one bit is enough. The
    // eight codes cover the 4 x 2 blocks of a 16 x 8 picture.
    codebookOnly.codeBits = 1;
    for (int i = 0; i < 8; ++i) codebookOnly.codes.push_back(uint32_t(i % 2));
    DeltaFrameSymbols motionOnly;  // R = P = 0: every code a vector, two reaching outside
    // Four vectors need two bits, and each serves two of the eight blocks. The second and third
    // point hundreds of pixels outside a 16 x 8 picture.
    motionOnly.motion = {{0, 0}, {-512, 511}, {511, -512}, {3, -1}};
    motionOnly.codeBits = 2;
    for (int i = 0; i < 8; ++i) motionOnly.codes.push_back(uint32_t(i % 4));
    DeltaFrameSymbols oddMotion = motionOnly;  // over a picture of 13 x 7: 4 x 2 blocks, partial ones at the edges
    DeltaFrameSymbols reuse = motionOnly;      // K = 0: the last codes, with vectors of its own
    reuse.codeBits = 0;
    reuse.codes.clear();
    // The kept codes still run from 0 to 3, so there must be at least four vectors here, and this
    // frame has to follow motionOnly directly. Code 0 now means 1/1 instead of 0/0.
    reuse.motion = {{1, 1}, {0, 0}, {-1, 0}, {0, 2}};
    DeltaFrameSymbols wideCodes = codebookOnly;
    // The values are still 0 and 1, but the eight codes now take 24 bytes instead of one.
    // BadFramesAreSkippedWhole has 25 bits refused.
    wideCodes.codeBits = 24;  // the widest code
    // In the passed-over field case the commands write 4, then 1 + 10, then 2 + 8, then 5 pixels:
    // 30 of the 32. The copy of length 10 at distance 1 overlaps its own output, so it has to go
    // byte by byte. The short picture case writes 8 + 3 = 11 pixels, and the reference decides
    // what the rest shows.
    const Case cases[] = {
        {"0xFC ends after no literal", {keyWith({Command(LzForm::Literals, std::vector<uint8_t>(32, 7)), Command(LzForm::End, {})}, false)}, {}},
        {"0xFF ends after three, short picture", {keyWith({Command(LzForm::Literals, std::vector<uint8_t>(8, 4)), Command(LzForm::End, three)}, false)}, {}},
        {"the passed-over field", {keyWith({Command(LzForm::Literals, {1, 2, 3, 4}), Command(LzForm::Short, {5}, 10, 1),
                                             Command(LzForm::Medium, {6, 7}, 8, 3), Command(LzForm::Long, {}, 5, 20),
                                             Command(LzForm::End, {})}, true)}, {}},
        {"palette count 0 keeps the entries", {SmallKey(16, 8), noPalette}, {}},
        {"codebook only", {SmallKey(16, 8)}, {codebookOnly, wideCodes}},
        {"motion only, clamped", {SmallKey(16, 8)}, {motionOnly, reuse}},
        {"width 13: pixel by pixel", {odd}, {oddMotion}},
    };
    for (const Case& c : cases) {
        for (uint32_t flags : {0u, uint32_t(kDoubleWidth)}) {
            SCOPED_TRACE(std::string(c.name) + (flags ? " doubled" : ""));
            Player p(k565, flags);
            forge::PaletteReference ref;
            for (const auto& k : c.keys) {
                ref.Key(k, 100);
                ASSERT_TRUE(p.Render(1, forge::WriteKeyFrame(k)));
                ASSERT_TRUE(SamePixels(p.Frame(), ref.Pixels(k565.reference, flags)));
            }
            for (const auto& d : c.deltas) {
                ASSERT_TRUE(ref.Delta(d));
                ASSERT_TRUE(p.Render(2, forge::WriteDeltaFrame(d)));
                ASSERT_TRUE(SamePixels(p.Frame(), ref.Pixels(k565.reference, flags)));
            }
        }
    }
}

// The expected values are cut down and clamped: 255 at level 50 gives 127, and 200 at level 200
// gives 255 instead of 400. The test reads the stored 8-bit palette because five-bit pixels would
// hide small differences.
TEST(MoviePaletteFrames, ColourLevelScalesThePalette) {
    KeyFrameSymbols k;
    k.width = 4;
    k.height = 1;
    k.palette = {{200, 100, 255}, {8, 16, 24}};
    k.commands = {Command(LzForm::Literals, {0, 1, 0, 1}), Command(LzForm::End, {})};
    struct Case {
        int32_t level;
        uint8_t want[2][3];
    } const cases[] = {{100, {{200, 100, 255}, {8, 16, 24}}}, {50, {{100, 50, 127}, {4, 8, 12}}}, {200, {{255, 200, 255}, {16, 32, 48}}}};
    for (const auto& c : cases) {
        Player p(k555, kColourLevel, c.level);
        ASSERT_TRUE(p.Render(1, forge::WriteKeyFrame(k)));
        for (int e = 0; e < 2; ++e)
            for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(p.state.pictures.palette[e][ch], c.want[e][ch]) << c.level;
    }
}

// Every bound: the bad frame is skipped, logged, and the pictures, palette and codes stay as they
// were, so the next good frame draws as the reference says.
TEST(MoviePaletteFrames, BadFramesAreSkippedWhole) {
    const KeyFrameSymbols good = SmallKey(16, 8);
    const std::vector<uint8_t> key = forge::WriteKeyFrame(good);
    // Two vectors and one packed block make a book of three, so the valid codes are 0 to 2. The
    // 4/0 vector reads the previous picture, so this frame also shows whether a bad frame has
    // disturbed it.
    DeltaFrameSymbols next;
    next.motion = {{0, 0}, {4, 0}};
    next.packed.push_back({{1, 2, 3, 4}, 0x12345678});
    next.codeBits = 2;
    next.codes = {0, 1, 2, 1, 0, 2, 2, 1};
    const std::vector<uint8_t> delta = forge::WriteDeltaFrame(next);

    // The patches rely on little-endian fields: in a key frame the width is at 0, the height at 2
    // and the palette count at 6, so 0x01, 0x08 reads as 2049. In a delta frame the motion count
    // is at 0, the raw count at 2 and K at 6.
    auto patched = [](std::vector<uint8_t> v, size_t at, std::vector<uint8_t> bytes) {
        if (v.size() < at + bytes.size()) v.resize(at + bytes.size());
        std::memcpy(&v[at], bytes.data(), bytes.size());
        return v;
    };
    auto cut = [](std::vector<uint8_t> v, size_t keep) {
        v.resize(keep);
        return v;
    };
    // A key frame's picture after its 12-byte header and 768 palette bytes.
    auto picture = [](std::vector<uint8_t> commands, bool field = false) {
        // The header gives 16 x 8 with a palette count of 0, so the picture data starts right
        // after its 12 bytes. The three bytes before the commands hold the size with the high byte
        // first, 128 = 16 x 8.
        std::vector<uint8_t> v = {16, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(field ? 1 : 0), 0};
        if (field) v.insert(v.end(), {0, 0, 0});
        v.insert(v.end(), {0, 0, 128});
        v.insert(v.end(), commands.begin(), commands.end());
        return v;
    };
    // 112 literal bytes, then 20 more: 132 in a picture of 128.
    std::vector<uint8_t> runs = {0xFB};
    // The first run stays within the picture, so only the second can be refused: 16 of its 20
    // bytes would fit and 4 would not.
    runs.insert(runs.end(), 112, 9);
    runs.push_back(0xE4);
    runs.insert(runs.end(), 20, 8);
    runs.push_back(0xFC);
    const std::vector<uint8_t> pastPicture = picture(runs);
    // A code of 3 still fits in two bits, so it is written without loss and only the check against
    // the book can refuse it.
    DeltaFrameSymbols highCode = next;
    highCode.codes[3] = 3;  // M + R + P = 3
    const DeltaFrameSymbols emptyBook;  // K = 0: the key frame's zeroed codes name nothing
    struct Case {
        const char* name;
        int32_t kind;
        std::vector<uint8_t> payload;
        const char* log;
    };
    const Case cases[] = {
        {"key header cut", 1, cut(key, 11), "cut inside its header"},
        {"width 0", 1, patched(key, 0, {0, 0}), "outside 1..2048"},
        {"height 2049", 1, patched(key, 2, {0x01, 0x08}), "outside 1..2048"},
        {"palette of 257", 1, patched(key, 6, {0x01, 0x01}), "passes 256 entries"},
        {"palette past the payload", 1, cut(key, 12 + 3 * 200), "passes 256 entries"},
        {"picture cut mid-payload", 1, cut(key, key.size() - 3), "breaks its bounds"},
        {"no end command", 1, picture({0xE0, 1, 2, 3, 4}), "breaks its bounds"},
        {"literal past the payload", 1, picture({0xFB, 1, 2, 3}), "breaks its bounds"},
        {"literal past the picture", 1, pastPicture, "breaks its bounds"},
        {"copy from before the start", 1, picture({0xE0, 1, 2, 3, 4, 0x00, 4, 0xFC}), "breaks its bounds"},
        {"copy past the picture", 1, picture({0xE0, 1, 2, 3, 4, 0xCC, 0, 0, 0xFF, 0xFC}), "breaks its bounds"},
        {"header field cut", 1, cut(picture({}, true), 12 + 4), "breaks its bounds"},
        {"K of 25", 2, patched(delta, 6, {25, 0}), "delta frame that breaks"},
        {"a code past the book", 2, forge::WriteDeltaFrame(highCode), "delta frame that breaks"},
        {"reused codes past an empty book", 2, forge::WriteDeltaFrame(emptyBook), "delta frame that breaks"},
        {"raw count past the payload", 2, patched(delta, 2, {0xFF, 0xFF}), "delta frame that breaks"},
        {"motion count past the payload", 2, patched(delta, 0, {0x00, 0x10}), "delta frame that breaks"},
        {"delta cut mid-payload", 2, cut(delta, delta.size() - 1), "delta frame that breaks"},
        {"delta header cut", 2, cut(delta, 9), "delta frame that breaks"},
        {"unknown kind", 5, key, "unknown kind"},
    };
    // A new player for each case starts from the same good key frame and is expected to log again,
    // even where several cases share a message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player p(k555, 0);
        forge::PaletteReference ref;
        ref.Key(good, 100);
        ASSERT_TRUE(p.Render(1, key));
        const std::vector<uint16_t> before = p.Frame();
        bool drawn = true;
        const std::string log = mvtest::LogDuring([&] {
            drawn = p.Render(c.kind, c.payload);
            p.Render(c.kind, c.payload);  // logged once
        });
        EXPECT_FALSE(drawn);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        // The first and last line ends are the same one only if a single line was logged for the
        // two attempts.
        EXPECT_EQ(log.find('\n'), log.rfind('\n')) << "logged more than once: " << log;
        EXPECT_TRUE(SamePixels(p.Frame(), before));
        // The reference never sees the bad frame, so the two agree only if the picture, palette
        // and codes came through unchanged.
        ASSERT_TRUE(ref.Delta(next));
        ASSERT_TRUE(p.Render(2, delta));
        EXPECT_TRUE(SamePixels(p.Frame(), ref.Pixels(k555.reference, false)));
    }
}

TEST(MoviePaletteFrames, DeltaBeforeAnyKeyFrameIsSkipped) {
    Player p(k555, kCallerBuffers, 100, 64);
    DeltaFrameSymbols d;
    d.motion = {{0, 0}};
    std::string log = mvtest::LogDuring([&] { EXPECT_FALSE(p.Render(2, forge::WriteDeltaFrame(d))); });
    EXPECT_NE(log.find("before any key frame"), std::string::npos) << log;
    for (uint16_t v : p.buffers[0]) ASSERT_EQ(v, 0x1111);
}

// A later key frame larger than the surfaces the first one made is skipped (logged once); a
// smaller one draws inside them.
TEST(MoviePaletteFrames, FrameLargerThanTheFirstIsSkipped) {
    for (uint32_t flags : {0u, uint32_t(kCallerBuffers)}) {
        SCOPED_TRACE(flags);
        // The caller's buffers hold exactly the first frame, 128 pixels.
        Player p(k555, flags, 100, 16 * 8);
        ASSERT_TRUE(p.Render(1, forge::WriteKeyFrame(SmallKey(16, 8))));
        const std::vector<uint16_t> before = p.Frame();
        bool drawn = true;
        const std::string log = mvtest::LogDuring([&] {
            // One column too many, then one row too many. Both must be refused, and the two
            // together may log only one line.
            drawn = p.Render(1, forge::WriteKeyFrame(SmallKey(17, 8)));
            p.Render(1, forge::WriteKeyFrame(SmallKey(16, 9)));
        });
        EXPECT_FALSE(drawn);
        EXPECT_NE(log.find("larger than"), std::string::npos) << log;
        EXPECT_EQ(log.find('\n'), log.rfind('\n')) << log;
        // The refused frame must not leave its own size behind, since Frame and later drawing
        // depend on this value.
        EXPECT_EQ(p.options.frameWidth, 16);
        EXPECT_TRUE(SamePixels(p.Frame(), before));
        forge::PaletteReference ref;
        // A key frame with a full palette needs nothing from earlier frames, so a new reference is
        // enough here.
        ref.Key(SmallKey(8, 8, 3), 100);
        ASSERT_TRUE(p.Render(1, forge::WriteKeyFrame(SmallKey(8, 8, 3))));
        EXPECT_TRUE(SamePixels(p.Frame(), ref.Pixels(k555.reference, false)));
    }
}

}  // namespace
