/*
 * Shows the skills as lines under group headers that open and close, and handles scrolling,
 * dragging skills between groups, renaming and resizing. A skill line is identified by its
 * position in the sorted names, which SkillAt turns into the skill number. ShownGroupOf decides
 * under which group a position stands; NextLine, PrevLine and AllLines derive the line order from
 * it, and Redraw paints the visible part and matches the buttons to it. The group table is shared
 * by all skills windows, so moving a skill or adding or deleting a group calls GroupsChanged on
 * the others, while open flags and scroll place belong to each window.
 */
#include "charwin/skill_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "charwin/skill_group_gump.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/mv_report.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/desktop.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/minimised_frame.h"
#include "gumps/tiled_background.h"
#include "input/macros.h"
#include "input/mouse_manager.h"
#include "input/screen_messages.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"

using namespace SkillGumpArt;

namespace {
constexpr int32_t kHeaderFont = 6, kSkillFont = 9, kTotalFont = 3;
constexpr int32_t kSkillColour = 648, kTotalColour = 101, kToggleColour = 902;
constexpr int32_t kDragSlop = 4;
constexpr int32_t kMinHeight = 220;
const uint16_t kHighlight = GraphicManager::makePixel(169, 152, 99);

CSkillGump* AsSkills(CGump* g) { return g && g->IsSkillGump() && !g->IsClosed() ? static_cast<CSkillGump*>(g) : nullptr; }

// Clamped so that positions below this count can index arrays of kSkillSlots entries.
int32_t SkillCount() { return std::clamp(g_skillNames.count, 0, kSkillSlots); }
// The position must be from 0 to SkillCount() - 1; nothing is checked here. The result is the
// number that the group and value tables are indexed by.
int32_t SkillAt(int32_t position) { return g_skillNames.sorted[size_t(position)]; }

int32_t BaseLine() {
    static int32_t cached = -1;
    // Measured once and then reused. A failed measurement returns 0 without being cached, so a
    // later call tries again.
    if (cached < 0) {
        auto info = FontManager::CalcInfo(kSkillFont, "Aq");
        if (!info) return 0;
        cached = info->baseLine;
    }
    return cached;
}

// The font-6 width of a group name, made odd.
int32_t NameWidth(const char* name) {
    int32_t w = FontManager::GetStringWidth(kHeaderFont, int32_t(std::strlen(name)), name);
    return w % 2 == 0 ? w + 1 : w;
}

void FillRect(Bitmap16& frame, Rect r, uint16_t colour) {
    // Clipped to the frame first, because the loop writes through raw row pointers.
    r = r.intersect({0, 0, frame.width, frame.height});
    for (int32_t y = r.top; y < r.bottom; ++y) std::fill(frame.row(y) + r.left, frame.row(y) + r.right, colour);
}

void MinimiseSkills(CGump* parent) {
    if (parent) CGump::Minimize(parent);
}

// Skill values are whole numbers of tenths: 755 becomes "75.5" and 30 becomes "3.0".
std::string Tenths(int32_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d", v / 10, v % 10);
    return buf;
}

template <class Fn>
void ForEachSkillGump(Fn&& fn) {
    for (CGump* g = CGumpManager::TopGump(); g;) {
        // The next window is read before the call, so the walk does not depend on what the
        // callback does to this one.
        CGump* next = g->nextSibling;
        if (CSkillGump* s = AsSkills(g)) fn(s);
        g = next;
    }
}
}  // namespace

int32_t SkillLockArt(int32_t state) {
    switch (state) {
        case 0: return kLockUp;
        case 1: return kLockDown;
        case 2: return kLocked;
        default: return 0;
    }
}

CSkillGump::CSkillGump(int32_t x_, int32_t y_) : CGump(x_, y_, nullptr, nullptr, 2, 0, 0) {
    debugName = "skill gump";
    LoadSkillNames();
    // The first waiting desktop row of this kind gives place, minimised state and size.
    PlacementRow row;
    const bool fromDesktop = CGumpManager::TakePlacementRow(DSK_SKILLS, row);
    if (fromDesktop) {
        x = row.x;
        y = row.y;
    }
    // Bit value 2 widens the clickable part of the skill's line in LineAt; bit value 1 gives the
    // line a use button in RebuildLineButtons.
    for (int32_t s = 0; s < kSkillSlots; ++s) wideClick[size_t(s)] = (g_skillNames.usable[size_t(s)] & 2) ? 1 : 0;
    const Size art = GetGumpSize(kBackground);
    // Without the background art, the fallback art and its fixed width are used, so the window
    // still gets a frame.
    gumpArt = art.empty() ? kFallback : kBackground;
    width = art.empty() ? kFallbackWidth : art.width;
    height = kSkillGumpHeight;
    // Needs the final width and height, which is why it follows them.
    MakeFrames();
    lineCount = g_skillGroups.count;
    const int32_t h = GripHeight();
    listBottom = height - h - 70;

    auto add = [&](CGump* child) { CGumpManager::AddGump(child, this); };
    add(new CButtonGump(137, 0, 0, CButtonGump::kPush, 0, MinimiseSkills, kMinimise, kMinimise, 0));
    add(new CButtonGump(294, 56, 0, CButtonGump::kRepeat, 0, BtnSkillsScrollUp, kScrollUp, kScrollUp, 0));
    auto* newGroup = new CButtonGump(60, height - 56, 0, CButtonGump::kPush, 0, BtnSkillsNewGroup, kNewGroup, kNewGroup, 0);
    newGroup->pixelHitTest = 0;
    add(newGroup);
    add(new CButtonGump(294, height - h - 66, 0, CButtonGump::kRepeat, 0, BtnSkillsScrollDown, kScrollDown, kScrollDown,
                        0));
    auto* grip = new CButtonGump(137, height - h - 3, 0, CButtonGump::kPush, 0, BeginResizeSkillGump, kGrip, kGrip, 0);
    grip->hoverArt = kGripHover;
    add(grip);
    auto* t = new CThumbGump(width - 50, 72, 1, height - h - 70, 0, kThumb);
    add(t);
    thumb = t->handle();
    t->SetPosition(0, 1);
    auto* toggle =
        new CToggleControlGump(200, 32, 0, kCheckOff, kCheckOn, 1, kToggleColour, "Show Real", showReal != 0, 0, 0);
    add(toggle);
    showRealToggle = toggle->handle();
    Redraw();
    // Applied after the children exist, because Resize shifts them according to their place in the
    // default layout. A stored width or height of 0 keeps the default size. Minimising comes last,
    // when the full window is laid out.
    if (fromDesktop) {
        if (row.width > 0 && row.height > 0) Resize(row.width, row.height, 0);
        if (row.minimised) CGump::Minimize(this);
    }
}

CSkillGump::~CSkillGump() = default;

void CSkillGump::OnClose() {
    // A rename in progress keeps what was typed.
    if (renaming) OnOK();
    selectedGroup = -1;
}

// Null when the player's window is not open. RebuildLineButtons compares this with itself to tell
// the player's window from one showing another's list.
CSkillGump* CSkillGump::Player() { return AsSkills(CGumpManager::Singles().skills.get()); }

int32_t CSkillGump::GripHeight() const { return GetGumpSize(kGrip).height; }

void CSkillGump::MakeFrames() {
    // Rounded up to a multiple of 8: 320 stays 320, and 321 becomes 328.
    rowPitch = int32_t((int64_t(width) + 7) & ~int64_t(7));
    backdrop_.reset();  // a new frame is painted whole
    frames.resize(2);
    // The bitmap takes 16-bit sizes, so a size of zero or one above 0xFFFF gives no frame. Redraw
    // then still updates the line count, but paints nothing.
    frames[0] = width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF
                    ? std::make_unique<Bitmap16>(uint16_t(width), uint16_t(height))
                    : nullptr;
    const Size m = GetGumpSize(kMinimised);
    minimisedWidth = m.width;
    minimisedHeight = m.height;
    frames[1] = !m.empty() ? std::make_unique<Bitmap16>(uint16_t(m.width), uint16_t(m.height)) : nullptr;
    // The minimised picture is drawn once here; Redraw works on frame 0 only.
    if (frames[1]) DrawGump(CopyPixels, kMinimised, frames[1]->view(), {0, 0});
}

CThumbGump* CSkillGump::Thumb() const {
    CGump* g = thumb.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

void CSkillGump::SetSkillValues(int32_t skill, int32_t value, int32_t realValue, int32_t lockState) {
    if (skill < 0 || skill >= kSkillSlots) return;
    // These are the window's own copies. They are shown only while ownValues is set; otherwise
    // ShownValue and ShownLock read the shared value table.
    ownValue[size_t(skill)] = uint16_t(value);
    ownReal[size_t(skill)] = uint16_t(realValue);
    ownLock[size_t(skill)] = int16_t(lockState);
}

int32_t CSkillGump::ShownValue(int32_t skill, bool real) const {
    if (skill < 0 || skill >= kSkillSlots) return 0;
    if (ownValues) return real ? ownReal[size_t(skill)] : ownValue[size_t(skill)];
    return real ? g_skillValues.realValue[size_t(skill)] : g_skillValues.value[size_t(skill)];
}

int32_t CSkillGump::ShownLock(int32_t skill) const {
    if (skill < 0 || skill >= kSkillSlots) return 0;
    return ownValues ? ownLock[size_t(skill)] : g_skillValues.lock[size_t(skill)];
}

int32_t CSkillGump::Total() const {
    int32_t total = 0;
    // Adds the real values whatever the "Show Real" toggle says, and includes skills that no group
    // lists.
    for (int32_t s = 0; s < kSkillSlots; ++s) total += ShownValue(s, true);
    return total;
}

// ---- the order of lines ----

int32_t CSkillGump::ShownGroupOf(int32_t position) const {
    if (position < 0 || position >= SkillCount()) return -1;
    // During a drag the skill counts as a member of the group under the mouse, so the list
    // previews the drop without touching the group table. A negative dropGroup falls through to
    // the stored group.
    if (dragging && position == draggedSkill && dropGroup >= 0) return dropGroup < g_skillGroups.count ? dropGroup : -1;
    return g_skillGroups.GroupOf(SkillAt(position));
}

int32_t CSkillGump::SkillsIn(int32_t group) const {
    int32_t n = 0;
    for (int32_t p = 0; p < SkillCount(); ++p) n += ShownGroupOf(p) == group ? 1 : 0;
    return n;
}

// Steps to the line below: from a header to the first skill of its open group, else to the next
// header; from a skill to the next one of its group, else to the next header. If group 0 is open
// and holds positions 3 and 5, the walk is header 0, 3, 5, header 1. At the end it returns false
// and leaves the line as it was. From a skill line the open flag is not consulted, which
// ShownLines uses for a group closed under the top line.
bool CSkillGump::NextLine(Line& line) const {
    const int32_t count = g_skillGroups.count;
    if (line.header) {
        const int32_t g = line.value;
        if (g >= 0 && g < count && open[size_t(g)]) {
            for (int32_t p = 0; p < SkillCount(); ++p)
                if (ShownGroupOf(p) == g) {
                    line = {false, p};
                    return true;
                }
        }
        if (g + 1 < count) {
            line = {true, g + 1};
            return true;
        }
        return false;
    }
    const int32_t g = ShownGroupOf(line.value);
    for (int32_t p = line.value + 1; p < SkillCount(); ++p)
        if (ShownGroupOf(p) == g) {
            line = {false, p};
            return true;
        }
    if (g >= 0 && g + 1 < count) {
        line = {true, g + 1};
        return true;
    }
    return false;
}

// The mirror of NextLine: from a skill to the one before it in its group, else to its header; from
// a header to the last skill of the group above if that is open, else to that group's header.
// Header 0 has nothing above it.
bool CSkillGump::PrevLine(Line& line) const {
    if (!line.header) {
        const int32_t g = ShownGroupOf(line.value);
        for (int32_t p = line.value - 1; p >= 0; --p)
            if (ShownGroupOf(p) == g) {
                line = {false, p};
                return true;
            }
        // A skill in no group has no header to step up to.
        if (g < 0) return false;
        line = {true, g};
        return true;
    }
    const int32_t g = line.value;
    if (g <= 0) return false;
    if (g - 1 < kMaxSkillGroups && open[size_t(g - 1)])
        for (int32_t p = SkillCount() - 1; p >= 0; --p)
            if (ShownGroupOf(p) == g - 1) {
                line = {false, p};
                return true;
            }
    line = {true, g - 1};
    return true;
}

std::vector<CSkillGump::Line> CSkillGump::AllLines() const {
    // The skills of each open group in name order, by one counting pass (positions ascending).
    const int32_t count = std::clamp(g_skillGroups.count, 0, kMaxSkillGroups);
    const int32_t skills = SkillCount();
    std::array<int32_t, kMaxSkillGroups + 1> start{};
    std::array<int32_t, kSkillSlots> shownIn{};
    for (int32_t p = 0; p < skills; ++p) {
        const int32_t g = ShownGroupOf(p);
        shownIn[size_t(p)] = g >= 0 && g < count && open[size_t(g)] ? g : -1;
        // The count goes one place above its group, so that the sums below leave the group's first
        // index in its own place.
        if (shownIn[size_t(p)] >= 0) ++start[size_t(g) + 1];
    }
    // Turns counts into offsets. With 2 skills in open group 0 and 3 in open group 1, {0, 2, 3}
    // becomes {0, 2, 5}: group 0 fills places 0 and 1, group 1 places 2 to 4.
    for (int32_t g = 0; g < count; ++g) start[size_t(g) + 1] += start[size_t(g)];
    std::array<int32_t, kSkillSlots> order{};
    // A copy, because filling advances these offsets while the original ones still mark each
    // group's range for the output.
    std::array<int32_t, kMaxSkillGroups + 1> fill = start;
    for (int32_t p = 0; p < skills; ++p)
        if (const int32_t g = shownIn[size_t(p)]; g >= 0) order[size_t(fill[size_t(g)]++)] = p;
    std::vector<Line> out;
    out.reserve(size_t(count + start[size_t(count)]));
    for (int32_t g = 0; g < count; ++g) {
        out.push_back({true, g});
        for (int32_t i = start[size_t(g)]; i < start[size_t(g) + 1]; ++i) out.push_back({false, order[size_t(i)]});
    }
    return out;
}

int32_t CSkillGump::CountLines() const {
    // As many as the walk from the first header takes: at least that header.
    return std::max<int32_t>(int32_t(AllLines().size()), 1);
}

int32_t CSkillGump::LinesAbove(const Line& line) const {
    const std::vector<Line> lines = AllLines();
    const auto at = std::find(lines.begin(), lines.end(), line);
    // A line that is not in the index, such as a skill of a closed group, also gives 0.
    return at == lines.end() ? 0 : int32_t(at - lines.begin());
}

std::vector<CSkillGump::Line> CSkillGump::ShownLines() const {
    // A row counts when its first 15 pixels fit above the list's lower margin. LineAt stops at the
    // same limit, so no row takes clicks without being painted.
    int32_t rows = 0;
    while (listTop + 2 + kSkillLineHeight * rows + 15 <= listBottom - 2) ++rows;
    std::vector<Line> out;
    if (rows == 0) return out;
    Line line = topLine;
    // The top line can outlive its group or its skill's listing; the view then starts again at the
    // first header.
    if (line.header ? line.value >= g_skillGroups.count : ShownGroupOf(line.value) < 0) line = {true, 0};
    const std::vector<Line> lines = AllLines();
    const auto at = std::find(lines.begin(), lines.end(), line);
    if (at != lines.end()) {
        out.assign(at, at + std::min<ptrdiff_t>(rows, lines.end() - at));
        return out;
    }
    // A top line the index leaves out (a skill of a group closed under it): the walk from it.
    for (out.push_back(line); int32_t(out.size()) < rows && NextLine(line);) out.push_back(line);
    return out;
}

// ---- painting ----

void CSkillGump::Redraw() {
    ++redraws;
    // The skill names or groups may have changed under the window (a names message, a delete
    // elsewhere): the line count follows what is shown.
    if (!dragging) {
        // Not done during a drag, where the preview moves lines about; Drop works out the top line
        // and the count afterwards.
        if (topLine.header ? topLine.value >= g_skillGroups.count : ShownGroupOf(topLine.value) < 0) topLine = {true, 0};
        lineCount = CountLines();
    }
    if (!frames[0]) return;
    Bitmap16& frame = *frames[0];
    const int32_t h = GripHeight();
    // The fixed art is composed once and kept. It is built again only when there is none, or when
    // the frame size or background art differs; other repaints copy back just the rows that
    // painting changes.
    if (!backdrop_ || backdrop_->width != frame.width || backdrop_->height != frame.height || backdropArt_ != gumpArt) {
        RemakeBitmap(backdrop_, frame.width, frame.height);
        backdropArt_ = gumpArt;
        Bitmap16& b = *backdrop_;
        ClearPixels(b);
        const int32_t t = GetGumpSize(kMinimise).height;
        DrawTiledVertical(gumpArt, 2, b, t - 1, h);
        const Surface16 bv = b.view();
        DrawGump(CopyPixels, kTitle, bv, {118, t + 10});
        DrawGump(CopyPixels, kTotalRule, bv, {30, height - h - 56});
        DrawGump(CopyPixels, kRule, bv, {30, t + 36});
        DrawGump(CopyPixels, kRule, bv, {31, height - h - 70});
        frame.pixels = b.pixels;
    } else {
        // The list's rows and the total's: everything a repaint draws stands inside them (a
        // header's name in its larger font reaches above its line, so above the list's top).
        auto restore = [&](int32_t from, int32_t to) {
            // After both clamps, to is never less than from, so the copy length cannot be negative
            // even in a very low frame.
            from = std::clamp(from, 0, int32_t(frame.height));
            to = std::clamp(to, from, int32_t(frame.height));
            std::copy(backdrop_->row(from), backdrop_->row(from) + size_t(to - from) * frame.width, frame.row(from));
        };
        // Two lines' height above the list is included for the taller header names.
        restore(listTop - 2 * kSkillLineHeight, listBottom + kSkillLineHeight);
        restore(height - h - 56, height);
    }
    const Surface16 view = frame.view();
    PaintLines(frame);
    const std::string total = Tenths(Total());
    FontManager::DrawString({width - 110, height - 42}, kTotalFont, kTotalColour, total.c_str(), view);
    // The buttons are child windows and not pixels of this frame, so they are matched to the rows
    // separately.
    RebuildLineButtons();
}

void CSkillGump::PaintLines(Bitmap16& frame) {
    const Surface16 view = frame.view();
    const Rect inner{listLeft + 2, listTop + 2, listRight - 1, listBottom - 1};
    const Surface16 list = view.clipped(inner);
    const int32_t base = BaseLine();
    const std::vector<Line> shown = ShownLines();
    // Counted once for all groups, so that the headers need no pass over the skills each. A skill
    // being dragged counts for the group it hovers over.
    std::array<int32_t, kMaxSkillGroups> skillsIn{};
    for (int32_t p = 0; p < SkillCount(); ++p)
        if (const int32_t g = ShownGroupOf(p); g >= 0 && g < kMaxSkillGroups) ++skillsIn[size_t(g)];
    for (size_t k = 0; k < shown.size(); ++k) {
        const Line& line = shown[k];
        const int32_t row = listTop + 2 + kSkillLineHeight * int32_t(k);
        // Cuts the last row's highlight off at the list's lower edge.
        const int32_t bottom = std::min(row + kSkillLineHeight, listBottom - 2);
        if (line.header) {
            const int32_t g = line.value;
            const char* name = g_skillGroups.Name(g);
            const int32_t nameWidth = NameWidth(name);
            const bool editing = renaming && g == selectedGroup;
            // A closed group is highlighted as the drop target because it cannot show the skill
            // inside; an open one already previews it as a line.
            const bool dropTarget = dragging && draggedSkill >= 0 && g == dropGroup && !open[size_t(g)];
            // The highlight covers just the name, but runs to the right edge while the name is
            // being edited.
            if (g == selectedGroup || dropTarget)
                FillRect(frame, {listLeft + 16, row, editing ? listRight - 2 : listLeft + 16 + nameWidth, bottom},
                         kHighlight);
            // A group without skills gets no folder picture, matching SingleClick, which does not
            // toggle an empty group.
            if (g >= 0 && g < kMaxSkillGroups && skillsIn[size_t(g)] > 0)
                DrawGump(CopyPixels, open[size_t(g)] ? kFolderOpen : kFolderClosed, list, {listLeft, row - 1});
            const Surface16 nameClip = view.clipped({0, 0, listRight - 2, height});
            FontManager::DrawStringBufEllips({listLeft + 16, row + base}, kHeaderFont, 0, name, nameClip);
            if (!editing) {
                Surface16 leader = view.clipped({listLeft + 20 + nameWidth, 0, listRight - 12, height});
                TileGumpRow({listLeft + 20 + nameWidth, row + 4}, kLeader, frame,
                            {listLeft + 20 + nameWidth, row + 4, listRight - 12, row + 10});
                (void)leader;
            }
        } else {
            const int32_t skill = SkillAt(line.value);
            if (line.value == draggedSkill && dragging) {
                int32_t right = width - 50;
                // Keeps the right edge odd: a width of 320 gives 270, which is even, so 269 is
                // used.
                if (right % 2 == 0) right = width - 51;
                FillRect(frame, {listLeft + 22, row, right, bottom}, kHighlight);
            }
            const std::string& name = g_skillNames.name[size_t(skill)];
            FontManager::DrawStringBufEllips({listLeft + 22, row + base}, kSkillFont, kSkillColour, name.c_str(),
                                             view.clipped({0, 0, width - 90, height}));
            const std::string value = Tenths(ShownValue(skill, showReal != 0));
            const int32_t vw = FontManager::GetStringWidth(kSkillFont, int32_t(value.size()), value.c_str());
            // Right-aligned at width - 74, so the decimals line up: a value 30 pixels wide in a
            // window of 320 starts at 320 - 74 - 30 = 216.
            FontManager::DrawString({width - 74 - vw, row + base}, kSkillFont, kSkillColour, value.c_str(), view);
        }
    }
}

void CSkillGump::RebuildLineButtons() {
    const std::vector<Line> shown = ShownLines();
    std::vector<LineButton> wanted;
    for (size_t k = 0; k < shown.size(); ++k) {
        if (shown[k].header) continue;
        const int32_t skill = SkillAt(shown[k].value);
        wanted.push_back({skill, listTop + 2 + kSkillLineHeight * int32_t(k), (g_skillNames.usable[size_t(skill)] & 1) != 0});
    }
    const bool players = this == Player();
    // The same skills on the same rows: the buttons stay and take the states shown now (as new
    // ones would: the player's window's buttons write them into the value table).
    bool kept = wanted == buttonLines_ && players == buttonsForPlayer_;
    // One button gone or closed is enough to have them all made again.
    for (const GumpHandle& h : buttons_) kept = kept && h.get() && !h.get()->IsClosed();
    if (kept) {
        for (const GumpHandle& h : buttons_) {
            CGump* g = h.get();
            if (!g->IsSkillStateButton()) continue;
            auto* b = static_cast<SkillStateButton*>(g);
            const int32_t lock = ShownLock(b->skill);
            b->shownState = lock;
            // The same write that the button's constructor does, so that keeping a button and
            // making a new one leave the same state in the table.
            if (b->live && b->skill >= 0 && b->skill < kSkillSlots) g_skillValues.lock[size_t(b->skill)] = uint8_t(lock);
            if (b->gumpArt != SkillLockArt(b->State())) b->Refresh();
        }
        return;
    }
    // Removes the old line buttons only. Use buttons are recognised by their callback, because
    // scroll, grip and other buttons are children too and must stay. The next sibling is read
    // before the deletion.
    for (CGump* c = firstChild; c;) {
        CGump* next = c->nextSibling;
        if (c->IsSkillStateButton() || (c->IsButtonGump() && static_cast<CButtonGump*>(c)->callback == BtnSkillUse))
            CGumpManager::DeleteGump(c);
        c = next;
    }
    buttons_.clear();
    for (const LineButton& l : wanted) {
        if (l.use) {
            auto* use = new CButtonGump(listLeft + 8, l.row + 1, 0, CButtonGump::kPush, 0, BtnSkillUse, kUse, kUse, 0);
            use->hoverArt = kUseHover;
            // One callback serves all use buttons, so the skill number has to travel with the
            // button; BtnSkillUse reads it from the window it is handed.
            use->passesValue = 1;
            use->parentValue = l.skill;
            CGumpManager::AddGump(use, this);
            buttons_.push_back(use->handle());
        }
        auto* state = new SkillStateButton(listRight + 24, l.row, l.skill, ShownLock(l.skill), players);
        CGumpManager::AddGump(state, this);
        buttons_.push_back(state->handle());
    }
    // Remembered so that the next repaint can tell whether the same skills still stand on the same
    // rows.
    buttonLines_ = std::move(wanted);
    buttonsForPlayer_ = players;
}

void CSkillGump::Draw(const Rect& dirty) { DrawMinimisableWindow(*this, dirty); }

bool CSkillGump::HitTest(int32_t px, int32_t py) { return HitMinimisableWindow(*this, px, py); }

// Finds the line under a point by walking down from the top line, row by row. A hit needs more
// than the right row: the point must also lie on the text, so empty space to its right counts as
// no line. On failure, out and firstRow are left alone.
bool CSkillGump::LineAt(int32_t px, int32_t py, Line& out, int32_t* firstRow) const {
    if (px < listLeft + 2 || px > listRight - 2 || py < listTop + 2 || py > listBottom - 2) return false;
    Line line = topLine;
    for (int32_t k = 0;; ++k) {
        const int32_t row = listTop + 2 + kSkillLineHeight * k;
        if (row + 15 > listBottom - 2) return false;
        if (py >= row && py < row + kSkillLineHeight) {
            if (line.header) {
                // The clickable part ends 52 pixels past the list's left edge plus the name's
                // width: a name 61 wide is hit up to listLeft + 113.
                if (px < listLeft + 2 || px > listLeft + 52 + NameWidth(g_skillGroups.Name(line.value))) return false;
            } else {
                const int32_t skill = SkillAt(line.value);
                char text[128];
                // The clickable width comes from name and value joined in one text, not from the
                // two columns as they are painted.
                std::snprintf(text, sizeof text, "%s - %d%%", g_skillNames.name[size_t(skill)].c_str(),
                              ShownValue(skill, showReal != 0));
                int32_t w = FontManager::GetStringWidth(kSkillFont, int32_t(std::strlen(text)), text);
                if (wideClick[size_t(skill)]) w += 30;
                if (px < listLeft + 22 || px > listLeft + 22 + w) return false;
            }
            out = line;
            if (firstRow) *firstRow = row;
            return true;
        }
        if (!NextLine(line)) return false;
    }
}

// ---- mouse ----

void CSkillGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 1);
    buttonHeld = 1;
    pressX = mouseX = px;
    pressY = mouseY = py;
    // State 1 is a first press that may still become a double click or a drag, 2 is the second
    // press, and 0 means that nothing is pending and the release acts as a single click.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    pressedHeader = pressedSkill = 0;
    Line line;
    int32_t row = 0;
    if (!minimised && LineAt(px, py, line, &row)) {
        // Holds a group number for a header and a sorted position for a skill; pressedHeader and
        // pressedSkill tell which.
        hitLine = line.value;
        if (line.header) {
            pressedHeader = 1;
            hitRow = row;
            // A header acts on its release; a second press on it within the double-click time
            // is the double click that opens its group window.
            const uint32_t now = platform::GetClock().TickCount();
            const bool again = headerClickGroup == line.value && now - headerClickTime <= MouseManager::DoubleClickTime();
            // State 0 lets the header act at once on release, without waiting out the double-click
            // time. It also keeps a first press on a header from starting a drag, since
            // HandleMouseDrag asks for a nonzero state.
            clickState = again ? 2 : 0;
            // Forgotten after a double click, so that a third quick press starts a new pair.
            headerClickGroup = again ? -1 : line.value;
            headerClickTime = now;
        } else {
            pressedSkill = 1;
        }
    }
}

void CSkillGump::StartDrag() {
    dragging = 1;
    clickState = 0;
    // A rename ends before the lines begin to move, because the edit field was placed for the old
    // rows.
    if (renaming) OnOK();
    selectedGroup = -1;
    if (pressedSkill) {
        draggedSkill = hitLine;
        // The drop group starts as the skill's own, so the first repaint leaves the order
        // unchanged.
        dropGroup = g_skillGroups.GroupOf(SkillAt(hitLine));
        Redraw();
    }
}

void CSkillGump::HandleMouseDrag(int32_t px, int32_t py) {
    ResetCursor(0);
    const bool moved = px != mouseX || py != mouseY;
    mouseX = px;
    mouseY = py;
    if (!buttonHeld) return;
    // More than 4 pixels along either axis are needed: moving 4 is still a click, and 5 starts the
    // drag.
    if (!dragging && clickState != 0 && (std::abs(px - pressX) > kDragSlop || std::abs(py - pressY) > kDragSlop))
        StartDrag();
    // A drag that began on neither a header nor a skill moves the whole window.
    if (dragging && !pressedHeader && !pressedSkill) {
        Move(px - pressX, py - pressY);
        return;
    }
    // The drop group follows the mouse's moves: a drag where the mouse stands still (one a frame)
    // would hit the lines the last move shifted and swing between two groups.
    if (dragging && draggedSkill >= 0 && moved) TrackDrop(px, py);
}

void CSkillGump::TrackDrop(int32_t px, int32_t py) {
    Line line;
    // The skill's stored group applies over empty space and over the dragged line itself. Over a
    // header it becomes that header's group, and over another skill the group that skill is shown
    // in.
    int32_t group = g_skillGroups.GroupOf(SkillAt(draggedSkill));
    if (LineAt(px, py, line)) {
        if (line.header)
            group = line.value;
        else if (line.value != draggedSkill)
            group = ShownGroupOf(line.value);
    }
    // Repainted only when the group changes, since mouse moves within one group alter nothing in
    // the list.
    if (group != dropGroup) {
        dropGroup = group;
        Redraw();
    }
}

void CSkillGump::HandleMouseIdle() {
    // The field lost the keyboard focus to another window: the rename ends with what was typed.
    if (renaming && renameField.get() && CGumpManager::GetFocus() != renameField.get()) OnOK();
    // A first press whose double-click time has run out is settled here. If the button is still
    // down it becomes a drag; if not, it becomes a single click at the place of the press, which
    // HandleLButtonUp had left undecided.
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTime > MouseManager::DoubleClickTime()) {
        clickState = 0;
        if (buttonHeld)
            StartDrag();
        else
            SingleClick(pressX, pressY);
    }
    if (dragging && draggedSkill >= 0) {
        // Holding a dragged skill above or below the list scrolls it one line for each idle call,
        // so groups out of view can be reached.
        if (mouseY < listTop)
            ScrollBy(-1);
        else if (mouseY > listBottom)
            ScrollBy(1);
    }
}

void CSkillGump::Drop() {
    const int32_t position = draggedSkill;
    const int32_t skill = SkillAt(position);
    const int32_t from = g_skillGroups.GroupOf(skill);
    const int32_t to = dropGroup;
    dragging = 0;  // the skill is shown in its own group again while the lines are worked out
    if (to >= 0 && to < g_skillGroups.count && to != from) {
        // If the dropped skill is the top line, the line below it takes its place; otherwise the
        // view would jump along to the skill's new group. This has to be worked out before the
        // table changes, while NextLine still walks the old grouping.
        if (topLine == Line{false, position}) {
            Line next = topLine;
            if (!NextLine(next) || next == topLine) next = {true, 0};
            topLine = next;
        }
        g_skillGroups.group[size_t(skill)] = to;
    }
    draggedSkill = -1;
    // Neither a group number nor GroupOf's -1, so it cannot be taken for a tracked result.
    dropGroup = -2;
    // The line count and scroll place follow the new grouping.
    if (!topLine.header && ShownGroupOf(topLine.value) < 0) topLine = {true, 0};
    lineCount = CountLines();
    // Counted again from the lines, because the skill may have moved from above the top line to
    // below it or the other way.
    scrollPosition = LinesAbove(topLine);
    // Every other skills window shows the same groups: its lines follow too.
    ForEachSkillGump([&](CSkillGump* o) {
        if (o != this) o->GroupsChanged();
    });
    SaveSkillGroups();
}

void CSkillGump::HandleLButtonUp(int32_t px, int32_t py) {
    buttonHeld = 0;
    if (dragging) {
        const bool skill = draggedSkill >= 0;
        // The drags come once a frame: the button may be let go where no drag was seen yet, and
        // the skill lands where it was let go.
        if (skill && (px != mouseX || py != mouseY)) TrackDrop(px, py);
        if (skill) Drop();
        // Covers window drags as well, which do not go through Drop. It must be cleared before
        // Redraw, which leaves the line count alone during a drag.
        dragging = 0;
        Redraw();
        PlaceThumb();
    } else if (clickState == 2) {
        // A release in state 1 does nothing here: HandleMouseIdle makes it a single click once no
        // second press can follow.
        clickState = 0;
        DoubleClick();
    } else if (clickState == 0) {
        SingleClick(px, py);
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CSkillGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CSkillGump::SingleClick(int32_t px, int32_t py) {
    if (minimised) return;
    Line line;
    int32_t row = 0;
    if (LineAt(px, py, line, &row) && line.header) {
        const int32_t g = line.value;
        // The left 20 pixels, where the folder stands, open and close the group; the rest of the
        // header selects it, and a click on the selected header starts the rename.
        if (px <= listLeft + 20) {
            if (renaming) OnOK();
            selectedGroup = -1;
            // An empty group does not toggle, so its flag stays as it was until it holds a skill.
            if (SkillsIn(g) > 0) open[size_t(g)] = open[size_t(g)] ? 0 : 1;
            lineCount = CountLines();
            scrollPosition = LinesAbove(topLine);
            PlaceThumb();
        } else {
            if (renaming) OnOK();
            // OnOK clears the selection, so a click on the header being renamed ends the rename
            // and selects the group again without starting a second one.
            if (selectedGroup == g) {
                hitRow = row;
                BeginRename();
            } else {
                selectedGroup = g;
                // The window takes the keyboard focus so that the delete key reaches OnKey.
                CGumpManager::SetFocus(this);
            }
        }
    } else {
        if (renaming) OnOK();
        selectedGroup = -1;
    }
    Redraw();
}

void CSkillGump::DoubleClick() {
    if (minimised) {
        Restore(this);
        return;
    }
    // Group 0 opens no window, as it can be neither renamed nor deleted there.
    if (pressedHeader && hitLine > 0 && hitLine < g_skillGroups.count) {
        if (renaming) OnOK();
        CGumpManager::AddGump(new CEditGroupGump(hitLine));
    }
}

void CSkillGump::BeginRename() {
    if (selectedGroup < 0 || selectedGroup >= g_skillGroups.count) return;
    const int32_t lineHeight = FontManager::CalcInfo(kHeaderFont, "Aq") ? FontManager::CalcInfo(kHeaderFont, "Aq")->size.height : 12;
    // The limit of 16 characters is what a name slot holds besides its terminator. hitRow must
    // have been set by the caller, because it places the field over the header's row.
    auto* field = new CInputControlGump(listLeft + 13, hitRow - 8, 0, listRight - listLeft + 1, lineHeight + 4,
                                        InputControl::kText, 16, kHeaderFont, 0, 1, 0, 0);
    field->SetText(g_skillGroups.Name(selectedGroup));
    field->SetCaret(field->textLength());
    field->Redraw();
    CGumpManager::AddGump(field, this);
    renameField = field->handle();
    CGumpManager::SetFocus(field);  // the window's own focus loss is no end of this rename
    // Set last: while it is 0, OnOK returns at once, so nothing done above can end the rename that
    // is just being set up.
    renaming = 1;
}

void CSkillGump::OnOK() {
    if (!renaming) return;
    // The flag and the handle are cleared before the field is deleted, so a nested call made
    // meanwhile finds no rename to finish.
    renaming = 0;
    CGump* g = renameField.get();
    renameField = GumpHandle();
    if (g && g->IsInputControlGump()) {
        const char* text = static_cast<CInputControlGump*>(g)->text();
        // Empty text keeps the old name. The selection still names the group at this point and is
        // cleared below, so callers that need the number must copy it before calling.
        if (text && *text) g_skillGroups.SetName(selectedGroup, text);
        CGumpManager::DeleteGump(g);
    }
    selectedGroup = -1;
    // OnClose also comes through here, and a closed window is not painted again, but the typed
    // name is still saved.
    if (!IsClosed()) Redraw();
    SaveSkillGroups();
}

void CSkillGump::OnKey(uint32_t key) {
    if (key != kDeleteKey || selectedGroup < 0) return;
    if (selectedGroup == 0) {
        CGumpManager::ShowMessage("Cannot delete this group.", nullptr, 0, 0, nullptr);
        return;
    }
    // Copied because OnOK resets the selection.
    const int32_t g = selectedGroup;
    if (renaming) OnOK();
    selectedGroup = -1;
    // The message appears only if the group held skills; an empty one goes without it.
    if (DeleteSkillGroup(g)) ShowSystemLine("Skills moved to Miscellaneous.");
}

void CSkillGump::OnChildClicked(CGump* child) {
    if (child && child == showRealToggle.get()) {
        showReal = showReal ? 0 : 1;
        Redraw();
    }
}

// ---- scrolling, groups, size ----

void CSkillGump::PlaceThumb() {
    if (CThumbGump* t = Thumb()) t->SetPosition(scrollPosition, lineCount);
}

void CSkillGump::ScrollBy(int32_t direction) {
    if (renaming) OnOK();
    // Steps on a copy, so that at either end of the list the top line and scroll position stay as
    // they were.
    Line l = topLine;
    const bool moved = direction > 0 ? NextLine(l) : PrevLine(l);
    if (!moved) return;
    topLine = l;
    scrollPosition += direction > 0 ? 1 : -1;
    Redraw();
    PlaceThumb();
}

void CSkillGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    if (renaming) OnOK();
    selectedGroup = -1;
    topLine = {true, 0};
    scrollPosition = 0;
    // Turns the thumb's place into a line index, in 64 bits so the product cannot overflow:
    // position 50 of 200 with 24 lines gives 50 * 24 / 200 = 6. A range of 0 gives the first line,
    // and the index is limited to the last one below.
    const int64_t steps = range > 0 ? int64_t(position) * lineCount / range : 0;
    const std::vector<Line> lines = AllLines();
    if (steps > 0 && !lines.empty()) {
        const size_t at = size_t(std::min<int64_t>(steps, int64_t(lines.size()) - 1));
        topLine = lines[at];
        scrollPosition = int32_t(at);
    }
    Redraw();
}

void CSkillGump::NewGroup() {
    if (renaming) OnOK();
    if (g_skillGroups.count >= kMaxSkillGroups) {
        CGumpManager::ShowMessage("Too many skill groups.", nullptr, 0, 0, nullptr);
        return;
    }
    // The new group's number is the old count: with 5 groups it becomes number 5 and the count 6.
    // The check above keeps it within the table's 12 slots.
    const int32_t g = g_skillGroups.count++;
    g_skillGroups.SetName(g, "New Group");
    // The flag may be left over from an earlier use of this number, so it is cleared here and in
    // the other windows.
    open[size_t(g)] = 0;
    scrollPosition = lineCount;
    // Puts the new header at the top of the view, so it is visible however long the list is.
    topLine = {true, g};
    lineCount = CountLines();
    scrollPosition = LinesAbove(topLine);
    PlaceThumb();
    Redraw();
    ForEachSkillGump([&](CSkillGump* o) {
        if (o == this) return;
        o->open[size_t(g)] = 0;
        o->GroupsChanged();
    });
    SaveSkillGroups();
}

// Called after the shared groups changed. With a thumb, the new top line is worked out from the
// thumb's present place and the new line count rather than from the former top line, and
// OnThumbMoved also ends a rename and clears the selection. The thumb is then set to the line that
// was found.
void CSkillGump::GroupsChanged() {
    if (!topLine.header && ShownGroupOf(topLine.value) < 0) topLine = {true, 0};
    if (topLine.header && topLine.value >= g_skillGroups.count) topLine = {true, 0};
    lineCount = CountLines();
    if (CThumbGump* t = Thumb())
        OnThumbMoved(t->Position(), t->Range(), t);
    else
        Redraw();
    scrollPosition = LinesAbove(topLine);
    PlaceThumb();
}

void CSkillGump::Resize(int32_t newWidth, int32_t newHeight, int32_t) {
    const Size screen = g_frame.size;
    // The width is held between 8 and the larger of the screen's and the present width, then
    // rounded up to a multiple of 8, so 325 becomes 328. The height has its own minimum of 220 and
    // is not rounded.
    newWidth = int32_t((int64_t(std::clamp(newWidth, 8, std::max(screen.width, width))) + 7) & ~int64_t(7));
    newHeight = std::clamp(newHeight, kMinHeight, std::max(screen.height, kSkillGumpHeight));
    const int32_t dw = newWidth - width, dh = newHeight - height;
    // The middle of the old size decides which children move: those beyond it keep their distance
    // from the right or bottom edge, the others stay where they are.
    const int32_t halfW = width / 2, halfH = height / 2;
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (c->x > halfW) c->x += dw;
        if (c->y > halfH) c->y += dh;
        if (c == thumb.get()) {
            auto* t = static_cast<CThumbGump*>(c);
            if (c->x > halfW - dw) t->minX += dw, t->maxX += dw;
            t->maxY += dh;
        }
    }
    width = newWidth;
    height = newHeight;
    // Makes new, unpainted bitmaps and drops the backdrop, so the list's lower edge has to be set
    // next and a Redraw has to follow.
    MakeFrames();
    listBottom = height - GripHeight() - 70;
    Redraw();
    PlaceThumb();
}

// ---- shared routines and buttons ----

bool DeleteSkillGroup(int32_t group) {
    if (group <= 0 || group >= g_skillGroups.count) return false;
    bool moved = false;
    // Deleting group 2 of 5 turns 2 into 0, 3 into 2 and 4 into 3. Numbers that named no group
    // before are left alone and still name none.
    for (int32_t s = 0; s < kSkillSlots; ++s) {
        int32_t& g = g_skillGroups.group[size_t(s)];
        if (g == group) {
            g = 0;
            moved = true;
        } else if (g > group && g < g_skillGroups.count) {
            --g;
        }
    }
    // Names move down one slot and the last one is cleared. The count is lowered after that,
    // because these steps and the renumbering above work with the old count.
    for (int32_t g = group; g + 1 < g_skillGroups.count; ++g) g_skillGroups.name[size_t(g)] = g_skillGroups.name[size_t(g + 1)];
    g_skillGroups.name[size_t(g_skillGroups.count - 1)].fill(0);
    --g_skillGroups.count;
    // A group window keeps its group: the deleted group's window closes, later groups' windows
    // follow their group's new number.
    std::vector<CEditGroupGump*> windows;
    // Collected first and handled afterwards, so that deleting a window does not disturb the walk
    // through the siblings.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (auto* edit = g->IsClosed() ? nullptr : dynamic_cast<CEditGroupGump*>(g)) windows.push_back(edit);
    for (CEditGroupGump* edit : windows) {
        if (edit->group == group)
            CGumpManager::DeleteGump(edit);
        else if (edit->group > group)
            --edit->group;
    }
    ForEachSkillGump([&](CSkillGump* w) {
        // The flags follow their groups' new numbers across the whole array, and the last place
        // becomes closed.
        for (int32_t g = group; g + 1 < kMaxSkillGroups; ++g) w->open[size_t(g)] = w->open[size_t(g + 1)];
        w->open[size_t(kMaxSkillGroups - 1)] = 0;
        // A selection at or behind the deleted group no longer fits its number. Clearing it also
        // keeps a rename in progress from writing to a shifted group, because SetName ignores -1.
        if (w->selectedGroup >= group) w->selectedGroup = -1;
        w->GroupsChanged();
    });
    SaveSkillGroups();
    return moved;
}

void SetPlayerSkillWindowLock(int32_t skill, int32_t state) {
    if (CSkillGump* w = CSkillGump::Player(); w && skill >= 0 && skill < kSkillSlots) w->ownLock[size_t(skill)] = int16_t(state);
}

void RedrawPlayerSkillGump() {
    if (CSkillGump* w = CSkillGump::Player()) w->Redraw();
}

void BtnSkillsScrollUp(CGump* parent) {
    if (CSkillGump* w = AsSkills(parent)) w->ScrollBy(-1);
}

void BtnSkillsScrollDown(CGump* parent) {
    if (CSkillGump* w = AsSkills(parent)) w->ScrollBy(1);
}

void BtnSkillsNewGroup(CGump* parent) {
    if (CSkillGump* w = AsSkills(parent)) w->NewGroup();
}

void BtnSkillUse(CGump* parent) {
    if (!parent) return;
    const int32_t skill = parent->buttonValue;
    char text[32];
    // Two numbers fit easily into 32 bytes, so n is the true length: skill 21 gives "21 0".
    const int n = std::snprintf(text, sizeof text, "%d %d", skill, 0);
    uint8_t message[64];
    const size_t length = PacketManager::buildTextCommand(message, sizeof message, 0x24, text, size_t(n));
    if (length && g_clientSock) g_clientSock->sendPacket(message, length);
    // Remembered for the macros even when no message could be sent.
    MacroMemoryState().lastSkill = skill;
}
