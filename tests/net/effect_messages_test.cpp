// The spectacle messages' bytes: each field at its offset, signed heights, and short messages.
#include "net/effect_messages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// The view holds only a pointer and a length into the vector, so the bytes must outlive it. A
// braced list passed straight in lasts until the end of the full expression, long enough for a
// decode call there.
MessageView View(const Bytes& b) { return {b.data(), b.size()}; }

// Thirty-six bytes, with numbers high byte first: the type at 1, the serials at 2 and 6, the
// graphic at 10, the start at 12 to 16, the end at 17 to 21, six single bytes from 22, then hue
// and render mode, four bytes each.
const Bytes kHued = {0xC0, 3,    0x00, 0x00, 0x02, 0x01, 0x40, 0x00, 0x00, 0x07, 0x12, 0x34, 0x03, 0xE8,
                     0xFF, 0xFE, 0x80, 0x0B, 0xB8, 0x00, 0x05, 0x7F, 9,    10,   1,    1,    0,    1,
                     0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 0x07};

TEST(EffectMessages, FieldsComeFromTheirOffsets) {
    GraphicEffectFields e;
    ASSERT_TRUE(DecodeHuedEffect(View(kHued), e));
    EXPECT_EQ(e.type, 3);
    EXPECT_EQ(e.source, 0x0201u);
    EXPECT_EQ(e.target, 0x40000007u);
    EXPECT_EQ(e.graphic, 0x1234);
    EXPECT_EQ(e.fromX, 1000);
    EXPECT_EQ(e.fromY, 0xFFFE) << "coordinates are unsigned";
    // The two heights use the ends of a signed byte: 0x80 must read as -128, and 0x7F below as
    // 127.
    EXPECT_EQ(e.fromZ, -128);
    EXPECT_EQ(e.toX, 3000);
    EXPECT_EQ(e.toY, 5);
    EXPECT_EQ(e.toZ, 127);
    EXPECT_EQ((std::vector<int>{e.speed, e.duration, e.backwards, e.bounce, e.fixed, e.explode}),
              (std::vector<int>{9, 10, 1, 1, 0, 1}));
    EXPECT_EQ(e.hue, 0x11223344u);
    EXPECT_EQ(e.renderMode, 7u);

    // 0x70 is the same first 28 bytes, without a hue.
    Bytes plain(kHued.begin(), kHued.begin() + 28);
    plain[0] = kGraphicEffect;
    GraphicEffectFields p;
    ASSERT_TRUE(DecodeGraphicEffect(View(plain), p));
    EXPECT_EQ(p.graphic, 0x1234);
    EXPECT_EQ(p.explode, 1);
    EXPECT_EQ(p.hue, 0u);

    SoundEffectFields s;
    // The 0xAA pair at bytes 4 and 5 belongs to none of the checked fields; x starts after it. The
    // height here is two bytes, and 0xFFF6 reads as -10.
    ASSERT_TRUE(DecodeSoundEffect(View({0x54, 1, 0x02, 0x8E, 0xAA, 0xAA, 0x03, 0xE9, 0x03, 0xEA, 0xFF, 0xF6}), s));
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.sound, 654);
    EXPECT_EQ(s.x, 1001);
    EXPECT_EQ(s.y, 1002);
    EXPECT_EQ(s.z, -10);

    AnimationFields a;
    ASSERT_TRUE(DecodeAnimation(View({0x6E, 0, 0, 0x02, 0x01, 0, 12, 0, 5, 0, 2, 1, 0, 4}), a));
    EXPECT_EQ(a.serial, 0x0201u);
    EXPECT_EQ((std::vector<int>{a.action, a.frameCount, a.repeatCount, a.backward, a.repeat, a.delay}),
              (std::vector<int>{12, 5, 2, 1, 0, 4}));

    // Starts at a value the message does not hold, so the 0 below shows that the decoder wrote it.
    uint8_t value = 9;
    ASSERT_TRUE(DecodeSequence(View({0x7B, 0}), value));
    EXPECT_EQ(value, 0);
}

TEST(EffectMessages, AMessageShorterThanItsLengthDecodesToNothing) {
    // Only the length matters here, so most messages just repeat their id byte.
    const Bytes whole[] = {Bytes(kSoundEffectLength, 0x54), Bytes(kGraphicEffectLength, 0x70), kHued,
                           Bytes(kAnimationLength, 0x6E), Bytes(kSequenceLength, 0x7B)};
    for (const Bytes& m : whole) {
        SCOPED_TRACE(int(m[0]));
        // One byte short is the closest failing case.
        const Bytes cut(m.begin(), m.end() - 1);
        SoundEffectFields s;
        GraphicEffectFields e;
        AnimationFields a;
        uint8_t v = 0;
        switch (m[0]) {
            case kSoundEffect:
                EXPECT_TRUE(DecodeSoundEffect(View(m), s));
                EXPECT_FALSE(DecodeSoundEffect(View(cut), s));
                break;
            case kGraphicEffect:
                EXPECT_TRUE(DecodeGraphicEffect(View(m), e));
                EXPECT_FALSE(DecodeGraphicEffect(View(cut), e));
                break;
            case kHuedEffect:
                EXPECT_TRUE(DecodeHuedEffect(View(m), e));
                EXPECT_FALSE(DecodeHuedEffect(View(cut), e));
                break;
            case kAnimation:
                EXPECT_TRUE(DecodeAnimation(View(m), a));
                EXPECT_FALSE(DecodeAnimation(View(cut), a));
                break;
            default:
                EXPECT_TRUE(DecodeSequence(View(m), v));
                EXPECT_FALSE(DecodeSequence(View(cut), v));
        }
    }
    uint8_t v = 0;
    // An empty view with a null pointer must be refused too.
    EXPECT_FALSE(DecodeSequence({nullptr, 0}, v));
}

}  // namespace
