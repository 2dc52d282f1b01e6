/*
 * Runs the screen where a new character's profession is picked, and writes the result into the
 * login state's creation request. The constructor loads and links the records, builds hidden
 * sliders, skill fields and skill list, then shows the top level. A click on a picture button
 * reaches OnProfessionButton, which swaps the column of buttons for the next level. The back
 * button, skill fields and skill list report through Notify, which ends by copying the choices and
 * redrawing. The variable current drives the picture, the description and the way back, so it must
 * be set before ShowDescription and Redraw run.
 */
#include "login/profession_gump.h"

#include <algorithm>
#include <cstring>

#include "controls/button_gump.h"
#include "core/app/mv_report.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "gumps/gump_compose.h"
#include "html/html_box.h"
#include "input/mouse_manager.h"
#include "login/creation_road.h"
#include "login/login_actions.h"
#include "login/login_gump.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"

using namespace ProfessionScreen;

namespace {

// Kept outside the screen object, so the answer can still be read after the screen is deleted.
// ShowProfession clears it, and the screen's constructor ends with that call, so a new screen
// starts without it.
bool g_advanced = false;

constexpr int32_t kLabelFont = 1, kLabelHue = 1;
constexpr int32_t kStatRows[3] = {146, 176, 206};
constexpr int32_t kSkillRows[3] = {270, 303, 333};
constexpr int32_t kStatSliderY[3] = {137, 167, 197};
constexpr int32_t kSkillSliderY[3] = {256, 289, 319};
// The start values add up to their group's total: 44 + 11 + 10 = 65 for the stats and 50 + 50 + 0
// = 100 for the skills. Change a start value and its total together.
constexpr int32_t kStatStart[3] = {44, 11, 10};
constexpr int32_t kSkillStart[3] = {50, 50, 0};
constexpr const char* kStatNames[3] = {"Strength", "Dexterity", "Intelligence"};
constexpr int32_t kSkillNameClipX = 440, kValueX = 460;
// The titles beside the buttons: a light parchment colour.
constexpr uint16_t kTitleColour = (28 << 10) | (26 << 5) | 20;

// Measures a capital and a letter with a descender. The result is added to each text row's y, and
// is 0 when the font gives no measurements.
int32_t BaseLine(int32_t font) {
    const auto info = FontManager::CalcInfo(font, "Aq");
    return info ? info->baseLine : 0;
}

// May return null when the section cannot be loaded; Entry and GetDescription both check for it.
LanguageSection* Section() {
    return LanguageManager::loadSection(kSectionName, static_cast<const char*>(nullptr), kSectionName, false, false,
                                        false);
}

// Entry n of the section, or empty (missing entries give no text).
std::u16string Entry(const LanguageSection* s, int64_t n) {
    // The index is 64 bits wide so that callers can add offsets to a record's description number
    // without overflow before this range check.
    if (!s || n < 0 || n >= s->getStringCount()) return {};
    const CWideString* w = s->getStr(int(n), true);
    if (!w || !w->text()) return {};
    return std::u16string(w->text(), size_t(w->length()));
}

// Changes only ASCII letters, so the result does not depend on the locale and other bytes stay as
// they are.
std::string ToLower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Null for a number outside the table. The pointer refers to the table's own string, so it must
// not be kept across a change of the table.
const char* SkillName(int32_t skill) {
    if (skill < 0 || skill >= kMaxSkills || skill >= g_skillNames.count) return nullptr;
    return g_skillNames.name[size_t(skill)].c_str();
}

// Takes the given gump when it is the screen itself; anything else, null included, falls back to
// the screen held in the login state. The result can still be null.
ProfessionGump* ScreenOf(CGump* given) {
    if (auto* p = dynamic_cast<ProfessionGump*>(given)) return p;
    return dynamic_cast<ProfessionGump*>(Login::state().profession.get());
}

}  // namespace

bool ProfessionAdvancedFlag() { return g_advanced; }
void SetProfessionAdvancedFlagForTest(bool on) { g_advanced = on; }

// Compares names rather than numbers, so it does not depend on the order of the skill table. A
// number without a name counts as allowed.
bool IsStartingSkillAllowed(int32_t skill) {
    const char* name = SkillName(skill);
    if (!name) return true;
    const std::string n = ToLower(name);
    return n != "stealth" && n != "remove trap" && n != "necromancy";
}

// ---- the profession button ----

CProfessionButtonGump::CProfessionButtonGump(int32_t record_, ProfessionGump* owner_)
    : owner(GumpHandle(owner_)), record(record_) {
    debugName = "profession button";
    frameCount = 1;
    frames.resize(1);
    const Size s = GetGumpSize(kPlaqueArt);
    // The bitmap takes 16-bit sizes, so larger art is refused here. Without a bitmap, Redraw
    // returns at once.
    if (!s.empty() && s.width <= 0xFFFF && s.height <= 0xFFFF) {
        width = rowPitch = s.width;
        height = s.height;
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    }
    Redraw();
}

void CProfessionButtonGump::Redraw() {
    Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    if (!f) return;
    ClearPixels(*f);
    DrawGump(CopyPixels, kPlaqueArt, f->view(), {0, 0});
    int32_t art = pressed ? kAdvancedPressed : kTopPicture;
    auto* screen = dynamic_cast<ProfessionGump*>(owner.get());
    if (record >= 0) {
        // A button whose screen is gone, or whose index is outside the list, shows the bare plaque
        // already drawn above.
        if (!screen || size_t(record) >= screen->professions.size()) return;
        art = screen->professions[size_t(record)].picture + (pressed ? 1 : 0);
    }
    if (art > 0) DrawGump(SpanCopy, art, f->view(), {9, 8});
}

void CProfessionButtonGump::Draw(const Rect& dirty) {
    if (!visible) return;
    CGump::Draw(dirty);
}

bool CProfessionButtonGump::HitTest(int32_t px, int32_t py) {
    return px >= 0 && py >= 0 && px < width && py < height;
}

void CProfessionButtonGump::HandleLButtonDown(int32_t, int32_t) {
    pressed = 1;
    Redraw();
}

void CProfessionButtonGump::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    // Capture, pressed state and picture are settled before the screen is told, because
    // OnProfessionButton deletes the whole column, this button included. Nothing may touch the
    // button's members after that call.
    MouseManager::ReleaseCaptureOf(this);
    Redraw();
    if (IsClosed()) return;
    if (auto* screen = dynamic_cast<ProfessionGump*>(owner.get())) screen->OnProfessionButton(this);
}

// ---- the skill field ----

CSkillFieldGump::CSkillFieldGump(int32_t x_, int32_t y_, CNotifyTarget* target_, int32_t value_)
    : CHoverInputControlGump(x_, y_, 0, 105, 25, InputControl::kText, 30, 1, 902, 0, 0, 0),
      target(target_),
      value(value_) {
    hoverColour = 696;
    selectedColour = 35;
    tooltipNumber = 0;
    SetText("Click here");
    Redraw();
}

CSkillFieldGump::~CSkillFieldGump() = default;

// The target is a plain pointer, so it must live as long as the field; here it is the screen the
// field is added to.
void CSkillFieldGump::HandleLButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    if (target && !IsClosed()) target->Notify(value);
}

// ---- the skill list ----

CSkillChoiceGump::CSkillChoiceGump(CGump* owner_, CNotifyTarget* target_, int32_t art, int32_t w, int32_t h)
    : target(target_) {
    debugName = "skill choice gump";
    width = std::clamp(w, 0, 0xFFFF);
    height = std::clamp(h, 0, 0xFFFF);
    gumpArt = art;
    MakeFrame();
    owner = GumpHandle(owner_);
    font = 9;
    loginList = 0;
    scrollX = width - 19;  // the track at width - 20
    scrollTop = 0;
    scrollBottom = height - 21;
    // The right 20 pixels are left to the scroll bar. For the screen's 224 by 214 list, the track
    // is at x 204, the thumb runs from y 21 to 193, the down button sits at y 193, and rows fill
    // 20 to 204 across and 10 to 189 down.
    listRect = {20, 10, width - 20, height - 25};
    thumb = new CThumbGump(width - 20, 21, 1, height - 21, 0, ScrollChoice::kThumbArt);
    upButton = new CButtonGump(width - 20, 0, 0, CButtonGump::kRepeat, 0, &BtnScrollChoiceUp, ScrollChoice::kUpArt,
                               ScrollChoice::kUpArt + 1, 0);
    downButton = new CButtonGump(width - 20, height - 21, 0, CButtonGump::kRepeat, 0, &BtnScrollChoiceDown,
                                 ScrollChoice::kDownArt, ScrollChoice::kDownArt + 1, 0);
    CGumpManager::AddGump(thumb, this);
    CGumpManager::AddGump(upButton, this);
    CGumpManager::AddGump(downButton, this);
    RedrawList();
}

void CSkillChoiceGump::Draw(const Rect& dirty) {
    if (!visible) return;
    CScrollChoiceGump::Draw(dirty);
}

void CSkillChoiceGump::ChooseAt(int32_t px, int32_t py) { ChooseRow(px, py); }

void CSkillChoiceGump::ChooseRow(int32_t px, int32_t py) {
    // A click that meets no row leaves the list open and the earlier choice in place.
    const int32_t e = EntryAt(px, py);
    if (e < 0) return;
    visible = 0;
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    // Must be stored before Notify, which carries only the list's fixed value; the screen reads
    // the row back from here.
    chosenRow = e;
    if (target) target->Notify(value);
}

// ---- the screen ----

ProfessionGump::ProfessionGump() : CGump(0, 0, nullptr, nullptr, 1, 640, 480) {
    debugName = "ProfessionGump";
    // 1. The login-screen buttons and the frame.
    RemakeBitmap(frames[0], uint16_t(640), uint16_t(480));
    AddLoginScreenButtons(this);
    // 2. The records and their parents.
    readProfessions();
    Profession::Link(professions);
    // 3. The top level's picture and text.
    current = previous = -1;
    // Safe before the sliders exist only because statsShown is still 0, which keeps Redraw away
    // from their pointers.
    Redraw();
    ShowDescription();
    // 4. The back button.
    backButton = new CSimpleButtonGump(4506, 4509, 4510, this, kBack);
    backButton->x = backButton->normalX = 200;
    backButton->y = backButton->normalY = 356;
    CGumpManager::AddGump(backButton, this);
    // 5-6. The two groups and their sliders, hidden.
    auto makeGroup = [this](std::unique_ptr<CSliderGroup>& group, std::array<CSliderGump*, 3>& sliders, int32_t total,
                            int32_t value, int32_t firstKind, int32_t lo, int32_t hi, const int32_t* ys,
                            const int32_t* starts) {
        // Used for both groups. The screen keeps plain pointers to the sliders for reading values,
        // while the group is owned by the screen through its unique_ptr.
        group = std::make_unique<CSliderGroup>(total, total, value, this);
        for (int32_t i = 0; i < 3; ++i) {
            auto* s = new CSliderGump();
            s->x = s->normalX = 500;
            s->y = s->normalY = ys[i];
            s->kind = firstKind + i;
            s->minimum = lo;
            s->maximum = hi;
            s->value = starts[i];
            s->visible = 0;
            group->AddSlider(s);
            CGumpManager::AddGump(s, this);
            s->PlaceThumb();
            sliders[size_t(i)] = s;
        }
    };
    makeGroup(statGroup, statSliders, kStatTotal, kStatGroup, 1, kStatMin, kStatMax, kStatSliderY, kStatStart);
    makeGroup(skillGroup, skillSliders, kSkillTotal, kSkillGroup, 4, kSkillMin, kSkillMax, kSkillSliderY,
              kSkillStart);
    // 7. The skill fields, hidden.
    for (int32_t i = 0; i < 3; ++i) {
        // Field i reports 7 + i, and Notify subtracts 7 again to find the slot. The fields share
        // their y positions with the skill sliders.
        auto* f = new CSkillFieldGump(350, kSkillSliderY[i], this, kSkillField1 + i);
        f->visible = 0;
        CGumpManager::AddGump(f, this);
        skillFields[size_t(i)] = f;
    }
    // 8. The skill list: the allowed skills in name order, each row keeping its place in that order.
    skillList = new CSkillChoiceGump(this, this, 3000, 224, 214);
    skillList->x = skillList->normalX = 120;
    skillList->y = skillList->normalY = 137;
    for (int32_t p = 0; p < g_skillNames.count && p < kMaxSkills; ++p) {
        const int32_t skill = g_skillNames.sorted[size_t(p)];
        if (!IsStartingSkillAllowed(skill)) continue;
        skillList->AddEntry(p, g_skillNames.name[size_t(skill)].c_str(), 0);
    }
    skillList->RedrawList();
    skillList->visible = 0;
    CGumpManager::AddGump(skillList, this);
    // 9. The arrows.
    nextArrow = new CButtonGump(610, 445, 0, CButtonGump::kPush, 0, &BtnProfessionAccept, 5540, 5542, 0);
    nextArrow->hoverArt = 5541;
    CGumpManager::AddGump(nextArrow, this);
    backArrow = new CButtonGump(586, 445, 0, CButtonGump::kPush, 0, &BtnProfessionCancel, 5537, 5539, 0);
    backArrow->hoverArt = 5538;
    CGumpManager::AddGump(backArrow, this);
    // 10. The top level; no skill chosen yet.
    ShowProfession(-1);
    // Three equal skills fail ChoicesValid, so the next arrow refuses until a choice is made. The
    // request's skill numbers are cleared too, so none remain from an earlier visit.
    chosenSkills = {0, 0, 0};
    for (auto& s : Login::state().creation.skills) s.number = 0;
}

// The groups go with the screen; its sliders, unlinked with it, hear nothing more.
ProfessionGump::~ProfessionGump() = default;

void ProfessionGump::OnClose() {
    // Clears the login state's handle only if it still names this screen, so closing an old screen
    // cannot drop a newer one.
    if (Login::state().profession == handle()) Login::state().profession.reset();
}

void ProfessionGump::readProfessions() { Profession::ReadFile("prof.txt", professions); }

void ProfessionGump::DeleteButtons() {
    for (CProfessionButtonGump* b : buttons) CGumpManager::DeleteGump(b);
    buttons.clear();
}

// k is the place in the column, counted from 0: k = 3 gives y = 100 + 79 * 3 = 337. The buttons
// list holds plain pointers, so buttons must be removed through DeleteButtons, which empties the
// list as well.
void ProfessionGump::AddButton(int32_t record, int32_t k) {
    auto* b = new CProfessionButtonGump(record, this);
    b->x = b->normalX = kButtonX;
    b->y = b->normalY = kButtonTop + kButtonStep * k;
    CGumpManager::AddGump(b, this);
    buttons.push_back(b);
}

void ProfessionGump::ShowSliders() {
    for (CSliderGump* s : statSliders) s->visible = 1;
    for (CSliderGump* s : skillSliders) s->visible = 1;
    statsShown = 1;
}

// Adds buttons without removing the old ones, so callers run DeleteButtons first. It does not
// change current either; callers set that themselves, then refresh the description and the
// picture.
void ProfessionGump::ShowProfession(int32_t record) {
    for (CSliderGump* s : statSliders) s->visible = 0;
    for (CSliderGump* s : skillSliders) s->visible = 0;
    for (CSkillFieldGump* f : skillFields) f->visible = 0;
    statsShown = 0;
    g_advanced = false;
    if (record < 0 || size_t(record) >= professions.size()) {
        int32_t k = 0;
        // Stops at 31 professions so that the advanced choice, added last with record -1, still
        // fits within the 32 buttons.
        for (size_t i = 0; i < professions.size() && k < kMaxButtons - 1; ++i)
            if (professions[i].topLevel) AddButton(int32_t(i), k++);
        AddButton(-1, k);
    } else if (const Profession::Record& r = professions[size_t(record)]; r.isCategory) {
        int32_t k = 0;
        for (const std::string& child : r.children) {
            if (k >= kMaxButtons) break;
            const int32_t found = Profession::Find(professions, child);
            // A child name without a record ends the level with an error box; the buttons made
            // before it stay.
            if (found < 0) {
                char text[256];
                std::snprintf(text, sizeof text,
                              "Couldn't find Profession %s in profession.txt.  Please insure that MV is fully "
                              "installed on your computer.",
                              child.c_str());
                ShowErrorBox(text, kErrorCaption, false);
                return;
            }
            AddButton(found, k++);
        }
    } else {
        ShowSliders();
        const int16_t stats[3] = {r.strength, r.dexterity, r.intelligence};
        for (size_t i = 0; i < 3; ++i) statSliders[i]->SetValue(stats[i]);
        for (size_t i = 0; i < 3; ++i) {
            // Skills past the third are ignored and absent ones become skill 0 with value 0. A
            // record with a single skill therefore leaves slots 1 and 2 both at 0, which
            // ChoicesValid refuses as duplicates.
            const Profession::Record::Skill s = i < r.skills.size() ? r.skills[i] : Profession::Record::Skill{0, 0};
            skillSliders[i]->SetValue(s.value);
            chosenSkills[i] = s.number;
        }
    }
    Redraw();
}

void ProfessionGump::OnProfessionButton(CProfessionButtonGump* button) {
    if (!button) return;
    // Copied first, because DeleteButtons below deletes the button that was passed in.
    const int32_t record = button->record;
    if (record >= 0) {
        DeleteButtons();
        ShowProfession(record);
        previous = current;
        current = record;
    } else {
        // This button exists only on the top level, so current is already -1 and ShowDescription
        // picks the advanced text by this flag. ShowProfession is not called on this path, as it
        // would clear the flag and hide the sliders.
        g_advanced = true;
        DeleteButtons();
        ShowSliders();
        for (CSkillFieldGump* f : skillFields) {
            f->visible = 1;
            f->SetText("Click here");
            f->Redraw();
        }
        chosenSkills = {0, 0, 0};
        // Removed here because ShowDescription keeps the old box when the section cannot be
        // loaded, and the introduction would otherwise stay up.
        if (CGump* box = description.get()) {
            CGumpManager::DeleteGump(box);
            description.reset();
            Redraw();
        }
    }
    ShowDescription();
    Redraw();
}

// Rows and places in the name order differ once a skill is left out. If place 4 was skipped, row 4
// holds id 5, and sorted[5] gives the skill number.
int32_t ProfessionGump::SkillOfRow(int32_t row) const {
    if (!skillList || row < 0 || row >= std::min(skillList->count, ScrollChoice::kMaxEntries)) return -1;
    const int32_t place = skillList->ids[size_t(row)];
    if (place < 0 || place >= g_skillNames.count || place >= kMaxSkills) return -1;
    return g_skillNames.sorted[size_t(place)];
}

void ProfessionGump::Notify(int32_t value) {
    if (value == kBack) {
        // Climbs to the linked parent, not to the level visited before. A record without a parent
        // gives -1, the top level; at the top, current stays -1 and the level is built again,
        // which also leaves the advanced choice.
        if (current >= 0 && size_t(current) < professions.size()) current = professions[size_t(current)].parent;
        DeleteButtons();
        ShowProfession(current);
        ShowDescription();
    } else if (value >= kSkillField1 && value < kSkillField1 + 3) {
        skillList->visible = 1;
        // The list lies at the same place as the description box, so it has to be lifted in front
        // to be seen.
        BringToFront(skillList, 1);
        // The slot is remembered here because the choice arrives later, as a separate kSkillList
        // notification that does not name a field.
        choosingSlot = value - kSkillField1;
    } else if (value == kSkillList) {
        const int32_t skill = SkillOfRow(skillList->chosenRow);
        const size_t slot = size_t(std::clamp(choosingSlot, 0, 2));
        if (skill >= 0) {
            chosenSkills[slot] = skill;
            if (const char* name = SkillName(skill)) skillFields[slot]->SetText(name);
            skillFields[slot]->Redraw();
        }
    }
    // Reached by every value, including the slider groups' 11 and 12, which match no branch above
    // and need just this copy and redraw.
    ApplyChoices();
    Redraw();
}

void ProfessionGump::ApplyChoices() {
    Login::CreationRequest& r = Login::state().creation;
    for (size_t i = 0; i < 3; ++i) {
        r.skills[i].number = chosenSkills[i];
        r.skills[i].value = uint8_t(std::clamp(skillSliders[i]->value, 0, 255));
    }
    // Stats are raised to at least 10 before narrowing to a byte, so 8 becomes 10; skill values
    // may go down to 0.
    auto stat = [](const CSliderGump* s) { return uint8_t(std::clamp(s->value, 10, 255)); };
    r.strength = stat(statSliders[0]);
    r.dexterity = stat(statSliders[1]);
    r.intelligence = stat(statSliders[2]);
}

bool ProfessionGump::ChoicesValid() const {
    // An unknown skill from the file is -1 and fails here. With an empty skill table, kMaxSkills
    // is the only upper limit.
    for (int32_t s : chosenSkills)
        if (s < 0 || s >= kMaxSkills || (g_skillNames.count > 0 && s >= g_skillNames.count)) return false;
    return chosenSkills[0] != chosenSkills[1] && chosenSkills[0] != chosenSkills[2] &&
           chosenSkills[1] != chosenSkills[2];
}

std::optional<std::u16string> ProfessionGump::GetDescription(int32_t number) {
    const LanguageSection* s = Section();
    if (!s) return std::nullopt;
    // The first empty entry divides the section: titles before it, the introduction right after
    // it, then the descriptions. With the empty entry at 10, the introduction is 11, and number 3
    // joins title 3 and description 10 + 2 + 3 = 15.
    int64_t empty = -1;
    for (int i = 0; i < s->getStringCount(); ++i) {
        const CWideString* w = s->getStr(i, true);
        if (w && w->length() == 0) {
            empty = i;
            break;
        }
    }
    // Without the empty entry the section has no introduction or descriptions.
    if (number < 0) return empty < 0 ? std::u16string() : Entry(s, empty + 1);
    std::u16string text = Entry(s, number);
    text += u'\n';
    if (empty >= 0) text += Entry(s, empty + 2 + int64_t(number));
    return text;
}

void ProfessionGump::ShowDescription() {
    int32_t number = -1;
    // A description number of 4 becomes 5, as 0 belongs to the advanced choice. The sum is made in
    // 64 bits and clamped, so the largest value in the file cannot overflow.
    if (current >= 0 && size_t(current) < professions.size())
        number = int32_t(std::clamp<int64_t>(int64_t(professions[size_t(current)].desc) + 1, INT32_MIN, INT32_MAX));
    else if (g_advanced)
        number = 0;
    const std::optional<std::u16string> text = GetDescription(number);
    // Without the section, the box already on screen is left alone.
    if (!text) return;
    if (CGump* old = description.get()) CGumpManager::DeleteGump(old);
    auto* box = new HTMLBox(this, 0, kDescriptionFlags, 0);
    box->SetHTML(*text);
    box->SetRect(kDescriptionRect.left, kDescriptionRect.top, kDescriptionRect.width(), kDescriptionRect.height());
    CGumpManager::AddGump(box, this);
    description = GumpHandle(box);
}

void ProfessionGump::Redraw() {
    Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    if (!f) return;
    // The frame's pieces are the same at every redraw: drawn once over a cleared picture, kept,
    // and copied in at the next ones; the ornaments are placed anew each time.
    const GumpFrameRecord frame{80, 80, 546, 352, kFrameArt, f, false};
    // An empty background differs in size from the frame, so this also covers the first redraw.
    // Equal sizes are what keep the pixel copy below within bounds.
    if (background.width != f->width || background.height != f->height) {
        background = Bitmap16(f->width, f->height);
        GumpFrameRecord pieces = frame;
        pieces.target = &background;
        pieces.noOrnaments = true;
        DrawGumpFrameRecord(pieces);
    }
    std::copy(background.pixels.begin(), background.pixels.end(), f->pixels.begin());
    DrawGumpFrameOrnaments(frame);
    const Surface16 all = f->view();
    DrawGump(CopyPixels, kBandArt, all, {145, 57});
    DrawGump(SpanCopy, kPlaqueArt, all, {222, 44});
    if (statsShown) {
        const int32_t base = BaseLine(kLabelFont);
        char number[16];
        for (size_t i = 0; i < 3; ++i) {
            FontManager::DrawString({360, kStatRows[i] + base}, kLabelFont, kLabelHue, kStatNames[i], all);
            std::snprintf(number, sizeof number, "%d", int(statSliders[i]->value));
            FontManager::DrawString({kValueX, kStatRows[i] + base}, kLabelFont, kLabelHue, number, all);
        }
        // Names are cut short at x 440, ahead of the values at 460, and the values end at 500,
        // where the sliders begin.
        const Surface16 names = all.clipped({0, 0, kSkillNameClipX, f->height});
        const Surface16 values = all.clipped({0, 0, kTextClipX, f->height});
        for (size_t i = 0; i < 3; ++i) {
            if (const char* name = SkillName(chosenSkills[i]))
                FontManager::DrawStringBufEllips({360, kSkillRows[i] + base}, kLabelFont, kLabelHue, name, names);
            std::snprintf(number, sizeof number, "%d", int(skillSliders[i]->value));
            FontManager::DrawString({kValueX, kSkillRows[i] + base}, kLabelFont, kLabelHue, number, values);
        }
    }
    if (!buttons.empty()) {
        const LanguageSection* s = Section();
        const Surface16 titles = all.clipped({0, 0, kTextClipX, f->height});
        // The style is set for the whole loop and must be restored after it; leave the loop body
        // with continue, not return.
        UnicodeSetStyle(kTitleStyle);
        for (const CProfessionButtonGump* b : buttons) {
            int64_t entry = 0;
            if (b->record >= 0 && size_t(b->record) < professions.size())
                entry = int64_t(professions[size_t(b->record)].desc) + 1;
            const std::u16string title = Entry(s, entry);
            if (title.empty()) continue;
            UnicodeTextInfo info;
            if (!UnicodeCalcInfoWrap(title.c_str(), kTitleWidth, &info)) continue;
            // The title ends at the button's left edge and is centred in a band of 85: a text 25
            // high starts (85 - 25) / 2 = 30 below the button's top.
            UnicodeDrawStringBuf(titles, kTitleWidth, title.c_str(),
                                 {b->x - kTitleWidth, b->y + (kTitleBand - info.height) / 2}, kTitleColour, false);
        }
        UnicodeRestoreStyle();
    }
    // Drawn last so that it lies over the plaque. The top level and the advanced choice share the
    // default picture, since current is -1 for both.
    int32_t picture = kTopPicture;
    if (current >= 0 && size_t(current) < professions.size()) picture = professions[size_t(current)].picture;
    if (picture > 0) DrawGump(SpanCopy, picture, all, kPictureAt);
}

void ProfessionGump::HandleLButtonDown(int32_t px, int32_t py) {
    // A press on the large picture works like the back button. The area comes from one fixed art,
    // so it stays the same size whichever picture is shown.
    const Size s = GetGumpSize(kPictureSizeArt);
    if (px > kPictureAt.x && px < kPictureAt.x + s.width && py > kPictureAt.y && py < kPictureAt.y + s.height)
        Notify(kBack);
}

void ProfessionGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

// ---- the arrows and the road in ----

void BtnProfessionAccept(CGump* given) {
    ProfessionGump* screen = ScreenOf(given);
    if (!screen) return;
    // Checked before anything is opened; on failure the screen is hidden, not deleted, and keeps
    // its choices.
    if (!screen->ChoicesValid()) {
        screen->visible = 0;
        Login::ShowBox(kThreeSkills, screen, 0);
        return;
    }
    Login::OpenCharCreationScreen();
    screen->visible = 0;
    // Runs after the opening call, so the request ends up holding this screen's choices.
    screen->ApplyChoices();
}

void BtnProfessionCancel(CGump* given) {
    Login::State& s = Login::state();
    auto* selection = dynamic_cast<CLoginGump*>(s.charSelect.get());
    // Goes back to the character list only if it still exists and has an entry; otherwise, with a
    // null or empty selection, the login is made again.
    if (selection && selection->count >= 1)
        selection->visible = 1;
    else
        ReconnectAndLogin(selection);
    if (ProfessionGump* screen = ScreenOf(given)) CGumpManager::DeleteGump(screen);
    s.profession.reset();
}

namespace Login {

void OpenProfessionScreen() {
    HideScreen(state().charSelect);
    // The old screen goes before the new one is built, and the handle is stored only once the new
    // screen has been added.
    DeleteScreen(state().profession);
    auto* screen = new ProfessionGump();
    CGumpManager::AddGump(screen);
    state().profession = GumpHandle(screen);
}

bool ProfessionAdvancedChosen() { return g_advanced; }

}  // namespace Login
