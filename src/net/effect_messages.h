// The bytes of the server's spectacle messages: the sound effect (0x54), the graphical effects
// (0x70, and 0xC0 with a hue and render mode), a mobile's action (0x6E) and the sequence
// switch (0x7B) that has the client record effects, actions and sounds and play them back. Only
// the bytes live here; the effect sequence replay (dialogs/sequence/effect_sequence.h) acts on
// them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/message_dispatch.h"

constexpr uint8_t kSoundEffect = 0x54, kGraphicEffect = 0x70, kHuedEffect = 0xC0, kAnimation = 0x6E,
                  kSequence = 0x7B;
constexpr size_t kSoundEffectLength = 12, kGraphicEffectLength = 28, kHuedEffectLength = 36, kAnimationLength = 14,
                 kSequenceLength = 2;

struct SoundEffectFields {
    uint8_t mode = 0;  // 0: the ambient sound
    uint16_t sound = 0;
    uint16_t x = 0, y = 0;
    int16_t z = 0;
};

// 0x70, and 0xC0's first 28 bytes with its hue and render mode (0 for 0x70).
struct GraphicEffectFields {
    uint8_t type = 0;
    uint32_t source = 0, target = 0;
    uint16_t graphic = 0;
    uint16_t fromX = 0, fromY = 0;
    int8_t fromZ = 0;
    uint16_t toX = 0, toY = 0;
    int8_t toZ = 0;
    uint8_t speed = 0, duration = 0, backwards = 0, bounce = 0, fixed = 0, explode = 0;
    uint32_t hue = 0, renderMode = 0;
};

struct AnimationFields {
    uint32_t serial = 0;
    uint16_t action = 0, frameCount = 0, repeatCount = 0;
    uint8_t backward = 0, repeat = 0, delay = 0;
};

// False when the message is shorter than its fixed length.
bool DecodeSoundEffect(MessageView message, SoundEffectFields& out);
bool DecodeGraphicEffect(MessageView message, GraphicEffectFields& out);
bool DecodeHuedEffect(MessageView message, GraphicEffectFields& out);
bool DecodeAnimation(MessageView message, AnimationFields& out);
bool DecodeSequence(MessageView message, uint8_t& value);
