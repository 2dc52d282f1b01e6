// The gump manager: owns every top-level gump (the stacking list), the keyboard focus, the modal
// gump, the one-of-a-kind windows, the save-under buffer through which gumps are drawn over the
// scene each drawing tick, the tooltip, the per-tick update and OpenGump, the one entry that
// opens a window by gump art number.
//
// The top-level list, closing, focus and modal are declared with the gump itself (gump.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gfx/geometry.h"
#include "gumps/gump.h"

class CObj;
class CItemObj;

// One restore entry of the save-under pass: a rectangle of ring indexes saved from the frame.
struct SaveUnderEntry {
    int64_t frameBase = 0;  // ring index of screen (0, 0) for this piece
    Rect rect;  // screen pixels
};

namespace CGumpManager {
constexpr int32_t kRestoreListCapacity = 32768;

void startup();
void shutdown();

// ---- one-of-a-kind windows (handles: they go null when the window closes) ----
struct Singletons {
    GumpHandle radar, options, skills, fighting, chat, mailbox, webPage, gmChat, pointer, helpText;
};
Singletons& Singles();

// ---- opening and finding ----
CGump* OpenGump(CObj* owner, int32_t art, CGump* parent, bool isContainer);
CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded, bool mobileBarksOnly);
CGump* FindGumpForObject(CObj* object, bool paperdollWanted, bool shopWanted, CGump* first);
CGump* FindGumpShowingItem(CItemObj* item);
void CloseDisposableGumps();
void CloseAllGumps();
CGump* ShowMessage(const char* text, CGump* notify, int withButton, int flag, const char16_t* wideText);
void StackBarks();
Point& CascadePosition();

// ---- drawing ----
// Every gump over the scene inside rect (screen pixels) and, with present, the frame shown and
// the scene put back. The frame buffer is the presentation's ring.
void DrawAllGumps(const Rect& rect, int present);
void RecreateDrawContext();
bool DrawContextReady();
// The tooltip of this drawing pass (null outside the pass).
CGump* PassTooltip();
// Restore entries waiting for the next present.
size_t RestorePending();

// ---- per tick ----
void Update();
void UpdateDesktopRestore();
// The desktop layout file is written when the main window goes.
void SaveDesktop();

// The texts of the tooltip numbers (sections "gt_*" and "tooltips"); null when none.
const std::u16string* GetTooltipText(int32_t number);
}  // namespace CGumpManager

bool BarkOwnerIsMobileOrCorpse(CGump* bark);
int32_t GetContainerGumpArt(int32_t graphic);
Rect GetGumpTextRect(int32_t gumpArt);
bool RectsIntersect(const Rect& a, const Rect& b);
Rect ClipScreenRect(const Rect& a, const Rect& b);
// rows rows of count pixels, pixel 0 not written (SpanCopy); strides in pixels.
void CopyRows16(int32_t rows, int32_t count, uint16_t* destination, const uint16_t* source, int32_t destinationStride,
                int32_t sourceStride);
