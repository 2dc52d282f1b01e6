// The paperdoll window of a mobile: the body and every worn item drawn from paperdoll art in a
// fixed layer order, the mobile's title and, on the player's own doll, the buttons that open the
// other main windows and the mailbag. A click looks at a worn item, a double click uses it, a drag
// lifts it off the player's own doll; a wearable carried over a free layer is previewed
// translucently. Equipping and unequipping mark it for redraw at its next draw.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"
#include "gumps/window_factory.h"

class CMobile;
class CButtonGump;

// What the paperdoll's buttons ask of modules beside this one (the quit question of the log-out
// button); the program installs its answers once. The defaults do nothing.
class PaperdollHooks {
  public:
    virtual ~PaperdollHooks() = default;
    // The log-out question ("Quit         Moravel?") as a top-level window.
    virtual void AskLogOut() {}
};
void SetPaperdollHooks(PaperdollHooks* hooks);  // null: the defaults
PaperdollHooks& PaperdollHooksInstalled();

// The count of unread mail of the messenger (no messenger yet: 0). Null puts the default back.
using UnreadMailCount = int32_t (*)();
void SetUnreadMailCount(UnreadMailCount count);

class CPaperdollGump : public CGump {
  public:
    static constexpr int32_t kArt = OpenGumpArt::kPaperdoll;
    static constexpr int32_t kOwnArt = 2000, kOtherArt = 2001, kTitleBarArt = 2030;
    static constexpr int32_t kMaleBodyArt = 12, kFemaleBodyArt = 13, kBody987Art = 50987;
    static constexpr int32_t kMailArt = 4000, kNoMailArt = 4001;
    static constexpr int32_t kPictureX = 8, kPictureY = 19;
    static constexpr int32_t kPaperdollArtBase = 50000, kFemaleArtBase = 60000;
    static constexpr int32_t kTitleFont = 1, kTitleHue = 902, kTitleWidth = 186, kTitleLineStep = 13;
    static constexpr int32_t kBarkHue = 995, kBarkFont = 3;
    static constexpr int32_t kMailbagLayer = 0xFFFF;
    static constexpr int32_t kWarArts[3] = {2024, 2025, 2026}, kPeaceArts[3] = {2021, 2022, 2023};
    static constexpr const char* kMailbagText = "Mailbag";
    static constexpr const char* kDeadText = "I am dead and cannot do that.";
    static constexpr const char* kCardText = "Drag the mailbag to another player to give them your greeting card.";
    static constexpr const char* kTitleFieldName = "paperdoll gump";

    // The three values after the owner are not used (the doll takes its art's size).
    CPaperdollGump(int32_t x, int32_t y, CGump* parent, CObj* owner, int32_t frameCount, int32_t width, int32_t height,
                   const char* title, int32_t warMode);
    ~CPaperdollGump() override;

    bool IsPaperdollGump() override { return true; }
    bool AcceptsDrop() override { return true; }  // wearables and worn containers take the held item
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return needsRedraw ? 0 : kNoTickWork; }
    void OnClose() override;  // the barks anchored to the doll go

    // Marks the window for redraw at its next draw.
    static void Invalidate(CPaperdollGump* window);
    // Calls Invalidate for every paperdoll (top-level and children) of the mobile.
    static void InvalidateAllOf(CMobile* mobile);
    // Rebuilds the doll picture (frame 0).
    static void Redraw(CPaperdollGump* window);
    // The topmost worn layer whose paperdoll picture (gump art paperdoll number + 50000 at
    // (8, 19)) has a pixel under a doll point, or -1. Layers 11 and 16 never count; layer 21 only
    // when asked for.
    static int32_t GetLayerAt(CPaperdollGump* window, int32_t x, int32_t y, bool includeLayer21);
    // The war/peace button's arts.
    static void ShowWarMode(CPaperdollGump* window, int32_t war);
    // The chat button enabled while the feature word (GetFeatureFlags) is not 0, else disabled;
    // ForEveryDoll: on every open doll (after a feature message).
    static void ShowChatFeature(CPaperdollGump* window);
    static void ShowChatFeatureOnEveryDoll();
    // The layer order for a mobile (bottom first): the alternative one when layer 13's paperdoll
    // number is 538 or layer 19's is 528.
    static const int32_t* LayerOrder(CMobile* mobile);
    // The mobile shown, or null once it is gone.
    CMobile* Mobile() const;
    CButtonGump* WarButton() const;

    void SingleClick(int32_t x, int32_t y);
    void DoubleClick(int32_t x, int32_t y);
    void StartDrag();

    std::string title;  // at most 59 bytes
    int32_t warMode = 0;
    int32_t own = 0;
    bool needsRedraw = false;
    int32_t redrawCount = 0;  // redraws done (the window's own picture rebuilt)
    // The layer under the last press; while an item is carried over the doll, the layer on which
    // it is previewed. -1 none, 0xFFFF the mailbag.
    int32_t pressedLayer = -1;
    int32_t mailbagPressed = 0;
    int32_t dragStarted = 0;
    int32_t buttonDown = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t mailbagArt = 0;
    Point pressPoint;
    GumpHandle warButton;
    GumpHandle chatButton;
    GumpHandle mailbagDrag;
};

// The paperdoll's buttons.
void BtnPaperdollStatus(CGump* parent);
void BtnPaperdollWarMode(CGump* parent);
void BtnPaperdollJournal(CGump* parent);
void BtnPaperdollSkills(CGump* parent);
void BtnPaperdollChat(CGump* parent);
void BtnPaperdollOptions(CGump* parent);
void BtnPaperdollLogOut(CGump* parent);
void BtnPaperdollHelp(CGump* parent);
