#include "gumps/gump_callbacks.h"

#include <algorithm>

#include "charwin/stack_gump.h"
#include "core/gfx/presentation.h"
#include "gumps/gump.h"
#include "gumps/tool_tip_gump.h"
#include "world/obj.h"
#include "world/object_manager.h"

namespace {

// Windows that grow downwards keep this much of the screen below them.
constexpr int32_t kBottomRoom = 20;
constexpr int32_t kTextMinHeight = 220, kBBMsgMinHeight = 260;
constexpr int32_t kFreeMinWidth = 93, kFreeMinHeight = 98;
constexpr int32_t kPaneMinWidth = 39, kPaneMinHeight = 80;
constexpr int32_t kPaneWidthRoom = 60, kPaneHeightRoom = 8;
constexpr int32_t kPaneUserData = 1;

// The outline over the parent, at its position, linked on top; it reports to the parent on release.
void BeginResize(CGump* parent, int32_t w, int32_t h, int32_t minW, int32_t minH, int32_t maxW, int32_t maxH,
                 int32_t userData) {
    if (!parent) return;
    // A window placed low on the screen would get a maximum under its minimum: it can still be
    // resized down to the minimum and no further.
    maxW = std::max(maxW, minW);
    maxH = std::max(maxH, minH);
    CGumpManager::AddGump(new CResizeGump(parent->x, parent->y, w, h, minW, minH, maxW, maxH, parent, userData));
}

// Fixed width, height from minHeight down to the screen's bottom less the room kept there.
void BeginResizeDown(CGump* parent, int32_t minHeight) {
    if (!parent) return;
    BeginResize(parent, parent->width, parent->height, parent->width, minHeight, parent->width,
                g_frame.size.height - parent->y - kBottomRoom, 0);
}

// Any size from 93 x 98 up to the screen's bottom-right corner.
void BeginResizeFree(CGump* parent) {
    if (!parent) return;
    BeginResize(parent, parent->width, parent->height, kFreeMinWidth, kFreeMinHeight, g_frame.size.width - parent->x,
                g_frame.size.height - parent->y, 0);
}

}  // namespace

void BtnCloseGump(CGump* parent) {
    if (parent) CGumpManager::DeleteGump(parent);
}

void BtnSendCommand(CGump* parent) {
    if (parent) parent->OnCommand(parent->buttonValue);
}

void BeginResizeSkillGump(CGump* parent) { BeginResizeDown(parent, kTextMinHeight); }
void BeginResizeTextGump(CGump* parent) { BeginResizeDown(parent, kTextMinHeight); }
void BeginResizeBBMsgGump(CGump* parent) { BeginResizeDown(parent, kBBMsgMinHeight); }
void BeginResizeGMChatGump(CGump* parent) { BeginResizeFree(parent); }
void BeginResizeHTMLGump(CGump* parent) { BeginResizeFree(parent); }
void BeginResizeChatGump(CGump* parent) { BeginResizeFree(parent); }

void BeginResizeChatPane(CGump* parent, int32_t paneWidth, int32_t paneHeight) {
    if (!parent) return;
    BeginResize(parent, paneWidth + 5, paneHeight + 4, kPaneMinWidth, kPaneMinHeight, parent->width - kPaneWidthRoom,
                parent->height - kPaneHeightRoom, kPaneUserData);
}

void BtnStackOK(CGump* parent) {
    if (!parent || !parent->IsStackGump()) return;
    auto* window = static_cast<CStackGump*>(parent);
    const int32_t amount = window->amount;
    CObj* owner = window->owner();
    const uint32_t serial = owner && owner->IsDynamic() ? static_cast<CItemObj*>(owner)->serial : 0;
    window->HandleRButtonUp(0, 0);
    // Looked up again: the close must not leave a pointer to anything it may have taken along.
    if (CObj* item = serial ? CObjectManager::FindObject(serial) : nullptr; item && amount > 0)
        CObjectManager::GetObject(item, amount);
}
