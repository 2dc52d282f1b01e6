// The gump manager: owns every top-level gump (the stacking list), the keyboard focus, the modal
// gump, the one-of-a-kind windows, the save-under buffer through which gumps are drawn over the
// scene each drawing tick, the tooltip, the per-tick update and OpenGump, the one entry that
// opens a window by gump art number.
//
// The top-level list, closing, focus and modal are declared with the gump itself (gump.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gfx/geometry.h"
#include "gumps/gump.h"

class CObj;
class CItemObj;

// One restore entry of the save-under pass: a rectangle of ring indexes saved from the frame.
struct SaveUnderEntry {
    int64_t frameBase = 0;  // ring index of screen (0, 0) for this piece
    Rect rect;  // screen pixels
};

// The messenger link and its windows, which the manager opens (chat, web page, mailbox). They
// come with the messenger; until one installs these, the link is never connected and nothing
// opens.
class MessengerWindowHooks {
  public:
    virtual ~MessengerWindowHooks() = default;
    virtual bool Connected() { return false; }
    virtual void SendCommand(int32_t command, const std::u16string& text) { (void)command, (void)text; }
    virtual void SendCommandA(int32_t command, const std::string& text) { (void)command, (void)text; }
    // Each makes its window at the placement and links it; null when it cannot.
    virtual CGump* MakeGMChat(const Rect& placement, int32_t channel, const std::u16string& name) {
        return (void)placement, (void)channel, (void)name, nullptr;
    }
    virtual CGump* MakeWebPage(const Rect& placement) { return (void)placement, nullptr; }
    virtual CGump* MakeMailbox(const Rect& placement) { return (void)placement, nullptr; }
    // The address of the service's start page, asked for when the web page window opens.
    virtual std::string StartPage() { return {}; }
    // The address and message stores emptied (after the desktop is saved).
    virtual void ResetStores() {}
};

// A remembered window placement of the desktop file (x -1: none remembered).
struct RememberedPlacement {
    int32_t x = -1, y = 0, width = 0, height = 0;
    int32_t minimised = 0;
};

namespace CGumpManager {
constexpr int32_t kRestoreListCapacity = 32768;

void startup();
void shutdown();

// ---- one-of-a-kind windows (handles: they go null when the window closes) ----
struct Singletons {
    GumpHandle radar, options, skills, fighting, chat, mailbox, webPage, gmChat, pointer, helpText;
};
Singletons& Singles();

// ---- opening and finding ----
CGump* OpenGump(CObj* owner, int32_t art, CGump* parent, bool isContainer);
CGump* GetGumpAt(int32_t x, int32_t y, CGump* excluded, bool mobileBarksOnly);
CGump* FindGumpForObject(CObj* object, bool paperdollWanted, bool shopWanted, CGump* first);
CGump* FindGumpShowingItem(CItemObj* item);
void CloseDisposableGumps();
void CloseAllGumps();
// A modal message box (CWaitingGump, not busy) at the top: large picks the large layout; with
// logOutOnClose its button logs out to the main menu; wideText non-null shows that UTF-16 text.
CGump* ShowMessage(const char* text, CGump* covered, int large, int logOutOnClose, const char16_t* wideText);
void StackBarks();
void SetMessengerHooks(MessengerWindowHooks* hooks);  // null: the defaults
bool MessengerConnected();
// A command line to the messenger (through the installed hooks; nothing by default): the text
// boxes' internal links and the GM chat window send theirs here.
void MessengerSendCommand(int32_t command, const std::u16string& text);
void MessengerResetStores();
// The messenger's home page (the first entry of the web page history).
std::string MessengerStartPage();
// The placements of desktop records 12 to 14, and the GM chat's remembered channel.
RememberedPlacement& GMChatPlacement();
RememberedPlacement& WebPagePlacement();
RememberedPlacement& MailboxPlacement();
int32_t& GMChatChannel();
std::u16string& GMChatName();
std::string& MailboxArgument();
void OpenGMChatGump();
void ShowPointerGump(int32_t x, int32_t y, int32_t show);
void OpenWebPageWindow();
void OpenMessengerMailbox();
Point& CascadePosition();

// ---- drawing ----
// Every gump over the scene inside rect (screen pixels) and, with present, the frame shown and
// the scene put back. The frame buffer is the presentation's ring.
void DrawAllGumps(const Rect& rect, int present);
void RecreateDrawContext();
bool DrawContextReady();
// The tooltip of this drawing pass (null outside the pass).
CGump* PassTooltip();
// Restore entries waiting for the next present.
size_t RestorePending();

// ---- per tick ----
void Update();
// Milliseconds from tick count now until Update has something to do (0: at every tick; a text over
// a head waits for its end; CGump::kNoTickWork: nothing waits on the clock).
uint32_t MsUntilTickWork(uint32_t now);
void UpdateDesktopRestore();
// The desktop layout file is written when the main window goes.
void SaveDesktop();

// The texts of the tooltip numbers (sections "gt_*" and "tooltips"); null when none.
const std::u16string* GetTooltipText(int32_t number);
}  // namespace CGumpManager

bool BarkOwnerIsMobileOrCorpse(CGump* bark);
int32_t GetContainerGumpArt(int32_t graphic);
Rect GetGumpTextRect(int32_t gumpArt);
bool RectsIntersect(const Rect& a, const Rect& b);
Rect ClipScreenRect(const Rect& a, const Rect& b);
// rows rows of count pixels, pixel 0 not written (SpanCopy); strides in pixels.
void CopyRows16(int32_t rows, int32_t count, uint16_t* destination, const uint16_t* source, int32_t destinationStride,
                int32_t sourceStride);
