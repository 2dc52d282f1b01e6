/*
 * Lets the weather code create, move, redraw and delete its particles as gump windows without
 * knowing the window classes. The weather side holds handles only, and each call resolves its
 * handle again, so a particle whose window is gone is skipped.
 */
#include "input/weather_particles.h"

#include "core/gfx/gump_art.h"
#include "gumps/gump_manager.h"
#include "gumps/weather_particle_gump.h"
#include "input/screen_messages.h"
#include "world/weather_manager.h"

namespace {

// Null for an empty handle as well as for a window of another type, so callers need one test.
WeatherParticleGump* Particle(const GumpHandle& h) { return dynamic_cast<WeatherParticleGump*>(h.get()); }

class GumpWeatherSink final : public WeatherSink {
  public:
    GumpHandle MakeParticle(int kind, int32_t x, int32_t y) override {
        auto* gump = new WeatherParticleGump(kind, x, y);
        CGumpManager::AddGump(gump);
        return GumpHandle(gump);
    }
    void MoveParticle(const GumpHandle& particle, int32_t x, int32_t y) override {
        if (WeatherParticleGump* p = Particle(particle)) p->PlaceAt(x, y);
    }
    void DeleteParticle(const GumpHandle& particle) override {
        if (CGump* g = particle.get()) CGumpManager::DeleteGump(g);
    }
    bool Alive(const GumpHandle& particle) override {
        CGump* g = particle.get();
        // A window that is closed or has been put under a parent no longer counts as a particle.
        return g && !g->IsClosed() && !g->parent;
    }
    void RedrawFromArt(const GumpHandle& particle, int art) override {
        if (WeatherParticleGump* p = Particle(particle)) p->RedrawFromArt(art);
    }
    // An empty size stands for missing art.
    bool ArtExists(int art) override { return !GetGumpSize(art).empty(); }
    void ShowLine(const char* text) override { ShowSystemLine(text); }
};
GumpWeatherSink g_sink;

}  // namespace

void InstallWeatherParticles() { SetWeatherSink(&g_sink); }
