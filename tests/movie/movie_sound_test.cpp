#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "forge/movie_encoder_sound.h"
#include "movie/movie_sound.h"

namespace {

using movie::SoundFormat;

std::vector<int16_t> Decode(const SoundFormat& f, movie::SoundDecoderState& d, const std::vector<uint8_t>& payload) {
    const uint32_t bytes = movie::DecodedSoundBytes(f, payload);
    std::vector<uint8_t> out(bytes + 8, 0xCD);  // a border the decoder must not touch
    EXPECT_EQ(movie::DecodeSoundPayload(f, d, payload, out.data()), bytes);
    for (size_t i = bytes; i < out.size(); ++i) EXPECT_EQ(out[i], 0xCD) << "written past the end at " << i;
    std::vector<int16_t> samples(bytes / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(out[2 * i] | (out[2 * i + 1] << 8)));
    return samples;
}

std::vector<int16_t> Stereo(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
    std::vector<int16_t> s;
    for (size_t i = 0; i < left.size(); ++i) {
        s.push_back(left[i]);
        s.push_back(right[i]);
    }
    return s;
}

// Each coding and its forms against the reference decoder, over two chunks each (the IMA state
// goes on from chunk to chunk; the two-tap history starts again from every chunk's header).
TEST(MovieSoundDecode, EachCodingMatchesTheReference) {
    struct Case {
        const char* name;
        int32_t coding, channels;
        uint32_t trailing;
        int32_t firstFilter, shift;
    };
    const Case cases[] = {
        {"pcm mono", 0, 1, 0, 0, -1},         {"pcm stereo", 0, 2, 0, 0, -1},
        {"adpcm mono filter 0", 7, 1, 0, 0, -1}, {"adpcm mono filter 1", 7, 1, 7, 1, -1},
        {"adpcm mono filter 2", 7, 1, 14, 2, -1}, {"adpcm mono filter 3 shift 12", 7, 1, 0, 3, 12},
        {"adpcm stereo", 7, 2, 29, 1, -1},    {"ima", 10, 2, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundFormat f{c.channels, 22050, 16, c.coding};
        movie::SoundDecoderState d;
        forge::ReferenceSoundState ref;
        forge::AdpcmHistory adpcm;
        forge::ImaHistory ima;
        for (uint32_t chunk = 0; chunk < 2; ++chunk) {
            const auto left = forge::Tone(440, 28 * 5, 9000, chunk * 140);
            const auto right = forge::Tone(700, 28 * 5, 5000, chunk * 140);
            const auto input = c.channels == 2 || c.coding == 10 ? Stereo(left, right) : left;
            std::vector<uint8_t> payload;
            if (c.coding == 0) payload = forge::PcmPayload(input, c.channels);
            if (c.coding == 7)
                payload = forge::AdpcmPayload(input, c.channels, adpcm, c.trailing, c.firstFilter, c.shift);
            if (c.coding == 10) payload = forge::ImaPayload(input, ima);
            const auto expected = forge::ReferenceDecode(c.coding, c.channels, payload, ref);
            ASSERT_EQ(expected.size(), 2u * 140);  // 140 frames: a partial block adds nothing
            EXPECT_EQ(Decode(f, d, payload), expected);
            // The encoders are good enough for the demo's tones to be heard as tones (a forced
            // shift is there for its form only).
            double err = 0;
            for (size_t i = 0; i < 140; ++i) err += std::abs(expected[2 * i] - left[i]);
            if (c.shift < 0) {
                EXPECT_LT(err / 140, c.coding == 0 ? 1 : 900);
            }
        }
    }
}

TEST(MovieSoundDecode, FilterZeroScalesTheCodeByTheShift) {
    // One mono block of the codes 0..7, -8..-1, then 0..7, -8..-1 again (14 bytes, two a byte).
    for (int32_t shift : {0, 12}) {
        std::vector<uint8_t> payload(12, 0);
        payload.push_back(static_cast<uint8_t>(shift));  // filter 0
        for (int i = 0; i < 14; ++i) payload.push_back(static_cast<uint8_t>(((2 * i) % 16) << 4 | ((2 * i + 1) % 16)));
        movie::SoundDecoderState d;
        const auto out = Decode(SoundFormat{1, 22050, 16, 7}, d, payload);
        ASSERT_EQ(out.size(), 56u);
        for (int i = 0; i < 28; ++i) {
            const int32_t code = (i % 16) >= 8 ? (i % 16) - 16 : (i % 16);
            EXPECT_EQ(out[2 * i], shift == 0 ? code * 4096 : code) << "code " << code << " shift " << shift;
            EXPECT_EQ(out[2 * i + 1], out[2 * i]);
        }
    }
}

TEST(MovieSoundDecode, HostilePayloadsStayInBounds) {
    movie::SoundDecoderState d;
    // Coding 0: a count far past the payload is clamped to the samples there.
    std::vector<uint8_t> pcm = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 2, 0, 3};
    EXPECT_EQ(Decode(SoundFormat{1, 22050, 16, 0}, d, pcm), (std::vector<int16_t>{1, 1, 2, 2}));
    EXPECT_EQ(Decode(SoundFormat{2, 22050, 16, 0}, d, pcm), (std::vector<int16_t>{1, 2}));
    EXPECT_TRUE(Decode(SoundFormat{1, 22050, 16, 0}, d, {1, 0}).empty());
    // Coding 7: filters above 3 are filter 0; a payload shorter than its header decodes to nothing.
    std::vector<uint8_t> block(12, 0);
    block.push_back(0xF0);  // filter 15, shift 0
    for (int i = 0; i < 14; ++i) block.push_back(0x11);
    block[4] = 0x00;
    block[5] = 0x40;  // s1 = 16384: a filter that used it would move the first sample
    const auto out = Decode(SoundFormat{1, 22050, 16, 7}, d, block);
    ASSERT_EQ(out.size(), 56u);
    EXPECT_EQ(out[0], 4096);
    EXPECT_TRUE(Decode(SoundFormat{1, 22050, 16, 7}, d, std::vector<uint8_t>(11, 0)).empty());
    // An unknown coding decodes to nothing.
    EXPECT_TRUE(Decode(SoundFormat{1, 22050, 16, 3}, d, std::vector<uint8_t>(64, 0x77)).empty());
}

TEST(MovieSoundDecode, ImaSaturatesAndKeepsItsStepInRange) {
    movie::SoundDecoderState d;
    // Codes 7 drive both predictors up to the top and the step index to 88.
    const auto out = Decode(SoundFormat{2, 22050, 16, 10}, d, std::vector<uint8_t>(200, 0x77));
    EXPECT_EQ(out.back(), 32767);
    EXPECT_EQ(d.imaSteps, 88u | (88u << 16));
    EXPECT_EQ(d.imaPredictors, 0x7FFFu | (0x7FFFu << 16));
    const auto down = Decode(SoundFormat{2, 22050, 16, 10}, d, std::vector<uint8_t>(200, 0xFF));
    EXPECT_EQ(down.back(), -32768);
}

}  // namespace
