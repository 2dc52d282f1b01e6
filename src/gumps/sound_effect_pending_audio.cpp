// A stand-in for the sound-effect message (0x54) until the effect messages' own handler lands:
// mode 0 sets the ambient sound, any other mode plays the sound at its place (ids above 654 play
// nothing). Installed only where no handler of 0x54 is in place (surroundings_messages.cpp); goes
// with its two lines there when the real one arrives.
#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "net/message_dispatch.h"
#include "net/message_reader.h"

void HandleSoundEffectPendingAudio(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t mode = r.getByte();
    const uint16_t sound = r.getShort();
    r.skip(2);
    const uint16_t x = r.getShort(), y = r.getShort();
    const int16_t z = r.getSignedShort();
    if (r.error()) return MVReport::error("PacketManager::handleSoundEffect: short message; skipped.\n");
    if (mode == 0) return SoundManager::SetAmbient(sound);
    if (sound > 654) return;
    SoundManager::PlayAt(sound, x, y, z, 1.0f, 0, 0, 0);
}
