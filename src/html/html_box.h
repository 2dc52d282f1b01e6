// The text box of the messenger windows and of the screens before the world: an HTMLDocument in a
// tiled frame with an optional scroll bar. It follows links (a name on the page scrolls to it, an
// internal link goes to the messenger as a command, another opens the web browser) and can edit its
// text (caret, selection, cut and paste through the boxes' own clipboard, a one-line mode).
// Unused mouse events go on to a chat-control parent. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/chat_control.h"
#include "html/html_document.h"
#include "html/html_frame.h"

// Behaviour bits of a box; the same word is the document's flags.
namespace HTMLBoxFlag {
constexpr int32_t kOneLine = 0x0001, kReadOnly = 0x0002, kNoScrollBar = 0x0004, kNoWrap = 0x0008, kDots = 0x0010,
                  kPlainText = 0x0020, kLinksOff = 0x0040, kNoFrame = 0x0080, kFitFont = 0x0100,
                  kClickCommand = 0x0200, kFirstRunOnly = 0x0400, kBold = 0x0800, kItalic = 0x1000,
                  kFrame3000 = 0x2000;
}  // namespace HTMLBoxFlag

namespace HTMLBoxArt {
constexpr int32_t kFrameA = 3000;  // flags kOneLine or kFrame3000: 3000-3008
constexpr int32_t kFrameB = 3500;  // else 3500-3508
constexpr int32_t kScrollBarWidth = 252;  // the art whose width the scroll bar takes
}  // namespace HTMLBoxArt

constexpr int32_t kHTMLBoxOneLineLimit = 100;  // a one-line box takes text while it holds no more
constexpr int32_t kHTMLBoxTextLimit = 30000;
constexpr int32_t kHTMLBoxScrollStep = 18;
constexpr int32_t kHTMLBoxLinkCommand = 1;  // the messenger command of an internal link

class HTMLBox : public ChatControl {
  public:
    HTMLBox(CGump* parent, int32_t value, int32_t flags, int32_t tabToParent);
    ~HTMLBox() override;

    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // SetRect at drawn's size, taking drawn's picture in place of laying the text out again: for a
    // box made anew with the same text and flags as drawn (a list line rebuilt unchanged). When
    // anything that decides the picture differs (flags, highlight, scroll, caret, links, a scroll
    // bar), the box is drawn as SetRect draws it.
    void SetRectFrom(const HTMLBox& drawn, int32_t x, int32_t y);
    void SetHTML(std::u16string_view text);
    void Redraw();

    // ---- editing ----
    void InsertText(std::u16string_view text);
    void DeleteSelection(bool copyToClipboard);
    void DeleteAtCaret();
    void ScrollToCaret();
    void InvertRect(const Rect& rect);
    // The edited text: the document's first run (empty without one).
    std::u16string_view EditedText() const;

    // ---- the gump's operations ----
    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override { ForwardRButtonUp(px, py); }
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override { ForwardMouseIdle(); }
    void OnKey(uint32_t key) override;
    bool IsTransparent() override { return seeThroughBlit_; }
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) override;
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override;

    // The boxes' clipboard (not the system's): replaced by every cut, inserted by a paste.
    static std::u16string& Clipboard();
    // Who opens a followed web address (tests record it); null restores OpenWebBrowser.
    using BrowserOpener = int (*)(const std::string& url);
    static void SetBrowserOpener(BrowserOpener opener);

    int32_t value = 0;
    int32_t tabToParent = 0;
    uint8_t highlighted = 0;
    uint8_t placeholderShown = 1;
    int32_t contentHeight = 1;
    int32_t scrollY = 0;
    int32_t caret = -1;
    int32_t selectionEnd = -1;
    FrameArts frameArt{};
    int32_t flags = 0;
    Rect textRect{0, 0, 1, 1};
    std::unique_ptr<HTMLDocument> document;
    ChatScrollBar* scrollBar = nullptr;

  private:
    bool Editable() const { return !(flags & HTMLBoxFlag::kReadOnly); }
    bool HasSelection() const { return caret >= 0 && selectionEnd >= 0 && caret != selectionEnd; }
    void ClearPlaceholder();
    void TakeFocus();
    void SetThumb();
    void FollowLink(const std::u16string& url, int32_t result);
    void MoveVertically(int32_t dy, bool shift);

    bool seeThroughBlit_ = false;  // pixel 0 is skipped when the buffer is blitted, not when hit
};
