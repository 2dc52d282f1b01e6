/*
 * Gives the audio code its view of the world: one object answers questions from the player and map
 * state, the other turns footstep requests into sound manager calls.
 */
#include "app/app_audio_hooks.h"

#include "audio/sound_manager.h"
#include "world/map_manager.h"
#include "world/mobile.h"

namespace {

class WorldListener final : public SoundListener {
  public:
    bool PlayerCell(int32_t* x, int32_t* y) override {
        // Without a player the outputs stay unwritten, so they hold a cell only after a true
        // result.
        if (!pPlayerObject) return false;
        *x = pPlayerObject->locX;
        *y = pPlayerObject->locY;
        return true;
    }
    int32_t TileDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        return GetTileDistance(x1, y1, x2, y2);
    }
    bool WarMode() override { return pPlayerObject && pPlayerObject->warMode != 0; }
};

// The player's own steps a little quieter, everyone's with a spread of 14 percent.
class Footsteps final : public FootstepSink {
  public:
    void Play(int32_t sound) override { SoundManager::Play(sound, 0, -1000, 0, 14, 1); }
    void PlayAt(int32_t sound, int32_t x, int32_t y, int32_t z) override {
        SoundManager::PlayAt(sound, x, y, z, 1.0f, 0, 14, 1);
    }
};

WorldListener g_listener;
Footsteps g_footsteps;

}  // namespace

void InstallAudioHooks() {
    // Both objects have static storage, so these pointers stay valid after the function returns.
    SetSoundListener(&g_listener);
    SetFootstepSink(&g_footsteps);
}
