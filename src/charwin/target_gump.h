// The target health bars: a small translucent bar that floats under a mobile in the game view and
// follows it. Two kinds, at most one of each: the bar of the mobile the player last targeted and
// the bar of the current combatant. A bar asks for its mobile's status when it opens; the hits
// messages store the hits in every bar of that serial. A bar closes when its mobile leaves the
// world model (checked each tick) or the next bar of its kind replaces it.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "gumps/gump.h"

class CMobile;

class CTargetGump : public CGump {
  public:
    static constexpr int32_t kFrameArt = 4200, kBarArt = 4201;
    static constexpr int32_t kKindNone = 0, kKindTarget = 1, kKindCombatant = 2;
    static constexpr int32_t kBarHue = 89, kPoisonedBarHue = 63;
    static constexpr int32_t kBarColumns = 34;

    // Not linked; asks the server for the mobile's status.
    explicit CTargetGump(CMobile* mobile);
    ~CTargetGump() override;

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return 0; }  // follows its mobile
    bool IsTargetGump() override { return true; }
    void OnClose() override;

    static void Redraw(CTargetGump* bar);
    // The target bar of the mobile (the old one closed); remembered as the last target.
    static CTargetGump* ShowTarget(CMobile* mobile);
    // The combatant bar of the mobile (the old one closed).
    static CTargetGump* ShowCombatant(CMobile* mobile);
    // Every live bar, oldest first; the live bar of a kind (null when none).
    static std::vector<CTargetGump*> Bars();
    static CTargetGump* BarOfKind(int32_t kind);
    // Every bar of the serial takes the pair and is redrawn.
    static void SetHits(uint32_t serial, uint16_t maxHits, uint16_t hits);

    int32_t kind = kKindNone;
    int32_t maxHits = 1;
    int32_t hits = 1;
    uint32_t serial = 0;
    ObjHandle mobile;

  private:
    static CTargetGump* Show(CMobile* mobile, int32_t kind);
};
