/*
 * Draws the starting cities, follows the mouse over them and turns the chosen position into a
 * creation request. IsOffered decides which cities can be drawn, hovered or chosen, so the choice
 * is an offered position unless there is none, when it falls back to 0. A new choice replaces the
 * description box and repaints the frame. BtnCityMapAccept then reads the choice, fills the
 * request shared in Login::state() and goes on to the tutorial or to sending it.
 */
#include "login/ald_map_gump.h"

#include <algorithm>
#include <cstdio>

#include "controls/button_gump.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/text/language_manager.h"
#include "core/text/language_section.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"
#include "input/mouse_manager.h"
#include "login/creation_road.h"
#include "login/login_actions.h"
#include "login/login_connect.h"
#include "login/login_gump.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"
#include "login/tutorial_gump.h"
#include "platform/clock.h"

namespace {

constexpr Size kMapScreen{640, 480};
constexpr char kCityTextSection[] = "citytext";
constexpr char16_t kBlockEnd[] = u".END";
constexpr char kNoFreeSlot[] = "You already have 5 characters.";
constexpr uint16_t kNewSpeechHue = 90, kNewEmoteHue = 549;

CButtonGump* AddArrow(CGump* parent, int32_t x, int32_t y, int32_t up, int32_t pressed, int32_t hover,
                      ButtonCallback callback) {
    auto* b = new CButtonGump(x, y, 0, CButtonGump::kPush, 0, callback, up, pressed, 0);
    b->hoverArt = hover;
    CGumpManager::AddGump(b, parent);
    return b;
}

// The entry must be exactly four characters long, and only a to z are folded, so the test does not
// depend on the locale: ".End" ends a block, ".END " with a trailing space is text.
bool IsBlockEnd(const std::u16string& entry) {
    if (entry.size() != 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        char16_t c = entry[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        if (c != kBlockEnd[i]) return false;
    }
    return true;
}

Login::State& S() { return Login::state(); }

}  // namespace

CAldMapGump::CAldMapGump(CGump*, int32_t art, bool advancedChoice)
    : CGump(0, 0, nullptr, nullptr, 1, kMapScreen.width, kMapScreen.height), advanced(advancedChoice) {
    debugName = "map gump";
    gumpArt = art;
    mapArt = art;
    RemakeBitmap(frames[0], uint16_t(kMapScreen.width), uint16_t(kMapScreen.height));
    nextArrow = AddArrow(this, 610, 445, 5540, 5542, 5541, &BtnCityMapAccept);
    backArrow = AddArrow(this, 586, 445, 5537, 5539, 5538, &BtnCityMapBack);
    // The default position 2 stands if it is offered. With two cities listed and no advanced
    // choice, only position 1 passes, so it is chosen. With one city listed nothing passes,
    // FirstOffered gives -1, and max turns that into 0 so that the table lookup below stays in
    // range.
    if (!IsOffered(chosen)) {
        chosen = std::max(FirstOffered(), 0);
        if (FirstOffered() < 0) MVReport::warning("CAldMapGump: the server listed no city that can be offered.\n");
    }
    chosenName = kCityTable[size_t(chosen)].name;
    shown = hovered = chosen;
    ShowCityText();
    Redraw();
}

CAldMapGump::~CAldMapGump() = default;

// The text box is a child and goes with the map, so its pointer is dropped here.
void CAldMapGump::OnClose() {
    if (S().cityMap == handle()) S().cityMap.reset();
    textBox = nullptr;
}

// The server's list limits even the advanced choice: with three cities listed, positions 0 to 2
// exist and position 3 is refused. Position 0 needs the advanced choice.
bool CAldMapGump::IsOffered(int32_t position) const {
    if (position < 0 || position >= kCities) return false;
    if (size_t(position) >= S().cities.size()) return false;
    return advanced || (position >= 1 && position <= 4);
}

int32_t CAldMapGump::FirstOffered() const {
    for (int32_t i = 0; i < kCities; ++i)
        if (IsOffered(i)) return i;
    return -1;
}

// The box is twice the name's height, centred on the city's y. If "Quellin" at (247, 96) measured
// 50 by 12, it would take x from 247 to 297 and y from 84 to 108. Where boxes overlap the lower
// position wins, and a name that cannot be measured cannot be picked.
int32_t CAldMapGump::CityAt(int32_t px, int32_t py) const {
    for (int32_t i = 0; i < kCities; ++i) {
        if (!IsOffered(i)) continue;
        const MapCity& c = kCityTable[size_t(i)];
        const auto info = FontManager::CalcInfo(kNameFont, c.name);
        if (!info) continue;
        const int32_t w = info->size.width, h = info->size.height;
        if (px >= c.x && px <= c.x + w && py >= c.y - h && py <= c.y + h) return i;
    }
    return -1;
}

// Repaints the whole frame from the back: black, map, banner, then each offered city's marker with
// its name over it.
void CAldMapGump::Redraw() {
    Bitmap16& frame = *frames[0];
    FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
    DrawGumpToBuffer(CopyPixels, mapArt, kMapAt, frame.pixels.data(), kMapScreen);
    DrawGumpToBuffer(CopyPixels, kBannerArt, kBannerAt, frame.pixels.data(), kMapScreen);
    const Surface16 surface = frame.view().clipped(nameClip);
    for (int32_t i = 0; i < kCities; ++i) {
        if (!IsOffered(i)) continue;
        const MapCity& c = kCityTable[size_t(i)];
        // Position 3 has its marker 60 pixels right of its name: the name starts at x 335, the
        // marker at 395.
        const Point marker{i == kShiftedMarkerCity ? c.x + kMarkerShift : c.x, c.y};
        DrawGumpToBuffer(SpanCopy, i == chosen ? kChosenMarkerArt : kMarkerArt, marker, frame.pixels.data(),
                         kMapScreen);
        // The chosen hue wins over the hover hue when the mouse is on the chosen city.
        const int32_t hue = i == chosen ? kChosenHue : i == hovered ? kHoveredHue : kNameHue;
        FontManager::DrawStringBufEllips({c.x, c.y}, kNameFont, hue, c.name, surface);
    }
    // Records which choice the frame now shows; HandleMouseMove compares it to see whether a
    // repaint is due.
    shown = chosen;
}

void CAldMapGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }

// The area reaches past the frame to the right and below: x up to 839 and y up to 629 for the 640
// by 480 map.
bool CAldMapGump::HitTest(int32_t px, int32_t py) {
    if (!visible) return false;
    return px >= 0 && py >= 0 && px < width + kHitExtraRight && py < height + kHitExtraDown;
}

// A point on no city, or on the city already chosen, keeps the choice and its text box; only the
// picture is redrawn.
void CAldMapGump::ChooseAt(int32_t px, int32_t py) {
    const int32_t city = CityAt(px, py);
    if (city >= 0 && city != chosen) {
        chosenName = std::string(kCityTable[size_t(city)].name).substr(0, kChosenNameLength);
        chosen = city;
        ShowCityText();
    }
    Redraw();
}

// Counts presses for the double click and remembers the point for HandleMouseIdle to repeat. With
// a double-click time of 500 ms, presses at 1000 and 1300 make a count of 2, while presses at 1000
// and 1600 make the later one a new first press.
void CAldMapGump::HandleLButtonDown(int32_t px, int32_t py) {
    ChooseAt(px, py);
    press_ = {px, py};
    held = 1;
    updateCounter = 1;
    BringToFront(this, 0);
    // Tick values are unsigned, so the differences taken from them stay right when the counter
    // wraps to 0.
    const uint32_t now = platform::GetClock().TickCount();
    // A second press counts only within the double-click time (the idle step may not have run).
    if (clickCount == 1 && now - firstClickTime < MouseManager::DoubleClickTime()) {
        clickCount = 2;
    } else {
        clickCount = 1;
        firstClickTime = now;
    }
}

// Once the double-click time has passed, the first press no longer counts towards a double click,
// and if the button is still down it becomes a long press, whose release accepts nothing.
void CAldMapGump::HandleMouseIdle() {
    if (clickCount == 1 && platform::GetClock().TickCount() - firstClickTime >= MouseManager::DoubleClickTime()) {
        clickCount = 0;
        if (held) longPress = 1;
    }
    // The counter starts at 1 on the press, so the first idle call and every second one after it
    // repeat the choice at the pressed point.
    if (held && ++updateCounter % 2 == 0) ChooseAt(press_.x, press_.y);
}

// The second release of a double click accepts the city. After a single short click the count
// stays at 1, so that the next press can complete the pair.
void CAldMapGump::HandleLButtonUp(int32_t, int32_t) {
    held = 0;
    if (longPress != 0) {
        longPress = 0;
        clickCount = 0;
    } else if (clickCount == 2) {
        clickCount = 0;
        // The capture is given up before accepting, because accepting can open another screen.
        MouseManager::ReleaseCaptureOf(this);
        BtnCityMapAccept(this);
        return;
    }
    MouseManager::ReleaseCaptureOf(this);
}

// Leaving all names gives -1, which differs from the old hover and so repaints that name in its
// normal hue.
void CAldMapGump::HandleMouseMove(int32_t px, int32_t py) {
    MouseManager::SetCursorKind(0);
    const int32_t city = CityAt(px, py);
    // Only a change shows: the picture is the same otherwise.
    if (city == hovered && shown == chosen) return;
    hovered = city;
    Redraw();
}

void CAldMapGump::ShowCityText() {
    if (chosen < 0) return;
    SetCityText(LoadCityText(chosen));
}

// The old box is deleted rather than refilled, so at most one box hangs on the map.
void CAldMapGump::SetCityText(const std::optional<std::u16string>& text) {
    // The box shows the chosen city's text or nothing: a city without text leaves no other's.
    if (textBox) CGumpManager::DeleteGump(textBox);
    textBox = nullptr;
    if (!text) return;
    textBox = new HTMLBox(this, 0, kTextBoxFlags, 0);
    CGumpManager::AddGump(textBox, this);
    // The text first: the box is drawn once, when it takes its place and size.
    textBox->SetHTML(*text);
    textBox->SetRect(kTextBoxRect.left, kTextBoxRect.top, kTextBoxRect.width(), kTextBoxRect.height());
}

// For position 0 block 1 is wanted. The entries "intro", ".END", "A", "", "B", ".END" pass block
// 0, collect "A" and "B" as two paragraphs, skip the empty one and stop at the second ".END".
std::optional<std::u16string> CityTextFromEntries(const CityTextEntry& entryAt, int count, int32_t position) {
    if (position < 0 || position >= CAldMapGump::kCities) return std::nullopt;
    const int wanted = position + 1;
    int block = 0;
    std::u16string text;
    bool any = false;
    for (int i = 0; i < count && block <= wanted; ++i) {
        const std::optional<std::u16string> entry = entryAt(i);
        if (!entry) break;  // a missing entry ends the section
        if (IsBlockEnd(*entry)) {
            if (block == wanted) break;
            ++block;
            continue;
        }
        if (block != wanted || entry->empty()) continue;
        if (any) text += u"\n\n";
        text += *entry;
        any = true;
        if (text.size() >= size_t(kHTMLBoxTextLimit)) {
            text.resize(size_t(kHTMLBoxTextLimit));
            break;
        }
    }
    // No text is reported as none rather than as an empty string, so SetCityText shows no box at
    // all.
    if (!any) return std::nullopt;
    return text;
}

// The language manager must be started before a section is asked for. A string without text is
// passed on as missing, which ends the reading there.
std::optional<std::u16string> LoadCityText(int32_t position) {
    if (position < 0 || !LanguageManager::isStarted()) return std::nullopt;
    LanguageSection* section = LanguageManager::loadSection(kCityTextSection, LanguageManager::getUserLanguageCode(),
                                                            kCityTextSection, false, false, false);
    if (!section) return std::nullopt;
    return CityTextFromEntries(
        [section](int i) -> std::optional<std::u16string> {
            const CWideString* s = section->getStr(i, true);
            if (!s || !s->text()) return std::nullopt;
            return std::u16string(s->text(), size_t(s->length()));
        },
        section->getStringCount(), position);
}

namespace Login {

// Each held slot sets one bit: with slots 0, 1 and 3 held the mask is binary 1011, and the first
// clear bit gives slot 2. In the last test the shift binds before the AND.
int32_t FirstFreeSlot() {
    auto* selection = dynamic_cast<CLoginGump*>(state().charSelect.get());
    if (!selection) return 0;
    uint32_t used = 0;
    for (int32_t i = 0; i < selection->count && i < CLoginGump::kSlots; ++i) {
        const int32_t slot = selection->slotIndex[size_t(i)];
        if (slot >= 0 && slot < CLoginGump::kSlots) used |= 1u << slot;
    }
    for (int32_t slot = 0; slot < CLoginGump::kSlots; ++slot)
        if (!(used & 1u << slot)) return slot;
    return -1;
}

// A map that is still open is shown again with its choice kept; only a missing one is built.
void OpenCityMapScreen() {
    State& s = state();
    if (s.cityMap) {
        ShowScreen(s.cityMap);
        return;
    }
    auto* map = new CAldMapGump(s.charCreation.get(), CAldMapGump::kMapArt);
    s.cityMap = GumpHandle(map);
    CGumpManager::AddGump(map);
    AddLoginScreenButtons(map);
}

}  // namespace Login

void BtnCityMapBack(CGump* given) {
    Login::State& s = S();
    // A map that is already closed is not used; the one held in the state takes its place, if
    // there is one.
    CGump* map = given && given->IsClosed() ? nullptr : given;
    if (!map) map = s.cityMap.get();
    Login::ShowScreen(s.charCreation);
    if (map) {
        map->visible = 0;
        CGumpManager::DeleteGump(map);
    }
    s.cityMap.reset();
}

// An early return leaves a partly filled request: with no free slot the appearance, city and
// server are already set, but the slot, the character row and the saved settings are untouched.
void BtnCityMapAccept(CGump* given) {
    Login::State& s = S();
    auto* map = dynamic_cast<CAldMapGump*>(s.cityMap.get());
    // Without any map the position falls back to 0 below.
    if (!map) map = dynamic_cast<CAldMapGump*>(given);
    Login::CreationRequest& r = s.creation;
    // A request already on its way: the answer ends this creation, not a second request.
    if (r.sent) return MVReport::outputText("BtnCityMapAccept: the request has been sent; waiting for the server.\n");
    // 1. The appearance screen's choices.
    if (!Login::FillRequestFromAppearance(r))
        MVReport::warning("BtnCityMapAccept: no appearance screen; its choices stay as they were.\n");
    // 2. The start city: the server's index byte at the chosen position.
    int32_t position = map ? map->chosen : 0;
    if (position < 0) position = 0;
    if (size_t(position) < s.cities.size()) {
        // The position only finds the entry; what is sent is the entry's own index, which may be a
        // different number.
        r.startCity = s.cities[size_t(position)].index;
    } else {
        r.startCity = 0;
        MVReport::warning("BtnCityMapAccept: the server listed no city at position %d; city 0 is sent.\n",
                          int(position));
    }
    // Only the low byte fits the field: a server id of 258 is stored as 2.
    r.serverIndex = uint8_t(s.chosenServerId & 0xFF);
    // 3. The slot: the lowest one free.
    const int32_t slot = Login::FirstFreeSlot();
    if (slot < 0) {
        Login::ShowBox(kNoFreeSlot, map, 0);
        return;
    }
    r.slot = uint32_t(slot);
    s.selectedSlot = slot;
    // 4. The new character's colours and its row in the table.
    if (r.name.empty()) r.name = s.playerName;
    g_playerSpeech.speechHue = kNewSpeechHue;
    g_playerSpeech.emoteHue = kNewEmoteHue;
    s.characters[size_t(slot)].name = r.name;
    // 5. Remembered before the server answers (a refusal leaves them: the next login picks again).
    s.playerName = r.name;
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(slot));
    saveConfigDirective(ConfigKey::PlayerName, r.name.c_str());
    saveConfigDirective(ConfigKey::DefaultChar, number);
    // 6. The tutorial when its first picture is there, else the request at once.
    if (FileManager::Stream f = FileManager::open(CTutorialGump::PageFile(0, r), "rb")) {
        // The file is opened only to learn that the picture exists, so it is closed at once.
        FileManager::close(f);
        // Any earlier tutorial goes first, since the state holds only one handle.
        Login::DeleteScreen(s.tutorial);
        auto* tutorial = new CTutorialGump(0);
        s.tutorial = GumpHandle(tutorial);
        CGumpManager::AddGump(tutorial);
        return;
    }
    SendCreateCharacter();
}
