/*
 * Builds the options window from a text section and carries its edits back into the settings. The
 * section becomes a flat list of rows, each tied to a tab; the tab and the first visible row
 * decide which rows are laid out, drawn and hit, while a page number decides which child controls
 * show on the macro and filter tabs. Rows and editors hold working values until Apply writes the
 * rows, then the macros, then the filter lists, and saves them. The order of construction matters:
 * the rows come first because the filter page takes its labels from them, and the frame bitmap
 * must exist before the first tab is set, which draws into it.
 */
#include "dialogs/options/options_gump.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/edit_list_gump.h"
#include "controls/input_control_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/app/speech_lists.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/files/save_config_options.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "core/text/language_section.h"
#include "dialogs/options/macro_page.h"
#include "dialogs/options/settings_access.h"
#include "gumps/dumb_gump.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "scene/view_buffer.h"

namespace {

// Indexed by [current][tab], so the current tab 4 takes art 236 and the same tab takes 237 when
// another one is open. TabAt and RedrawFrame both ask TabArt, which keeps the hit test on the
// picture that is drawn.
constexpr int32_t kTabArts[2][kOptionsTabCount] = {
    {218, 220, 222, 224, 237, 226, 228, 230, 232, 235},  // not current
    {217, 219, 221, 223, 236, 225, 227, 229, 231, 234},  // current
};
constexpr int32_t kLeftArt = 202, kRightArt = 203, kBackgroundArt = 2600;
constexpr int32_t kEntryArt = 2440, kControlHue = 902;
constexpr int32_t kToggleOff = 2151, kToggleOffHover = 2152, kToggleOn = 2153, kToggleOnHover = 2154;
// One place for each label of tab 9, taken in the order of the rows in the section;
// BuildFilterPage leaves out labels beyond these places.
constexpr Point kFilterLabelAt[] = {{162, 115}, {312, 115}, {162, 247}, {332, 247}};

bool EqualsAsciiNoCase(const std::u16string& a, const char* b) {
    return SettingTextEqualsNoCase(a, WidenSettingText(b));
}
bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

// Makes a child button whose parentValue is the command that HandleButtonPress switches on. A
// pageNumber of 0 keeps the button on every page, as the four buttons along the bottom need;
// another number shows it only while the window is on that page.
CButtonGump* PushButton(CGump* parent, Point at, int32_t up, int32_t down, int32_t hover, int32_t command,
                        uint8_t pageNumber, int32_t kind = CButtonGump::kPush) {
    auto* b = new CButtonGump(at.x, at.y, 0, kind, 0, &BtnSendCommand, up, down, 0);
    b->hoverArt = hover;
    b->passesValue = 1;
    b->parentValue = command;
    b->page = pageNumber;
    CGumpManager::AddGump(b, parent);
    return b;
}

CInputControlGump* Entry(CGump* parent, Point at, uint8_t pageNumber, bool masked) {
    auto* e = CInputControlGump::FromArt(at.x, at.y, 0, kEntryArt, 0, InputControl::kText, 16, 1, kControlHue, 1, 0, 0);
    e->masked = masked ? 1 : 0;
    e->page = pageNumber;
    CGumpManager::AddGump(e, parent);
    return e;
}

// Makes a two-state box whose state stays in the control: the filter page reads `checked` back in
// ApplyFilters, so a click alone changes no setting.
CToggleControlGump* Toggle(CGump* parent, Point at, bool checked, uint8_t pageNumber) {
    auto* t = new CToggleControlGump(at.x, at.y, 0, kToggleOff, kToggleOn, 1, kControlHue, "", checked, 0, 0);
    t->hoverArt = kToggleOffHover;
    t->hoverCheckedArt = kToggleOnHover;
    t->page = pageNumber;
    CGumpManager::AddGump(t, parent);
    t->Redraw();
    return t;
}

OptionsGump* g_screen = nullptr;

}  // namespace

OptionsGump* TheOptionsGump() { return g_screen; }

// Gives -1 for a tab outside the table instead of reading past it.
int32_t OptionsGump::TabArt(int32_t tab, bool current) {
    return tab >= 0 && tab < kOptionsTabCount ? kTabArts[current ? 1 : 0][tab] : -1;
}

// Tabs 0 to 4 run down the left edge and 5 to 9 down the right, 66 pixels apart. In a window 650
// wide, tab 3 lies at (10, 243) and tab 7 at (593, 177).
Point OptionsGump::TabPosition(int32_t tab, int32_t windowWidth) {
    if (tab < 5) return {10, 45 + 66 * tab};
    return {windowWidth - 57, 45 + 66 * (tab - 5)};
}

OptionsGump::OptionsGump(const std::vector<std::u16string>* texts) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "OptionsGump";
    gumpArt = -1;  // hit by its frame
    BuildItems(texts);
    const int64_t w = int64_t(GetGumpSize(kLeftArt).width) + GetGumpSize(kRightArt).width + 555;
    // The bitmap takes 16-bit sizes, so the sum is made in 64 bits and held within 0xFFFF before
    // it is narrowed.
    width = rowPitch = int32_t(std::clamp<int64_t>(w, 0, 0xFFFF));
    height = 480;
    // Without a frame size the window is centred as if the screen were 640 by 480. On a screen 800
    // wide, a window of 650 starts at x 75.
    const Size screen = g_frame.size.empty() ? Size{640, 480} : g_frame.size;
    x = normalX = minimisedX = (screen.width - width) / 2;
    y = normalY = minimisedY = (screen.height - height) / 2;
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    ClearPixels(*frames[0]);
    CreateButtons();
    BuildFilterPage();
    BuildMacroPage();
    if (!GetGumpSize(OptScroll::kTrackBottomArt).empty() || !GetGumpSize(OptScroll::kTrackMiddleArt).empty() ||
        !GetGumpSize(OptScroll::kTrackTopArt).empty() || GetGumpSize(OptScroll::kTrackTopArt).width > 0) {
        scrollBar = new OptScrollBar(this);
        scrollBar->Layout(565, 45, 360);
    }
    // SetTab returns at once for the tab that is already current, so this first drawing relies on
    // currentTab starting with a value other than 0. The scroll bar is made before it because
    // SetTab also sets the bar's position.
    SetTab(0);  // draws the frame
    g_screen = this;
    CGumpManager::Singles().options = handle();
}

OptionsGump::~OptionsGump() {
    // Cleared only when it still points here, so that closing an older window does not forget a
    // newer one.
    if (g_screen == this) g_screen = nullptr;
    // The waiting row goes before the picker, whose closing answer then reaches no row.
    CloseColorPicker();
    // capturedRow is a plain pointer into rows, which own the items, so it is dropped before they
    // are destroyed.
    capturedRow = nullptr;
    rows.clear();
}

// ---- the section ----
void OptionsGump::BuildItems(const std::vector<std::u16string>* texts) {
    // The texts come either from the caller's vector or from the "options" language section; when
    // that section cannot be loaded the window opens without rows.
    const LanguageSection* section = nullptr;
    if (!texts) {
        section = LanguageManager::loadSection("options", static_cast<const char*>(nullptr), "options", false, false,
                                               false);
        if (!section) return;
    }
    // Fetches text n from either source and returns false past the end, leaving `out` as it was.
    // The index is 64-bit so that stepping it cannot overflow, and it is checked before it is
    // narrowed to int.
    auto text = [&](int64_t n, std::u16string& out) {
        if (n < 0 || n > INT32_MAX) return false;
        if (texts) {
            if (size_t(n) >= texts->size()) return false;
            out = (*texts)[size_t(n)];
            return true;
        }
        const CWideString* s = section->getStr(int(n), true);
        if (!s) return false;
        out.assign(s->text(), size_t(s->length()));
        return true;
    };
    text(0, restartNotice);
    rows.reserve(32);
    int32_t tab = -1;
    std::u16string t, kind;
    // Text 0 is the restart notice, so reading starts at 1. A tab takes four texts: "##", "#TAB"
    // with its digit, the title and the description. A row takes two: its label and its kind line.
    // "#END", the end of the texts or a malformed entry stops the reading and keeps the rows found
    // so far.
    for (int64_t n = 1;;) {
        if (!text(n, t) || EqualsAsciiNoCase(t, "#END")) return;
        if (EqualsAsciiNoCase(t, "##")) {
            std::u16string header, title, description;
            if (!text(n + 1, header) || !StartsWith(header, u"#TAB") || header.size() < 5) return;
            const char16_t c = header[4];
            // A digit gives its own value: "#TAB3" has code 51, and 51 - 48 is 3. A letter from
            // "A" on gives 10 or more, which the range check turns away, as it does other
            // characters outside 0 to 9.
            const int32_t number = c > 64 ? int32_t(c) - 55 : int32_t(c) - 48;
            if (number < 0 || number > 9) return;
            if (!text(n + 2, title) || !text(n + 3, description)) return;
            tab = number;
            tabTitles[size_t(tab)] = title;
            tabDescriptions[size_t(tab)] = description;
            n += 4;
            continue;
        }
        // A row before the first tab header has no tab to belong to and ends the reading.
        if (tab < 0 || !text(n + 1, kind)) return;
        const size_t percent = kind.find(u'%');
        // The setting's key is all that follows the first "%": "#CHECKBOX%Name" gives "Name". A
        // kind line without "%" leaves the key empty.
        std::u16string key = percent == std::u16string::npos ? std::u16string() : kind.substr(percent + 1);
        std::unique_ptr<OptionItem> row;
        if (StartsWith(kind, u"#CHECKBOX")) {
            // A key that is not a boolean option makes no row, yet its two texts are still stepped
            // over, so the rows after it are read as usual. Colour rows are screened in the same
            // way.
            if (IsBoolConfigOption(key)) row = std::make_unique<CheckboxOptionItem>(tab, t, key, this);
        } else if (StartsWith(kind, u"#COLOR") || StartsWith(kind, u"#HUE")) {
            if (IsColorConfigOption(key))
                row = std::make_unique<ColorOptionItem>(tab, t, key, this, StartsWith(kind, u"#HUE"));
        } else if (StartsWith(kind, u"#RADIO")) {
            row = std::make_unique<RadioOptionItem>(tab, t, key, this, kind);
        } else if (StartsWith(kind, u"#UNIFONT")) {
            row = std::make_unique<UnifontOptionItem>(tab, t, key, this);
        } else if (StartsWith(kind, u"#SLIDER")) {
            row = std::make_unique<SliderOptionItem>(tab, t, key, this, kind);
        } else if (StartsWith(kind, u"#DUMMY")) {
            row = std::make_unique<DummyOptionItem>(tab, t, key, this);
        } else {
            // An unknown kind ends the reading rather than being skipped.
            return;
        }
        if (row) rows.push_back(std::move(row));
        n += 2;
    }
}

// The pointers are borrowed from rows and stay valid until the window is destroyed, since nothing
// after BuildItems adds or removes a row.
std::vector<OptionItem*> OptionsGump::RowsOf(int32_t tab) const {
    std::vector<OptionItem*> out;
    for (const auto& r : rows)
        if (r->tab == tab) out.push_back(r.get());
    return out;
}

// Lays out the current tab from firstVisibleRow down. Drawing and hit testing both use this
// result, so a click meets the row that is seen at that height. The layout depends on GetHeight,
// hence it is worked out anew at each call.
std::vector<OptionsGump::PlacedRow> OptionsGump::VisibleRows() const {
    std::vector<PlacedRow> out;
    int64_t top = kOptionsRowsTop;
    int32_t skip = firstVisibleRow;
    for (const auto& r : rows) {
        if (r->tab != currentTab) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        const int64_t h = r->GetHeight();
        // Stops at the first row that does not fit whole, even if a shorter one after it would, so
        // the rows shown stay a gapless run. A row of height 0 takes a place in the list but no
        // pixel, and no press can hit it.
        if (top + h > kOptionsRowsBottom) break;
        out.push_back({r.get(), int32_t(top)});
        top += h;
    }
    return out;
}

// ---- buttons and pages ----
void OptionsGump::CreateButtons() {
    using namespace OptionsCommand;
    PushButton(this, {164, 405}, 243, 241, 242, kCancel, 0);
    PushButton(this, {258, 405}, 239, 240, 238, kApply, 0);
    PushButton(this, {356, 405}, 246, 244, 245, kDefaults, 0);
    PushButton(this, {453, 405}, 249, 248, 247, kOK, 0);
}

CDumbGump* OptionsGump::MakeLabel(const std::u16string& text, Point at, uint8_t pageNumber) {
    int32_t w = 0, h = 0;
    {
        // Measured in the same text settings as the drawing below, otherwise the picture could be
        // too small for its text.
        OptionTextScope scope;
        const UnicodeTextInfo info = UnicodeCalcInfo(text.c_str());
        // The upper bound is even so that making the width even cannot pass 16 bits: 0xFFFD
        // becomes 0xFFFE, whereas 0xFFFF would become 0x10000 and narrow to 0.
        w = std::clamp(info.width, 0, 0xFFFE);
        h = std::clamp(info.height, 0, 0xFFFF);
    }
    if (w & 1) ++w;
    Bitmap16 picture{uint16_t(w), uint16_t(h)};
    if (!picture.pixels.empty()) {
        ClearPixels(picture);
        Surface16 s = picture.view();
        OptionTextScope scope;
        UnicodeRenderText(s, text.c_str(), Point{0, 0}, kOptionTextColour);
    }
    auto* label = new CDumbGump(at.x, at.y, this, w, h, 0, picture.pixels.empty() ? nullptr : picture.pixels.data());
    label->page = pageNumber;
    CGumpManager::AddGump(label, this);
    return label;
}

void OptionsGump::BuildFilterPage() {
    using namespace OptionsPage;
    using namespace OptionsCommand;
    // The prompt is built only when the password is on as the window opens. SetTab looks at
    // promptEntry to choose between the prompt and the filter page, so a change of the box takes
    // no effect on this window's prompt.
    if (g_settings.FilterPWOn) {
        promptEntry = Entry(this, {210, 171}, kPrompt, true);
        promptOK = PushButton(this, {272, 203}, 2450, 2451, 2452, kPromptOK, kPrompt);
    }
    ignoreEditor = new CEditListGump(291, 141, 0, 0, 2433, kIgnoreEditorLines);
    ignoreEditor->page = kFilter;
    CGumpManager::AddGump(ignoreEditor, this);
    // The normal position moves along with the current one, so that the two stay equal.
    if (ignoreEditor->upButton) ignoreEditor->upButton->x -= 6, ignoreEditor->upButton->normalX -= 6;
    if (ignoreEditor->downButton) ignoreEditor->downButton->x -= 6, ignoreEditor->downButton->normalX -= 6;
    const SpeechLists& lists = GetSpeechLists();
    for (const IgnoreEntry& e : lists.ignore) ignoreEditor->AddLine(e.name.c_str(), e.serial);
    // The row for a new name must stay last: ApplyFilters stops before the last row and so does
    // not store it as a name.
    ignoreEditor->AddLine(EditList::kNewRowText, 0);

    // Only the labels of tab 9's rows are used here; the controls beside them are made by hand.
    std::vector<OptionItem*> labels = RowsOf(9);
    for (size_t k = 0; k < labels.size() && k < std::size(kFilterLabelAt); ++k)
        filterLabels.push_back(MakeLabel(labels[k]->label, kFilterLabelAt[k], kFilter));

    obscenityBox = Toggle(this, {128, 110}, g_settings.ObscenityFilter, kFilter);
    passwordBox = Toggle(this, {128, 242}, g_settings.FilterPWOn, kFilter);

    wordEditor = new CUnicodeEditListGump(122, 141, 0, 0, 2431, kWordEditorLines, int32_t(kObsceneWordUnits));
    // The word list starts on a page that no SetPage call here selects, so it stays unseen until
    // kEditWords moves it to the filter page.
    wordEditor->page = kHidden;
    CGumpManager::AddGump(wordEditor, this);
    for (const std::u16string& w : lists.obscene) wordEditor->AddLine(w.c_str(), 0);
    // An empty last row for a new word, left out by ApplyFilters like the last row of the ignore
    // list.
    wordEditor->AddLine(u"", 0);

    // Covers the place of the word list and turns a click there into kEditWords, which hides this
    // area and its caption and shows the list in their stead. Nothing switches back, so the list
    // stays open for the life of the window.
    wordsHotArea = CButtonGump::FromRect(122, 141, 210, 211, 0, CButtonGump::kPush, 0, &BtnSendCommand, 0);
    wordsHotArea->pixelHitTest = 0;  // no art: the whole rectangle is hit
    wordsHotArea->passesValue = 1;
    wordsHotArea->parentValue = kEditWords;
    wordsHotArea->page = kFilter;
    CGumpManager::AddGump(wordsHotArea, this);
    changePassword = PushButton(this, {300, 242}, 2472, 2473, 2474, kChangePassword, kFilter);
    newPasswordEntry = Entry(this, {213, 145}, kNewPassword, true);
    confirmEntry = Entry(this, {212, 193}, kNewPassword, true);
    cancelPassword = PushButton(this, {234, 227}, 2455, 2454, 2453, kCancelPassword, kNewPassword);
    newPasswordOK = PushButton(this, {305, 226}, 2450, 2451, 2452, kNewPasswordOK, kNewPassword);

    wordsCaption = MakeCaption("Click to edit Profanity List", {132, 160}, kFilter);
}

// A picture of 8-bit text: font 1 in hue 902, wrapped within 152 pixels, the width made even.
CDumbGump* OptionsGump::MakeCaption(const char* text, Point at, uint8_t pageNumber) {
    constexpr int64_t kCaptionFont = 1;
    constexpr int32_t kCaptionWidth = 152;
    int32_t w = 0, h = 0;
    if (auto info = FontManager::CalcInfoWrap(kCaptionFont, text, kCaptionWidth, 0)) {
        w = std::clamp(info->widestLine, 0, 0xFFFE);
        h = std::clamp(info->totalHeight, 0, 0xFFFF);
    }
    if (w & 1) ++w;
    Bitmap16 picture{uint16_t(w), uint16_t(h)};
    if (!picture.pixels.empty()) {
        ClearPixels(picture);
        FontManager::DrawstringBuf({0, 0}, kCaptionFont, kControlHue, text, kCaptionWidth, picture.view(), 0, 0, false);
    }
    auto* caption = new CDumbGump(at.x, at.y, this, w, h, 0, picture.pixels.empty() ? nullptr : picture.pixels.data());
    caption->page = pageNumber;
    CGumpManager::AddGump(caption, this);
    return caption;
}

void OptionsGump::SetPage(uint8_t pageNumber) { page = pageNumber; }

void OptionsGump::SetTab(int32_t tab) {
    // The same tab again keeps its scroll position and costs no redraw.
    if (tab == currentTab || tab < 0 || tab >= kOptionsTabCount) return;
    // Tabs 4 (macros) and 9 (filters) have pages of their own; leaving either must bring back the
    // row page, or its controls would stay over the next tab's rows.
    if (currentTab == 4 || currentTab == 9) SetPage(OptionsPage::kRows);
    currentTab = tab;
    firstVisibleRow = 0;
    const int32_t count = int32_t(RowsOf(tab).size());
    // The last row may be scrolled up to the top, so 8 rows give a range of 7. The two tabs with
    // their own pages do not scroll.
    scrollRange = tab == 4 || tab == 9 ? 0 : std::max(count - 1, 0);
    if (scrollBar) scrollBar->SetPosition(0, scrollRange);
    RedrawFrame();
    if (tab == 4) SetPage(OptionsPage::kMacros);
    // With a prompt the page falls back to it each time the tab is entered, even after the
    // password was accepted once.
    if (tab == 9) SetPage(promptEntry ? OptionsPage::kPrompt : OptionsPage::kFilter);
}

// ---- drawing ----
void OptionsGump::RedrawFrame() {
    if (frames.empty() || !frames[0]) return;
    Bitmap16& frame = *frames[0];
    if (frame.pixels.empty()) return;
    // What only the tab decides is drawn once per tab and copied at every redraw: the frame
    // record (once for the window), the tabs, the tab's title and description.
    const auto fits = [&](const std::unique_ptr<Bitmap16>& b) {
        // A cached picture is used only at the frame's own size, which also gives the plain pixel
        // copies below equal lengths.
        return b && b->width == frame.width && b->height == frame.height;
    };
    if (!fits(background_)) {
        RemakeBitmap(background_, frame.width, frame.height);
        GumpFrameRecord bg;
        bg.x = 50;
        bg.y = 0;
        bg.width = 550;
        bg.height = 450;
        bg.baseArt = kBackgroundArt;
        bg.target = background_.get();
        DrawGumpFrameRecord(bg);
        // The tab picture is a copy of the background with the tabs and texts on it, so a new
        // background makes it stale.
        tabPicture_.reset();
    }
    if (!fits(tabPicture_) || tabPictureTab_ != currentTab) {
        if (!fits(tabPicture_)) RemakeBitmap(tabPicture_, frame.width, frame.height);
        tabPictureTab_ = currentTab;
        std::copy(background_->pixels.begin(), background_->pixels.end(), tabPicture_->pixels.begin());
        Surface16 s = tabPicture_->view();
        for (int32_t k = 0; k < kOptionsTabCount; ++k)
            DrawGump(SpanCopy, TabArt(k, k == currentTab), s, TabPosition(k, width));
        if (currentTab >= 0) {
            OptionTextScope scope;
            const std::u16string& title = tabTitles[size_t(currentTab)];
            if (!title.empty()) {
                const int32_t w = UnicodeCalcInfo(title.c_str()).width;
                UnicodeRenderText(s, title.c_str(), Point{(width - w) / 2, 20}, kOptionTextColour);
            }
            const std::u16string& d = tabDescriptions[size_t(currentTab)];
            if (!d.empty()) UnicodeDrawStringBuf(s, width - 150, d.c_str(), Point{70, 50}, kOptionTextColour, false);
        }
    }
    // The rows go onto the frame and not onto the cached picture. Copying the picture first wipes
    // what the rows drew before, so a changed value leaves no trace of the old one.
    std::copy(tabPicture_->pixels.begin(), tabPicture_->pixels.end(), frame.pixels.begin());
    const Rect clip{0, 0, width, height};
    for (const PlacedRow& p : VisibleRows()) p.row->Draw(frame, p.top, clip);
}

void OptionsGump::Draw(const Rect& dirty) {
    if (!visible) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    if (Bitmap16* bmp = currentBitmap())
        CGumpManager::DrawBitmapToScreen(*bmp, Point{sx, sy}, Size{width, height}, dirty, SpanCopy);
    // The walk goes from lastChild back through prevSibling, so the first child is painted last,
    // over its siblings. Children of other pages are passed over.
    for (CGump* c = lastChild; c; c = c->prevSibling)
        if (c->page == 0 || c->page == page) c->Draw(dirty);
}

// ---- mouse ----
int32_t OptionsGump::TabAt(int32_t px, int32_t py) const {
    for (int32_t k = 0; k < kOptionsTabCount; ++k) {
        const int32_t art = TabArt(k, k == currentTab);
        const Point at = TabPosition(k, width);
        const Size s = GetGumpSize(art);
        const int32_t ax = px - at.x, ay = py - at.y;
        // The rectangle is checked before the pixel is read, and art without a size fails here
        // too. A zero pixel counts as a miss, so the empty corners of a tab let the press through.
        if (ax < 0 || ay < 0 || ax >= s.width || ay >= s.height) continue;
        if (GetGumpPixel(art, Point{ax, ay}) != 0) return k;
    }
    return -1;
}

void OptionsGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressX = px;
    pressY = py;
    dragging = 1;
    capturedRow = nullptr;
    BringToFront(this, 1);
    // Bringing the window to the front comes first; if it is closed after that, the press must not
    // touch the tabs or rows.
    if (IsClosed()) return;
    const int32_t tab = TabAt(px, py);
    if (tab >= 0) {
        SetTab(tab);
        return;
    }
    for (const PlacedRow& p : VisibleRows()) {
        if (py < p.top || py >= p.top + p.row->GetHeight()) continue;
        // Only a row that answers true is captured. After a press on a tab, on a row that answers
        // false or on bare background, the drag moves the whole window instead.
        if (p.row->OnClick(px, py, p.top)) {
            capturedRow = p.row;
            capturedTop = p.top;
        }
        return;
    }
}

void OptionsGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!dragging) return;
    if (capturedRow) {
        // The captured row gets the drag wherever the pointer goes, with the top it had at the
        // press, so a knob keeps following the pointer outside its row.
        capturedRow->OnClick(px, py, capturedTop);
        return;
    }
    // Moves by the pointer's distance from the press point: pressed at x 100 and now at 112, the
    // window goes 12 to the right.
    Move(px - pressX, py - pressY);
}

void OptionsGump::HandleLButtonUp(int32_t, int32_t) {
    dragging = 0;
    capturedRow = nullptr;
    MouseManager::ReleaseCapture();
}

void OptionsGump::HandleRButtonUp(int32_t, int32_t) {
    // Capture is let go before Close, and the working values are dropped because Apply is not
    // called.
    MouseManager::ReleaseCapture();
    Close();
}

void OptionsGump::OnOptScrollStep(int32_t command) {
    const int32_t before = firstVisibleRow;
    if (command == OptScroll::kUpCommand) firstVisibleRow = std::max(firstVisibleRow - 1, 0);
    if (command == OptScroll::kDownCommand) firstVisibleRow = std::min(firstVisibleRow + 1, scrollRange);
    // At either end of the range the step changes nothing, and the redraw is spared.
    if (firstVisibleRow == before) return;
    if (scrollBar) scrollBar->SetPosition(firstVisibleRow, scrollRange);
    RedrawFrame();
}

void OptionsGump::OnOptScrollTo(int32_t offset, int32_t length) {
    // Scales the offset on the track to a row, rounded to the nearest. With a range of 7 and a
    // length of 200, offset 50 gives (350 + 100) / 200 = 2 and offset 100 gives 800 / 200 = 4. A
    // length of 0 gives row 0, and an offset past the end is held to the range below.
    const int64_t at = length > 0 ? (int64_t(std::max(offset, 0)) * scrollRange + length / 2) / length : 0;
    const int32_t row = int32_t(std::clamp<int64_t>(at, 0, scrollRange));
    if (row == firstVisibleRow) return;
    firstVisibleRow = row;
    RedrawFrame();
}

// ---- commands ----
void OptionsGump::HandleButtonPress(int32_t command) {
    using namespace OptionsCommand;
    MVReport::outputText("OptionsGump::HandleButtonPress: begin. param=%d\n", command);
    switch (command) {
        case kPromptOK:
            // Compared with the readable form kept in g_settings; without a prompt entry the
            // answer is the same refusal.
            if (promptEntry && std::string(promptEntry->text()) == g_settings.FilterPassword) {
                SetPage(OptionsPage::kFilter);
            } else {
                CGumpManager::ShowMessage("Password incorrect!", nullptr, 0, 0, nullptr);
            }
            break;
        case kEditWords:
            wordsHotArea->page = OptionsPage::kHidden;
            wordsCaption->page = OptionsPage::kHidden;
            wordEditor->page = OptionsPage::kFilter;
            break;
        case kChangePassword:
            SetPage(OptionsPage::kNewPassword);
            // Both fields are emptied each time the page opens, so text from an earlier attempt
            // does not come back.
            newPasswordEntry->SetText("");
            confirmEntry->SetText("");
            newPasswordEntry->Redraw();
            confirmEntry->Redraw();
            break;
        case kCancelPassword: SetPage(OptionsPage::kFilter); break;
        case kNewPasswordOK:
            if (std::string(newPasswordEntry->text()) != confirmEntry->text()) {
                CGumpManager::ShowMessage("Passwords did not match!", nullptr, 0, 0, nullptr);
                break;
            }
            // Takes effect and is stored at once, without waiting for Apply, so cancelling the
            // window afterwards does not bring the old password back.
            g_settings.FilterPassword = newPasswordEntry->text();
            {
                // Kept for the next start in the reader's scrambled form (the file becomes owner-only).
                std::string stored = g_settings.FilterPassword;
                // Works on a copy, since the scrambling changes the string in place and the prompt
                // needs the readable form in g_settings.
                ScrambleString(stored);
                saveConfigDirective(ConfigKey::FilterPassword, stored.c_str());
            }
            SetPage(OptionsPage::kFilter);
            break;
        case kAddMacro:
        case kDeleteMacro:
        case kPreviousMacro:
        case kNextMacro: MacroCommand(command); break;
        case kCancel: Close(); break;
        case kOK:
            // Apply reads the rows and editors of this window, so it has to come before Close.
            Apply();
            Close();
            break;
        case kApply: Apply(); break;
        case kDefaults: ResetTabToDefaults(); break;
        default: break;
    }
}

void OptionsGump::Apply() {
    MVReport::outputText("OptionsGump::Apply: begin.\n");
    MVReport::outputText("OptionsGump::Apply: handle generic items.\n");
    // Cleared before the rows write their settings, so that RestartNeeded below answers for this
    // Apply and not for an earlier one.
    ClearRestartNeeded();
    // Rows of every tab are written, not just those of the tab in view.
    for (const auto& r : rows) r->Apply();
    MVReport::outputText("OptionsGump::Apply: handle macros.\n");
    ApplyMacros();
    MVReport::outputText("OptionsGump::Apply: save macros.\n");
    CApp::SaveMacros();
    const bool keyless = std::any_of(Macros().begin(), Macros().end(),
                                     [](const Macro& m) { return MacroKeyName(m).empty(); });
    MVReport::outputText("OptionsGump::Apply: handle filters.\n");
    ApplyFilters();
    MVReport::outputText("OptionsGump::Apply: save filters.\n");
    // The lists are saved after ApplyFilters has refilled them from the editors; saved earlier,
    // the old entries would be written.
    SaveIgnoreOrObsceneList(0);
    SaveIgnoreOrObsceneList(1);
    MVReport::outputText("OptionsGump::Apply: save config options.\n");
    CGumpManager::SaveDesktop();
    // Out of the world the layout is not saved, and the settings with it: they are saved here.
    if (!CApp::state().inWorld) SaveConfigOptions();
    SceneView::InvalidateView();
    // The large box: the small one's text area holds one line, and the notice is a sentence.
    if (RestartNeeded()) CGumpManager::ShowMessage("", nullptr, 1, 0, restartNotice.c_str());
    if (keyless) {
        MVReport::warning("OptionsGump::Apply: a macro without a key (or a key without a name) is not kept.\n");
        CGumpManager::ShowMessage(kKeylessMacroNotice, nullptr, 1, 0, nullptr);
    }
}

void OptionsGump::ApplyFilters() {
    g_settings.FilterPWOn = passwordBox && passwordBox->checked;
    SpeechLists& lists = GetSpeechLists();
    if (ignoreEditor) {
        lists.ignore.clear();
        // The list is rebuilt from the editor, so a removed line disappears from it. The test of
        // n->next leaves out the last row, the one for a new name: three names and that row give
        // three entries. Rows past the capacity are dropped.
        for (EditListRow* n = ignoreEditor->headRow; n && n->next && lists.ignore.size() < kIgnoreCapacity; n = n->next) {
            CInputControlGump* row = ignoreEditor->RowOf(n);
            if (!row) continue;
            IgnoreEntry e;
            // Cuts the name to one byte less than kIgnoreNameBytes.
            e.name = std::string(row->text()).substr(0, kIgnoreNameBytes - 1);
            // The number given to AddLine with the name comes back here, which keeps each name
            // with its serial.
            e.serial = uint32_t(row->number);
            lists.ignore.push_back(std::move(e));
        }
    }
    g_settings.ObscenityFilter = obscenityBox && obscenityBox->checked;
    if (wordEditor) {
        lists.obscene.clear();
        for (EditListRow* n = wordEditor->headRow; n && n->next && lists.obscene.size() < kObsceneCapacity; n = n->next) {
            CUnicodeInputControlGump* row = wordEditor->RowOf(n);
            if (row) lists.obscene.emplace_back(std::u16string(row->text()).substr(0, kObsceneWordUnits));
        }
    }
}

void OptionsGump::ResetTabToDefaults() {
    // Rows raise this flag through MarkDefaultChanged, so many changed rows cost a single redraw
    // and unchanged ones cost none. Only working values change here; the settings follow at Apply.
    defaultsChanged = false;
    for (OptionItem* r : RowsOf(currentTab)) r->ResetToDefault();
    if (defaultsChanged) RedrawFrame();
    // The filter tab's own controls are not rows and are reset by hand. The ignore list and the
    // password box keep their state.
    if (currentTab != 9) return;
    if (obscenityBox) {
        obscenityBox->checked = 0;
        obscenityBox->Redraw();
    }
    if (wordEditor) {
        while (wordEditor->headRow) wordEditor->RemoveLine(wordEditor->headRow);
        // The empty row must be put back: ApplyFilters skips the last row, so without it a single
        // word entered afterwards would not be stored.
        wordEditor->AddLine(u"", 0);
    }
}

CGump* NewOptionsGump() { return new OptionsGump(); }

void RegisterOptionsWindow() {
    // The hue and macro key hooks go in before the maker, so they are in place by the time a
    // window can be opened.
    InstallOptionHueSink();
    InstallMacroKeyHooks();
    WindowFactory::SetMaker(OpenGumpArt::kOptions, [](const OpenRequest&) { return NewOptionsGump(); });
}
