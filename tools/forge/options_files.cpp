/*
 * Builds the texts and pictures of an options screen and lays a settings fixture over an install.
 * The text section is one flat list in which markers, titles, labels and row kinds are told apart
 * by position, so the order of the pushes is the format. WriteOptionsFiles writes that section,
 * then reads the gump index and appends just the arts whose ids are still free, so arts that
 * another writer should supply must be in the index before it runs. WriteSettingsFixture works
 * apart from it, on configuration, filter lists, character data and macros. Both stop at the first
 * failed write and leave the earlier ones in place.
 */
#include "forge/options_files.h"

#include <fstream>
#include <iterator>

#include "core/files/config.h"
#include "forge/art_files.h"
#include "forge/char_data_files.h"
#include "forge/control_files.h"
#include "forge/forge.h"
#include "forge/macro_files.h"
#include "forge/speech_list_files.h"

namespace forge {

namespace {

// Opens a tab with four entries. The rows pushed next belong to it until another call or the
// closing #END. The number is a single character, so this form ends at tab 9.
void Tab(std::vector<std::u16string>& t, char16_t digit, const char16_t* title, const char16_t* description) {
    t.push_back(u"##");
    t.push_back(std::u16string(u"#TAB") + digit);
    t.push_back(title);
    t.push_back(description);
}
// A row takes two entries, label then kind; leaving one out would shift the rest of the section by
// one.
void Row(std::vector<std::u16string>& t, const char16_t* label, const char16_t* kind) {
    t.push_back(label);
    t.push_back(kind);
}

// The ids that hold an item in the index file already.
std::vector<bool> PresentIds(const std::string& idxPath) {
    std::vector<bool> present;
    std::ifstream in(idxPath, std::ios::binary);
    // A missing index gives an empty list, which the caller takes as every id being free.
    if (!in) return present;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Twelve bytes a record. The division drops a cut-off tail: a file of 30 bytes gives two ids,
    // and the reads below stay inside the buffer.
    present.resize(bytes.size() / 12);
    auto u32 = [&](size_t at) {
        // The step through uint8_t matters: a plain char can be negative, and widening it directly
        // would set all the upper bits.
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    // An id counts as held when its offset is not all ones and its length is not zero; the third
    // word of the record plays no part.
    for (size_t i = 0; i < present.size(); ++i) present[i] = u32(i * 12) != 0xFFFFFFFFu && u32(i * 12 + 4) != 0;
    return present;
}

// One picture to forge. The look picks the pixel rule in OptionsArtItems, where the colours are
// found from the id, so none is kept here.
struct ArtSpec {
    uint32_t id;
    int width, height;
    enum Look { Solid, Framed, Tab, Swatch } look;
};

// Ids 213 to 216 are forged by WriteProfessionFiles as well, in other sizes (213 is 8 x 14 there,
// 10 x 16 here). When those are in the index first, WriteOptionsFiles drops the ones from this
// list.
std::vector<ArtSpec> OptionsArts() {
    std::vector<ArtSpec> v = {
        {202, kOptionsSideWidth, 40, ArtSpec::Solid}, {203, kOptionsSideWidth, 40, ArtSpec::Solid},
        {208, 16, 16, ArtSpec::Framed},  {209, 16, 16, ArtSpec::Solid},
        {210, 16, 16, ArtSpec::Framed},  {211, 16, 16, ArtSpec::Solid},
        {212, kOptionsSwatchWidth, kOptionsSwatchHeight, ArtSpec::Swatch},
        {213, 10, 16, ArtSpec::Solid},   {214, 40, 16, ArtSpec::Solid},
        {215, 10, 16, ArtSpec::Solid},   {216, 8, 16, ArtSpec::Framed},
        {120, 40, 40, ArtSpec::Framed},
    };
    // With 233 left out the range gives 20 tab arts, not 21.
    for (uint32_t id = 217; id <= 237; ++id)
        if (id != 233) v.push_back({id, kOptionsTabWidth, kOptionsTabHeight, ArtSpec::Tab});
    for (uint32_t id = 238; id <= 249; ++id) v.push_back({id, 60, 22, ArtSpec::Framed});
    // 2151 and 2152 get a frame, 2153 and 2154 a plain fill.
    for (uint32_t id = 2151; id <= 2154; ++id) v.push_back({id, 15, 15, id >= 2153 ? ArtSpec::Solid : ArtSpec::Framed});
    for (uint32_t id = 2310; id <= 2313; ++id) v.push_back({id, 16, 16, ArtSpec::Framed});
    for (uint32_t id = 2431; id <= 2442; ++id) v.push_back({id, 120, 20, ArtSpec::Framed});
    for (uint32_t id = 2443; id <= 2449; ++id) v.push_back({id, 120, 20, ArtSpec::Framed});
    for (uint32_t id = 2450; id <= 2471; ++id) v.push_back({id, 40, 20, ArtSpec::Framed});
    for (uint32_t id = 2472; id <= 2474; ++id) v.push_back({id, 80, 20, ArtSpec::Framed});
    // The two drop-down lists: top, three middle pieces, bottom.
    for (uint32_t base : {2480u, 2485u}) {
        // Five ids a list: 2480 to 2484, then 2485 to 2489 with no gap. The pieces stack to 8 + 3
        // * 14 + 8 = 58 pixels.
        v.push_back({base, 150, 8, ArtSpec::Framed});
        for (uint32_t i = 1; i <= 3; ++i) v.push_back({base + i, 150, 14, ArtSpec::Solid});
        v.push_back({base + 4, 150, 8, ArtSpec::Framed});
    }
    return v;
}

}  // namespace

// Entry 0 is the restart notice, and the tabs follow. Tab 0 takes entries 1 to 4 for its head and
// 5 to 16 for its six rows, so tab 1 starts at 17. A row added here moves the index of all later
// texts.
LanguageSectionDesc OptionsLanguageSection() {
    LanguageSectionDesc d;
    d.language = "enu";
    d.name = "options";
    // Matches the two-byte units of the u16string texts.
    d.charSize = 2;
    std::vector<std::u16string>& t = d.texts;
    t.push_back(u"Some of your changes take effect when the game starts again.");
    Tab(t, u'0', u"General", u"How the game plays and shows itself.");
    Row(t, u"Play sound effects", u"#CHECKBOX%Sound");
    Row(t, u"Play music", u"#CHECKBOX%Music");
    Row(t, u"See through walls round the player", u"#CHECKBOX%UseCircleTrans");
    Row(t, u"Translate incoming speech as it arrives", u"#CHECKBOX%TranslationServerAutomatic");
    // The closing $ goes with the rows whose labels speak of a restart; MouseThread on tab 8 is
    // the other one.
    Row(t, u"Reverse the speakers (after a restart)", u"#CHECKBOX%ReverseSpeakers$");
    Row(t, u"A setting that no table has", u"#CHECKBOX%NoSuchSetting");
    Tab(t, u'1', u"Sound", u"Volumes and the circle of transparency.");
    Row(t, u"Sound volume", u"#SLIDER[0-255]%SoundVol");
    Row(t, u"Music volume", u"#SLIDER[0-255]%MusicVol");
    Row(t, u"Circle radius", u"#SLIDER[2-256]%CircleTransRadius");
    Tab(t, u'2', u"Colours", u"The colours of texts and highlights.");
    Row(t, u"Chat input colour", u"#COLOR%ChatColorInput");
    Row(t, u"Innocent highlight", u"#HUE%HighlightColorInnocent");
    // No formatting runs over these strings, so both percent signs go into the section.
    Row(t, u"Speech colour", u"#HUE%%SpeechHue");
    Row(t, u"Emote colour", u"#HUE%%EmoteHue");
    Tab(t, u'3', u"Fonts", u"The fonts of chat and tooltips.");
    Row(t, u"Chat font", u"#UNIFONT%ChatFontNumber");
    Row(t, u"Tooltip font", u"#UNIFONT%ToolTipFont");
    Tab(t, u'4', u"Macros", u"Keys that play a list of actions.");
    // These rows have labels but no setting; the kind entry is still needed to keep the step of
    // two.
    for (const char16_t* label : {u"Macro", u"Key", u"Shift", u"Alt", u"Ctrl", u"Actions"}) Row(t, label, u"#DUMMY");
    Tab(t, u'5', u"Display", u"Window sizes and the language.");
    Row(t, u"Game window size", u"#RADIO[640x480|800x600]%GamePlayWindowSize");
    Row(t, u"Full screen resolution", u"#RADIO[640x480|800x600|1024x768]%FullScreenRes");
    Tab(t, u'6', u"Interface", u"A long list: scroll it with the bar on the right.");
    // The array is sized by the header's constant. Raising that without adding keys leaves null
    // pointers here, which the loop below would then read as strings.
    const char16_t* longKeys[kOptionsLongTabRows] = {
        u"Footsteps",  u"AllowPathfind", u"HoldTabForCombat",  u"OffsetGumps",   u"AutoArrangeMinimized",
        u"AssumePlayAsGhost", u"ScaleBarkTimes", u"FrameSkipping", u"NotorietyQuery", u"SaveJournal",
        u"ShowIncomingNames", u"StatReport", u"ShadedFonts", u"ColoredLighting"};
    for (int i = 0; i < kOptionsLongTabRows; ++i) {
        std::u16string label = u"Interface row ";
        // Gives rows A to N; the arithmetic stays within the letters for up to 26 rows.
        label += char16_t(u'A' + i);
        if (i == 3 || i == 7)
            label += u": a label long enough to wrap onto a second line within the width that the rows of the "
                     u"options screen give it";
        t.push_back(label);
        t.push_back(std::u16string(u"#CHECKBOX%") + longKeys[i]);
    }
    Tab(t, u'7', u"Help", u"Tooltips and the popup help.");
    Row(t, u"Show the popup help of what you click", u"#CHECKBOX%PopupHelpEnabled");
    Row(t, u"Show tooltips", u"#CHECKBOX%UseToolTips");
    Row(t, u"Tooltip delay", u"#SLIDER[0-5000]%ToolTipPreDelay");
    Tab(t, u'8', u"Reports", u"What the game tells you.");
    Row(t, u"Skill report difference", u"#SLIDER[1-10]%SkillReportDiff");
    Row(t, u"Bark time", u"#SLIDER[50-300]%BarkTimeModifier");
    Row(t, u"Mouse thread (after a restart)", u"#CHECKBOX%MouseThread$");
    Tab(t, u'9', u"Filters", u"Words and speakers you would rather not see.");
    for (const char16_t* label : {u"Filter words", u"Ignore", u"Password", u"Change", u"A fifth label"}) Row(t, label, u"#DUMMY");
    // Ends the last tab and the list; unlike a row it has no second entry.
    t.push_back(u"#END");
    return d;
}

std::vector<IndexedItem> OptionsArtItems() {
    std::vector<IndexedItem> items;
    for (const ArtSpec& a : OptionsArts()) {
        const uint16_t colour = ControlArtColour(a.id), border = ControlArtBorder(a.id);
        PixelFn px;
        switch (a.look) {
            case ArtSpec::Solid: px = [colour](int, int) { return colour; }; break;
            case ArtSpec::Framed:
                px = [a, colour, border](int x, int y) {
                    return x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1 ? border : colour;
                };
                break;
            case ArtSpec::Tab:
                // Cuts the top left corner in steps: 12 pixels are clear in row 0, 11 in row 1 and
                // one in row 11.
                px = [colour](int x, int y) { return x + y < kOptionsTabCorner ? uint16_t(0) : colour; };
                break;
            case ArtSpec::Swatch:
                // The inside is 0 and not the fill colour, so that what lies beneath the swatch
                // shows through.
                px = [a, border](int x, int y) {
                    return x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1 ? border : uint16_t(0);
                };
                break;
        }
        // The index entry's last word packs the size, width in the upper half: 22 x 14 becomes
        // 0x0016000E.
        items.push_back({a.id, EncodeGumpArt(a.width, a.height, px),
                         static_cast<uint32_t>(a.width) << 16 | static_cast<uint32_t>(a.height)});
    }
    return items;
}

bool WriteOptionsFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    if (!WriteLanguageSection(installDir, OptionsLanguageSection(), error)) return false;
    // The index must be the one that belongs to the picture file, so it is looked for in
    // cdClientDir when one is given and gumpart.mul counts as a CD-only file.
    const std::string dir = !cdClientDir.empty() && IsCdOnlyFile("gumpart.mul") ? cdClientDir : installDir;
    const std::vector<bool> present = PresentIds(Join(dir, "gumpidx.mul"));
    std::vector<IndexedItem> items;
    // The size test has to come first, as ids past the end of the index have no flag to read: with
    // 2400 records, 2431 is simply free. The loop keeps the returned vector alive, so its items
    // can be moved out.
    for (IndexedItem& it : OptionsArtItems())
        if (it.id >= present.size() || !present[it.id]) items.push_back(std::move(it));
    return AppendGumpArtItems(installDir, cdClientDir, items, error);
}

// Run it once per install: mv.cfg and macros.txt are read whole and extended, so a second run adds
// the same lines and the same macro again.
bool WriteSettingsFixture(const std::string& installDir, std::string* error) {
    const std::string cfgPath = Join(installDir, "mv.cfg");
    std::string cfg;
    if (std::ifstream in{cfgPath, std::ios::binary}) cfg.assign(std::istreambuf_iterator<char>(in), {});
    // Without the line break, an unfinished last line would swallow the first new one, as in
    // "x=1JournalPath=journal/saved".
    if (!cfg.empty() && cfg.back() != '\n') cfg += '\n';
    // ScrambleString changes the string in place, so it gets a copy of the constant.
    std::string password = kForgedFilterPassword;
    ScrambleString(password);
    cfg += "JournalPath=journal/saved\n";
    cfg += "sound=off\n";
    cfg += "SoundVol=200\n";
    cfg += "FilterPWOn=on\n";
    cfg += "FilterPassword=" + password + "\n";
    if (!WriteText(cfgPath, cfg, error)) return false;

    std::vector<IgnoreRecord> ignore;
    // Gives Pest1 with serial 0xBE00 up to Pest20 with 0xBE13.
    for (uint32_t i = 0; i < 20; ++i) ignore.push_back({"Pest" + std::to_string(i + 1), 0xBE00u + i});
    std::vector<std::u16string> words;
    for (int i = 0; i < 80; ++i) {
        std::u16string w = u"word";
        // Two digits give word00 to word79; the scheme holds for up to 100 words.
        w += char16_t(u'0' + i / 10);
        w += char16_t(u'0' + i % 10);
        words.push_back(w);
    }
    if (!WriteFile(Join(installDir, "ignore.lst"), IgnoreListBytes(ignore), error)) return false;
    if (!WriteFile(Join(installDir, "mvobscene.lst"), ObsceneListBytes(words), error)) return false;
    // The first character speaks in hue 1153, which the defaults' random speech colours (1 to 1000)
    // never draw: a line in the new colour always differs from one before.
    if (!WriteCharData(Join(installDir, "chardata.mul"),
                       CharDataFile{{1153, 33, 690, 690, 1153}, {549, 34, 549, 549, 40}}, error))
        return false;

    const std::string macroPath = Join(installDir, "macros.txt");
    std::string text;
    // A missing file leaves the text empty, so the new macro then stands alone; otherwise it goes
    // after the old ones.
    if (std::ifstream in{macroPath, std::ios::binary}) text.assign(std::istreambuf_iterator<char>(in), {});
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += MacroFileText({{"O 0 1 0", {"Open Configuration"}}});
    return WriteText(macroPath, text, error);
}

}  // namespace forge
