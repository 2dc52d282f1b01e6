/*
 * Shows a help text in a bordered window at the mouse and keeps it scrollable and draggable. The
 * sink decides whether an open window stays or is deleted, then makes the new one and stores its
 * handle in Singles().helpText. Text box and scroll bar meet only through the window: range
 * changes go on to the bar, and the bar's movements come back as scrolling of the text.
 */
#include "chat/popup_help_gump.h"

#include "chat/chat_text_box.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"

// Every call into the text box holds a ChatTextBox::PopupHelpScope, so that the text is measured
// and drawn in the popup-help font.
using PopupFont = ChatTextBox::PopupHelpScope;

PopupHelpGump::PopupHelpGump(int32_t px, int32_t py, int32_t w, int32_t h, const char16_t* text)
    : ChatControl(nullptr, 0) {
    debugName = "PopupHelpGump";
    x = normalX = px;
    y = normalY = py;
    width = w;
    height = h;
    textBox = new ChatTextBox(this, 1, 0, 1, 0, 0);
    scrollBar = new ChatScrollBar(this);
    top = new ChatBorder(this);
    bottom = new ChatBorder(this);
    left = new ChatBorder(this);
    right = new ChatBorder(this);
    const int32_t H = GetGumpSize(ChatArt::kBorderH).height;
    const int32_t V = GetGumpSize(ChatArt::kBorderV).width;
    const int32_t Aw = GetGumpSize(ChatArt::kScrollDown).width;
    {
        PopupFont font;
        textBox->AddLine(text ? text : u"", g_settings.PopupHelpTextColor, 0, -1, -1, nullptr);
        top->SetPiece(0, ChatArt::kBorderH, 0, 0, w);
        bottom->SetPiece(0, ChatArt::kBorderH, 0, h - H, w);
        left->SetPiece(1, ChatArt::kBorderV, 0, H, h - 2 * H);
        right->SetPiece(1, ChatArt::kBorderV, w - V, H, h - 2 * H);
        scrollBar->SetRect(V, H, h - 2 * H);
        // The text box gets what the borders and bar leave: with w 160, V 4 and Aw 16 it starts at
        // x 20 and is 136 wide, ending where the right border begins at 156.
        textBox->SetRect(V + Aw, H, w - 2 * V - Aw, h - 2 * H);
        textBox->ScrollTo(0);
    }
    if (g_settings.PopupHelpSticky) {
        const Point at = Desktop().popupHelp;
        // Move takes an offset, so the difference lands the window on the stored point: from x 120
        // to a stored 300 is 180.
        Move(at.x - x, at.y - y);
    }
}

PopupHelpGump::~PopupHelpGump() = default;

std::u16string PopupHelpGump::Text() const { return textBox ? std::u16string(textBox->GetText()) : std::u16string(); }

void PopupHelpGump::HandleLButtonDown(int32_t px, int32_t py) {
    dragging = 1;
    dragX = px;
    dragY = py;
}

void PopupHelpGump::HandleLButtonUp(int32_t, int32_t) { dragging = 0; }

void PopupHelpGump::HandleMouseDrag(int32_t px, int32_t py) {
    // The press point stays fixed during a drag because positions are relative to the window,
    // which has moved along by the next call.
    if (dragging) Move(px - dragX, py - dragY);
    Desktop().popupHelp = {x, y};
}

void PopupHelpGump::OnContentRangeChanged(int32_t position, int32_t range, int32_t) {
    if (scrollBar) scrollBar->SetPosition(position, range);
}

void PopupHelpGump::OnScrollTo(int32_t position, int32_t range, ChatScrollBar*) {
    PopupFont font;
    textBox->ScrollToFraction(position, range);
}

void PopupHelpGump::OnScrollStep(int32_t down, ChatScrollBar*) {
    PopupFont font;
    textBox->ScrollStep(down);
}

void PopupHelpWindowSink::OpenPopupHelp(const PopupHelpRecord& help) {
    using CGumpManager::Singles;
    if (CGump* open = Singles().helpText.get()) {
        if (g_settings.PopupHelpPersistant) return;
        CGumpManager::DeleteGump(open);
    }
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    auto* window = new PopupHelpGump(mx, my, PopupHelpGump::kWidth, PopupHelpGump::kHeight, help.text.c_str());
    Singles().helpText = window->handle();
    // Shifts by -80, -50, so a mouse at 400,300 gives 320,250; a sticky window already stands at
    // its stored position.
    if (!g_settings.PopupHelpSticky) window->Move(-PopupHelpGump::kWidth / 2, -PopupHelpGump::kHeight / 2);
    MVReport::message("PopupHelpGump: serial 0x%08X, %zu unit(s), at %d,%d.\n", unsigned(help.serial),
                      help.text.size(), int(window->x), int(window->y));
}

void InstallPopupHelpWindow() {
    // Static, because the registered pointer must outlive this call.
    static PopupHelpWindowSink sink;
    SetPopupHelpSink(&sink);
}
