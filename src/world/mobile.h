// Mobiles: creatures and characters. A mobile is a container whose worn items sit in 30 layer
// slots; it carries the queue of steps the server announced, the state of the step being
// shown, an action animation, its notoriety and war mode. CPlayerMobile is the player's own
// character; there is exactly one (pPlayerObject).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/obj.h"

class ByteWriter;
class CGump;
class CSequence;

struct StepEntry {
    int16_t x = 0, y = 0, z = 0;
    uint16_t body = 0;
    uint8_t direction = 0;  // bit 7: running
    uint8_t flags = 0;
};

struct ActionAnimation {
    int32_t playing = 0;
    int16_t frame = 0, frameCount = 0, action = 0, delayCounter = 0, delay = 0;
    int16_t backward = 0, repeat = 0, repeatCount = 0, repeatPosition = 0;
};

class CMobile : public CContainerObj {
  public:
    static constexpr int32_t kLayers = 30;
    static constexpr int32_t kStepQueue = 4;

    CMobile(uint32_t serial, uint16_t body, int8_t graphicOffset);
    ~CMobile() override;

    // ---- CDrawItem / CObj ----
    void Release() override { delete this; }
    bool IsMobile() override { return true; }
    uint32_t GetTileFlags() override { return 0; }
    bool CanLift() override { return false; }
    int32_t GetHeight() override { return 15; }
    int32_t GetAnimId() override { return 1; }
    int32_t GetArt() override;  // the small figure of a few bodies, else -1
    int32_t ComputeDrawKey() override { return z + 1; }
    void AddToDrawList() override;
    void RemoveFromDrawList() override;
    // Drawn and culled by the scene, through the installed painter (world/scene_painter.h).
    void DrawClip(const Rect& rect) override;
    void ComputeScreenRect() override;
    bool IsCulled() override;
    // ---- CContainerObj: the 30 layer slots ----
    bool Wears(const CItemObj* item) const override;
    // Clears the item's slot, the armed / mounted flags, and tells the paperdolls.
    void TakeOff(CItemObj* item) override;

    // ---- after CItemObj::GetScreenAnchor, in slot order ----
    virtual void ComputeAnimRect();
    // Draws the seated picture clipped to clip, or (clip null) hit-tests world point (hitX, hitY);
    // false when the mobile is not seated (the scene's chair module, through the painter).
    virtual bool DrawSitting(const Rect* clip, int32_t hitX, int32_t hitY);
    virtual int32_t GetAnimFrame();  // the action's frame while one plays, else -1
    virtual void ComputeStepOffset();  // sets drawZ
    virtual bool IsGhost() { return graphic == 402 || graphic == 403; }
    virtual void PlayFootstep();
    virtual void SetNotoriety(int32_t value);
    virtual bool IsNotInnocent();
    virtual bool IsNotCriminal();

    int32_t GetNotoriety();
    void Die(uint32_t corpseSerial, int32_t flag);
    // While a sequence is recorded, appends the action's record; otherwise StartAction. (A death and
    // an idle action are never recorded: they start at once.)
    void PlayAnimation(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, int32_t backward,
                       int32_t repeat);
    // Sets the action up and lists the mobile among the animated ones, never recorded (the
    // sequence replay's form).
    void StartAction(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, int32_t backward,
                     int32_t repeat);
    // Ends the action without its end; a sequence the action held moves on (the animated list's
    // Remove).
    int32_t StopAction();
    void IdleAnimation();
    // The worn item of a layer; null outside 0..29.
    CItemObj* Layer(int32_t layer) const;
    // The cell of the list: in front of both cells of a step in progress.
    virtual Point StepListCell();
    // While listed: the light of every worn light source is redrawn where it falls now. Called
    // before and after each frame of a step, since the lights follow their carrier.
    void RefreshAttachedRects();
    Point RangePosition() override;

    // ---- fields ----
    CMobile* nextMobile = nullptr;
    CMobile* prevMobile = nullptr;
    CItemObj* layers[kLayers] = {};
    int32_t stepFramesLeft = 0;
    int32_t frameCounter = 0;
    int32_t running = 0;
    int32_t atRest = 0;
    uint32_t lastMoveTime = 0;
    int32_t warMode = 0;
    StepEntry stepQueue[kStepQueue];
    int16_t prevX = 0, prevY = 0;
    int32_t prevZ = 0;
    int32_t stepCount = 0;
    int32_t stepOffsetX = 0, stepOffsetY = 0;
    int32_t drawZ = 0;
    int32_t mounted = 0;
    int32_t bigDrop = 0;
    int32_t dropAmount = 0;
    int32_t armed = 0;
    int32_t moving = 0;  // a step is being shown
    ActionAnimation anim;
    uint8_t flagged = 0;
    GumpHandle effects;  // first graphical effect attached (the scene's)
    CSequence* sequence = nullptr;  // owned while set: the sequence whose recorded action this plays
    int32_t animRectWords[2] = {};
    int32_t animIndex = -1;
    GumpHandle tradeWindow;
    GumpHandle paperdoll;  // the doll that shows it, closed when the mobile goes
    int32_t notoriety = 0;

  protected:
    CMobile();  // the player's form

  private:
    void Link();
    bool releasingLayers_ = false;  // the destructor releases the worn items: no paperdoll news
};

class CPlayerMobile : public CMobile {
  public:
    static constexpr int32_t kWalkKeys = 5;
    CPlayerMobile(uint32_t serial, uint16_t body, int8_t graphicOffset);
    ~CPlayerMobile() override;

    bool IsPlayer() override { return true; }
    bool IsCulled() override { return !inList; }
    void ComputeStepOffset() override;  // also the view's position
    bool IsNotInnocent() override { return true; }
    bool IsNotCriminal() override { return true; }
    void SetNotoriety(int32_t value) override;
    Point StepListCell() override;

    void AddWalkKey(uint32_t key);
    void SetWalkKey(uint32_t key, int32_t index);
    uint32_t TakeWalkKey();

    int32_t hits = 0, maxHits = 0, mana = 0, maxMana = 0, stamina = 0, maxStamina = 0;
    int32_t strength = -1, dexterity = -1, intelligence = -1;
    uint32_t combatantSerial = 0;  // messages 0x30 / 0x31
    int32_t following = 0;
    uint32_t followSerial = 0;
    int32_t followDX = 0, followDY = 0;
    uint32_t walkKeys[kWalkKeys] = {};
    int32_t stepInProgress = 0;  // the player's own step (the movement code sets it)
};

extern CPlayerMobile* pPlayerObject;

// Server flags of any object (hidden closes a mobile's windows; war mode from 0x40).
void SetServerFlags(CObj* object, uint8_t flags);
int32_t GetFramesPerTile(CMobile* mobile);
// The footstep sounds go here (the sound manager implements it); none installed: silent.
class FootstepSink {
  public:
    virtual ~FootstepSink() = default;
    virtual void Play(int32_t sound) = 0;
    virtual void PlayAt(int32_t sound, int32_t x, int32_t y, int32_t z) = 0;
};
void SetFootstepSink(FootstepSink* sink);

// What a mobile asks of the modules above the world objects; installed once by them (the
// defaults close nothing and release at once).
class MobileHooks {
  public:
    virtual ~MobileHooks() = default;
    // A mobile with an open secure-trade window goes away: the cancel goes to the server (the
    // window is closed by the mobile afterwards).
    virtual void CancelTrade(CMobile* mobile, CGump* tradeWindow) { (void)mobile, (void)tradeWindow; }
    // A mobile goes away: whoever points at it (the game view's highlighted mobile) forgets it.
    virtual void MobileGone(CMobile* mobile) { (void)mobile; }
    // The release of a mobile whose death animation ended; the object manager defers it while
    // one of its lists is being walked.
    virtual void ReleaseObject(CObj* object);
};
void SetMobileHooks(MobileHooks* hooks);  // null: the defaults
MobileHooks& Mobiles();

// The flagged-mobile list (a module above this one) forgets a flagged mobile that goes away; the
// list installs its sink when it is started or takes its first mobile.
class FlaggedMobileSink {
  public:
    virtual ~FlaggedMobileSink() = default;
    virtual void Forget(CMobile* mobile) = 0;
};
void SetFlaggedMobileSink(FlaggedMobileSink* sink);

// The scene's list of mobiles playing an action animation, which steps them each tick. The list
// keeps the mobile's animIndex; Remove answers what the list says of the removal (0 when the
// mobile was not listed) and hands on a sequence the action held (the mobile stops its action
// or goes away). Without an installed list nothing is stepped.
class AnimatedObjectHooks {
  public:
    virtual ~AnimatedObjectHooks() = default;
    virtual void Add(CMobile* mobile) { (void)mobile; }
    virtual int32_t Remove(CMobile* mobile) { return (void)mobile, 0; }
};
void SetAnimatedObjectHooks(AnimatedObjectHooks* hooks);  // null: the defaults
AnimatedObjectHooks& AnimatedMobiles();

// The effect sequence the server is having the client record (null when not recording). While
// one is recorded, CMobile::PlayAnimation appends a record of kind 7 instead of playing.
constexpr int32_t kSequenceMobileAnimation = 7;
// The record of a mobile's action in a sequence (kinds 7 and 16), written by the recorder and
// read by the replay: the mobile's serial (u32le), then action, frame count, repeat count,
// backward, repeat and delay (u16le each).
struct MobileActionRecord {
    static constexpr size_t kBytes = 16;
    uint32_t serial = 0;
    uint16_t action = 0, frameCount = 0, repeatCount = 0, backward = 0, repeat = 0, delay = 0;
    void Write(ByteWriter& w) const;
    // False (out untouched) when the block is shorter than kBytes.
    static bool Read(const uint8_t* data, size_t length, MobileActionRecord& out);
};
CSequence* RecordingSequence();
void SetRecordingSequence(CSequence* sequence);

// The notoriety warning: 1 until any notoriety query meets a value of 100 or more.
bool NotorietyWarning();
void ResetNotorietyWarningForTest();

struct DeathRecord {
    uint32_t corpseSerial = 0;
    uint32_t mobileSerial = 0;  // bit 31 set
    uint32_t direction = 0;
    uint32_t flag = 0;
};
int32_t AddDeathRecord(uint32_t corpseSerial, uint32_t mobileSerial, uint32_t direction, uint32_t flag);
bool IsInDeathTable(uint32_t corpseSerial, uint32_t mobileSerial);
CObj* FindDyingMobileCorpse(uint32_t markedSerial);
void RemoveDeathRecord(uint32_t corpseSerial, uint32_t mobileSerial, bool keep);
const std::vector<DeathRecord>& DeathTable();
void ClearDeathTableForTest();
