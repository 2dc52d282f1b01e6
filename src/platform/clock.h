// Time and randomness for the whole program. Every wait and every reading of time goes through
// the current Clock, so tests can swap in a stepped clock and never sleep.
#pragma once
#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int gmtOffsetSeconds = 0;  // local = UTC + offset
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps after 49.7 days, so take differences unsigned.
    virtual uint32_t TickCount() = 0;
    // Whole seconds of a monotonic counter (never steps back).
    virtual uint64_t MonotonicSeconds() = 0;
    // Calendar time in seconds since 1970.
    virtual int64_t CalendarSeconds() = 0;
    virtual LocalTime Local() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // A wait for something outside the program (a socket's readiness) that may last ms by this
    // clock blocks for at most this long in real time; when nothing came, the waiter lets the whole
    // ms pass on this clock (SleepMs of what it did not see pass). The system clock: ms itself.
    virtual uint32_t RealWaitMs(uint32_t ms) { return ms; }
};

// The clock in force. Never null: the system clock unless a test installed its own.
Clock& GetClock();
// Install a clock (null restores the system clock). The caller keeps ownership.
void SetClock(Clock* clock);

// A clock that moves only when told to; SleepMs advances it.
class SteppedClock : public Clock {
  public:
    uint32_t TickCount() override { return tick_; }
    uint64_t MonotonicSeconds() override { return mono_ms_ / 1000; }
    int64_t CalendarSeconds() override { return calendar_ms_ / 1000; }
    LocalTime Local() override;
    void SleepMs(uint32_t ms) override { Advance(ms); }
    // Outside waits really block for at most realWaitCapMs, then count as over (a test of a peer
    // that never answers sets 0 and does not wait the peer's time out).
    uint32_t RealWaitMs(uint32_t ms) override { return ms < realWaitCapMs ? ms : realWaitCapMs; }
    uint32_t realWaitCapMs = 1000;

    void Advance(uint32_t ms) {
        tick_ += ms;
        mono_ms_ += ms;
        calendar_ms_ += ms;
    }
    void SetTick(uint32_t t) { tick_ = t; }
    void SetCalendar(int64_t seconds) { calendar_ms_ = seconds * 1000; }

  private:
    uint32_t tick_ = 1000;
    uint64_t mono_ms_ = 1000000;
    int64_t calendar_ms_ = 1700000000000LL;
};

// The random source: a small generator that can be seeded and replaced.
class Random {
  public:
    virtual ~Random() = default;
    virtual uint32_t Next() = 0;
    virtual void Seed(uint32_t seed) = 0;
};
Random& GetRandom();
void SetRandom(Random* random);

}  // namespace platform
