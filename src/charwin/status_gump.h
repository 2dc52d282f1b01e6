// The status window of a mobile: the large status (art 2050: name, stats, hits, mana, stamina,
// gold, armor, weight) and the small bar shown while it is minimised (2051 for the player, 2055
// for the player at war, 2052 for others, hued by notoriety). The server's status messages fill
// the window's copy of the status record. Small bars snap together side by side into a group
// that moves and closes as one; each bar knows its neighbours on the four sides.
//
// Windows of mobiles other than the player are at most kMaxForeign at a time: a new one closes
// the oldest. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gumps/gump.h"

class CStatusGump;
class CInputControlGump;

// The bars snapped together. Members are handles, the head first: a closed bar drops out by
// itself. The extremes are the members' current positions.
struct StatusGroup {
    std::vector<GumpHandle> members;
    std::vector<CStatusGump*> live() const;
    CStatusGump* head() const;
    // The members with the smallest x, largest x, smallest y, largest y (null when empty).
    CStatusGump* leftMost() const;
    CStatusGump* rightMost() const;
    CStatusGump* topMost() const;
    CStatusGump* bottomMost() const;
};

// What the server's status messages tell of a mobile, as the window keeps it.
struct StatusRecord {
    std::array<char, 30> name{};  // always terminated
    uint8_t sex = 0;
    uint16_t strength = 0, dexterity = 0, intelligence = 0;
    uint16_t hits = 0, maxHits = 0, stamina = 0, maxStamina = 0, mana = 0, maxMana = 0;
    uint32_t gold = 0;
    uint16_t armor = 0, weight = 0;
};

class CStatusGump : public CGump {
  public:
    static constexpr int32_t kLargeArt = 2050, kPlayerBarArt = 2051, kOtherBarArt = 2052;
    static constexpr int32_t kEmptyBarArt = 2053, kBarArt = 2054, kWarBarArt = 2055;
    static constexpr int32_t kPoisonedBarArt = 2056, kBlessedBarArt = 2057;
    static constexpr int32_t kBarWidth = 109, kBarHeight = 11;
    static constexpr int32_t kFont = 1, kTextHue = 902;
    static constexpr int32_t kRenameHue = 14, kRenameMaxChars = 29;
    static constexpr size_t kMaxForeign = 8;
    static constexpr uint8_t kSideRight = 1, kSideLeft = 2, kSideBelow = 4, kSideAbove = 8;
    static constexpr const char* kUnacceptableName = "Unacceptable name.";

    // Not linked: placed from the mouse (kept on the screen); the caller may move it and adds it.
    CStatusGump(CObj* owner, int32_t small);
    ~CStatusGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnOK() override;
    bool IsStatusGump() override { return true; }
    void OnClose() override;  // leaves its group and the foreign list
    bool GetStatusGroupEdges(StatusGroupEdges& edges) override;

    // Redraws both forms from the record copy and the object; the change flags are not used.
    static void Redraw(CStatusGump* window, int32_t maxima, int32_t first, int32_t second, int32_t third);
    // The bar art at (x, y) over the empty bar, cut to floor(width x ratio) - 1 columns and
    // height - 1 rows (right and bottom exclusive); a maximum of 0 or a current above it is full.
    static void DrawBar(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t current, uint32_t maximum,
                        Bitmap16& target, int32_t barArt);
    // The name field on the small bar (when the server allows a new name).
    static void BeginRename(CStatusGump* window);
    // The side of other on which this bar would snap (kSide*), 0 when none.
    static uint8_t GetSnapSide(CStatusGump* self, CStatusGump* other);

    void LeaveGroup();
    // The group, or null for a bar on its own.
    StatusGroup* group() const { return group_.get(); }
    // Snaps this bar to other on the side (as a release with other as the candidate does).
    void JoinGroup(CStatusGump* other, uint8_t side);

    CStatusGump* Neighbour(int side) const { return neighbours_[size_t(side)].get() ? Cast(neighbours_[size_t(side)]) : nullptr; }
    static CStatusGump* Cast(const GumpHandle& h);
    static constexpr int kLeft = 0, kRight = 1, kTop = 2, kBottom = 3;
    CInputControlGump* RenameField() const;
    bool IsPlayerWindow() const;
    int32_t SmallArt() const;

    // The foreign windows, oldest first (live ones only).
    static std::vector<CStatusGump*> ForeignWindows();

    StatusRecord record;
    int32_t dragStarted = 0;
    int32_t buttonDown = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    Point pressPoint;
    GumpHandle snapCandidate;
    uint8_t snapSide = 0;
    GumpHandle renameField;
    int32_t fullRedraws = 0;

  private:
    void SetNeighbour(int side, CStatusGump* bar);
    void DoubleClick();
    std::array<GumpHandle, 4> neighbours_{};
    std::shared_ptr<StatusGroup> group_;
};

// The group of a status gump for the move clamp; null for any other gump or a bar on its own.
StatusGroup* StatusGroupOf(CGump* gump);

// Every status window of the mobile (top-level), and each one redrawn whole.
std::vector<CStatusGump*> StatusWindowsOf(CObj* mobile);
