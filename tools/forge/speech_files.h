// The forged install's speech content: the localized text sections "cltext-1" and "cltext02" (enu
// whole, deu lacking entries, entries of 1023 and 1024 characters), unicode font 0 with the
// demo's ASCII, Latin-1, kana, CJK and Hangul glyphs converted from the system's unifont hex file, the
// journal window's gump arts, the two speech lists, hues whose colour 30 stands out from its neighbours, and the macro
// that opens the journal. The test server's speaker says the texts named here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"
#include "forge/language_files.h"
#include "forge/unifont_files.h"

namespace forge {

// ---- localized texts ----
// Message numbers: below 1,000,000 entry (n - 500,000) of "cltext-1"; above, entry
// (n - 1,000,000) % 1000 of "cltext%02d" with (n - 1,000,000) / 1000.
constexpr uint32_t kLocalizedFirstBase = 500000, kLocalizedSectionBase = 1000000;
constexpr uint32_t kLocalizedGreeting = 500000;  // entry 0: in enu and deu
constexpr uint32_t kLocalizedEnuOnly = 500002;  // entry 2: enu has it, deu lacks it
constexpr uint32_t kLocalizedLong1023 = 500003;  // entry 3: 1023 characters (shown)
constexpr uint32_t kLocalizedLong1024 = 500004;  // entry 4: 1024 characters (an error text)
constexpr uint32_t kLocalizedMissing = 500050;  // no entry in any language
constexpr uint32_t kLocalizedSecond = 1002003;  // entry 3 of "cltext02" (enu only)
constexpr int32_t kLocalizedLongChars = 1023;

// The sections (both languages) as the forge writes them.
std::vector<LanguageSectionDesc> SpeechLanguageSections();
// The text of a localized number in a language as the forge wrote it ("" when none).
std::u16string ForgedLocalizedText(const std::string& language, uint32_t number);

// ---- unicode font 0 ----
// Where the system's unifont hex file lies (MORAVEL_UNIFONT_HEX overrides).
std::string UnifontHexPath();
// The units of unicode font 0 taken from the hex file: printable ASCII, Latin-1 (less the one
// missing unit), hiragana, katakana, CJK punctuation, and the ideographs and syllables of the demo
// texts.
std::vector<char16_t> SpeechFontUnits();
// Glyphs of the units that the hex file holds, converted to the unicode font format: columns
// trimmed to the ink for half-width glyphs (full-width ones keep their 16 columns, so a line of
// them wraps at a known count), rows shifted to the forged fonts' base line (row 11). Empty when
// the file cannot be read.
std::vector<ForgedGlyph> UnifontHexGlyphs(const std::string& hexPath, const std::vector<char16_t>& units);
// Font 0 of the install: the forged font with the converted glyphs over it (ASCII included, so
// that Latin-1 shares its letters' metrics). usedHex tells whether the hex file was found (without
// it font 0 stays the forged one).
std::vector<ForgedGlyph> SpeechFont0Glyphs(bool* usedHex = nullptr);
// The advance of a full-width converted glyph.
constexpr int kFullWidthAdvance = 17;

// ---- the speaker's texts (the test server says them) ----
extern const char* const kSpeakerName;  // the mobile by the player
extern const char* const kSpeakerLatin;  // 0x1C in another font and hue
extern const std::u16string kSpeakerGerman;  // 0xAE "deu"
extern const std::u16string kSpeakerJapanese;  // 0xAE "jpn": wraps at 200 px before its 12th unit, 0x3002
extern const std::u16string kSpeakerKorean;  // 0xAE "kor"
constexpr uint16_t kSpeakerFont = 6;  // 8-bit font of the Latin answer
constexpr uint16_t kSpeakerUnicodeFont = 0;

// ---- hues ----
// Hue entries kSpeechHueFirst .. + kSpeechHueCount - 1 have a colour 30 of its own, unlike 29
// and 31, so a probe tells which entry and which colour index a text took.
constexpr int32_t kSpeechHueFirst = 1100, kSpeechHueCount = 100;
uint16_t SpeechHueColour30(int32_t entry);
constexpr uint16_t kSpeakerHue = 1150;  // the speaker's answers
constexpr uint16_t kSystemHue = 1160;  // the server's system lines

// ---- the journal window's gump arts ----
// The default install carries the journal window's arts of journal_art_files.h.

// ---- the macro ----
// Alt+J opens the journal.
constexpr const char* kJournalMacroHeader = "J 0 1 0";
// Appends the speech macros to "<dir>/macros.txt" (kept when another writer made it first).
bool AppendSpeechMacros(const std::string& dir, std::string* error);

// Everything above into an install folder whose gump files exist already.
bool WriteSpeechFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
