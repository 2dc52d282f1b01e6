/*
 * Draws a headless picture of several windows and requires that a resting mouse brings up a
 * tooltip. RunDemoGumps installs a stepped clock, a video backend and fixed mouse hooks, starts
 * the managers, writes the scene into the ring-shaped frame buffer, opens the windows and makes
 * two draw passes with the clock moved between them. The tiled window records the tooltip's place
 * during its own Draw. WriteDemoGumps wraps such a run in a temporary install and saves the second
 * picture. Settings, hooks and managers are process-wide, so setup and teardown must stay paired.
 */
#include "demo/demo_gumps.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "charwin/object_windows.h"
#include "controls/button_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/files/config.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/png_writer.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "core/text/language_manager.h"
#include "demo/demo_frame.h"
#include "demo/demo_support.h"
#include "forge/art_files.h"
#include "forge/control_files.h"
#include "forge/forge.h"
#include "forge/gump_files.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "platform/clock.h"
#include "platform/video_headless.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

constexpr uint16_t kSceneFill = 0x0C63;
// The container art the window is opened with (the forged 186 x 159 backpack-sized art).
constexpr int32_t kContainerArt = 60;

// The mouse rests where the demo says; the cursor has a fixed size.
class DemoHooks : public GumpManagerHooks {
  public:
    Point MouseHotSpot() override { return kDemoMouse; }
    Size CursorSize() override { return kDemoCursor; }
};

// A window of the given size whose single frame `compose` fills.
template <class Compose>
CGump* NewComposedGump(int32_t x, int32_t y, int32_t w, int32_t h, Compose compose) {
    // The frame must exist before compose runs, because compose gets a reference to it. The bitmap
    // takes uint16_t sizes, so w and h have to stay within 0 to 65535.
    auto* g = new CGump(x, y, nullptr, nullptr, 1, w, h);
    g->frames[0] = std::make_unique<Bitmap16>(uint16_t(w), uint16_t(h));
    compose(*g->frames[0]);
    return g;
}

// The tiled window; it notes where the tooltip of the pass stands while it is drawn, since the
// tooltip lives for one pass only.
class HoveredTiledGump : public CGump {
  public:
    HoveredTiledGump(int32_t x_, int32_t y_, int32_t w, int32_t h) : CGump(x_, y_, nullptr, nullptr, 1, w, h) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(w), uint16_t(h));
        DrawTiledGump(int32_t(forge::kTileArt), *frames[0]);
        tooltipNumber = kDemoTooltipNumber;
    }
    // A pass without a tooltip leaves tip as it was, so it stays empty until the first pass that
    // has one; RunDemoGumps takes an empty tip as failure.
    void Draw(const Rect& dirty) override {
        CGump::Draw(dirty);
        if (CGump* t = CGumpManager::PassTooltip()) tip = Rect::FromPointSize({t->x, t->y}, {t->width, t->height});
    }
    Rect tip;
};

// A window with a minimised look: frame 0 the framed window, frame 1 the minimised art, which
// its owner shows while the window is minimised.
CGump* NewMinimisableGump(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* g = new CGump(x, y, nullptr, nullptr, 2, w, h);
    g->frames[0] = std::make_unique<Bitmap16>(uint16_t(w), uint16_t(h));
    DrawGumpFrame(int32_t(forge::kFrameSetFirst), *g->frames[0], true);
    g->frames[1] = std::make_unique<Bitmap16>(uint16_t(forge::kMinimizedWidth), uint16_t(forge::kMinimizedHeight));
    DrawTiledGump(int32_t(forge::kMinimizedLookArt), *g->frames[1]);
    g->minimisedWidth = forge::kMinimizedWidth;
    g->minimisedHeight = forge::kMinimizedHeight;
    return g;
}

// Turns the window's own origin (0, 0) into screen coordinates and adds the size of the look in
// use, so a window gives a different size once it is minimised.
Rect ScreenRect(const CGump* g) {
    int32_t x = 0, y = 0;
    CGump::GumpToScreenCoords(g, x, y);
    const bool small = g->minimised != 0;
    return Rect::FromPointSize({x, y}, {small ? g->minimisedWidth : g->width, small ? g->minimisedHeight : g->height});
}

// The background: the demo frame's middle piece tiled over a dark fill, in picture order.
std::vector<uint16_t> DrawScene() {
    OwnedSurface16 scene(kDemoGumpsSize);
    Surface16 view = scene.view();
    for (size_t i = 0; i < size_t(kDemoGumpsSize.width) * size_t(kDemoGumpsSize.height); ++i)
        scene.data()[i] = kSceneFill;
    const int32_t art = int32_t(forge::kDemoFrameFirst) + 4;
    const Size tile = GetGumpSize(art);
    // An empty art size leaves the plain fill. Otherwise pieces stand 4 pixels apart and odd rows
    // shift by half a piece: a piece 100 wide would start at -100, 4, 108 in even rows and at -50,
    // 54, 158 in odd ones.
    if (!tile.empty())
        for (int32_t y = 0; y < kDemoGumpsSize.height; y += tile.height + 4)
            for (int32_t x = (y / (tile.height + 4)) % 2 * (tile.width / 2) - tile.width; x < kDemoGumpsSize.width;
                 x += tile.width + 4)
                DrawGump(SpanCopy, art, view, {x, y});
    return std::vector<uint16_t>(scene.data(), scene.data() + view.width * view.height);
}

// Picture pixel i is ring index (start + i) mod n.
void WriteRing(const std::vector<uint16_t>& picture) {
    // With 307200 pixels and a start of 110931, picture pixel 0 lands on index 110931, pixel
    // 196268 on the last index 307199, and pixel 196269 wraps to index 0. Copying stops at the
    // shorter of buffer and picture, and an empty buffer never reaches the modulo.
    const int64_t n = int64_t(g_frame.surface.count());
    for (int64_t i = 0; i < n && i < int64_t(picture.size()); ++i)
        g_frame.surface.data()[(g_frame.ringStart + i) % n] = picture[size_t(i)];
    MarkFrameChanged();
}
// Undoes the mapping of WriteRing: the entry at ringStart becomes element 0, so the result can be
// compared pixel by pixel with a picture in row order.
std::vector<uint16_t> ReadRing() {
    const int64_t n = int64_t(g_frame.surface.count());
    std::vector<uint16_t> out(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) out[size_t(i)] = g_frame.surface.data()[(g_frame.ringStart + i) % n];
    return out;
}

// Opens every window of the picture; the run's rectangles say where they went.
HoveredTiledGump* OpenWindows(DemoGumpsRun& run) {
    CGump* framed =
        NewComposedGump(20, 56, 260, 170, [](Bitmap16& b) { DrawGumpFrame(int32_t(forge::kFrameSetFirst), b, false); });
    CGumpManager::AddGump(framed);
    auto* button = new CButtonGump(30, 120, 0, CButtonGump::kPush, 0, nullptr, int32_t(forge::kButtonUpArt),
                                   int32_t(forge::kButtonDownArt), 0);
    CGumpManager::AddGump(button, framed);
    const int32_t box = int32_t(forge::kToggleArtFirst);
    auto* check = new CToggleControlGump(30, 60, 0, box, box + 1, 1, 0, "Check box", true, box + 2, box + 3);
    CGumpManager::AddGump(check, framed);

    auto* tiled = new HoveredTiledGump(20, 250, 200, 140);
    CGumpManager::AddGump(tiled);

    CGump* bar = NewComposedGump(300, 20, 150, forge::kBarHeight,
                                 [](Bitmap16& b) { DrawGumpBar(int32_t(forge::kBarFirst), b); });
    CGumpManager::AddGump(bar);

    CGump* container = CGumpManager::OpenGump(nullptr, kContainerArt, nullptr, true);

    CGump* small = NewMinimisableGump(300, 220, 180, 120);
    CGumpManager::AddGump(small);
    // Must be read before Minimize, because ScreenRect switches to the minimised size once the
    // window's minimised field is non-zero.
    run.minimisedNormal = ScreenRect(small);
    CGump::Minimize(small);
    small->currentFrame = 1;

    run.framed = ScreenRect(framed);
    run.button = ScreenRect(button);
    run.checkBox = ScreenRect(check);
    run.tiled = ScreenRect(tiled);
    run.bar = ScreenRect(bar);
    // A null container leaves its rectangle empty and does not fail the run.
    run.container = container ? ScreenRect(container) : Rect{};
    run.minimised = ScreenRect(small);
    return tiled;
}

}  // namespace

bool RunDemoGumps(DemoGumpsRun& run, std::string* error) {
    run = DemoGumpsRun{};
    g_settings = Settings{};
    g_settings.MouseThread = false;
    g_settings.UseToolTips = true;
    g_settings.OffsetGumps = false;  // the container goes to the top-right corner

    // The clock, the video backend and the hooks are locals registered by address, so each must be
    // unregistered before this function ends. An early return would leave dangling pointers
    // behind; failures travel in ok instead.
    platform::SteppedClock clock;
    platform::SetClock(&clock);
    platform::HeadlessVideo video;
    platform::SetVideoBackend(&video);
    DemoHooks hooks;
    ResetPresentationForTest();
    SetFillTestPattern(false);
    StartDemoManagers();
    LanguageManager::startup();
    CGumpManager::startup();
    CGumpManager::SetHooks(&hooks);
    RegisterObjectWindows();  // OpenGump's container, as the program registers it

    bool ok = video.CreateWindow("demo-gumps", kDemoGumpsSize.width, kDemoGumpsSize.height, false);
    if (ok) {
        g_frame.size = kDemoGumpsSize;
        CGumpManager::RecreateDrawContext();
        ok = CGumpManager::DrawContextReady();
    }
    if (!ok && error) *error = "cannot make the headless frame buffer";
    if (ok && !CGumpManager::GetTooltipText(kDemoTooltipNumber)) {
        ok = false;
        if (error) *error = "the install has no text for tooltip " + std::to_string(kDemoTooltipNumber);
    }
    if (ok) {
        // Set before the scene is written, since WriteRing places the pixels by this start and
        // ReadRing later reads them back by it.
        g_frame.ringStart = kDemoGumpsRingStart;
        run.scene = DrawScene();
        WriteRing(run.scene);
        HoveredTiledGump* tiled = OpenWindows(run);
        const Rect screen{0, 0, kDemoGumpsSize.width, kDemoGumpsSize.height};
        CGumpManager::DrawAllGumps(screen, 1);  // the hover begins
        run.firstPicture = video.Picture();
        // Past the delay the next pass makes the tooltip.
        clock.Advance(uint32_t(std::max(g_settings.ToolTipPreDelay, 0)) + 1);
        // A ToolTipPreDelay of 500 has moved the clock by 501 since the first pass; a negative one
        // counts as 0 and moves it by 1.
        CGumpManager::DrawAllGumps(screen, 1);
        run.picture = video.Picture();
        run.frameAfter = ReadRing();
        run.tooltip = tiled->tip;
        if (run.tooltip.empty()) {
            ok = false;
            if (error) *error = "no tooltip was drawn";
        }
    }

    // Reached on failure as well. The steps undo the setup in reverse order, so the clock,
    // installed first, goes last.
    RemoveObjectWindows();
    CGumpManager::SetHooks(nullptr);
    CGumpManager::shutdown();
    LanguageManager::shutdown();
    StopDemoManagers();
    ResetPresentationForTest();
    platform::SetVideoBackend(nullptr);
    platform::SetClock(nullptr);
    return ok;
}

bool WriteDemoGumps(const std::string& pngPath, std::string* error) {
    return InForgedInstall("moravel-demo-gumps-", error, [&] {
        bool ok = true;
        DemoGumpsRun run;
        ok = RunDemoGumps(run, error);
        // The view below describes 640 x 480 pixels, 307200 in all, behind a bare pointer; a
        // shorter vector would be read past its end.
        if (ok && run.picture.size() != size_t(kDemoGumpsSize.width) * size_t(kDemoGumpsSize.height)) {
            ok = false;
            if (error) *error = "the presented picture has the wrong size";
        }
        if (ok) {
            Surface16 view(run.picture.data(), kDemoGumpsSize.width, kDemoGumpsSize.height, kDemoGumpsSize.width);
            ok = PngWriter::WritePng555(pngPath, view, error);
        }
        return ok;
    });
}

}  // namespace demo
