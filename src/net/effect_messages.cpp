/*
 * Turns the fixed-length sound, effect, animation and sequence messages into field records. Every
 * decoder first compares the size with the message's length, then reads the fields in wire order
 * into a local. The caller's output is assigned only after the reader reports no error, so a false
 * return leaves it unchanged.
 */
#include "net/effect_messages.h"

#include "net/message_reader.h"

namespace {

// Reads 27 bytes, which with the message's id byte make the 28 of the plain effect. The hued
// effect continues from there, so the order and width of these reads must stay as they are.
void ReadEffect(MessageReader& r, GraphicEffectFields& f) {
    f.type = r.getByte();
    f.source = r.getLong();
    f.target = r.getLong();
    f.graphic = r.getShort();
    f.fromX = r.getShort();
    f.fromY = r.getShort();
    f.fromZ = r.getSignedByte();
    f.toX = r.getShort();
    f.toY = r.getShort();
    f.toZ = r.getSignedByte();
    f.speed = r.getByte();
    f.duration = r.getByte();
    f.backwards = r.getByte();
    f.bounce = r.getByte();
    f.fixed = r.getByte();
    f.explode = r.getByte();
}

}  // namespace

bool DecodeSoundEffect(MessageView message, SoundEffectFields& out) {
    if (message.size < kSoundEffectLength) return false;
    MessageReader r(message);
    SoundEffectFields f;
    f.mode = r.getByte();
    f.sound = r.getShort();
    // Steps over two bytes that are not kept; without this x would be read from them.
    r.skip(2);
    f.x = r.getShort();
    f.y = r.getShort();
    f.z = r.getSignedShort();
    if (r.error()) return false;
    out = f;
    return true;
}

bool DecodeGraphicEffect(MessageView message, GraphicEffectFields& out) {
    if (message.size < kGraphicEffectLength) return false;
    MessageReader r(message);
    GraphicEffectFields f;
    ReadEffect(r, f);
    if (r.error()) return false;
    out = f;
    return true;
}

bool DecodeHuedEffect(MessageView message, GraphicEffectFields& out) {
    if (message.size < kHuedEffectLength) return false;
    MessageReader r(message);
    GraphicEffectFields f;
    ReadEffect(r, f);
    // These two 4-byte reads account for the difference between 28 and 36 bytes.
    f.hue = r.getLong();
    f.renderMode = r.getLong();
    if (r.error()) return false;
    out = f;
    return true;
}

bool DecodeAnimation(MessageView message, AnimationFields& out) {
    if (message.size < kAnimationLength) return false;
    MessageReader r(message);
    AnimationFields f;
    f.serial = r.getLong();
    f.action = r.getShort();
    f.frameCount = r.getShort();
    f.repeatCount = r.getShort();
    f.backward = r.getByte();
    f.repeat = r.getByte();
    f.delay = r.getByte();
    if (r.error()) return false;
    out = f;
    return true;
}

bool DecodeSequence(MessageView message, uint8_t& value) {
    if (message.size < kSequenceLength) return false;
    MessageReader r(message);
    const uint8_t v = r.getByte();
    if (r.error()) return false;
    value = v;
    return true;
}
