#include "charwin/radar_gump.h"

#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "platform/clock.h"

CRadarGump::CRadarGump(int32_t x_, int32_t y_, int32_t art) : CGump(x_, y_, nullptr, nullptr, 1, 0, 0) {
    debugName = "radar gump";
    gumpArt = art;
    const Size s = WindowArt::ArtSize(art);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, art);
    CGumpManager::Singles().radar = handle();
    Redraw(this);
}

void CRadarGump::Redraw(CRadarGump* window) {
    if (!window) return;
    // The land picture comes with the radar window proper; the frame is its art until then.
    WindowArt::RedrawArea(*window, window->gumpArt, {0, 0, window->width, window->height});
    window->blinkOn = false;
    window->lastRedraw = platform::GetClock().TickCount();
    ++window->redrawCount;
}

void CRadarGump::Refresh(CRadarGump* window) {
    if (!window) return;
    if (platform::GetClock().TickCount() - window->lastRedraw >= kRefreshMs) Redraw(window);
}

void CRadarGump::BlinkPlayer(CRadarGump* window) {
    if (!window) return;
    if (++window->blinkCalls < kBlinkCalls) return;
    window->blinkCalls = 0;
    Bitmap16* bmp = window->currentBitmap();
    if (!bmp || bmp->width == 0 || bmp->height == 0) return;
    uint16_t& centre = bmp->row(bmp->height / 2)[bmp->width / 2];
    if (window->blinkOn) {
        centre = window->savedCentre;
    } else {
        window->savedCentre = centre;
        centre = kWhite;
    }
    window->blinkOn = !window->blinkOn;
}
