/*
 * Supplies the process-wide clock and random source through two replaceable pointers. Both start
 * at the built-in objects and return to them when null is set, so the getters can dereference them
 * unchecked. The system and stepped clocks share one conversion from epoch seconds to local
 * fields.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

LocalTime FromEpoch(int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    // tm_year counts from 1900 and tm_mon from 0: 123 and 10 become 2023 and 11.
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.gmtOffsetSeconds = static_cast<int>(tm.tm_gmtoff);
    return lt;
}

class SystemClock : public Clock {
  public:
    uint32_t TickCount() override {
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        // Keeps the low 32 bits: 4294967297 ms reads as 1.
        return static_cast<uint32_t>(ms.count());
    }
    uint64_t MonotonicSeconds() override {
        auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint64_t>(s.count());
    }
    int64_t CalendarSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
    LocalTime Local() override { return FromEpoch(CalendarSeconds()); }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// xorshift32: small and good enough for picking songs and pitch variations.
class SystemRandom : public Random {
  public:
    uint32_t Next() override {
        uint32_t x = state_;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state_ = x;
        return x;
    }
    // Zero is replaced because xorshift maps 0 to 0 and would return nothing else.
    void Seed(uint32_t seed) override { state_ = seed ? seed : 0x9e3779b9u; }

  private:
    uint32_t state_ = 0x9e3779b9u;
};

SystemClock g_system_clock;
Clock* g_clock = &g_system_clock;
SystemRandom g_system_random;
Random* g_random = &g_system_random;

}  // namespace

Clock& GetClock() { return *g_clock; }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_system_clock; }
Random& GetRandom() { return *g_random; }
void SetRandom(Random* random) { g_random = random ? random : &g_system_random; }

LocalTime SteppedClock::Local() {
    // The zone is still the process's own, so the fields depend on it even when the time is
    // stepped.
    LocalTime lt = FromEpoch(CalendarSeconds());
    return lt;
}

}  // namespace platform
