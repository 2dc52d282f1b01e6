// The skills window: the character's skills listed under the player's own groups. Each group is
// a header that opens and closes like a folder; under an open group its skills stand in name
// order with their value, a lock-state button and, when usable, a use button. The player drags
// skills between groups, adds, renames and deletes groups, scrolls, resizes and switches to the
// real values. Its small group window (CEditGroupGump) and the lock-state button
// (SkillStateButton) live in skill_group_gump.h.
//
// The player's window is the gump manager's one skills window; a further window opened for
// another's list shows that list only (its own values), changes no table and sends nothing.
// Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "charwin/skill_groups.h"
#include "gumps/gump.h"

class CThumbGump;

namespace SkillGumpArt {
constexpr int32_t kBackground = 8000, kFallback = 2080, kFallbackWidth = 345;
constexpr int32_t kMinimised = 2105, kMinimise = 2093, kGrip = 2094, kGripHover = 2095;
constexpr int32_t kScrollUp = 2084, kScrollDown = 2085, kThumb = 2088, kNewGroup = 2106;
constexpr int32_t kTitle = 2100, kTotalRule = 2102, kRule = 2091;
constexpr int32_t kFolderOpen = 2086, kFolderClosed = 2087, kLeader = 2101;
constexpr int32_t kUse = 2103, kUseHover = 2104;
constexpr int32_t kCheckOff = 210, kCheckOn = 211;
constexpr int32_t kLockUp = 2436, kLockDown = 2438, kLocked = 2092;
}  // namespace SkillGumpArt

constexpr int32_t kSkillGumpHeight = 300;
constexpr int32_t kSkillLineHeight = 17;
constexpr uint32_t kDeleteKey = 0xE000 + 0x2E;

class CSkillGump : public CGump {
  public:
    CSkillGump(int32_t x, int32_t y);
    ~CSkillGump() override;

    // The player's window (the one-of-a-kind skills window), or null.
    static CSkillGump* Player();

    void SetSkillValues(int32_t skill, int32_t value, int32_t realValue, int32_t lockState);
    void SetOwnValuesFlag(bool on) { ownValues = on ? 1 : 0; }
    void Redraw();

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void Resize(int32_t width, int32_t height, int32_t userData) override;
    void OnKey(uint32_t key) override;
    void OnChildClicked(CGump* child) override;
    void OnOK() override;
    void OnClose() override;
    bool AcceptsDrop() override { return true; }
    bool IsSkillGump() override { return true; }

    // ---- the lines: a header (value: group) or a skill (value: position in name order) ----
    struct Line {
        bool header = true;
        int32_t value = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    bool NextLine(Line& line) const;
    bool PrevLine(Line& line) const;
    // The group a skill at a name position is shown in (the drop group while it is dragged); -1: none.
    int32_t ShownGroupOf(int32_t position) const;
    int32_t SkillsIn(int32_t group) const;
    // Every line in order, from the header of group 0 (one pass over the skills).
    std::vector<Line> AllLines() const;
    // Headers plus the skills of open groups, and the lines above the top line.
    int32_t CountLines() const;
    int32_t LinesAbove(const Line& line) const;
    // The line under a point of the window (and its first row), or false.
    bool LineAt(int32_t px, int32_t py, Line& out, int32_t* firstRow = nullptr) const;
    // The shown value of a skill, in tenths (real or not, own or the table's).
    int32_t ShownValue(int32_t skill, bool real) const;
    int32_t ShownLock(int32_t skill) const;
    int32_t Total() const;

    // The scroll and new-group buttons' work.
    void ScrollBy(int32_t direction);
    void NewGroup();
    void PlaceThumb();
    // After the groups changed under the window (a delete): counts, top line and repaint.
    void GroupsChanged();
    void BeginRename();

    // ---- fields ----
    int32_t listLeft = 28, listTop = 74, listRight = 255, listBottom = 0;
    Line topLine;
    std::array<int32_t, kMaxSkillGroups> open{};
    int32_t pressedHeader = 0, pressedSkill = 0;
    int32_t renaming = 0;
    int32_t hitLine = 0;
    int32_t hitRow = 0;  // first row of the pressed header (for the rename field)
    int32_t draggedSkill = -1;
    int32_t dropGroup = -2;
    int32_t scrollPosition = 0, lineCount = 0;
    int32_t selectedGroup = -1;
    int32_t dragging = 0, buttonHeld = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    uint8_t showReal = 0;
    uint8_t ownValues = 0;
    std::array<uint16_t, kSkillSlots> ownValue{}, ownReal{};  // in tenths, 16 bits unsigned as sent
    std::array<int16_t, kSkillSlots> ownLock{};
    std::array<uint8_t, kSkillSlots> wideClick{};
    GumpHandle thumb, renameField, showRealToggle;
    int32_t pressX = 0, pressY = 0, mouseX = 0, mouseY = 0;
    int32_t redraws = 0;
    int32_t headerClickGroup = -1;  // the header pressed last, for its double click
    uint32_t headerClickTime = 0;

  private:
    void MakeFrames();
    void SingleClick(int32_t px, int32_t py);
    void DoubleClick();
    void StartDrag();
    // The group a dragged skill would land in at a point of the window (repainted when it changes).
    void TrackDrop(int32_t px, int32_t py);
    void Drop();
    void PaintLines(Bitmap16& frame);
    void RebuildLineButtons();
    // The shown lines from the top line (at most as many as the list has rows), from the index.
    std::vector<Line> ShownLines() const;

    // The use and lock buttons of the shown lines, kept while the same lines stand on the same rows.
    struct LineButton {
        int32_t skill = 0, row = 0;
        bool use = false;
        friend bool operator==(const LineButton&, const LineButton&) = default;
    };
    // The window without its lines and total (frame, title, rules), painted once per size: each
    // repaint copies back only the rows the lines and the total are drawn on.
    std::unique_ptr<Bitmap16> backdrop_;
    int32_t backdropArt_ = 0;
    std::vector<LineButton> buttonLines_;
    std::vector<GumpHandle> buttons_;
    bool buttonsForPlayer_ = false;
    CThumbGump* Thumb() const;
    int32_t GripHeight() const;
};


// Buttons of the skills window.
void BtnSkillsScrollUp(CGump* parent);
void BtnSkillsScrollDown(CGump* parent);
void BtnSkillsNewGroup(CGump* parent);
void BtnSkillUse(CGump* parent);
