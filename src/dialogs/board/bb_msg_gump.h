// A bulletin-board message window: reading a message the server sent (Reply, and Remove for the
// player's own message without replies), or composing a new one or a reply (a subject field, a
// body editor, Post). The body scrolls with buttons and a thumb, and the window grows downwards
// from its grip. Several windows of one message may be open; each closes when its message
// leaves its board. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gumps/gump.h"

class CItemObj;
class CThumbGump;

namespace BBMsgArt {
constexpr int32_t kBackground = 2080, kComposeTitle = 2179, kRule = 2091, kLeader = 2101;
constexpr int32_t kGrip = 2094, kGripHover = 2095, kScrollUp = 2084, kScrollDown = 2085, kThumb = 2088;
constexpr int32_t kReply = 2180, kRemove = 2181, kPost = 2182;
constexpr int32_t kLabelFont = 6, kTextFont = 9, kTextColour = 902, kCaretColour = 8;
constexpr int32_t kHeight = 300;
constexpr size_t kPosterRoom = 30, kSubjectRoom = 80, kTimeRoom = 42;  // with the zero
constexpr int32_t kSubjectChars = 60;
constexpr size_t kMaxReadLines = 80, kMaxComposeLines = 79, kLineRoom = 80;
}  // namespace BBMsgArt

class CBBMsgGump : public CGump {
  public:
    // object: the message (reading) or the board (composing; null when there is none).
    CBBMsgGump(CItemObj* object, uint32_t replyTo, std::string_view poster, std::string_view subject,
               std::string_view time, uint16_t body, uint16_t hue, std::vector<std::pair<uint16_t, uint16_t>> layers,
               bool compose);
    ~CBBMsgGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void Resize(int32_t newWidth, int32_t newHeight, int32_t userData) override;
    void OnKey(uint32_t key) override;
    void Update() override;
    bool IsBBMsgGump() override { return true; }
    void OnClose() override;

    void AddBodyLine(std::string_view text);
    void RedrawBody();
    void RedrawStatic();
    void ScrollBy(int32_t lines);
    // Remove, for the player's own message without replies (the board's handler decides).
    void AddRemoveButton();
    // The message's replies appeared: Remove goes (and does not come back).
    void DropRemoveButton();
    // What Post sends (sub 5): false when not connected in the world.
    bool Post();
    std::string Subject() const;
    int32_t TextBottom() const;
    int32_t VisibleLines() const;

    // ---- fields ----
    uint32_t objectSerial = 0;
    uint32_t replyTo = 0;
    int32_t compose = 0;
    std::string poster, subject, time;
    uint16_t body = 0, hue = 0;
    std::vector<std::pair<uint16_t, uint16_t>> layers;
    std::vector<std::string> lines;
    int32_t firstVisible = 0;
    int32_t caretLine = 0, caretColumn = 0;
    int32_t textLeft = 30, textTop = 120, textRight = 245;
    int32_t lineHeight = 0, baseLine = 0;
    GumpHandle thumb, subjectField, actionButton, removeButton;
    int32_t dragging = 0, pressX = 0, pressY = 0;
    int32_t removeDropped = 0;

  private:
    void MakeFrames();
    void PlaceThumb();
    void Rewrap(int32_t from);
    void FollowCaret();
    CThumbGump* Thumb() const;
};

// The message window's buttons. Reply opens a compose window of the message's board window, so it
// is defined with the board's handler (board_messages.cpp).
void BtnBBMsgPost(CGump* parent);
void BtnBBMsgReply(CGump* parent);
void BtnBBMsgRemove(CGump* parent);
void BtnBBMsgScrollUp(CGump* parent);
void BtnBBMsgScrollDown(CGump* parent);
