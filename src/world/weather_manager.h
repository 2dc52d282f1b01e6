// Rain and snow over the game view: up to 70 particle windows that drift across it, driven by the
// weather message (type, count, temperature) and stepped once per game tick. The particles are
// top-level windows made through the installed WeatherSink; the manager keeps its own table of
// them by checked handle. Positions are game-view pixels.
//
// Main thread only. The random numbers come from the program's injected generator.
#pragma once
#include <cstdint>

#include "world/gump_handle.h"

namespace WeatherManager {
constexpr int kMaxParticles = 70;
constexpr int kRain = 1, kSnow = 2;
constexpr int kResetArt = 6000, kSnowArt = 6001;
constexpr int kFadeAge = 360;
constexpr uint16_t kSnowSound = 22;

struct Particle {
    GumpHandle gump;
    int32_t x = 0, y = 0;
    int32_t lifetime = 0, xStep = 0, yStep = 0;
};

void startup();
void shutdown();
void SetWeather(int type, int count, int temperature);
void Update();
void Stop();
void Scroll(int32_t dx, int32_t dy);
void AddRain();
void AddSnow();

// The state, for tests and the fuzz target.
int Type();
int Target();
int Count();
int Temperature();
int Season();
int Age();
bool GustOn();
int Wind();
const Particle* Slot(int index);  // null for an empty slot or an index outside 0..69
}  // namespace WeatherManager

// What the particles are made of (the gump module implements it; installed at start-up). Without
// one, no particle is made and the lines are logged.
class WeatherSink {
  public:
    virtual ~WeatherSink() = default;
    // A 3 x 3 particle window at (x, y) of the game view with the rain or snow picture, added as a
    // top-level window; the empty handle when none could be made.
    virtual GumpHandle MakeParticle(int kind, int32_t x, int32_t y) = 0;
    virtual void MoveParticle(const GumpHandle& particle, int32_t x, int32_t y) = 0;
    virtual void DeleteParticle(const GumpHandle& particle) = 0;
    // The particle is still a top-level window.
    virtual bool Alive(const GumpHandle& particle) = 0;
    // The particle's picture drawn anew from a gump art (a plain copy).
    virtual void RedrawFromArt(const GumpHandle& particle, int art) = 0;
    virtual bool ArtExists(int art) = 0;
    // A line on the system-message stack (hue 0, font 3).
    virtual void ShowLine(const char* text) = 0;
};
void SetWeatherSink(WeatherSink* sink);  // null: none
