// World objects: everything the client knows of a thing in the world that is not land. Static
// objects of the statics file and of multis are CObj; what the server announces with a serial
// is a CItemObj or one of its kinds (containers, map items, corpses and, in mobile.h, mobiles).
// Objects belong to the object manager and its pools; the lists they are linked into are
// intrusive, and every object unlinks itself from each of them when it leaves or is released.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/draw_item.h"
#include "world/gump_handle.h"
#include "world/obj_handle.h"

class CContainerObj;
class CMobile;
class CMultiCompList;
class CBigMobComponent;

// Graphics the world code names.
namespace Graphics {
constexpr uint16_t kCorpse = 8198;
constexpr uint16_t kShopStock = 11000;  // a vendor's stock container: ordered by x
constexpr uint16_t kOrderedByY = 4006;  // contents kept highest y first
constexpr uint16_t kSpellbookA = 3834, kSpellbookB = 3643;
constexpr uint16_t kAmountArtA = 654, kAmountArtB = 3821;
}  // namespace Graphics

class CObj : public CDrawItem {
  public:
    // The pool's constructor: while the pool builds a block the fields are left to the taking
    // operation.
    CObj();
    ~CObj() override;

    // ---- CDrawItem ----
    void Release() override;
    bool IsObj() override { return true; }
    bool IsDynamic() override { return false; }
    uint32_t GetTileFlags() override;
    int32_t GetTopZ() override;  // z + height, or z + height / 2 on a bridge
    int32_t GetLowZ() override { return z; }
    int32_t GetZAtDir(int32_t direction) override { return (void)direction, z; }
    void RemoveFromWorld() override;  // the static form: lists and world list, notPlaced
    int32_t ComputeDrawKey() override;  // z, -1 background, +1 with a height
    // Drawn and culled by the scene, through the installed painter (world/scene_painter.h).
    void DrawClip(const Rect& rect) override;
    void ComputeScreenRect() override;
    bool IsCulled() override;

    // ---- the object's own operations, in slot order ----
    virtual bool IsCorpse() { return false; }
    virtual bool IsEquipped() { return false; }
    virtual bool CanLift() { return false; }
    virtual bool IsMap() { return false; }
    virtual bool IsSpellbook() { return false; }
    virtual bool IsMultiComponent() { return (multiFlags & 1) != 0; }
    virtual void SetMultiComponent() { multiFlags |= 1; }
    virtual int32_t GetHeight();  // tile-data height
    virtual int32_t GetAnimId();  // tile-data animation id
    virtual int32_t GetArt();  // art id (0x4000 + ...) or -1 for none
    virtual bool IsPile();
    virtual bool UsesAmountArt();

    // ---- placing and tests ----
    void PlaceInWorld(int32_t x, int32_t y, int32_t z);
    bool IsInRange(int32_t range);
    bool IsInReach();
    bool IsInside(const CContainerObj* container) const;  // any depth; refuses to loop
    const char* GetName();  // into the shared name buffer
    bool IsFlesh() const;
    bool IsBlood() const;
    void SetPersonalLight(int32_t level);

    // ---- overhead texts (the text windows, through the installed ObjectBarks) ----
    GumpHandle AddBark(const char* text, uint16_t hue, uint16_t font, CGump* parentGump, bool persistent);
    GumpHandle ReplaceBark(const char* text, uint16_t hue, uint16_t font, CGump* parentGump);
    void TrimBarks();
    void ClearBarks();
    void DeleteAllBarks();  // every bark, persistent ones too (release, destruction)

    ObjHandle handle() const { return ObjHandle(this); }
    uint32_t handleIndex() const { return handleIndex_; }

    // ---- fields ----
    uint16_t graphic = 0;  // low 14 bits only
    int8_t graphicOffset = 0;  // added for every tile-data and art lookup
    uint16_t amount = 0;
    uint16_t hue = 0;
    CObj* nextWorld = nullptr;  // world-object list, or the parent container's contents
    CObj* prevWorld = nullptr;
    CObj* nextLight = nullptr;
    CObj* prevLight = nullptr;
    CObj* nextAnimated = nullptr;
    CObj* prevAnimated = nullptr;
    CObj* nextFoliage = nullptr;
    CObj* prevFoliage = nullptr;
    CObj* nextMulti = nullptr;
    CObj* prevMulti = nullptr;
    std::vector<GumpHandle> barks;  // oldest first
    uint8_t notPlaced = 1;
    uint8_t inLightList = 0;
    uint8_t inAnimatedList = 0;
    uint8_t inFoliageList = 0;
    uint8_t inMultiList = 0;
    uint8_t direction = 0;  // facing; light id of a light source lying in the world
    int32_t foliageHidden = 0;
    uint8_t multiFlags = 0;  // bit 0: a multi component

    // Set while the pool builds a block: constructors leave the fields to the taking code.
    static bool poolBuilding;

    uint32_t handleIndex_ = 0;  // the object's handle slot (0: none)
};

class CItemObj : public CObj {
  public:
    CItemObj();
    ~CItemObj() override;

    void Release() override;
    bool IsDynamic() override { return true; }
    void RemoveFromWorld() override;
    bool IsEquipped() override;
    bool CanLift() override;

    // After the object's operations: the point over which texts are anchored.
    virtual Point GetScreenAnchor();
    // Where range tests measure the object: its cell; a mobile with queued steps, the last one.
    virtual Point RangePosition() { return {locX, locY}; }

    void AddToContainer(CContainerObj* container, int32_t x, int32_t y, int32_t z);
    // False (logged) when the wearer is this item or lies inside it, or the layer is out of range.
    bool Equip(CMobile* mobile, int32_t layer);
    // The container that holds the item at any depth (the item itself when in the world);
    // stops at a cycle.
    CItemObj* Outermost();

    uint32_t serial = 0;  // bit 0x40000000 for items
    CItemObj* parent = nullptr;  // holding container or wearing mobile
    CItemObj* nextDynamic = nullptr;
    CItemObj* prevDynamic = nullptr;
    GumpHandle window1, window2;  // windows that show this object
    GumpHandle stackWindow;
    std::unique_ptr<CMultiCompList> multiComponents;
    uint8_t serverFlags = 0;  // 0x20 movable, 0x40 war mode, 0x80 hidden
    uint8_t layer = 0;
    int32_t personalLight = 0;
    std::string vendorText;
    uint32_t vendorPrice = 0;  // 32 bits unsigned, as 0x74 sends it
    // The serial index's bookkeeping (WorldObjects): the serial it is filed under, its place in
    // the order of the dynamic-object list and whether it is filed, waiting or neither.
    uint32_t indexedSerial = 0;
    uint64_t linkOrder = 0;
    uint8_t indexState = 0;
};

class CContainerObj : public CItemObj {
  public:
    CContainerObj(uint32_t serial, uint16_t graphic, int8_t graphicOffset);
    ~CContainerObj() override;

    void Release() override { delete this; }
    bool IsContainer() override { return true; }
    bool IsSpellbook() override;

    // Wearing (mobiles answer; other containers wear nothing): whether the item sits in one of
    // the layer slots, and taking it off (layer cleared, armed/mounted flags, paperdolls told).
    virtual bool Wears(const CItemObj* item) const { return (void)item, false; }
    virtual void TakeOff(CItemObj* item) { (void)item; }

    // Release the contents without destroying the container.
    void DeleteContents();

    CObj* contents = nullptr;  // first of the contents list (through the world links)
    GumpHandle containerGump;
    CBigMobComponent* bigMobComponents = nullptr;
    int32_t anchorRowY = 0;  // world-screen y over which texts are anchored
    int32_t cellShift = 0;  // cells the picture reaches to the right (the list's cell shift)
};

struct CoursePin {
    int16_t x = 0, y = 0;
};

class CMapObj : public CItemObj {
  public:
    CMapObj(uint32_t serial, uint16_t graphic, int8_t graphicOffset);
    ~CMapObj() override;
    void Release() override { delete this; }
    bool IsMap() override { return true; }
    // Commands 1 append, 2 insert after index - 1, 3 set, 4 delete, 5 clear; returns the new
    // count (command 3 the pin index; others command - 1).
    int32_t EditPin(int32_t command, int32_t index, int32_t x, int32_t y);

    std::vector<CoursePin> pins;
    int32_t pinCount() const { return int32_t(pins.size()); }
    GumpHandle courseGump;
};

class CCorpse : public CContainerObj {
  public:
    static constexpr int32_t kFirstLayer = 1, kLastLayer = 26;
    CCorpse(uint32_t serial, uint16_t graphic);
    bool IsCorpse() override { return true; }
    // The corpse pose of the body's animation (the scene's mobile module, through the painter).
    void DrawClip(const Rect& rect) override;
    void ComputeScreenRect() override;
    uint32_t GetTileFlags() override { return 0; }
    int32_t GetHeight() override { return 6; }
    int32_t ComputeDrawKey() override { return z + 1; }
    void AddToDrawList() override;
    void RemoveFromDrawList() override;
    // False for a layer outside 1..26.
    bool SetLayerSerial(int32_t layer, uint32_t serial);
    uint32_t LayerSerial(int32_t layer) const;

    uint32_t layerSerials[kLastLayer] = {};  // layers 1..26; the body of the dead is in amount
};

// An extra cell-list piece of a large corpse or mobile: the band of the owner's picture below
// its anchor row that later cells must draw over what they hold.
class CBigMobComponent : public CDrawItem {
  public:
    // Refused without an owner: use Make, which logs and answers null then.
    static CBigMobComponent* Make(int32_t cellX, int32_t cellY, int32_t top, int32_t bottom, CContainerObj* owner);
    ~CBigMobComponent() override;
    void Release() override;
    void DrawClip(const Rect& rect) override;
    bool IsBigMobComponent() override { return true; }
    bool IsCulled() override;

    int32_t bandTop = 0, bandBottom = 0;  // world-screen pixels
    CContainerObj* owner = nullptr;
    CBigMobComponent* nextMobComp = nullptr;
    CBigMobComponent* prevMobComp = nullptr;

  private:
    CBigMobComponent(int32_t cellX, int32_t cellY, int32_t top, int32_t bottom, CContainerObj* owner);
};

// The lists of world objects; the object manager owns them (and the objects in them).
struct WorldLists {
    CObj* worldHead = nullptr;
    CObj* worldTail = nullptr;
    CItemObj* dynamicHead = nullptr;
    CItemObj* dynamicTail = nullptr;
    CMobile* mobileHead = nullptr;
    CObj* lightHead = nullptr;
    CObj* lightTail = nullptr;
    CObj* foliageHead = nullptr;
    CObj* foliageTail = nullptr;
    CObj* multiHead = nullptr;
    CObj* multiTail = nullptr;
    CObj* animatedHead = nullptr;
    int32_t mobileCount = 0;
};
WorldLists& Lists();

namespace WorldObjects {
// The first object of the dynamic-object list with the serial (the player included), or null.
// Answered from a serial index that the list's links keep; the answers are those of a walk of
// the list (debug builds walk it too and report any difference).
CItemObj* FindDynamic(uint32_t serial);
// The list's links tell the index; a serial changed in place is filed again.
void OnLinked(CItemObj* object);
void OnUnlinked(CItemObj* object);
void SerialChanged(CItemObj* object);
}  // namespace WorldObjects

// What the windows that show objects hear when the world changes under them; the window classes
// implement it and install it once (defaults do nothing).
class ObjectWindowHooks {
  public:
    virtual ~ObjectWindowHooks() = default;
    // An item entered or left a container: redraw its place in the container's window(s).
    virtual void ContainerItemEntered(CContainerObj* container, CItemObj* item) { (void)container, (void)item; }
    virtual void ContainerAreaChanged(CContainerObj* container, const Rect& area) { (void)container, (void)area; }
    virtual void SpellbookChanged(CContainerObj* book) { (void)book; }
    // The bulletin board asks for the message of an item put on it.
    virtual void BulletinBoardItem(CContainerObj* board, CItemObj* item) { (void)board, (void)item; }
    // A vendor's stock changed: the buy window of that vendor redraws the offer.
    virtual void VendorItemChanged(CContainerObj* stock, uint32_t serial) { (void)stock, (void)serial; }
    virtual void PaperdollChanged(CMobile* mobile) { (void)mobile; }
    // The server flags of a mobile changed: the status windows that show it redraw whole.
    virtual void MobileFlagsChanged(CMobile* mobile) { (void)mobile; }
    virtual void RefreshRadar() {}
    virtual void InvalidateView() {}

    // The windows the world holds by handle, closed, opened and raised by the window manager.
    // Close the window behind the handle (nothing when it is closed already).
    virtual void CloseWindow(const GumpHandle& window) { (void)window; }
    // Close, one at a time from the top, every top-level window whose owner is the object (with
    // missilesOnly, only the missile effects aimed at it): a closing window may close others.
    virtual void CloseWindowsOf(CObj* owner, bool missilesOnly) { (void)owner, (void)missilesOnly; }
    // The amount window of a lift from a pile; the empty handle when it cannot be opened.
    virtual GumpHandle OpenStackWindow(CItemObj* item) { return (void)item, GumpHandle(); }
    // Raise the window that shows the object; false when none is open.
    virtual bool BringWindowToFront(CObj* object) { return (void)object, false; }
};
void SetObjectWindowHooks(ObjectWindowHooks* hooks);
ObjectWindowHooks& ObjectWindows();

// A text over an object as the object manager keeps it while the object is briefly gone.
struct BarkRecord {
    std::string text;
    bool unicode = false;  // the text is wideText, in language
    std::u16string wideText;
    char language[4] = {};
    uint16_t hue = 0, font = 0;
    uint32_t startTime = 0, lifetime = 0;  // the bark's birth tick and lifetime (ms)
};

// The texts over objects (barks) are windows of the text module, above the world: the module
// implements this and src/app installs it once at start-up. Without one (NoBarks) no text is
// shown and none is kept.
class ObjectBarks {
  public:
    virtual ~ObjectBarks() = default;
    // CObj's overhead-text operations, for the speaker.
    virtual GumpHandle AddBark(CObj* speaker, const char* text, uint16_t hue, uint16_t font, CGump* parentGump,
                               bool persistent) = 0;
    virtual void TrimBarks(CObj* speaker) = 0;
    virtual void ClearBarks(CObj* speaker) = 0;
    virtual void DeleteAllBarks(CObj* speaker) = 0;
    // The speaker moved (a mobile's step): its texts follow it and are restacked.
    virtual void SpeakerMoved(CObj* speaker) = 0;
    // The view moved: every text follows its speaker.
    virtual void StackBarks() = 0;
    // The text behind the handle as a record; false when the handle names no text.
    virtual bool ReadBark(const GumpHandle& bark, BarkRecord* record) = 0;
    // The record over the speaker again, with its birth tick and lifetime, and without a second
    // journal line (it was said once already).
    virtual GumpHandle RestoreBark(CObj* speaker, const BarkRecord& record) = 0;
    // The next text's journal line starts with this speaker's name and ": " (the text over the
    // object shows without it).
    virtual void SetSpeakerName(const char* name) = 0;
};
class NoBarks : public ObjectBarks {
  public:
    GumpHandle AddBark(CObj*, const char*, uint16_t, uint16_t, CGump*, bool) override { return {}; }
    void TrimBarks(CObj*) override {}
    void ClearBarks(CObj*) override {}
    void DeleteAllBarks(CObj*) override {}
    void SpeakerMoved(CObj*) override {}
    void StackBarks() override {}
    bool ReadBark(const GumpHandle&, BarkRecord*) override { return false; }
    GumpHandle RestoreBark(CObj*, const BarkRecord&) override { return {}; }
    void SetSpeakerName(const char*) override {}
};
void SetObjectBarks(ObjectBarks* barks);  // null: NoBarks
ObjectBarks& Barks();

// The item name of a graphic into the shared buffer: the article (singular), the name with its
// "%plural/singular%" parts resolved.
const char* GetItemName(int32_t graphic, bool plural);
bool IsFleshGraphic(int32_t graphic);
bool IsBloodGraphic(int32_t graphic);
// Links an object at the head of the multi-component list.
void AddMultiComp(CObj* object);
