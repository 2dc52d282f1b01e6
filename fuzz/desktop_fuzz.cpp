// Arbitrary records behind the player's own serial, restored as a desktop file: windows are made
// and placed, rows and the restore queue filled, then the queue is stepped, containers are
// "opened" by serial, rows taken, and the layout is formatted again. A read past the input (given
// in an allocation of its exact size), a window left outside the reach of the clamp, or more
// windows than one of each kind and one per spell icon, is a crash.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "platform/clock.h"
#include "world/mobile.h"

namespace {

constexpr uint32_t kPlayer = 0x00000100;

struct Setup {
    platform::SteppedClock clock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetClock(&clock);
        CGumpManager::startup();
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
    }
};

// A window is clamped to the frame of its moment; a main-window record may change the frame
// between two windows, but never past what the client-size rule allows.
void CheckReach() {
    const Size most = ApplyClientSizeRule(CurrentClientSizeRule(), Size{INT32_MAX, INT32_MAX});
    const int64_t sw = std::max({640, g_frame.size.width, most.width});
    const int64_t sh = std::max({480, g_frame.size.height, most.height});
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        const int64_t w = g->minimised ? g->minimisedWidth : g->width;
        const int64_t h = g->minimised ? g->minimisedHeight : g->height;
        // Move's clamp keeps at least a corner of every window on the frame.
        if (int64_t(g->x) + w < 0 || int64_t(g->y) + h < 0 || g->x > sw || g->y > sh) std::abort();
    }
}

// A load makes at most one window of each kind: status, journal, options, fighting, radar, the
// web page and the mailbox, and one icon a spell. Records past the budget are not applied.
void CheckBound() {
    // However many records a file repeats.
    fuzzing::Bound("windows of a restored desktop", fuzzing::TopLevelWindows(), size_t(7 + kSpellCount));
    if (Desktop().queue.size() > kMaxDesktopRecordsPerLoad || Desktop().rowCount > kMaxPlacementRows) std::abort();
    // Saved window sizes are at most the largest screen the client-size rule allows.
    const Size most = ApplyClientSizeRule(CurrentClientSizeRule(), Size{INT32_MAX, INT32_MAX});
    const int32_t sw = std::max({640, g_frame.size.width, most.width});
    const int32_t sh = std::max({480, g_frame.size.height, most.height});
    for (const RememberedPlacement* p :
         {&CGumpManager::GMChatPlacement(), &CGumpManager::WebPagePlacement(), &CGumpManager::MailboxPlacement()})
        if (p->x != -1 && (p->width > sw || p->height > sh)) std::abort();
    if (Desktop().chat.x != -1 && (Desktop().chat.width > sw || Desktop().chat.height > sh)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::vector<uint8_t> file(4 + size);
    file[0] = uint8_t(kPlayer), file[1] = uint8_t(kPlayer >> 8), file[2] = uint8_t(kPlayer >> 16),
    file[3] = uint8_t(kPlayer >> 24);
    if (size) std::memcpy(file.data() + 4, data, size);
    g_frame.size = {640, 480};
    try {
        CGumpManager::ResetDesktop();
        CGumpManager::RestoreDesktop(file.data(), file.size());
        CheckReach();
        CheckBound();
        PlacementRow row;
        while (CGumpManager::TakePlacementRow(DSK_PAPERDOLL, row) || CGumpManager::TakePlacementRow(DSK_SKILLS, row)) {}
        for (int i = 0; i < 8 && !CApp::state().desktopRestoreFinished; ++i) {
            setup.clock.Advance(3000);
            CGumpManager::UpdateDesktopRestore();
            if (!Desktop().queue.empty())
                CGumpManager::ApplySavedContainerPlacement(Desktop().queue.front().serial, nullptr, nullptr);
        }
        CheckReach();
        DesktopFile parsed;
        if (ParseDesktopFile(file.data(), file.size(), parsed)) {
            const std::vector<uint8_t> again = FormatDesktopFile(parsed);
            DesktopFile twice;
            if (!ParseDesktopFile(again.data(), again.size(), twice) || twice.records.size() != parsed.records.size() ||
                FormatDesktopFile(twice) != again)
                std::abort();
        }
    } catch (const fuzzing::FatalReport&) {}
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    return 0;
}
