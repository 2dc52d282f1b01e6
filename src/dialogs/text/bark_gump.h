// Texts over heads and the system-message stack. A bark is a top-level gump that owns a one-frame
// picture of its word-wrapped text; it stands over its speaker (a world object named by handle),
// or, without one, on the stack in the lower left corner of the game area. Every bark writes its
// journal line when it is made, lives for a time set by the bark settings, keeps out of the way
// of the other barks of its list and answers the mouse.
//
// Lists: a speaker keeps its barks in CObj::barks, the barks without a speaker are in the
// system-message list; both hold handles, oldest first (the newest is the list's head).
//
// The journal prefix state (SetBarkPrefix) is set by the speech handlers just before they make a
// bark; every bark constructor uses it for its journal line and then resets it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/gump.h"
#include "gumps/gump_compose.h"
#include "world/obj_handle.h"
#include "world/targeting.h"

class CObj;

namespace BarkText {
constexpr int32_t kSpeakerWrapWidth = 200;
constexpr int32_t kSystemWrapWidth = 320;
constexpr int32_t kSystemBottomGap = 45;  // the system stack's bottom edge over the game area's
constexpr int32_t kUnicodeSystemBottomGap = 48;
constexpr int32_t kLineHeight = 15;  // pixels per line of the lifetime rule
constexpr uint32_t kMsPerLine = 4000;  // with BarkTimeModifier 100
constexpr uint16_t kHoverHue = 53;
constexpr uint16_t kTranslatedHue = 53;
constexpr size_t kSpeakerNameBytes = 30;  // 29 bytes and the terminator
// JournalPrefixMode values.
constexpr int kPrefixNone = 1, kPrefixSpeaker = 2, kPrefixLabel = 3;
constexpr const char* kLabelPrefix = "You see: ";
}  // namespace BarkText

// Where a bark's journal line goes: the text module installs itself at its start (the journal
// stands beside the barks and shows its lines with them, so one of the two hands over through
// this). Without one the lines are dropped.
class BarkJournalSink {
  public:
    virtual ~BarkJournalSink() = default;
    virtual void RecordLine(const char* text, uint16_t hue) = 0;
    virtual void RecordUnicodeLine(const char16_t* text, uint16_t hue) = 0;
};
void SetBarkJournalSink(BarkJournalSink* sink);  // null: none

// What a click on a bark does in the game view: the game view installs it; the defaults do
// nothing (no game view: a click only asks for a translation).
class BarkGameView {
  public:
    virtual ~BarkGameView() = default;
    // A double click on the speaker (a mobile or a corpse).
    virtual void UseObject(CObj* speaker) { (void)speaker; }
    // Targeting an innocent or a criminal through a bark: the target cursor is put away and the
    // question asked; its yes answers the reply with the mobile.
    virtual void ConfirmTarget(uint32_t serial, TargetReply reply) { (void)serial, (void)reply; }
    virtual void ReleaseCapture(CGump* gump) { (void)gump; }
    // The last press point in the game view (game-area pixels); false when there is no view.
    virtual bool LastPressPoint(int32_t& x, int32_t& y) { return (void)x, (void)y, false; }
};
void SetBarkGameView(BarkGameView* view);  // null: the defaults
BarkGameView& BarkView();

// The prefix of the next bark's journal line: kind 1 none, 2 the speaker's name and ": ", 3
// "You see: "; any other kind counts as 1. The name keeps 29 bytes; control bytes become blanks.
void SetBarkPrefix(const char* name, int kind);
int JournalPrefixMode();
const char* JournalSpeakerName();

class CBarkGump : public CGump {
  public:
    // Builds, records, places and registers a bark (the gump manager owns it). A bark made
    // directly in a font that is not loaded has no picture (0 x 0: nothing shows). Use
    // CObj::AddBark: for a font that is not loaded (logged once per font) and for an item inside
    // a container whose window is closed it records the journal line and makes no bark (no
    // handle); a bark made directly for such an item closes itself at once.
    CBarkGump(CObj* speaker, const char* text, uint16_t hue, uint16_t font, CGump* anchor, bool persistent);
    ~CBarkGump() override;

    // ---- CGump ----
    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseIdle() override;
    bool UsesGameAreaOffset() override;  // true unless the speaker is an item inside a container
    bool IsDisposable() override { return false; }
    bool IsBarkGump() override { return true; }
    void OnClose() override;  // leaves its list; the speaker's other barks are re-placed
    CGump* BarkAnchor() override { return anchorGump.get(); }
    bool BarkExpired(uint32_t now) override { return now - birthTick > lifetime; }
    uint32_t MsUntilTickWork(uint32_t now) override {
        return BarkExpired(now) ? 0 : lifetime - (now - birthTick) + 1;
    }
    CObj* BarkSpeaker() override { return speaker.get(); }
    void FollowSpeaker() override;
    void RestackSpeaker() override;

    // Draws the text into the existing picture in hue, without clearing it (the hover highlight).
    virtual void RenderText(uint16_t hue, const Rect& clip);

    bool IsPersistent() const { return persistent; }
    // Fits the list that holds this bark into the available height (never deleting this one).
    void RestackBarks();
    // The same for a speaker's list, from its newest bark (nothing when it has none).
    static void RestackBarks(CObj* speaker);
    // The delayed single click at the remembered point.
    void OnClick(int32_t x, int32_t y);

    // While set, a closing bark does not re-place the others (a speaker deleting its barks).
    static bool suppressRestack;

    // ---- fields ----
    uint32_t birthTick = 0;
    uint32_t lifetime = 0;  // ms
    int32_t anchorX = 0, anchorY = 0;
    int32_t wantedX = 0, wantedY = 0;
    bool persistent = false;
    GumpHandle anchorGump;
    ObjHandle speaker;
    bool longPress = false;
    bool buttonDown = false;
    uint32_t clickTick = 0;
    int32_t clickState = 0;  // 0 idle, 1 a first click pending, 2 a second click came in time
    std::string text;  // without the journal prefix
    uint16_t hue = 0;
    uint16_t font = 0;
    char language[4] = {'e', 'n', 'u', 0};

  protected:
    // For the unicode bark: fields only; the derived constructor does the rest.
    struct UnicodeTag {};
    CBarkGump(UnicodeTag, CObj* speaker, uint16_t hue, uint16_t font, CGump* anchor, bool persistent);

    // Steps shared by both kinds, in the constructor's order.
    // The list the bark belongs to, linked at its head; false (nothing linked) for an item inside
    // a container whose window is closed.
    bool LinkAndAnchor(int32_t systemBottomGap, bool wasLabel);
    // Size, position and clamping from the measured picture size, then the older barks pushed up
    // and the list restacked.
    void PlaceMeasured(int32_t measuredWidth, int32_t measuredHeight);
    // Lifetime from the picture height, birth, registration as the top-most top-level gump.
    void Register();
    // The bounds of the bark's coordinate space: (width - 1, height - 1) of the game area, or of
    // the screen for an item inside a container.
    Size Bounds();
    int32_t WrapWidth() const;
    bool IsMobileOrCorpseSpeaker();

    // A click asks the translation link for the text in the user's language (unicode barks).
    virtual void RequestClickTranslation();

  private:
    bool ItemInContainer();
    void ClampToBounds();
    int32_t startX_ = 0, startY_ = 0;  // the point the new bark's bottom edge is centred on
};

// The system-message list (oldest first; dead handles are skipped by its users).
const std::vector<GumpHandle>& SystemMessageList();
// The newest live bark of the system-message stack, or null.
CBarkGump* NewestSystemMessage();

// A line on the system-message stack (and in the journal). Null for a font that is not loaded
// (nothing recorded then).
GumpHandle ShowScreenMessage(uint16_t hue, int font, const char* text);

// True when a bark nearer the top of the top-level list overlaps this one.
bool IsCovered(CBarkGump* bark);

// OutlineImage16, the one-pixel outline of unicode barks and tooltips, is in gumps/gump_compose.h.

// The lifetime rule: lines = max(1, height / 15), BarkTimeModifier x 40 ms per line (times the
// lines with ScaleBarkTimes on).
uint32_t BarkLifetime(int32_t pictureHeight);

// 8-bit text as a bark shows it: bytes below 32 and 127 become blanks.
std::string BlankControlBytes(const char* text);

// The texts over a speaker: CObj::AddBark, TrimBarks, ClearBarks and DeleteAllBarks, which
// forward here through dialogs/text/object_barks.h. Add: an item inside a container whose window
// is closed gets only its journal line (and no handle); the speaker's older trimmable texts go
// first. Trim keeps the newest two trimmable texts; Clear removes every trimmable text;
// DeleteAll every text, persistent ones too.
namespace SpeakerBarks {
GumpHandle Add(CObj* speaker, const char* text, uint16_t hue, uint16_t font, CGump* parentGump, bool persistent);
void Trim(CObj* speaker);
void Clear(CObj* speaker);
void DeleteAll(CObj* speaker);
}  // namespace SpeakerBarks

// The journal side of a bark, shared by both kinds.
namespace BarkJournal {
// The prefix of the current mode ("" for none); the prefix state is reset.
std::string TakePrefix();
// The line recorded, with its prefix, where no bark is made.
void RecordOnly(const char* text, uint16_t hue);
// The journal lines through the installed sink.
void Record(const char* text, uint16_t hue);
void RecordUnicode(const char16_t* text, uint16_t hue);
// An item inside a container (or worn by a mobile) whose window is not open.
bool ShownInClosedContainer(CObj* object);
}  // namespace BarkJournal
