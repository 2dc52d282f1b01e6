// The bulletin board: a world item that holds its posted messages as items. Its window (CBBGump,
// the board's container window) lists one summary line (CBBLineGump) per message, replies
// grouped under the message they answer and folded until opened; a double click asks for the
// message, which opens in CBBMsgGump (bb_msg_gump.h), also the window that composes a new
// message or a reply. The board's message 0x71 is handled in board_messages.h.
//
// The lines keep their order in the window's list: a top-level message, then its replies, then
// the next top-level message (held as threads, each line found by its message serial). Their
// places follow from that order, the folding and the top line (Layout); a new summary or a
// thread folded or unfolded lays the list out at the next draw or hit test, so a batch of them
// lays it out once. Each window
// has its own pending request: one message asked for at a time, until it arrives (sub 2) or the
// window closes. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gumps/gump.h"

class CContainerObj;
class CItemObj;
class CThumbGump;

namespace BoardArt {
constexpr int32_t kBoard = 2170, kThumb = 2088, kLineIcon = 5411, kBoxArea = 5401;
constexpr int32_t kFolded = 55, kUnfolded = 56;
constexpr int32_t kNameFont = 2, kLineFont = 9, kColour = 902;
constexpr int32_t kLineHeight = 18, kReplyIndent = 20;
constexpr size_t kPosterRoom = 32, kSubjectRoom = 80, kTimeRoom = 80;  // a summary's texts, with the zero
constexpr size_t kSummaryRoom = 124;
}  // namespace BoardArt

class CBBLineGump;

class CBBGump : public CGump {
  public:
    CBBGump(CContainerObj* board, std::string_view name);
    ~CBBGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    bool IsBBGump() override { return true; }
    void OnClose() override;

    // A summary line for the message (a second summary of a message with a line updates it).
    CBBLineGump* AddMessageLine(CItemObj* message, CItemObj* parentMessage, std::string_view poster,
                                std::string_view subject, std::string_view time);
    // The line is leaving (its OnClose): the list closes up behind it.
    void RemoveMessageLine(CBBLineGump* line);
    // A compose window for this board (reply-to 0: a new thread).
    void ComposeMessage(uint32_t replyTo, std::string_view subject);
    // The replies of a line shown or folded (a line without replies ignores it); laid out at the
    // next draw or hit test.
    void ToggleReplies(CBBLineGump* line);
    void ScrollUp();
    void ScrollDown();
    // A double-clicked line asks for its message; nothing while a request is pending.
    void RequestMessage(CBBLineGump* line);

    CContainerObj* Board() const;
    // The lines in list order (open ones only).
    std::vector<CBBLineGump*> Lines() const;
    CBBLineGump* LineOf(const CItemObj* message) const;
    int32_t ShownCount() const;
    int32_t ShownIndex(const CBBLineGump* line) const;
    // Places of every line from the order, the folding and the top line; then the thumb.
    void Layout();
    // The layout a new summary left for later, now (the draw and the hit test call it).
    void LayoutIfPending();

    // ---- fields ----
    std::string name;
    int32_t listLeft = 109, listTop = 159, listRight = 354, listBottom = 324;
    GumpHandle thumb;
    GumpHandle topLine;
    int32_t lineCount = 0;
    int32_t dragging = 0, pressX = 0, pressY = 0;
    int32_t destroying = 0;
    int32_t requestPending = 0;
    uint32_t threadSerial = 0;  // the thread of the message asked for (0: a top-level message)
    uint32_t boardSerial = 0;

  private:
    // A top-level line and its replies in the order they came. A thread whose top left keeps
    // its replies in place: they join the thread before it (or stay first, without a top).
    struct Thread {
        GumpHandle top;
        std::vector<GumpHandle> replies;
    };
    struct Entry {
        GumpHandle line;
        size_t thread = 0;
    };
    void PlaceThumb();
    CThumbGump* Thumb() const;
    // Lines whose window went leave the threads; the index follows.
    void Sweep(bool force);
    void Reindex();
    std::vector<Thread> threads_;
    std::unordered_map<uint32_t, Entry> bySerial_;
    bool layoutPending_ = false;
};

class CBBLineGump : public CGump {
  public:
    CBBLineGump(CBBGump* board, CItemObj* message, CItemObj* parentMessage, std::string_view poster,
                std::string_view subject, std::string_view time);
    ~CBBLineGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    bool IsBBLineGump() override { return true; }
    void OnClose() override;

    void SetTexts(std::string_view poster, std::string_view subject, std::string_view time);
    void Redraw();
    CBBGump* Board() const;
    bool IsReply() const { return parentSerial != 0; }
    // Shown: a top-level line, or a reply whose parent's line shows its replies.
    bool IsShown() const;
    CBBLineGump* ParentLine() const;
    bool InBox(int32_t px, int32_t py) const;

    // ---- fields ----
    uint32_t messageSerial = 0, parentSerial = 0;
    int32_t replyState = -1;  // -1 no replies, 0 folded, 1 shown
    int32_t clickState = 0;
    uint32_t firstClickTime = 0;
    int32_t pressed = 0, moved = 0, pressX = 0, pressY = 0;
    std::string summary;  // "poster - subject [time]", at most 123 characters
    std::string poster, subject, time;

    GumpHandle parentLine;  // the line of the message it answers (a reply)

  private:
    GumpHandle board_;
};

// The board window's buttons.
void BtnBBNewMessage(CGump* parent);
void BtnBBScrollUp(CGump* parent);
void BtnBBScrollDown(CGump* parent);
