/*
 * Keeps the state of creatures and characters from construction to release: worn items, notoriety,
 * server flags, death, action animations and footstep sounds. A mobile links itself into the
 * global mobile list when built, and its destructor undoes every tie to windows, animation list,
 * death table and worn items. Actions come in through PlayAnimation, which either appends a record
 * to the sequence being recorded or hands over to StartAction; deaths and idling call StartAction
 * directly. Modules above are reached through replaceable hooks and sinks held in file-level
 * pointers. Dying marks bit 31 of the serial, and the death table ties that marked serial to the
 * corpse until RemoveDeathRecord clears the row.
 */
#include "world/mobile.h"

#include <algorithm>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/text/sequence.h"
#include "platform/clock.h"
#include "world/draw_item.h"
#include "world/intrusive_list.h"
#include "world/tile_data.h"

// Set by the CPlayerMobile constructor and cleared by its destructor, so it is null while there is
// no player; users must test it.
CPlayerMobile* pPlayerObject = nullptr;

namespace {

MobileHooks g_noMobileHooks;
// The two hook pointers are never null, because their setters fall back to the do-nothing
// defaults. The recording and sink pointers below can be null and are tested before use.
MobileHooks* g_mobileHooks = &g_noMobileHooks;
AnimatedObjectHooks g_noAnimated;
AnimatedObjectHooks* g_animated = &g_noAnimated;
CSequence* g_recording = nullptr;
FootstepSink* g_footsteps = nullptr;
FlaggedMobileSink* g_flagged = nullptr;

// One byte for the whole program: set until a notoriety of 100 or more is seen.
uint8_t g_notorietyWarning = 1;

// At most one row per corpse serial, which AddDeathRecord enforces. Row indexes shift when an
// earlier row is removed.
std::vector<DeathRecord> g_deathTable;

constexpr uint8_t kHiddenFlag = 0x80;
constexpr uint8_t kWarModeFlag = 0x40;
// Set in a mobile's serial by Die. Code that must recognise a mobile whether alive or dying masks
// this bit out on both sides of the comparison.
constexpr uint32_t kMarkedBit = 0x80000000u;
constexpr uint32_t kIdleAfterMs = 15000;
constexpr int32_t kIdleMobileLimit = 20;

uint32_t Now() { return platform::GetClock().TickCount(); }

bool IsLightGraphic(uint16_t graphic) {
    return (graphic >= 15874 && graphic <= 15883) || (graphic >= 14612 && graphic <= 14633);
}

// Head insertion into the light-source list, as placing in the world does.
void LinkLightSource(CItemObj* item) {
    // The caller tests inLightList first: inserting an item that is already linked would corrupt
    // the list.
    WorldLists& l = Lists();
    IntrusiveList::PushFront<CObj>(l.lightHead, &l.lightTail, item, &CObj::nextLight, &CObj::prevLight);
    item->inLightList = 1;
    DrawManager::Scene().LightSourceAdded(item);
}

// The wearer chain above a mobile (normally empty) reaches the item: wearing it would make a
// cycle. The walk is bounded so that a cycle already in the data cannot hang it.
bool WearerLiesInside(const CMobile* mobile, const CItemObj* item) {
    int32_t steps = 0;
    for (const CItemObj* p = mobile->parent; p; p = p->parent) {
        if (p == item) return true;
        // Giving up counts as a cycle, so the caller refuses to equip rather than risk building a
        // worse chain.
        if (++steps > 4096) return true;
    }
    return false;
}

bool RunsWithWalkAction19(uint16_t body) {
    switch (body) {
        case 4:
        case 5:
        case 6:
        case 9:
        case 10:
        case 12:
        case 30:
        case 39:
        case 59:
        case 60:
        case 61:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---- hooks ----------------------------------------------------------------------------------

void MobileHooks::ReleaseObject(CObj* object) {
    if (object) object->Release();
}
void SetMobileHooks(MobileHooks* hooks) { g_mobileHooks = hooks ? hooks : &g_noMobileHooks; }
MobileHooks& Mobiles() { return *g_mobileHooks; }
void SetAnimatedObjectHooks(AnimatedObjectHooks* hooks) { g_animated = hooks ? hooks : &g_noAnimated; }
AnimatedObjectHooks& AnimatedMobiles() { return *g_animated; }
CSequence* RecordingSequence() { return g_recording; }
void SetRecordingSequence(CSequence* sequence) { g_recording = sequence; }
void SetFootstepSink(FootstepSink* sink) { g_footsteps = sink; }
void SetFlaggedMobileSink(FlaggedMobileSink* sink) { g_flagged = sink; }

// ---- construction and destruction ---------------------------------------------------------------

CMobile::CMobile() : CContainerObj(0, 0, 0) { Link(); }

CMobile::CMobile(uint32_t serial_, uint16_t body, int8_t graphicOffset_)
    : CContainerObj(serial_, body, graphicOffset_) {
    Link();
}

// Shared by both constructors, so the player is in the mobile list and the count as well. Setting
// lastMoveTime to now keeps a new mobile from idling during its first 15 seconds.
void CMobile::Link() {
    WorldLists& l = Lists();
    IntrusiveList::PushFront<CMobile>(l.mobileHead, nullptr, this, &CMobile::nextMobile, &CMobile::prevMobile);
    animIndex = -1;
    lastMoveTime = Now();
    ++l.mobileCount;
}

// Outside references go first, then the worn items, then the list link and the count. The death
// row is removed with keep set: without it RemoveDeathRecord would look this mobile up and release
// it a second time.
CMobile::~CMobile() {
    RemoveDeathRecord(0, serial, true);
    // Done while the rectangle and the owner's fields are still intact, since the old screen area
    // is marked dirty from them and the big-mobile components point back at this object.
    RemoveFromDrawList();
    if (!IsShutdownSequenceStarted()) {
        AnimatedMobiles().Remove(this);
        animIndex = -1;
    }
    // The list hands a held sequence on; without one (or at shutdown) it goes with the mobile.
    delete sequence;
    sequence = nullptr;
    ObjectWindowHooks& windows = ObjectWindows();
    if (effects.get()) windows.CloseWindow(effects);
    effects.reset();
    // A missile window names the object it is aimed at as its owner.
    windows.CloseWindowsOf(this, true);
    if (CGump* trade = tradeWindow.get()) {
        Mobiles().CancelTrade(this, trade);
        windows.CloseWindow(tradeWindow);
    }
    tradeWindow.reset();
    // Its doll shows nothing once it is gone.
    windows.CloseWindow(paperdoll);
    paperdoll.reset();
    if (flagged && g_flagged) g_flagged->Forget(this);
    // The marked bit is masked on both sides because a mobile that died carries it: serial
    // 0x80001234 still ends a follow of 0x00001234.
    if (pPlayerObject && pPlayerObject != this && pPlayerObject->following &&
        (pPlayerObject->followSerial & ~kMarkedBit) == (serial & ~kMarkedBit)) {
        pPlayerObject->following = 0;
        pPlayerObject->followSerial = 0;
    }
    if (!notPlaced) RemoveFromWorld();

    // Each release below comes back through TakeOff, which reads this flag and then leaves the
    // paperdoll alone.
    releasingLayers_ = true;
    for (int32_t i = 0; i < kLayers; ++i) {
        CItemObj* item = layers[i];
        if (!item) continue;
        item->Release();  // taking it off (RemoveFromWorld) clears the slot
        layers[i] = nullptr;
    }
    armed = mounted = 0;

    WorldLists& l = Lists();
    // The mobile is unlinked before the hook runs, so a hook that walks the mobile list no longer
    // meets it.
    IntrusiveList::Unlink<CMobile>(l.mobileHead, nullptr, this, &CMobile::nextMobile, &CMobile::prevMobile);
    Mobiles().MobileGone(this);
    --l.mobileCount;
}

// Goes through the base's default constructor, which links the mobile before its serial is known;
// the identity is filled in here. Only the low 14 bits of the body are kept, so 0x4190 becomes
// 0x0190, which is 400. A second player is reported but still takes over pPlayerObject.
CPlayerMobile::CPlayerMobile(uint32_t serial_, uint16_t body, int8_t graphicOffset_) {
    serial = serial_;
    graphic = body & 0x3fff;
    graphicOffset = graphicOffset_;
    strength = dexterity = intelligence = -1;
    if (pPlayerObject)
        MVReport::error("CPlayerMobile::CPlayerMobile: a player object exists already (serial 0x%08x).\n",
                        pPlayerObject->serial);
    pPlayerObject = this;
}

CPlayerMobile::~CPlayerMobile() {
    // The test matters when a newer player has already taken the pointer: destroying the older one
    // must not clear it.
    if (pPlayerObject == this) pPlayerObject = nullptr;
}

// ---- worn items ---------------------------------------------------------------------------------

bool CMobile::Wears(const CItemObj* item) const {
    if (!item) return false;
    // Quick path through the item's own layer number, bounded because that number may lie outside
    // the slots. The scan after it finds an item whose layer field no longer matches its slot.
    if (item->layer < kLayers && layers[item->layer] == item) return true;
    return std::find(std::begin(layers), std::end(layers), item) != std::end(layers);
}

// Clears by pointer rather than by the item's layer field, so no slot keeps a stale pointer. The
// flags are derived again from the slots: taking off layer 1 leaves armed set while layer 2 is
// still filled.
void CMobile::TakeOff(CItemObj* item) {
    if (!item) return;
    for (CItemObj*& slot : layers)
        if (slot == item) slot = nullptr;
    armed = (layers[1] || layers[2]) ? 1 : 0;
    mounted = layers[25] ? 1 : 0;
    if (!releasingLayers_) ObjectWindows().PaperdollChanged(this);
}

CItemObj* CMobile::Layer(int32_t layer) const { return layer >= 0 && layer < kLayers ? layers[layer] : nullptr; }

void CMobile::RefreshAttachedRects() {
    if (!inList) return;
    for (CItemObj* item : layers)
        if (item && item->inLightList) DrawManager::Scene().DirtyLightRect(item);
}

// All refusals come before the first change, so a false return leaves item and mobile as they
// were. After that the order is fixed: the item leaves its old place, the slot's previous item
// comes off, and only then are the slot and the links written.
bool CItemObj::Equip(CMobile* mobile, int32_t layer_) {
    if (!mobile) return false;
    if (layer_ < 0 || layer_ >= CMobile::kLayers) {
        MVReport::error("CItemObj::Equip: layer %d of item 0x%08x is outside 0..29; not worn.\n", layer_, serial);
        return false;
    }
    if (static_cast<CItemObj*>(mobile) == this || WearerLiesInside(mobile, this)) {
        MVReport::error("CItemObj::Equip: item 0x%08x would wear itself (mobile 0x%08x); not worn.\n", serial,
                        mobile->serial);
        return false;
    }
    // An item still placed elsewhere leaves first: its links are cleared below, and a list that
    // still held it would be cut.
    if (!notPlaced) RemoveFromWorld();
    // The slot's previous item comes off, so that no item claims a wearer that does not hold it.
    if (CItemObj* previous = mobile->layers[layer_]; previous && previous != this) previous->RemoveFromWorld();

    layer = static_cast<uint8_t>(layer_);
    mobile->layers[layer_] = this;
    parent = mobile;
    // A worn item is reached through its slot, not through the world links, so these must not
    // point into a list it has left.
    nextWorld = prevWorld = nullptr;
    notPlaced = 0;
    if (layer_ == 1 || layer_ == 2) mobile->armed = 1;
    if (layer_ == 25) mobile->mounted = 1;
    // Layer 0 stops here: such an item is worn, but it is not entered as a light source and the
    // paperdoll is not told.
    if (layer_ == 0) return true;
    // An item counts as a light by its tile flag or by its graphic number. The inLightList test
    // prevents a second insertion.
    if (!inLightList && ((GetTileFlags() & TileFlags::LightSource) || IsLightGraphic(graphic))) LinkLightSource(this);
    ObjectWindows().PaperdollChanged(mobile);
    return true;
}

// ---- art, notoriety, flags ------------------------------------------------------------------------

int32_t CMobile::GetArt() {
    static constexpr struct {
        uint16_t body;
        int32_t art;
    } kFigures[] = {
        {5, 24861},   {6, 24858},   {200, 24863}, {201, 24859}, {204, 24868}, {205, 24869}, {211, 24856}, {212, 24862},
        {214, 24857}, {217, 24860}, {225, 24866}, {226, 24864}, {228, 24865}, {238, 24867}, {291, 24870}, {292, 24871},
    };
    for (const auto& f : kFigures)
        if (f.body == graphic) return f.art;
    return -1;
}

int32_t CMobile::GetAnimFrame() { return anim.playing ? anim.frame : -1; }

// A stored value of 100 or more carries the warning on top of the notoriety proper: 103 answers 3
// and clears the program-wide warning byte. The stored value stays as it is, and the queries below
// have the same side effect because they call this.
int32_t CMobile::GetNotoriety() {
    if (notoriety >= 100) g_notorietyWarning = 0;
    return notoriety % 100;
}

bool CMobile::IsNotInnocent() { return GetNotoriety() != 1; }

bool CMobile::IsNotCriminal() {
    const int32_t n = GetNotoriety();
    // False for 4, 5 and 6 only. A stored 104 is reduced to 4 first and so answers false as well.
    return n < 4 || n > 6;
}

void CMobile::SetNotoriety(int32_t value) {
    notoriety = value;
    DirtyScreenRect();
}

// Marks every listed mobile for redrawing, not just this one; the player is in that list too.
void CPlayerMobile::SetNotoriety(int32_t value) {
    notoriety = value;
    for (CMobile* m = Lists().mobileHead; m; m = m->nextMobile) m->DirtyScreenRect();
}

bool NotorietyWarning() { return g_notorietyWarning != 0; }
void ResetNotorietyWarningForTest() { g_notorietyWarning = 1; }

// Windows close only on the change from visible to hidden, and the player's own stay open. That
// test needs the old flags, so the new ones are stored last. For example, 0xC0 on a visible
// creature closes its windows and sets war mode; a ghost never gets war mode.
void SetServerFlags(CObj* object, uint8_t flags) {
    if (!object || !object->IsDynamic()) return;
    auto* item = static_cast<CItemObj*>(object);
    if (object->IsMobile()) {
        auto* mobile = static_cast<CMobile*>(object);
        if (!mobile->IsPlayer() && (flags & kHiddenFlag) && !(mobile->serverFlags & kHiddenFlag))
            ObjectWindows().CloseWindowsOf(mobile, false);
        mobile->warMode = (!mobile->IsGhost() && (flags & kWarModeFlag)) ? 1 : 0;
    }
    item->serverFlags = flags;
}

// ---- death --------------------------------------------------------------------------------------

int32_t AddDeathRecord(uint32_t corpseSerial, uint32_t mobileSerial, uint32_t direction, uint32_t flag) {
    // A corpse already in the table keeps its first row unchanged, and the new mobile serial,
    // direction and flag are dropped.
    for (size_t i = 0; i < g_deathTable.size(); ++i)
        if (g_deathTable[i].corpseSerial == corpseSerial) return int32_t(i);
    g_deathTable.push_back({corpseSerial, mobileSerial, direction, flag});
    return int32_t(g_deathTable.size() - 1);
}

namespace {
// Either serial is enough for a match. Zero means "not given" and matches nothing, so a call with
// two zeros leaves the table alone.
bool Matches(const DeathRecord& r, uint32_t corpseSerial, uint32_t mobileSerial) {
    return (corpseSerial && r.corpseSerial == corpseSerial) || (mobileSerial && r.mobileSerial == mobileSerial);
}
}  // namespace

bool IsInDeathTable(uint32_t corpseSerial, uint32_t mobileSerial) {
    return std::any_of(g_deathTable.begin(), g_deathTable.end(),
                       [&](const DeathRecord& r) { return Matches(r, corpseSerial, mobileSerial); });
}

CObj* FindDyingMobileCorpse(uint32_t markedSerial) {
    if (!markedSerial) return nullptr;
    // Compares the whole serial, so the caller must pass it with bit 31 set, as Die recorded it.
    // The result can also be null when the corpse itself is not found.
    for (const DeathRecord& r : g_deathTable)
        if (r.mobileSerial == markedSerial) return WorldObjects::FindDynamic(r.corpseSerial);
    return nullptr;
}

// Clears the matching rows, turns their corpses to the recorded direction and then, unless keep is
// set, releases the mobile. The release does not depend on a row having matched: a nonzero
// mobileSerial that can be found is enough.
void RemoveDeathRecord(uint32_t corpseSerial, uint32_t mobileSerial, bool keep) {
    // The rows leave the table before anything is re-listed or released: a release runs the
    // mobile's destructor, which comes back here.
    std::vector<DeathRecord> removed;
    auto end = std::remove_if(g_deathTable.begin(), g_deathTable.end(), [&](const DeathRecord& r) {
        if (!Matches(r, corpseSerial, mobileSerial)) return false;
        removed.push_back(r);
        return true;
    });
    g_deathTable.erase(end, g_deathTable.end());

    for (const DeathRecord& r : removed) {
        CItemObj* corpse = WorldObjects::FindDynamic(r.corpseSerial);
        if (!corpse) continue;
        // The low three bits are the facing, and bit 7 is set when the recorded flag is 0.
        // Direction 5 gives 0x85 with flag 0 and 0x05 with flag 1.
        corpse->direction = static_cast<uint8_t>((r.direction & 7) | (r.flag == 0 ? 0x80 : 0));
        // Listing again works out the rectangle, the cell and the bands for the new direction; a
        // corpse that is not listed is left unlisted.
        if (corpse->inList) {
            corpse->RemoveFromDrawList();
            corpse->AddToDrawList();
        }
    }
    if (keep || !mobileSerial) return;
    CItemObj* marked = WorldObjects::FindDynamic(mobileSerial);
    if (!marked) return;
    if (marked->IsPlayer()) {
        // The player object lives until the program or the session ends it.
        MVReport::error("RemoveDeathRecord: the player (0x%08x) is not released.\n", mobileSerial);
        return;
    }
    // Must stay the last step, since the object may be gone when this returns.
    Mobiles().ReleaseObject(marked);
}

const std::vector<DeathRecord>& DeathTable() { return g_deathTable; }
void ClearDeathTableForTest() { g_deathTable.clear(); }

// The serial is marked and the object index told before the row is added, so the table holds the
// marked serial and a later RemoveDeathRecord with it finds both row and mobile. The body range
// and flag choose the action: body 400 with flag 0 plays 0x96 in 5 frames, while bodies 150 to 199
// play 0x88 in 15 frames whatever the flag.
void CMobile::Die(uint32_t corpseSerial, int32_t flag) {
    serial |= kMarkedBit;
    WorldObjects::SerialChanged(this);
    if (corpseSerial) AddDeathRecord(corpseSerial, serial, direction, flag ? 1u : 0u);
    int32_t action = 0, frames = 5;
    if (graphic < 150) {
        action = flag ? 0x82 : 0x83;
    } else if (graphic < 200) {
        action = 0x88;
        frames = 15;
    } else if (graphic < 400) {
        action = flag ? 0x88 : 0x8C;
    } else {
        action = flag ? 0x95 : 0x96;
    }
    // Played even while the server records a sequence: a recorded death would leave the mobile
    // standing, marked, until a replay that may never come.
    StartAction(action, frames, 0, 1, 0, 0);
}

// ---- action animations ----------------------------------------------------------------------------

void MobileActionRecord::Write(ByteWriter& w) const {
    // The field order is part of the format and must match Read. It differs from the parameter
    // order of PlayAnimation, where delay comes before the repeat count.
    w.u32le(serial);
    w.u16le(action);
    w.u16le(frameCount);
    w.u16le(repeatCount);
    w.u16le(backward);
    w.u16le(repeat);
    w.u16le(delay);
}

bool MobileActionRecord::Read(const uint8_t* data, size_t length, MobileActionRecord& out) {
    ByteReader r(data, length);
    // Filled in a local and copied out only once the reader reports no error, so a short block
    // cannot leave the caller's record half written.
    MobileActionRecord m;
    m.serial = r.u32le();
    m.action = r.u16le();
    m.frameCount = r.u16le();
    m.repeatCount = r.u16le();
    m.backward = r.u16le();
    m.repeat = r.u16le();
    m.delay = r.u16le();
    if (r.error()) return false;
    out = m;
    return true;
}

void CMobile::PlayAnimation(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, int32_t backward,
                            int32_t repeat) {
    // While recording, the mobile itself does not change, and an action whose record cannot be
    // kept is reported and dropped, not played. The casts keep the low 16 bits of each value.
    if (CSequence* recording = RecordingSequence()) {
        MobileActionRecord record;
        record.serial = serial;
        record.action = uint16_t(action);
        record.frameCount = uint16_t(frameCount);
        record.repeatCount = uint16_t(repeatCount);
        record.backward = uint16_t(backward);
        record.repeat = uint16_t(repeat);
        record.delay = uint16_t(delay);
        ByteWriter w;
        record.Write(w);
        if (!recording->Append(kSequenceMobileAnimation, w.buffer().data(), w.size()))
            MVReport::error("CMobile::PlayAnimation: the sequence record could not be kept.\n");
        return;
    }
    StartAction(action, frameCount, delay, repeatCount, backward, repeat);
}

// The mobile leaves the draw list before any animation field changes, so that the area of the old
// picture is marked dirty, and returns afterwards with a rectangle for the new one. Restarting the
// clock here also puts off the next idle action.
void CMobile::StartAction(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, int32_t backward,
                          int32_t repeat) {
    lastMoveTime = Now();
    const bool wasListed = inList != 0;
    RemoveFromDrawList();
    anim.action = int16_t(action);
    anim.frameCount = int16_t(frameCount);
    anim.delay = int16_t(delay);
    anim.repeatCount = int16_t(repeatCount);
    anim.backward = int16_t(backward ? 1 : 0);
    anim.repeat = int16_t(repeat ? 1 : 0);
    anim.delayCounter = 0;
    anim.playing = 1;
    // Backward play starts at the last frame and the last repetition: 5 frames with a repeat count
    // of 2 start at frame 4 and position 1.
    if (backward) {
        anim.frame = int16_t(frameCount - 1);
        anim.repeatPosition = int16_t(repeatCount - 1);
    } else {
        anim.frame = 0;
        anim.repeatPosition = 0;
    }
    // A mobile already in the animated list keeps its entry; adding it again would list it twice.
    if (animIndex < 0) AnimatedMobiles().Add(this);
    // The animation must be set up by now, because AddToDrawList ends in PlayFootstep, which reads
    // the action and frame.
    if (wasListed) AddToDrawList();
}

int32_t CMobile::StopAction() {
    if (!anim.playing) return 0;
    anim.playing = 0;
    return AnimatedMobiles().Remove(this);
}

void CMobile::IdleAnimation() {
    if (mounted) return;
    const int32_t mobiles = Lists().mobileCount;
    if (mobiles > kIdleMobileLimit) return;
    // Unsigned subtraction gives the right elapsed time even after the 32-bit tick count wraps.
    if (Now() - lastMoveTime <= kIdleAfterMs) return;
    // Only the results 0 and 1 start an action, and crowding makes them rarer. With 10 mobiles the
    // range is 160, so one call in 80 succeeds on average.
    const uint32_t r = platform::GetRandom().Next() % uint32_t(4 * mobiles + 120);
    if (r > 1) return;
    const bool one = r == 1;
    int32_t action = 0, frames = 5, repeat = 0;
    // Bodies 21 and 5 are exceptions to the range below 150 and have to be tested before it.
    if (graphic == 21) {
        action = one ? 17 : 18;
        repeat = 1;
    } else if (graphic == 5) {
        action = 17;
    } else if (graphic < 150) {
        action = one ? 17 : 18;
    } else if (graphic < 200) {
        action = one ? 3 : 4;
        frames = one ? 15 : 20;
    } else if (graphic < 400) {
        action = one ? 9 : 10;
        frames = one ? 5 : 3;
    } else {
        action = one ? 5 : 6;
        repeat = one ? 1 : 0;
    }
    // The client's own idling is no part of a sequence the server records.
    StartAction(action, frames, 0, 1, 0, repeat);
}

// ---- footsteps ----------------------------------------------------------------------------------

void CMobile::PlayFootstep() {
    // Called each time the mobile enters the draw list. It works out the action and frame being
    // shown, then picks a sound for the frames on which a foot or hoof lands.
    if (graphic >= 1000 || IsGhost() || atRest || (serverFlags & kHiddenFlag)) return;
    int32_t action = 0, frame = 0;
    if (anim.playing) {
        // Drops bit 7 of the action number, so 0x95 is looked up as 21.
        action = anim.action & 0x7f;
        frame = anim.frame;
    } else {
        int32_t frames = 10;
        if (graphic < 200) {
            action = running && RunsWithWalkAction19(graphic) ? 19 : 0;
        } else if (graphic < 400) {
            action = running ? 1 : 0;
            frames = 5;
        } else if (mounted) {
            action = running ? 24 : 23;
            frames = 5;
        } else if (IsPlayer() && atRest) {
            action = 7;
            frames = 1;
        } else {
            // Carrying a light source in the first hand walks with the other pair of actions.
            CItemObj* hand = layers[1];
            const bool lit = hand && (hand->GetTileFlags() & TileFlags::LightSource);
            action = running ? (lit ? 6 : 4) : (lit ? 2 : 0);
        }
        // The cycle is one shorter than the frame count: with 10 frames, counter 10 gives frame 1.
        // The unsigned casts keep a negative counter from giving a negative frame, and a single
        // frame avoids a division by zero.
        frame = frames > 1 ? int32_t(uint32_t(frameCounter) % uint32_t(frames - 1)) : 0;
    }
    if (graphic < 400 || !g_settings.Footsteps || !g_footsteps) return;
    int32_t sound = 0;
    if ((action >= 0 && action <= 7) || action == 23) {
        // A figure on foot sounds on frames 1 and 6. Action 23 taken from the walk state runs
        // through frames 0 to 3 only, so there it sounds just on frame 1.
        sound = frame == 1 ? 299 : frame == 6 ? 300 : 0;
    } else if (action == 24) {
        sound = frame == 1 ? 297 : frame == 3 ? 298 : 0;
    }
    if (!sound) return;
    if (IsPlayer())
        g_footsteps->Play(sound);
    else
        g_footsteps->PlayAt(sound, locX, locY, z);
}

int32_t GetFramesPerTile(CMobile* mobile) {
    if (!mobile) return GraphicManager::StepFrames{}.walk;
    const GraphicManager::StepFrames f = GraphicManager::stepFrames(mobile->graphic);
    // A big drop takes precedence over running and adds 2 frames for every full 11 units: an
    // amount of 25 adds 4 to the walk count.
    if (mobile->bigDrop) return f.walk + (mobile->dropAmount / 11) * 2;
    return mobile->running ? f.run : f.walk;
}

// ---- stepping -----------------------------------------------------------------------------------

// ComputeStepOffset of both classes lives with the walk's cell rules (walk_surfaces.cpp for
// mobiles, player_movement.cpp for the player, whose step the walk state holds).

// ---- walk keys ----------------------------------------------------------------------------------

void CPlayerMobile::AddWalkKey(uint32_t key) {
    // Zero marks an empty slot, so a key of 0 cannot be stored. When all the slots are full the
    // new key is dropped without a report.
    for (uint32_t& slot : walkKeys)
        if (slot == 0) {
            slot = key;
            return;
        }
}

void CPlayerMobile::SetWalkKey(uint32_t key, int32_t index) {
    // Overwrites whatever the slot holds, and a key of 0 empties it. An index out of range is
    // ignored.
    if (index >= 0 && index < kWalkKeys) walkKeys[index] = key;
}

uint32_t CPlayerMobile::TakeWalkKey() {
    // Keys are taken in slot order, each only once. 0 means that none is left, so the caller must
    // not treat it as a key.
    for (uint32_t& slot : walkKeys)
        if (slot != 0) {
            const uint32_t key = slot;
            slot = 0;
            return key;
        }
    return 0;
}

Point CMobile::RangePosition() {
    // With steps waiting, the position is where the last of them ends: for a count of 3 that is
    // entry 2. The upper bound keeps a bad count from reading past the queue and falls back to the
    // current position.
    if (stepCount > 0 && stepCount <= kStepQueue) return {stepQueue[stepCount - 1].x, stepQueue[stepCount - 1].y};
    return {locX, locY};
}
