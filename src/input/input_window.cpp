/*
 * Turns key and character events into edits of one line of units and turns the finished line into
 * speech or a prompt answer. A key press first reaches OnKeyDown, which walks or recalls, and the
 * typed character then reaches OnChar, which edits. Enter saves the line as the last one, sends it
 * and clears it. Edits end in Redraw, which rebuilds the shown text from mode, units and caret and
 * hands it to the picture. The pending prompt lives in the global g_prompt and decides at Enter
 * where the line goes.
 */
#include "input/input_window.h"

#include <vector>

#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "input/input_gump.h"
#include "input/speech_out.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "net/prompt_messages.h"
#include "world/player_movement.h"

std::unique_ptr<CInputWindow> g_inputWindow;

namespace {

namespace vk = platform::vk;

// The gump manager redraws the line when the focus comes and goes (the caret shows only while
// no gump has it); the other hooks go on to what was installed before.
GumpManagerHooks g_plainHooks;
class SpeechLineHooks final : public GumpManagerHooks {
  public:
    GumpManagerHooks* next = &g_plainHooks;
    void RedrawSpeechLine() override {
        // Outside the game (the login screens) there is no line to show.
        if (g_inputWindow && g_inGame) g_inputWindow->Redraw();
        next->RedrawSpeechLine();
    }
    void RedrawStatusGump(CGump* status) override { next->RedrawStatusGump(status); }
    void RadarTick(CGump* radar) override { next->RadarTick(radar); }
    void FocusLost(CGump* gump) override { next->FocusLost(gump); }
    FocusKind FocusKindOf(CGump* gump) override { return next->FocusKindOf(gump); }
    void KeyCaptured(CGump* gump, uint32_t virtualKey, uint32_t keyData) override {
        next->KeyCaptured(gump, virtualKey, keyData);
    }
    void InvalidateArea(const Rect& area) override { next->InvalidateArea(area); }
    Point MouseHotSpot() override { return next->MouseHotSpot(); }
    Size CursorSize() override { return next->CursorSize(); }
};
SpeechLineHooks g_lineHooks;

// Puts g_lineHooks in front of the hooks found installed. If it is already in front nothing
// changes: storing it as its own next would make each forwarded call recurse without end.
void InstallSpeechLineHooks() {
    GumpManagerHooks* before = &CGumpManager::Hooks();
    if (before == &g_lineHooks) return;
    g_lineHooks.next = before ? before : &g_plainHooks;
    CGumpManager::SetHooks(&g_lineHooks);
}

// The walking keys in screen directions, 0 up and clockwise.
int WalkDirectionOf(uint32_t key) {
    // Prior and Next are Page Up and Page Down, so the numbers run round the keypad: Up 0, Prior 1
    // for up and right, Home 7 for up and left. -1 means the key does not walk.
    switch (key) {
        case vk::Up:
            return 0;
        case vk::Prior:
            return 1;
        case vk::Right:
            return 2;
        case vk::Next:
            return 3;
        case vk::Down:
            return 4;
        case vk::End:
            return 5;
        case vk::Left:
            return 6;
        case vk::Home:
            return 7;
        default:
            return -1;
    }
}

std::string Narrow(const std::u16string& units) {
    std::string s;
    s.reserve(units.size());
    for (char16_t u : units) s.push_back(u <= 0xFF ? static_cast<char>(u) : '?');
    return s;
}

bool FitsEightBit(const std::u16string& units) {
    for (char16_t u : units)
        if (u > 0xFF) return false;
    return true;
}

void SendMessage(const std::vector<uint8_t>& message, size_t length) {
    if (length && g_clientSock) g_clientSock->sendPacket(message.data(), length);
}

const char* UserLanguage() {
    const char* language = LanguageManager::getUserLanguageCodeString();
    return language ? language : "";
}

// The answer to the pending prompt; 0xC2 takes the units as given, 0x9A a zero-terminated text.
void SendPromptAnswer(int type, const std::u16string& units, const std::string& ascii) {
    // Room for either form: two bytes a unit, one a character, and 32 for the other fields. Ten
    // units with ten characters give 20 + 10 + 32 = 62 bytes.
    std::vector<uint8_t> message(2 * units.size() + ascii.size() + 32);
    size_t n = 0;
    if (g_prompt.unicode) {
        n = PacketManager::buildUnicodePrompt(message.data(), message.size(), g_prompt.serial, g_prompt.id,
                                              static_cast<uint32_t>(type), UserLanguage(), units.data(), units.size());
        g_prompt.unicode = false;
    } else {
        n = PacketManager::buildAsciiPrompt(message.data(), message.size(), g_prompt.serial, g_prompt.id,
                                            static_cast<uint32_t>(type), ascii.c_str());
    }
    SendMessage(message, n);
    g_prompt.pending = false;
}

}  // namespace

CInputWindow::CInputWindow() {
    MVReport::outputText("CInputWindow::CInputWindow(): begin.\n");
    InstallSpeechLineHooks();
}

CInputWindow::~CInputWindow() {
    if (CGump* g = lineGump_.get()) g->Close();
}

void CInputWindow::SetFocus() { FocusMainWindow(); }

bool CInputWindow::promptPending() const { return g_prompt.pending; }
void CInputWindow::setPromptPending(bool on) { g_prompt.pending = on; }

std::string CInputWindow::text() const { return Narrow(line_.units); }

bool CInputWindow::OnKeyDown(const platform::KeyEvent& key) {
    // Alt+F4 (F1 + 3) and Alt+Tab are left to the caller in every state, so this test comes before
    // the one that uses up keys.
    if (key.alt && (key.virtualKey == vk::F1 + 3 || key.virtualKey == vk::Tab)) return false;
    // Reports the key as used while the line holds text, so arrows do not walk and Ctrl+Q does not
    // overwrite the line in the middle of typing; the text itself comes through OnChar.
    if (!g_inGame || CGumpManager::GetModal() || !line_.units.empty()) return true;
    const int direction = WalkDirectionOf(key.virtualKey);
    if (direction >= 0) {
        RequestWalkByKey(direction, key.keyData, key.ctrl);
        return true;
    }
    if (key.virtualKey == 'Q' && key.ctrl) {
        Recall();
        // Ctrl+Q also yields a control character; without the flag OnChar would treat it as typing
        // on the recalled line.
        swallowNextChar_ = true;
        Redraw();
        return true;
    }
    return false;
}

bool CInputWindow::OnKeyDown(uint32_t virtualKey, uint32_t keyData) {
    platform::KeyEvent k;
    k.virtualKey = virtualKey;
    k.keyData = keyData;
    k.alt = (keyData & platform::keydata::kAltContext) != 0;
    return OnKeyDown(k);
}

// The last line comes back in the form the setting asks for when that form can hold it.
void CInputWindow::Recall() {
    // Copies rather than moves, so the same line can be recalled again. With UnicodeSpeech off, a
    // line holding 0x416 stays UTF-16, since narrowing would turn that unit into '?'.
    line_ = last_;
    if (g_settings.UnicodeSpeech)
        line_.unicode = true;
    else if (FitsEightBit(line_.units))
        line_.unicode = false;
    mode_ = lastMode_;
}

// Leaves mode_ alone: OnChar clears a prefix right after choosing its mode, while the sending
// paths set say mode themselves.
void CInputWindow::Clear() {
    line_.units.clear();
    line_.unicode = false;
}

// Measures the line as it stands, without the new unit: at 599 pixels one more is accepted, at 600
// none. Space and full stop pass glyphTest false and so need no glyph in the font.
bool CInputWindow::MayAppend(char16_t unit, bool glyphTest) const {
    if (length() >= kMaxLength) return false;
    if (line_.unicode) {
        // The unicode font is a global selection; it is put back before returning so that other
        // text keeps its font.
        const int32_t before = UnicodeGetFont();
        UnicodeSetFont(mode_ == kEmote ? g_playerSpeech.emoteFont : g_playerSpeech.speechFont);
        const bool glyph = !glyphTest || UnicodeHasGlyph(unit);
        const int32_t width = line_.units.empty() ? 0 : UnicodeCalcInfo(line_.units.c_str()).width;
        UnicodeSetFont(before);
        return glyph && width < kMaxWidth;
    }
    if (glyphTest && !FontManager::HasGlyph(kLineFont, unit)) return false;
    const std::string bytes = Narrow(line_.units);
    const auto info = FontManager::CalcInfo(kLineFont, bytes.c_str());
    return (info ? info->size.width : 0) < kMaxWidth;
}

void CInputWindow::Append(char16_t unit) {
    line_.units.push_back(unit);
    Redraw();
}

void CInputWindow::OnChar(uint32_t code) {
    if (!g_inGame) return;
    if (swallowNextChar_) {
        swallowNextChar_ = false;
        return;
    }
    // Without UnicodeSpeech a character is one byte; anything wider is not a character.
    if (!g_settings.UnicodeSpeech && code > 0xFF) return;
    // Without this the cast would cut a wider code to a different unit, 0x1F600 to 0xF600.
    if (code > 0xFFFF) return;
    const char16_t unit = static_cast<char16_t>(code);
    if (line_.units.empty()) line_.unicode = g_settings.UnicodeSpeech;
    // A unit an 8-bit line cannot hold widens the line (8-bit characters are kept as units).
    const bool widens = !line_.unicode && unit > 0xFF;

    switch (code) {
        case 8:
            if (!line_.units.empty()) {
                line_.units.pop_back();
                if (line_.units.empty()) mode_ = kSay;
                Redraw();
            }
            return;
        case 13:
        case 10:
            if (!line_.units.empty()) {
                // Saved before Send, because a prompt reply clears line_. An empty line skips
                // both, so Enter alone neither answers a prompt nor replaces the last line.
                last_ = line_;
                lastMode_ = mode_;
                Send();
            }
            Clear();
            mode_ = kSay;
            Redraw();
            return;
        case 32:
            // A mode mark counts only as the sole unit before the space: "!" and a space give yell
            // mode and an empty line, while "hi!" and a space stay text. The search starts at -1
            // because kSay is 0.
            if (line_.units.size() == 1) {
                int chosen = -1;
                switch (line_.units[0]) {
                    case u'!':
                        chosen = kYell;
                        break;
                    case u'\'':
                        chosen = kSay;
                        break;
                    case u':':
                        chosen = kEmote;
                        break;
                    case u';':
                        chosen = kWhisper;
                        break;
                    default:
                        break;
                }
                if (chosen >= 0) {
                    mode_ = chosen;
                    Clear();
                    Redraw();
                    return;
                }
            }
            if (MayAppend(unit, false)) Append(unit);
            return;
        case '.':
            if (MayAppend(unit, false)) Append(unit);
            return;
        default:
            break;
    }
    if (widens) {
        // Reached when the line began as 8-bit and UnicodeSpeech was turned on since. MayAppend
        // reads line_, so the widened copy is swapped in for the test, and wide then holds the old
        // form for a refusal.
        Line wide = line_;
        wide.unicode = true;
        std::swap(line_, wide);
        if (!MayAppend(unit, true)) {
            std::swap(line_, wide);  // refused: the line keeps its form
            return;
        }
        Append(unit);
        return;
    }
    if (MayAppend(unit, true)) Append(unit);
}

// Enter with a line: the prompt's answer when one waits, else speech of the current mode.
void CInputWindow::Send() {
    const int32_t n = length();
    if (g_prompt.pending) {
        if (line_.unicode)
            sendPromptReply(1, line_.units.c_str());
        else
            sendAsciiPromptReply(1, Narrow(line_.units).c_str());
        return;
    }
    if (line_.unicode) {
        UnicodeSpeechInput(line_.units.c_str(), mode_);
    } else {
        const std::string bytes = Narrow(line_.units);
        SendSpeech(bytes.c_str(), n + 1, mode_);
    }
}

void CInputWindow::sendAsciiPromptReply(int type, const char* text) {
    const std::string ascii = text ? text : "";
    std::u16string wide;
    // The cast through uint8_t keeps byte 0xE9 as unit 0xE9; a signed char would widen to 0xFFE9.
    // Only the widened text is cut at 255 units, not the 8-bit one.
    for (size_t i = 0; i < ascii.size() && wide.size() < kMaxPromptUnits; ++i)
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(ascii[i])));
    SendPromptAnswer(type, wide, ascii);
    Clear();
    mode_ = kSay;
    Redraw();
}

void CInputWindow::sendPromptReply(int type, const char16_t* text) {
    // The text may point into line_, as when Send passes it, so it is copied before Clear empties
    // the line.
    std::u16string units;
    for (const char16_t* p = text; p && *p; ++p) units.push_back(*p);
    std::string ascii;
    for (char16_t u : units)
        if (u < 128) ascii.push_back(static_cast<char>(u));
    SendPromptAnswer(type, units, ascii);
    Clear();
    mode_ = kSay;
    Redraw();
}

void CInputWindow::SetMode(int mode) {
    mode_ = mode;
    Redraw();
}

void CInputWindow::Redraw() {
    const bool emote = mode_ == kEmote;
    const uint16_t hue = emote ? g_playerSpeech.emoteHue : g_playerSpeech.speechHue;
    const uint16_t font = emote ? g_playerSpeech.emoteFont : g_playerSpeech.speechFont;
    std::u16string shown;
    switch (mode_) {
        case kEmote:
            shown = u"Emote: ";
            break;
        case kWhisper:
            shown = u"Whisper: ";
            break;
        case kYell:
            shown = u"Yell: ";
            break;
        default:
            break;
    }
    shown += line_.units;
    if (!CGumpManager::GetFocus()) shown.push_back(u'_');
    // Clear sets line_.unicode to false, so an empty line asks the setting instead, and the prefix
    // and caret show in the form the next character will start.
    const bool unicode = line_.units.empty() ? g_settings.UnicodeSpeech : line_.unicode;

    CInputGump* gump = static_cast<CInputGump*>(lineGump_.get());
    if (gump && gump->IsInputGump()) {
        gump->unicode = unicode;
        if (unicode)
            CInputGump::RedrawUnicode(gump, shown.c_str(), hue, font);
        else
            CInputGump::Redraw(gump, Narrow(shown).c_str(), hue, font);
        return;
    }
    // The picture links itself as a top-level gump.
    CInputGump* made =
        unicode ? new CInputGump(shown.c_str(), hue, font) : new CInputGump(Narrow(shown).c_str(), hue, font, false);
    lineGump_ = GumpHandle(made);
}

void RedrawInputLine() {
    if (g_settings.FrameCounter && g_inputWindow && g_inGame) g_inputWindow->Redraw();
}

void SendHelpRequest() {
    std::vector<uint8_t> message(PacketManager::kHelpTextWidth + 16);
    SendMessage(message, PacketManager::buildHelpRequest(message.data(), message.size(), 0, ""));
}
