// What a server can make grow, and how the targets that drive the world hold it down after every
// step: top-level windows and world objects grow at most in step with what the input gave (no
// message multiplies them), an object keeps at most three texts that trimming may take, and no
// text outlives its lifetime, persistent ones included; and every input starts from the same
// world, so nothing one input made is still there at the next. Memory as a whole is held to the
// run's -rss_limit_mb (a single allocation to the same by default). What a run of one message
// makes is bounded by kind too: windows of a kind alive at once, paperdolls, browser starts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/app/mv_report.h"
#include "core/app/report_bounds.h"
#include "core/files/config_file.h"
#include "dialogs/text/bark_gump.h"
#include "gumps/gump.h"
#include "world/obj.h"

namespace fuzzing {

// Longer than any list a bounded run can make: a walk this long has found a loop.
constexpr size_t kWalkLimit = size_t(1) << 22;
// Windows one step may open at the top level: a screen with its message box over the one it
// replaces, or a window with the text it shows over itself.
constexpr size_t kWindowsPerStep = 3;
// Texts over one object that the next text trims away.
constexpr size_t kTrimmableBarks = 3;

// A broken bound names itself and its numbers, then ends the run.
inline void Bound(const char* what, size_t value, size_t most) {
    if (value <= most) return;
    std::fprintf(stderr, "bound broken: %s is %zu, at most %zu\n", what, value, most);
    std::abort();
}

inline size_t TopLevelWindows() {
    size_t n = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) Bound("the top-level walk", ++n, kWalkLimit);
    return n;
}

// The world's objects: the dynamic list (items and mobiles, the player among them).
inline size_t WorldObjects() {
    size_t n = 0;
    for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic) Bound("the object walk", ++n, kWalkLimit);
    return n;
}

// An object's live texts: the ones trimming may take, and all.
struct BarkCount {
    size_t trimmable = 0, all = 0;
};
inline BarkCount BarksOf(const CObj& o) {
    BarkCount c;
    for (const GumpHandle& h : o.barks) {
        CGump* g = h.get();
        if (!g || !g->IsBarkGump()) continue;
        ++c.all;
        if (!static_cast<CBarkGump*>(g)->IsPersistent()) ++c.trimmable;
    }
    return c;
}

inline void CheckBarksOf(const CObj& o) { Bound("trimmable texts over one object", BarksOf(o).trimmable, kTrimmableBarks); }

// After the windows' update at tick now: no text over a head or on the message stack is past
// its lifetime (so persistent texts, which trimming keeps, are still bounded by time).
inline void CheckNoExpiredBarks(uint32_t now) {
    size_t expired = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsBarkGump() && g->BarkExpired(now)) ++expired;
    Bound("texts past their lifetime after an update", expired, 0);
}

// Growth in step with the input: windows by at most kWindowsPerStep a step, objects by at most
// one per input byte read (a new object needs a serial the input spelled).
struct Growth {
    size_t windows = 0, objects = 0;
    static Growth Now() { return {TopLevelWindows(), WorldObjects()}; }
    void Check(size_t steps, size_t bytesRead) const {
        Bound("top-level windows", TopLevelWindows(), windows + kWindowsPerStep * steps);
        Bound("world objects", WorldObjects(), objects + bytesRead);
    }
};

// Windows of one kind alive at once: the top-level windows that `is` picks, at most `most`. A
// server sends the same window thousands of times; growth per step does not catch that.
template <class Is>
inline void BoundWindows(const char* what, size_t most, Is is) {
    size_t n = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (!g->IsClosed() && is(g)) Bound("the top-level walk", ++n, kWalkLimit);
    Bound(what, n, most);
}

// Paperdolls: at most `mostOthers` of other mobiles than the player, and none that shows a mobile
// gone (its owner left the world).
inline void CheckPaperdolls(size_t mostOthers) {
    size_t others = 0, orphans = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsClosed() || !g->IsPaperdollGump()) continue;
        CObj* o = g->owner();
        if (!o) ++orphans;
        else if (!o->IsPlayer()) ++others;
    }
    Bound("paperdolls of other mobiles", others, mostOthers);
    Bound("paperdolls of a mobile gone", orphans, 0);
}

// Starts of something (the browser) at most once per interval of the clock since a start count
// and time, and once more for the start itself.
struct RateBound {
    size_t startCount = 0;
    uint32_t startTime = 0;
    void Check(const char* what, size_t count, uint32_t now, uint32_t intervalMs) const {
        Bound(what, count - startCount, 1 + size_t((now - startTime) / intervalMs));
    }
};

// The world at an input's start is the first input's: what one input made is gone at the next.
inline void CheckSameStart(const Growth& start) {
    static const Growth first = start;
    Bound("top-level windows at an input's start", start.windows, first.windows);
    Bound("world objects at an input's start", start.objects, first.objects);
}

// What one input may make the client write: the settings file at most once a second of the clock
// (plus once: the server's changes are saved deferred), and at most kLogBytesPerInput of log
// however many messages it holds (lines of one kind are counted, not repeated). Each input
// starts a fresh second of the log's counts, as the game tick's once-a-second step does.
constexpr uint64_t kLogBytesPerInput = 256 * 1024;
struct WriteBudget {
    uint64_t settingsWrites = 0, logBytes = 0;
    uint32_t tick = 0;
    static WriteBudget Start(uint32_t now) {
        MVReport::endRepeatWindow();
        return {ConfigFileWrites(), MVReport::bytesLogged(), now};
    }
    void Check(uint32_t now) const {
        Bound("settings writes in the input", size_t(ConfigFileWrites() - settingsWrites),
              1 + (now - tick) / kDeferredConfigSaveMs);
        Bound("log bytes of the input", size_t(MVReport::bytesLogged() - logBytes), kLogBytesPerInput);
    }
};

}  // namespace fuzzing
