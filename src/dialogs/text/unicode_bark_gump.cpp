/*
 * Makes and draws barks from UTF-16 text and holds the functions that put them up. The attach
 * functions thin out the object's older texts, then either record the line alone or make a bark.
 * The bark's constructor records the line, links itself, measures, draws and outlines its bitmap
 * and registers last. Measuring and drawing must use the same font and wrap width, or the text
 * would not fit the bitmap made for it.
 */
#include "dialogs/text/unicode_bark_gump.h"

#include <algorithm>

#include "core/files/config.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "core/text/unicode.h"
#include "gumps/gump_manager.h"
#include "net/translation_link.h"
#include "world/obj.h"

namespace {
constexpr uint16_t kUnicodeWhite = 0x7FFF;
constexpr uint16_t kOutlineKey = 1;
constexpr int32_t kHueColourIndex = 30;

std::u16string Widen(const std::string& s) {
    std::u16string w;
    w.reserve(s.size());
    // The unsigned char matters: byte 0xE9 becomes 0x00E9, where a signed char would be extended
    // to 0xFFE9.
    for (unsigned char c : s) w.push_back(char16_t(c));
    return w;
}

void RecordUnicodeLine(const std::u16string& line, uint16_t hue) { BarkJournal::RecordUnicode(line.c_str(), hue); }

// The "BarkFontNumber" font selected for as long as the scope lives.
class BarkFontScope {
  public:
    // The setting is clamped to the fonts 0 to 2, so a value of 7 selects font 2.
    BarkFontScope() : old_(UnicodeGetFont()) { UnicodeSetFont(std::clamp(g_settings.BarkFontNumber, 0, 2)); }
    ~BarkFontScope() { UnicodeSetFont(old_); }
    BarkFontScope(const BarkFontScope&) = delete;
    BarkFontScope& operator=(const BarkFontScope&) = delete;

  private:
    int32_t old_;
};
}  // namespace

uint16_t UnicodeBarkColour(uint16_t hue) {
    // Hue numbers name entry hue - 1; 0 names none, and the flag bits are not part of the number.
    const HueManager::HueEntry* e = HueManager::Hue(hue & 0x3FFF);
    if (!e) return kUnicodeWhite;
    // The top bit goes before the test for 0, so a colour of 0x8000 is also replaced by 1.
    const uint16_t c = e->colours[kHueColourIndex] & 0x7FFF;
    return c ? c : kOutlineKey;  // 0 would be transparent
}

// Null gives an empty string. Units are replaced one for one, so the length never changes.
std::u16string BlankControlUnits(const char16_t* text) {
    std::u16string s = text ? std::u16string(text, UnicodeStrLen(text)) : std::u16string();
    for (char16_t& u : s)
        if ((u < 32 && u != u'\n' && u != u'\r') || u == 127 || (u >= 0x80 && u <= 0x9F)) u = u' ';
    return s;
}

CUnicodeBarkGump::CUnicodeBarkGump(CObj* speaker_, const char16_t* text_, uint16_t hue_, uint16_t font_,
                                   const char* language_, CGump* anchor_)
    : CBarkGump(UnicodeTag{}, speaker_, hue_, font_, anchor_, false) {
    wideText = BlankControlUnits(text_);
    // Read before TakePrefix uses the prefix up, because LinkAndAnchor needs the mode further
    // down.
    const bool wasLabel = JournalPrefixMode() == BarkText::kPrefixLabel;
    // Recorded before the bark is linked, so a text that finds no place on screen still has its
    // journal line.
    RecordUnicodeLine(Widen(BarkJournal::TakePrefix()) + wideText, hue);
    debugName = "unicode bark gump";
    language[0] = 'e', language[1] = 'n', language[2] = 'u', language[3] = 0;
    if (language_ && language_[0]) {
        for (int i = 0; i < 3; ++i) language[i] = language_[i];
        if (!language[1]) language[2] = 0;
    }
    if (!LinkAndAnchor(BarkText::kUnicodeSystemBottomGap, wasLabel)) {
        // The constructor cannot return a failure, so it leaves a closed bark; Attach checks for
        // that and returns an empty handle.
        Close();
        return;
    }
    // An empty text is measured as one blank, so that it takes its size from the font like any
    // other.
    const std::u16string measured = wideText.empty() ? std::u16string(u" ") : wideText;
    BarkFontScope fontScope;
    UnicodeTextInfo info;
    int32_t w = 0, h = 0;
    if (UnicodeCalcInfoWrap(measured.c_str(), WrapWidth(), &info)) {
        // The two extra pixels leave a border for the outline, and the text is drawn from {1, 1}:
        // a text of 40 by 12 gets a bitmap of 42 by 14. The clamp keeps the sides within the
        // bitmap's 16 bits.
        w = std::clamp(info.width + 2, 0, 0xFFFF);
        h = std::clamp(info.height + 2, 0, 0xFFFF);
    }
    PlaceMeasured(w, h);
    RemakeBitmap(frames[0], uint16_t(w), uint16_t(h));
    if (w > 0 && h > 0) {
        Surface16 view = frames[0]->view();
        UnicodeDrawStringBuf(view, WrapWidth(), wideText.c_str(), {1, 1}, UnicodeBarkColour(hue), false);
        OutlineImage16(frames[0]->pixels.data(), w, h, kOutlineKey);
    }
    Register();
}

CUnicodeBarkGump::~CUnicodeBarkGump() = default;

// Draws over the existing picture without clearing it. Origin and wrap width match the
// constructor's, so the new colour lands on the old glyphs and the outline stays.
void CUnicodeBarkGump::RenderText(uint16_t hue_, const Rect& clip) {
    Bitmap16* bmp = currentBitmap();
    if (!bmp || bmp->pixels.empty()) return;
    BarkFontScope fontScope;
    Surface16 view = bmp->view().clipped(clip);
    UnicodeDrawStringBuf(view, WrapWidth(), wideText.c_str(), {1, 1}, UnicodeBarkColour(hue_), false);
}

void CUnicodeBarkGump::RequestClickTranslation() {
    if (!LanguageTranslationServer::TranslateOnClick() || !LanguageTranslationServer::setTargetLanguageCode(language))
        return;
    CObj* s = speaker.get();
    // The serial travels with the request instead of a pointer, so a speaker that goes away before
    // the answer comes is simply not found.
    const uint32_t serial = s && s->IsDynamic() ? static_cast<CItemObj*>(s)->serial : 0;
    LanguageTranslationServer::requestTranslation(nullptr, wideText.c_str(), &ShowTranslatedBarkCallback, nullptr,
                                                  serial);
}

bool TranslateBarksOnClick() { return LanguageTranslationServer::TranslateOnClick(); }
void SetTranslateBarksOnClick(bool on) { LanguageTranslationServer::TranslateOnClick() = on; }

bool TranslateSpeechAutomatically() { return LanguageTranslationServer::TranslateAutomatically(); }
void SetTranslateSpeechAutomatically(bool on) { LanguageTranslationServer::TranslateAutomatically() = on; }

// ---- the speech code's ways to put texts up ----

GumpHandle ShowUnicodeScreenMessage(uint16_t hue, uint16_t font, const char16_t* text, const char* language) {
    if (!text) return {};
    // Resets the prefix so that one set for another text does not get into this line.
    SetBarkPrefix(nullptr, BarkText::kPrefixNone);
    auto* bark = new CUnicodeBarkGump(nullptr, text, hue, font, language, nullptr);  // the gump list owns it
    return bark->handle();
}

namespace {
GumpHandle Attach(CObj* object, const char16_t* text, uint16_t hue, uint16_t font, const char* language,
                  CGump* window) {
    if (BarkJournal::ShownInClosedContainer(object)) {
        // No bark is made here, so its constructor cannot record the line; the same prefix and
        // blanking keep the entry the same as a bark's.
        RecordUnicodeLine(Widen(BarkJournal::TakePrefix()) + BlankControlUnits(text), hue);
        return {};
    }
    auto* bark = new CUnicodeBarkGump(object, text, hue, font, language, window);
    return bark->IsClosed() ? GumpHandle() : bark->handle();
}
}  // namespace

GumpHandle AttachUnicodeBark(CObj* object, const char16_t* text, uint16_t hue, uint16_t font, const char* language,
                             CGump* window) {
    // Checked before the trimming, so a call without text leaves the object's barks alone.
    if (!object || !text) return {};
    object->TrimBarks();
    return Attach(object, text, hue, font, language, window);
}

GumpHandle AttachUnicodeBarkAlt(CObj* object, const char16_t* text, uint16_t hue, uint16_t font, const char* language,
                                CGump* window) {
    if (!object || !text) return {};
    object->ClearBarks();
    return Attach(object, text, hue, font, language, window);
}

void ShowTranslatedBarkCallback(void* userData, uint32_t value, const char16_t* prefix, const char16_t* text) {
    (void)userData, (void)prefix;
    ShowTranslatedBark(value, nullptr, text);
}

void ShowTranslatedBark(uint32_t serial, const char* prefix, const char16_t* text) {
    (void)prefix;
    if (serial == 0 || !text) return;
    CObj* o = WorldObjects::FindDynamic(serial);
    if (!o) return;
    o->TrimBarks();  // at most three trimmable texts over an object, whoever adds them
    const char* language = LanguageManager::getUserLanguageCodeString();
    Attach(o, text, BarkText::kTranslatedHue, uint16_t(g_settings.BarkFontNumber), language, nullptr);
}
