/*
 * Builds a drop-down menu from its items and keeps its parts in step. The constructor measures the
 * items, creates the borders, list and bar, fills the list and then lays everything out; a later
 * shrink repeats the layout. Scrolling runs both ways: the list reports its range to the bar, and
 * the bar sends positions and steps back to the list.
 */
#include "chat/chat_menu.h"

#include <algorithm>

#include "chat/chat_text_box.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/unicode_font.h"

namespace {

int32_t BorderH() { return GetGumpSize(ChatArt::kBorderH).height; }
int32_t BorderV() { return GetGumpSize(ChatArt::kBorderV).width; }
Size ArrowSize() { return GetGumpSize(ChatArt::kScrollDown); }

}  // namespace

// Text width sets the width and the row count the height, with rows capped: 15 items with text
// still give 11 * 18 = 198 pixels plus the two borders. Items beyond that are reached by
// scrolling.
Size ChatMenu::ComputeSize(const ChatMenuItem* items, int32_t count, int32_t ownerWidth, int32_t maxHeight) {
    const int32_t H = BorderH(), V = BorderV();
    const Size arrow = ArrowSize();
    int32_t widest = 0, shown = 0;
    {
        ChatTextBox::FontScope font;
        for (int32_t i = 0; items && i < count; ++i) {
            if (!items[i].text) continue;
            widest = std::max(widest, UnicodeCalcInfo(items[i].text).width);
            ++shown;
        }
    }
    int64_t w = int64_t(widest) + 2 * V + arrow.width + 4;
    int64_t h = 2 * int64_t(H) + int64_t(kRowHeight) * std::min(shown, kMaxShownItems);
    // The floor leaves room for both arrows and the thumb. It comes before the caps, so a small
    // owner wins over it; a negative maxHeight passes through here and ends as 1 in the return.
    h = std::max<int64_t>(h, int64_t(GetGumpSize(ChatArt::kScrollThumb).height) + 2 * arrow.height + 2 * H);
    w = std::min<int64_t>(w, ownerWidth);
    h = std::min<int64_t>(h, maxHeight);
    return {int32_t(std::max<int64_t>(w, 1)), int32_t(std::max<int64_t>(h, 1))};
}

ChatMenu::ChatMenu(CGump* owner, const ChatMenuItem* items, int32_t count, int32_t background)
    : ChatControl(owner, 0) {
    debugName = "ChatMenu";
    const int32_t ownerWidth = owner ? owner->width : 0, ownerHeight = owner ? owner->height : 0;
    const Size s = ComputeSize(items, count, ownerWidth, ownerHeight - BorderH() - ArrowSize().height);
    width = rowPitch = s.width;
    height = s.height;
    topBorder = new ChatBorder(this);
    bottomBorder = new ChatBorder(this);
    leftBorder = new ChatBorder(this);
    rightBorder = new ChatBorder(this);
    list = new ChatTextBox(this, 0, 1, kListLines, 0, background);
    scrollBar = new ChatScrollBar(this);
    for (int32_t i = 0; items && i < count; ++i)
        if (items[i].text) list->AddLine(items[i].text, g_settings.ChatColorMenuOption, 0, -1, -1);
    // Must come last: Layout uses all six children without checking them.
    Layout();
}

ChatMenu::~ChatMenu() = default;

void ChatMenu::Layout() {
    const int32_t H = BorderH(), V = BorderV(), aw = ArrowSize().width;
    const int32_t w = width, h = height;
    topBorder->SetPiece(0, ChatArt::kBorderH, 0, 0, w);
    bottomBorder->SetPiece(0, ChatArt::kBorderH, 0, h - H, w);
    leftBorder->SetPiece(1, ChatArt::kBorderV, 0, H, h - 2 * H);
    rightBorder->SetPiece(1, ChatArt::kBorderV, w - V, H, h - 2 * H);
    scrollBar->SetRect(V, H, h - 2 * H);
    // The bar stands at the left and the list takes the rest: with w 200, V 4 and aw 16 the list
    // starts at 20 and is 176 wide.
    list->SetRect(V + aw, H, w - 2 * V - aw, h - 2 * H);
    list->ScrollTo(0);
}

// Only ever shrinks; a menu made smaller here does not grow back with its owner. Layout is skipped
// when nothing changed because it would throw the list back to its top.
void ChatMenu::FitToOwner() {
    CGump* owner = parent;
    if (!owner) return;
    bool changed = false;
    if (owner->width < width) {
        width = rowPitch = std::max(owner->width, 1);
        changed = true;
    }
    const int64_t room = int64_t(owner->height) - BorderH() - ArrowSize().height;
    if (room < height) {
        height = int32_t(std::max<int64_t>(room, 1));
        changed = true;
    }
    if (changed) Layout();
}

void ChatMenu::HandleRButtonUp(int32_t, int32_t) { CGumpManager::DeleteGump(this); }

void ChatMenu::OnContentRangeChanged(int32_t position, int32_t range, int32_t) {
    // The list is created before the bar, so a report arriving in between finds null and is
    // dropped.
    if (scrollBar) scrollBar->SetPosition(position, range);
}

void ChatMenu::OnScrollTo(int32_t position, int32_t range, ChatScrollBar*) {
    if (list) list->ScrollToFraction(position, range);
}

void ChatMenu::OnScrollStep(int32_t down, ChatScrollBar*) {
    if (list) list->ScrollStep(down);
}

// The owner hears of it here, once, while the list and the bar still live: the menu's children
// may be freed before the menu itself.
void ChatMenu::OnClose() {
    if (ChatControl* owner = ChatParent()) owner->OnMenuClosed(this);
}
