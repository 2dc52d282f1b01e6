// UTF-16 barks: drawn with the unicode text engine in the "BarkFontNumber" font, in colour 30 of
// the hue's entry, with a dark one-pixel outline; and the ways the speech code puts them up (over
// an object, on the system-message stack, a translation coming back).
#pragma once
#include <cstdint>
#include <string>

#include "dialogs/text/bark_gump.h"

class CUnicodeBarkGump : public CBarkGump {
  public:
    // language: a 3-letter code, or null for "enu".
    CUnicodeBarkGump(CObj* speaker, const char16_t* text, uint16_t hue, uint16_t font, const char* language,
                     CGump* anchor);
    ~CUnicodeBarkGump() override;

    void RenderText(uint16_t hue, const Rect& clip) override;
    // A text in another language than the user's is sent for translation, with the speaker's
    // serial (0 unless the speaker has one); the answer comes back through ShowTranslatedBark.
    void RequestClickTranslation() override;

    std::u16string wideText;  // without the journal prefix
};

// The colour a unicode bark draws in: colour 30 of the hue's entry; white for hue 0 or a hue
// that names no entry.
uint16_t UnicodeBarkColour(uint16_t hue);

// UTF-16 text as a bark shows it: units below 32 (but LF and CR), 127 and 0x80..0x9F become blanks.
std::u16string BlankControlUnits(const char16_t* text);

// A unicode line without speaker on the system-message stack; the handle of the bark.
GumpHandle ShowUnicodeScreenMessage(uint16_t hue, uint16_t font, const char16_t* text, const char* language);
// A text over an object: the first trims the object's older texts (CObj::TrimBarks), the second
// removes them (CObj::ClearBarks). window: the gump showing the item (container or paperdoll), or
// null. An item inside a container whose window is closed gets only its journal line.
GumpHandle AttachUnicodeBark(CObj* object, const char16_t* text, uint16_t hue, uint16_t font, const char* language,
                             CGump* window);
GumpHandle AttachUnicodeBarkAlt(CObj* object, const char16_t* text, uint16_t hue, uint16_t font, const char* language,
                                CGump* window);
// The translation link's answer: the translated text over the object of that serial (nothing
// when it is 0 or gone). The prefix is not used.
void ShowTranslatedBark(uint32_t serial, const char* prefix, const char16_t* text);
// ShowTranslatedBark in the form of the translation link's callback (value: the serial).
void ShowTranslatedBarkCallback(void* userData, uint32_t value, const char16_t* prefix, const char16_t* text);
// Whether a click on a unicode bark asks for its translation: on at start.
bool TranslateBarksOnClick();
void SetTranslateBarksOnClick(bool on);
// Whether incoming speech goes to the translation link as it arrives (on by default); the options
// screen's automatic-translation row switches it against the click translation.
bool TranslateSpeechAutomatically();
void SetTranslateSpeechAutomatically(bool on);
