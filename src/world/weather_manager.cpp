/*
 * Keeps a fixed table of weather particles in step with a wished number, the target. SetWeather
 * starts, changes or ends the weather; Update then adds or deletes one particle per tick toward
 * the target, moves the rest and sends spent ones to a new random place. The state lives in one
 * State value, while the windows are made, moved and deleted through the installed sink. Without a
 * sink no particle is made, and Update empties the slots it finds in use.
 */
#include "world/weather_manager.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "platform/clock.h"

namespace WeatherManager {
namespace {

struct Gust {
    bool on = false;
    int largest = 0, wind = 0, step = 0, length = 0, counter = 0;
};

struct State {
    Particle slots[kMaxParticles];
    bool used[kMaxParticles] = {};
    int count = 0;
    int type = 0;
    int target = 0;
    int temperature = 72;
    int season = 0;
    int age = 0;
    Gust gust;
};
State g;
WeatherSink* g_sink = nullptr;

uint32_t Rand() { return platform::GetRandom().Next(); }
// At least 1, since random numbers are taken modulo the width.
int32_t ViewWidth() { return std::max<int32_t>(1, GraphicManager::getGameplayWindowPixelWidth()); }
int32_t ViewHeight() { return std::max<int32_t>(1, GraphicManager::getGameplayWindowPixelHeight()); }

void ShowLine(const char* text) {
    if (g_sink) g_sink->ShowLine(text);
    else MVReport::message("WeatherManager: %s\n", text);
}

// Drops the record without touching the window, which DeleteSlot deletes first while the handle is
// still there. The slot must be in use, or the count goes wrong.
void Empty(int i) {
    g.used[i] = false;
    g.slots[i] = Particle{};
    --g.count;
}

void DeleteSlot(int i) {
    if (g_sink) g_sink->DeleteParticle(g.slots[i].gump);
    Empty(i);
}

void DeleteFirst() {
    for (int i = 0; i < kMaxParticles; ++i)
        if (g.used[i]) return DeleteSlot(i);
}

void DeleteAll() {
    for (int i = 0; i < kMaxParticles; ++i)
        if (g.used[i]) DeleteSlot(i);
    g.count = 0;
}

void Add(int kind) {
    // A target above the 70 slots makes no particle at all, whatever room is left.
    if (g.target > kMaxParticles || !g_sink) return;
    int slot = -1;
    for (int i = 0; i < kMaxParticles && slot < 0; ++i)
        if (!g.used[i]) slot = i;
    if (slot < 0) return;
    if (kind == kSnow && !g_sink->ArtExists(kSnowArt)) return;
    Particle p;
    p.x = static_cast<int32_t>(Rand() % static_cast<uint32_t>(ViewWidth()));
    p.y = static_cast<int32_t>(Rand() % static_cast<uint32_t>(ViewHeight()));
    if (kind == kRain) {
        p.xStep = p.yStep = 16;
        p.lifetime = 10 + static_cast<int32_t>(Rand() % 10);
    } else {
        p.xStep = 2 + static_cast<int32_t>(Rand() % 4);
        p.yStep = 2 + static_cast<int32_t>(Rand() % 4);
        p.lifetime = 40 + static_cast<int32_t>(Rand() % 40);
    }
    p.gump = g_sink->MakeParticle(kind, p.x, p.y);
    // The slot is filled only after this, so a failed window leaves table and count as they were.
    if (p.gump.id() == 0) return;  // none was made
    g.slots[slot] = p;
    g.used[slot] = true;
    ++g.count;
}

// Runs once per live particle, not once per tick, so with 50 flakes a gust of 15000 steps lasts
// about 300 ticks. On every hundredth step the wind changes by 2 within 0..largest; past half the
// length the change turns negative, so the wind dies down again.
void StepGust() {
    Gust& w = g.gust;
    if (!w.on) {
        w.wind = w.step = 0;
        return;
    }
    ++w.counter;
    if (w.counter % 100 == 0) w.wind = std::clamp(w.wind + w.step, 0, w.largest);
    if (w.counter > w.length / 2 && w.step > 0) w.step = -w.step;
    if (w.counter > w.length) w = Gust{};
}

}  // namespace

void startup() {
    MVReport::outputText("WeatherManager::startup: begin.\n");
    // Forgets the table without deleting windows, so shutdown has to come first when particles are
    // still shown.
    g = State{};
}

void shutdown() {
    MVReport::outputText("WeatherManager::shutdown: begin.\n");
    for (int i = 0; i < kMaxParticles; ++i)
        if (g.used[i]) {
            if (g_sink && g_sink->Alive(g.slots[i].gump)) g_sink->DeleteParticle(g.slots[i].gump);
            Empty(i);
        }
    g.count = 0;
    g.type = 0;
    g.target = 0;
}

void SetWeather(int type, int count, int temperature) {
    if (g_settings.FilterWeather) return;
    g.age = 0;
    type &= 0xFF;
    count &= 0xFF;  // the count is unsigned: 200 asks for more than the table holds
    if (type == 254) {
        g.temperature = temperature;
        g.season = count;
        return;
    }
    if (g.type == kRain || g.type == kSnow) {
        if (type == 4) return;
        if (type == 0) {
            // Off ends here: a count with it would add particles that nothing steps.
            g.type = 0;
            DeleteAll();
            g.target = 0;
            return;
        }
        const int kind = type == kRain ? kRain : kSnow;
        // Counted from the old target, which is therefore assigned last: from 30, a count of 50
        // asks for 20 more and a count of 10 deletes 20.
        if (count > g.target)
            for (int i = count - g.target; i > 0; --i) Add(kind);
        else
            for (int i = g.target - count; i > 0; --i) DeleteFirst();
        g.target = count;
        return;
    }
    if (type == kRain) {
        ShowLine("It begins to rain.");
        g.type = kRain;
        g.target = count;
        for (int i = 0; i < count; ++i) Add(kRain);
    } else if (type == kSnow) {
        ShowLine("It begins to snow.");
        SoundManager::Play(kSnowSound, 0, 0, 0, 0, 0);
        g.type = kSnow;
        g.target = count;
        for (int i = 0; i < count; ++i) Add(kSnow);
    }
}

void Update() {
    if (g.type != kRain && g.type != kSnow) return;
    if (g.count < g.target) Add(g.type);
    else if (g.count > g.target) DeleteFirst();
    // Past 360 ticks without a weather message the weather fades: a target of 70 is down to 0
    // after 35 ticks, while the particles follow one per tick.
    if (++g.age > kFadeAge) g.target = std::max(0, g.target - 2);
    const int32_t w = ViewWidth(), h = ViewHeight();
    for (int i = 0; i < kMaxParticles; ++i) {
        if (!g.used[i]) continue;
        Particle& p = g.slots[i];
        // The window may be gone already; then only the record is dropped, and a later tick can
        // make a new particle.
        if (!g_sink || !g_sink->Alive(p.gump)) {
            Empty(i);
            continue;
        }
        // Each flake has about one chance in 25000 per tick, and a hit restarts a gust already
        // under way.
        if (g.type == kSnow && Rand() % 25000 == 10) {
            g.gust.on = true;
            g.gust.largest = static_cast<int>(Rand() % 10);
            g.gust.wind = 0;
            g.gust.step = 2;
            g.gust.length = 15000 + static_cast<int>(Rand() % 500);
            g.gust.counter = 0;
        }
        StepGust();
        --p.lifetime;
        p.x -= p.xStep + g.gust.wind;
        p.y += p.yStep;
        // The change is 0 or -1, so a flake's leftward step can only shrink until it is placed
        // anew.
        if (g.type == kSnow && Rand() % 10 == 0) p.xStep += static_cast<int32_t>(Rand() % 2) - 1;
        if (p.lifetime <= 0 || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) {
            p.xStep = 2 + static_cast<int32_t>(Rand() % 4);
            p.yStep = 2 + static_cast<int32_t>(Rand() % 4);
            p.x = static_cast<int32_t>(Rand() % static_cast<uint32_t>(w));
            p.y = static_cast<int32_t>(Rand() % static_cast<uint32_t>(h));
            if (g.type == kRain) {
                p.lifetime = 10 + static_cast<int32_t>(Rand() % 10);
            } else {
                p.lifetime = 40 + static_cast<int32_t>(Rand() % 40);
                g_sink->RedrawFromArt(p.gump, kResetArt);
            }
        }
        g_sink->MoveParticle(p.gump, p.x, p.y);
    }
}

void Stop() {
    g.type = 0;
    DeleteAll();
    g.target = 0;
}

void Scroll(int32_t dx, int32_t dy) {
    for (int i = 0; i < kMaxParticles; ++i) {
        if (!g.used[i]) continue;
        Particle& p = g.slots[i];
        p.x += dx;
        p.y += dy;
        if (g_sink && g_sink->Alive(p.gump)) g_sink->MoveParticle(p.gump, p.x, p.y);
    }
}

void AddRain() { Add(kRain); }
void AddSnow() { Add(kSnow); }

int Type() { return g.type; }
int Target() { return g.target; }
int Count() { return g.count; }
int Temperature() { return g.temperature; }
int Season() { return g.season; }
int Age() { return g.age; }
bool GustOn() { return g.gust.on; }
int Wind() { return g.gust.wind; }
const Particle* Slot(int index) {
    return index >= 0 && index < kMaxParticles && g.used[index] ? &g.slots[index] : nullptr;
}
}  // namespace WeatherManager

// Only the pointer is kept: the sink must outlive its use here or be replaced by null first.
void SetWeatherSink(WeatherSink* sink) { WeatherManager::g_sink = sink; }
