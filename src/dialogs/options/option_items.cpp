/*
 * Implements the rows of the options screen: check box, colour, slider, font and choice. Each row
 * reads its saved value by key when it is built, and clicks and resets then change that copy,
 * which Apply writes back. Rows keep no position of their own: Draw and OnClick get the row's top
 * from the caller, and both must work from the same offsets, or clicks would miss what is drawn.
 * Colour rows share one picker through file-level state: a click records the waiting row and opens
 * the picker, and the sink later passes the picked hue to that row.
 */
#include "dialogs/options/option_items.h"

#include <algorithm>
#include <limits>

#include "charwin/hue_picker_sink.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/options/settings_access.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "gumps/gump.h"

using namespace OptionArt;

// ---- text ----
OptionTextScope::OptionTextScope()
    : font_(UnicodeGetFont()), space_(UnicodeGetSpaceWidth()), compact_(UnicodeGetCompact()) {
    // The initialisers have already saved the old settings, so these can be overwritten. Measuring
    // and drawing both use this scope, so a label takes up the height that was measured for it.
    UnicodeSetFont(0);
    UnicodeSetSpaceWidth(6);
    UnicodeSetCompact(false);
}

OptionTextScope::~OptionTextScope() {
    UnicodeSetFont(font_);
    UnicodeSetSpaceWidth(space_);
    UnicodeSetCompact(compact_);
}

int32_t OptionTextHeight(const std::u16string& text, int32_t width) {
    if (text.empty()) return 0;
    OptionTextScope scope;
    UnicodeTextInfo info;
    if (!UnicodeCalcInfoWrap(text.c_str(), width, &info)) return 0;
    return info.height;
}

void DrawOptionText(Bitmap16& frame, const Rect& clip, const std::u16string& text, Point at, int32_t width) {
    if (text.empty()) return;
    Surface16 s = frame.view();
    if (!s.valid()) return;
    // The clip is cut down to the bitmap, so a clip that reaches past the edge does not let the
    // text out of it.
    s.clip = clip.intersect(s.bounds());
    OptionTextScope scope;
    UnicodeDrawStringBuf(s, width, text.c_str(), at, kOptionTextColour, false);
}

namespace {

Surface16 Clipped(Bitmap16& frame, const Rect& clip) {
    Surface16 s = frame.view();
    if (s.valid()) s.clip = clip.intersect(s.bounds());
    return s;
}

void DrawArt(Bitmap16& frame, const Rect& clip, int32_t art, Point at) {
    Surface16 s = Clipped(frame, clip);
    if (s.valid()) DrawGump(SpanCopy, art, s, at);
}

// Digits only, saturating at the largest 32-bit value.
int32_t ParseDigits(std::u16string_view text) {
    // 64 bits leave room for one more digit before the cut: 2147483647 * 10 + 9 still fits. The
    // text "12-40]" gives 12, and text without a leading digit gives 0.
    int64_t v = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        v = std::min<int64_t>(v * 10 + (c - u'0'), std::numeric_limits<int32_t>::max());
    }
    return int32_t(v);
}

ColorOptionItem* g_waitingRow = nullptr;
GumpHandle g_picker;
OptionHuePickerOpener g_opener = nullptr;

class OptionHueSink : public HuePickerSink {
  public:
    void OptionHuePicked(int hue) override {
        ColorOptionItem* row = g_waitingRow;
        // Both are cleared before the row is called, so a hue is delivered once and the next click
        // can open a new picker.
        g_waitingRow = nullptr;
        g_picker = GumpHandle();
        if (row) row->OnOptionHuePicked(hue);
    }
};
OptionHueSink g_sink;

}  // namespace

ColorOptionItem* WaitingColorRow() { return g_waitingRow; }
GumpHandle OpenColorPicker() { return g_picker; }
void InstallOptionHueSink() { HuePickerSink::Install(&g_sink); }
void SetOptionHuePickerOpener(OptionHuePickerOpener opener) { g_opener = opener; }

void CloseColorPicker() {
    g_waitingRow = nullptr;
    // The shared state is emptied before the deletion, so code run by DeleteGump finds no waiting
    // row and no picker.
    GumpHandle picker = g_picker;
    g_picker = GumpHandle();
    if (CGump* g = picker.get()) CGumpManager::DeleteGump(g);
}

// The base is built before the members of the derived rows, so their initialisers can read the
// saved value through key; the parameter it came from has been moved from by then.
OptionItem::OptionItem(int32_t tab_, std::u16string label_, std::u16string key_, OptionItemOwner* owner_)
    : tab(tab_), label(std::move(label_)), key(std::move(key_)), owner(owner_) {}

// ---- check box ----
CheckboxOptionItem::CheckboxOptionItem(int32_t t, std::u16string l, std::u16string k, OptionItemOwner* o)
    : OptionItem(t, std::move(l), std::move(k), o), value(GetSavedBoolConfigOption(key) ? 1 : 0) {}

int32_t CheckboxOptionItem::GetHeight() { return LabelHeight(kOptionLabelWidth) + 1; }

void CheckboxOptionItem::Draw(Bitmap16& frame, int32_t top, const Rect& clip) {
    DrawArt(frame, clip, value ? kCheckOn : kCheckOff, Point{70, top});
    DrawOptionText(frame, clip, label, Point{96, top}, kOptionLabelWidth);
}

bool CheckboxOptionItem::OnClick(int32_t x, int32_t y, int32_t top) {
    const Size s = GetGumpSize(kCheckOff);
    // The box alone toggles the value, not the label beside it. The right and bottom edges are
    // outside.
    if (x >= 70 && x < 70 + s.width && y >= top && y < top + s.height) value = value ? 0 : 1;
    Redraw();
    return false;
}

void CheckboxOptionItem::Apply() {
    MVReport::outputText("CheckboxOptionItem::Apply: begin.\n");
    SetSavedBoolConfigOption(key, value != 0);
    if (SettingTextEqualsNoCase(key, u"TranslationServerAutomatic")) {
        // At its default (on) incoming speech is translated on a click; off the other way round.
        const bool atDefault = (value != 0) == GetDefaultBoolConfigOption(key);
        SetTranslateSpeechAutomatically(!atDefault);
        SetTranslateBarksOnClick(atDefault);
    }
}

void CheckboxOptionItem::ResetToDefault() {
    const uint8_t d = GetDefaultBoolConfigOption(key) ? 1 : 0;
    if (d != value) {
        value = d;
        MarkDefaultChanged();
    }
}

// ---- colour ----
ColorOptionItem::ColorOptionItem(int32_t t, std::u16string l, std::u16string k, OptionItemOwner* o, bool hue)
    : OptionItem(t, std::move(l), std::move(k), o), value(GetSavedColorConfigOption(key)), hueForm(hue ? 1 : 0) {}

ColorOptionItem::~ColorOptionItem() {
    // A hue picked after the row is gone must not reach it; the sink drops the pick when no row
    // waits.
    if (g_waitingRow == this) g_waitingRow = nullptr;
}

int32_t ColorOptionItem::GetHeight() { return LabelHeight(kOptionLabelWidth) + 1; }

uint16_t ColorOptionItem::ShownColour() const {
    if (!hueForm) return uint16_t(value & 0x7FFF);
    const HueManager::HueEntry* h = HueManager::Hue(value);
    return h ? uint16_t(h->colours[16] & 0x7FFF) : uint16_t(0);
}

void ColorOptionItem::Draw(Bitmap16& frame, int32_t top, const Rect& clip) {
    DrawArt(frame, clip, kSwatch, Point{70, top});
    uint16_t c = ShownColour();
    // Turns 5-5-5 into 5-6-5: red and green move up one bit, blue stays, and green's new lowest
    // bit is 0. So 0x7FFF becomes 0xFFDF.
    if (g_settings.use565) c = uint16_t(((c & 0x7FE0) << 1) | (c & 0x1F));
    // Keeps the colour from being 0, the value that the loop below takes for an unpainted pixel;
    // black is painted as 1.
    c = uint16_t(c | 1);
    const Size s = GetGumpSize(kSwatch);
    // Only pixels still 0 after the swatch art are filled, so the art's border stays. The area is
    // cut to the clip and the frame, which keeps the row index in range.
    const Rect area = Rect::FromPointSize(Point{70, top}, s).intersect(clip).intersect(Rect{0, 0, frame.width, frame.height});
    for (int32_t y = area.top; y < area.bottom; ++y) {
        uint16_t* row = frame.row(y);
        for (int32_t x = area.left; x < area.right; ++x)
            if (row[x] == 0) row[x] = c;
    }
    DrawOptionText(frame, clip, label, Point{96, top}, kOptionLabelWidth);
}

bool ColorOptionItem::OnClick(int32_t x, int32_t y, int32_t top) {
    if (g_picker.get()) return false;
    const Size s = GetGumpSize(kSwatch);
    if (x < 70 || x >= 70 + s.width || y < top || y >= top + s.height) return false;
    // The sink and the waiting row are set before the picker opens, so that a pick has somewhere
    // to go from the start.
    InstallOptionHueSink();
    g_waitingRow = this;
    OptionHuePickerOpener open = g_opener ? g_opener : &OpenOptionHuePicker;
    g_picker = open(100, 100, kHuePreviewArt, 0, nullptr, 3);
    return false;
}

void ColorOptionItem::OnOptionHuePicked(int32_t hue) {
    if (hue == -1) return;
    int32_t v = hue;
    // A hue row stores the hue number itself. The other form stores a 15-bit colour, taken from
    // the same table entry that ShownColour uses, or 0 for an unknown hue.
    if (!hueForm) {
        const HueManager::HueEntry* h = HueManager::Hue(hue);
        v = h ? int32_t(h->colours[16] & 0x7FFF) : 0;
    }
    if (v != value) {
        value = v;
        Redraw();
    }
}

void ColorOptionItem::Apply() {
    MVReport::outputText("ColorOptionItem::Apply: begin.\n");
    SetSavedColorConfigOption(key, value);
}

void ColorOptionItem::ResetToDefault() {
    const int32_t d = GetDefaultColorConfigOption(key);
    if (d != value) {
        value = d;
        MarkDefaultChanged();
    }
}

// ---- slider ----
SliderOptionItem::SliderOptionItem(int32_t t, std::u16string l, std::u16string k, OptionItemOwner* o,
                                   const std::u16string& kindLine)
    : OptionItem(t, std::move(l), std::move(k), o), value(GetSavedSliderConfigOption(key)) {
    // Reads the bounds from a part such as "[5-50]", which gives 5 and 50. The dash is searched
    // from the bracket on, so one earlier in the line does not count. Without a bracket both
    // bounds keep their initial values, and without a dash the maximum does.
    const size_t open = kindLine.find(u'[');
    if (open != std::u16string::npos) {
        minimum = ParseDigits(std::u16string_view(kindLine).substr(open + 1));
        const size_t dash = kindLine.find(u'-', open);
        if (dash != std::u16string::npos) maximum = ParseDigits(std::u16string_view(kindLine).substr(dash + 1));
    }
}

int32_t SliderOptionItem::GetHeight() { return LabelHeight(kOptionWideLabelWidth) + 21; }

int32_t SliderOptionItem::BarEnd() {
    return 70 + GetGumpSize(kBarLeft).width + 3 * GetGumpSize(kBarMiddle).width + GetGumpSize(kBarRight).width;
}

int32_t SliderOptionItem::KnobX() const {
    // Equal bounds have no knob position: the knob stays at the bar's start.
    if (maximum <= minimum) return 70;
    // The knob travels the bar's length less its own width, so at the maximum its right edge meets
    // the bar's end. With the end at 270, a knob 20 wide and bounds 0 to 100, the span is 180 and
    // value 50 gives 70 + 90 = 160.
    const int64_t span = int64_t(BarEnd()) - GetGumpSize(kKnob).width - 70;
    // A saved value outside the bounds is clamped for the knob's place only; value itself stays.
    const int64_t v = std::clamp<int64_t>(value, minimum, maximum);
    return int32_t(70 + (v - minimum) * span / (int64_t(maximum) - minimum));
}

void SliderOptionItem::Draw(Bitmap16& frame, int32_t top, const Rect& clip) {
    DrawOptionText(frame, clip, label, Point{70, top}, kOptionWideLabelWidth);
    const int32_t barY = top + GetHeight() - 21;
    int32_t x = 70;
    DrawArt(frame, clip, kBarLeft, Point{x, barY});
    x += GetGumpSize(kBarLeft).width;
    for (int i = 0; i < 3; ++i) {
        DrawArt(frame, clip, kBarMiddle, Point{x, barY});
        x += GetGumpSize(kBarMiddle).width;
    }
    DrawArt(frame, clip, kBarRight, Point{x, barY});
    const std::u16string number = WidenSettingText(std::to_string(value));
    DrawOptionText(frame, clip, number, Point{BarEnd() + 6, barY}, 200);
    DrawArt(frame, clip, kKnob, Point{KnobX(), barY});
}

bool SliderOptionItem::OnClick(int32_t x, int32_t, int32_t) {
    const int32_t end = BarEnd();
    int32_t v;
    if (maximum <= minimum || x <= 70) {
        v = minimum;
    } else if (x >= end) {
        v = maximum;
    } else {
        // Maps the bar onto the bounds, rounding down: with the end at 270 and bounds 0 to 100, x
        // 170 gives 50 and x 269 gives 99. This is reached only for x between 70 and the end, so
        // the divisor is not 0.
        v = int32_t(minimum + (int64_t(maximum) - minimum) * (x - 70) / (end - 70));
    }
    if (v != value) {
        value = v;
        Redraw();
    }
    return true;
}

void SliderOptionItem::Apply() {
    MVReport::outputText("SliderOptionItem::Apply: begin.\n");
    SetSavedSliderConfigOption(key, value);
}

void SliderOptionItem::ResetToDefault() {
    const int32_t d = GetDefaultSliderConfigOption(key);
    if (d != value) {
        value = d;
        MarkDefaultChanged();
    }
}

// ---- unicode font ----
UnifontOptionItem::UnifontOptionItem(int32_t t, std::u16string l, std::u16string k, OptionItemOwner* o)
    : OptionItem(t, std::move(l), std::move(k), o), value(GetSavedUnifontConfigOption(key)) {}

// The 76 is three font rows of 25 and one more pixel; OnClick takes the same number off again to
// find the first row.
int32_t UnifontOptionItem::GetHeight() { return LabelHeight(kOptionWideLabelWidth) + 76; }

void UnifontOptionItem::Draw(Bitmap16& frame, int32_t top, const Rect& clip) {
    DrawOptionText(frame, clip, label, Point{70, top}, kOptionWideLabelWidth);
    const int32_t l = LabelHeight(kOptionWideLabelWidth);
    const int32_t textX = GetGumpSize(kChoiceOff).width + 76;
    Surface16 s = Clipped(frame, clip);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t y = top + l + 25 * i;
        DrawArt(frame, clip, i == value ? kChoiceOn : kChoiceOff, Point{70, y});
        if (!s.valid()) continue;
        OptionTextScope scope;
        // Must follow the scope, which selects font 0. The scope ends with each pass and puts the
        // earlier font back.
        UnicodeSetFont(i);
        UnicodeRenderText(s, u"This Font", Point{textX, y}, kOptionTextColour);
    }
}

bool UnifontOptionItem::OnClick(int32_t, int32_t y, int32_t top) {
    // Top plus height less 76 is where the first font row starts. With top 100 and a label 20 high
    // the height is 96, so y 150 gives 30 / 25 = 1. Clicks on the label clamp to 0.
    const int32_t i = std::clamp<int64_t>((int64_t(y) - top - GetHeight() + 76) / 25, 0, 2);
    if (i != value) {
        value = i;
        Redraw();
    }
    return true;
}

void UnifontOptionItem::Apply() {
    MVReport::outputText("UnifontOptionItem::Apply: begin.\n");
    SetSavedUnifontConfigOption(key, value);
}

void UnifontOptionItem::ResetToDefault() {
    const int32_t d = GetDefaultUnifontConfigOption(key);
    if (d != value) {
        value = d;
        MarkDefaultChanged();
    }
}

// ---- choice ----
RadioOptionItem::RadioOptionItem(int32_t t, std::u16string l, std::u16string k, OptionItemOwner* o,
                                 const std::u16string& kindLine)
    : OptionItem(t, std::move(l), std::move(k), o) {
    const size_t open = kindLine.find(u'[');
    if (open != std::u16string::npos) {
        size_t close = kindLine.find(u']', open + 1);
        if (close == std::u16string::npos) close = kindLine.size();
        std::u16string_view inner = std::u16string_view(kindLine).substr(open + 1, close - open - 1);
        size_t start = 0, extra = 0;
        // Splits at each bar: "[Low|High]" gives two choices, and "[]" gives a single empty one.
        // After a bar at the very end, start equals the length, which substr accepts, and the last
        // choice is empty.
        while (true) {
            const size_t bar = inner.find(u'|', start);
            const std::u16string_view part = inner.substr(start, bar == std::u16string_view::npos ? inner.npos : bar - start);
            if (choiceCount < kMaxRadioChoices) {
                choices[size_t(choiceCount++)] = std::u16string(part.substr(0, kMaxRadioOptionText));
            } else {
                ++extra;
            }
            if (bar == std::u16string_view::npos) break;
            start = bar + 1;
        }
        if (extra) MVReport::warning("RadioOptionItem: %zu choices after the twelfth are left out.\n", extra);
    }
    // Must come after the parsing, because the saved text is looked up among the choices.
    current = ChoiceOrFirst(WidenSettingText(GetSavedRadioConfigOption(key)));
}

std::u16string RadioOptionItem::ChoiceOrFirst(std::u16string value) const {
    bool known = false;
    for (int32_t i = 0; i < choiceCount; ++i) known = known || SettingTextEqualsNoCase(choices[size_t(i)], value);
    // Text that matches no choice falls back to the first one. A match is returned as it was
    // given, so its case may differ from the choice's; the comparisons in this class ignore case
    // for that reason. With no choices the text stays.
    return !known && choiceCount > 0 ? choices[0] : value;
}

int32_t RadioOptionItem::GetHeight() { return LabelHeight(kOptionWideLabelWidth) + 25 * choiceCount + 1; }

void RadioOptionItem::Draw(Bitmap16& frame, int32_t top, const Rect& clip) {
    DrawOptionText(frame, clip, label, Point{70, top}, kOptionWideLabelWidth);
    const int32_t l = LabelHeight(kOptionWideLabelWidth);
    const int32_t textX = GetGumpSize(kChoiceOff).width + 76;
    for (int32_t i = 0; i < choiceCount; ++i) {
        const int32_t y = top + l + 25 * i;
        const bool on = SettingTextEqualsNoCase(choices[size_t(i)], current);
        DrawArt(frame, clip, on ? kChoiceOn : kChoiceOff, Point{70, y});
        DrawOptionText(frame, clip, choices[size_t(i)], Point{textX, y}, kOptionWideLabelWidth);
    }
}

bool RadioOptionItem::OnClick(int32_t, int32_t y, int32_t top) {
    // Without choices the upper bound of the clamp would be -1, below the lower one, which
    // std::clamp does not allow.
    if (choiceCount <= 0) return true;
    // Counts from the first choice's row: with three choices, top 0 and a label 20 high, the
    // height is 96, so y 50 gives (75 + 50 - 96 + 1) / 25 = 1.
    const int64_t i = std::clamp<int64_t>((25 * int64_t(choiceCount) + y - top - GetHeight() + 1) / 25, 0,
                                          choiceCount - 1);
    if (!SettingTextEqualsNoCase(choices[size_t(i)], current)) {
        current = choices[size_t(i)];
        Redraw();
    }
    return true;
}

void RadioOptionItem::Apply() {
    MVReport::outputText("RadioOptionItem::Apply: begin.\n");
    SetSavedRadioConfigOption(key, current);
}

void RadioOptionItem::ResetToDefault() {
    // The default takes the same fallback as the saved text, so a reset also ends on a listed
    // choice when there are any.
    const std::u16string d = ChoiceOrFirst(WidenSettingText(GetDefaultRadioConfigOption(key)));
    if (!SettingTextEqualsNoCase(d, current)) {
        current = d;
        MarkDefaultChanged();
    }
}
