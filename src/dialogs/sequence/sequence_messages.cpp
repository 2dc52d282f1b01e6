/*
 * Turns five kinds of server message into sounds, effects, mobile actions and sequence commands.
 * Each handler first decodes its message into local fields and leaves if that fails, so nothing
 * acts on half-read values. Serials go through MobileOf, so one that names no mobile becomes a
 * plain location for an effect and no action at all for an animation. InstallSequenceMessages ties
 * the handlers to their message numbers and installs the replay hooks they depend on.
 */
#include "dialogs/sequence/sequence_messages.h"

#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/text/sequence.h"
#include "dialogs/sequence/effect_sequence.h"
#include "gumps/gump_manager.h"
#include "gumps/missile_gump.h"
#include "net/effect_messages.h"
#include "net/packet_manager.h"
#include "world/gump_handle.h"
#include "world/mobile.h"
#include "world/object_manager.h"

namespace {

// The highest sound number that is played or recorded; a larger one is dropped without a log line.
constexpr uint16_t kLastSound = 654;

// The box of the last refusal; while it is open, further refusals are only logged.
GumpHandle g_refusalBox;

// The handle is asked again at each refusal, so once the box is gone the next refusal opens a new
// one. A server that repeats the mistake therefore fills the log and not the screen.
void Refuse(const char* text) {
    if (g_refusalBox.get()) {
        MVReport::message("PacketManager::handleSequence: %s (a box says so already)\n", text);
        return;
    }
    MVReport::message("PacketManager::handleSequence: %s\n", text);
    g_refusalBox = CGumpManager::ShowMessage(text, nullptr, 0, 0, nullptr);
}

// A serial's object when it names a mobile; none (a location) otherwise.
CObj* MobileOf(uint32_t serial) {
    CObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? o : nullptr;
}

// A null hue selects the plain effect call; the pointer is read during this call, so the caller
// may pass a local.
void Effect(const GraphicEffectFields& f, const EffectHue* hue) {
    const EffectPoint from{f.fromX, f.fromY, f.fromZ}, to{f.toX, f.toY, f.toZ};
    const EffectBytes bytes{f.speed, f.duration, f.backwards, f.bounce, f.fixed, f.explode};
    CObj* source = MobileOf(f.source);
    CObj* target = MobileOf(f.target);
    if (hue)
        CreateHuedEffect(f.type, source, target, f.graphic, from, to, bytes, *hue);
    else
        CreateEffect(f.type, source, target, f.graphic, from, to, bytes);
}

}  // namespace

namespace PacketManager {

void handleSoundEffect(MessageView message, CClientSock&) {
    SoundEffectFields f;
    if (!DecodeSoundEffect(message, f)) return MVReport::error("PacketManager::handleSoundEffect: short message; skipped.\n");
    if (f.mode == 0) return SoundManager::SetAmbient(f.sound);
    if (f.sound > kLastSound) return;
    // The record is four little-endian 16-bit words, eight bytes in all, as kSoundRecordBytes
    // says. The cast keeps a negative z in two's complement: -5 is stored as FB FF.
    if (CSequence* recording = RecordingSequence()) {
        ByteWriter w;
        w.u16le(f.sound);
        w.u16le(f.x);
        w.u16le(f.y);
        w.u16le(uint16_t(f.z));
        if (!recording->Append(SequenceReplay::kSoundRecord, w.buffer().data(), w.size()))
            MVReport::error("PacketManager::handleSoundEffect: the sequence record could not be kept.\n");
        // While recording the sound is not played now, even when its record could not be kept.
        return;
    }
    SoundManager::PlayAt(f.sound, f.x, f.y, f.z, 1.0f, 0, 0, 0);
}

void handleGraphicEffect(MessageView message, CClientSock&) {
    GraphicEffectFields f;
    if (!DecodeGraphicEffect(message, f))
        return MVReport::error("PacketManager::handleGraphicEffect: short message; skipped.\n");
    Effect(f, nullptr);
}

void handleHuedEffect(MessageView message, CClientSock&) {
    GraphicEffectFields f;
    if (!DecodeHuedEffect(message, f)) return MVReport::error("PacketManager::handleHuedEffect: short message; skipped.\n");
    const EffectHue hue{f.hue, f.renderMode};
    Effect(f, &hue);
}

void handleAnimation(MessageView message, CClientSock&) {
    AnimationFields f;
    if (!DecodeAnimation(message, f)) return MVReport::error("PacketManager::handleAnimation: short message; skipped.\n");
    CObj* o = MobileOf(f.serial);
    // MobileOf has checked IsMobile, which the static_cast below relies on.
    if (!o) return;
    static_cast<CMobile*>(o)->PlayAnimation(f.action, f.frameCount, f.delay, f.repeatCount, f.backward, f.repeat);
}

void handleSequence(MessageView message, CClientSock&) {
    uint8_t value = 0;
    if (!DecodeSequence(message, value)) return MVReport::error("PacketManager::handleSequence: short message; skipped.\n");
    // Zero starts a recording; any other value ends it and is the number of repetitions, so 3
    // plays the recording three times.
    if (value == 0) {
        if (SequenceReplay::Recording()) return Refuse(kAlreadySequencing);
        SequenceReplay::BeginRecording();
        return;
    }
    if (!SequenceReplay::PlayRecording(value)) Refuse(kNotSequencing);
}

}  // namespace PacketManager

void InstallSequenceMessages() {
    PacketManager::SetHandler(kSoundEffect, &PacketManager::handleSoundEffect);
    PacketManager::SetHandler(kGraphicEffect, &PacketManager::handleGraphicEffect);
    PacketManager::SetHandler(kHuedEffect, &PacketManager::handleHuedEffect);
    PacketManager::SetHandler(kAnimation, &PacketManager::handleAnimation);
    PacketManager::SetHandler(kSequence, &PacketManager::handleSequence);
    SequenceReplay::Install();
}
