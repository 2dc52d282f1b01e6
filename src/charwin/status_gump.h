// The status window of a mobile: the large status (art 2050) or a small bar (2051 for the
// player, 2052 for others). Bars snapped together form a group that moves as one; the group
// names its outermost members for the move clamp.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gumps/gump.h"

class CStatusGump;

// The status bars snapped together. Members are handles: a closed bar drops out by itself.
struct StatusGroup {
    std::vector<GumpHandle> members;
    std::vector<CStatusGump*> live() const;
    // The members with the smallest x, largest x, smallest y, largest y (null when empty).
    CStatusGump* leftMost() const;
    CStatusGump* rightMost() const;
    CStatusGump* topMost() const;
    CStatusGump* bottomMost() const;
};

class CStatusGump : public CGump {
  public:
    static constexpr int32_t kLargeArt = 2050, kPlayerBarArt = 2051, kOtherBarArt = 2052;
    static constexpr size_t kRecordSize = 68;

    // Not linked: the caller sets x and y and adds it.
    CStatusGump(CObj* owner, int32_t small);

    bool IsStatusGump() override { return true; }
    void OnClose() override;  // leaves its group

    // Redraws from the status record copy and the object; all four flags set: the whole window.
    static void Redraw(CStatusGump* window, int32_t maxima, int32_t first, int32_t second, int32_t third);

    // Snaps this bar into other's group (making one when other has none).
    void JoinGroup(CStatusGump* other);
    void LeaveGroup();
    // The group, or null for a bar on its own.
    StatusGroup* group() const { return group_.get(); }

    int32_t small = 0;
    std::array<uint8_t, kRecordSize> record{};  // the status record as the server sent it
    int32_t fullRedraws = 0;

  private:
    std::shared_ptr<StatusGroup> group_;
};

// The group of a status gump for the move clamp; null for any other gump or a bar on its own.
StatusGroup* StatusGroupOf(CGump* gump);
