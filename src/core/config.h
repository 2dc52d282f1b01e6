// The settings of the client: one field per configuration key, named after the key, with the
// defaults the client has before any file is read.
#pragma once
#include <cstdint>
#include <string>

struct Settings {
    // Key table fields are added here with their defaults as the reader grows.
    bool Sound = true;
    int SoundVol = 255;
    bool Music = true;
    int MusicVol = 255;
    bool FullScreen = false;
    bool FrameSkipping = false;
    bool MouseThread = true;
    bool AllowWindowResize = true;
    bool HoldTabForCombat = false;
    bool ShowIntroAnim = true;
    bool ClientFirstLaunch = true;
    bool EnableMessenger = true;
    bool TranslationServer = false;
    bool use565 = false;
    int SpamLimit = 0;
    std::string GamePlayWindowSize = "640x480";
};

extern Settings g_settings;
