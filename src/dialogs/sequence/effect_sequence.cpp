/*
 * Plays a recorded list of effects, sounds and mobile actions back, one record after another.
 * PlayRecording detaches the current recording, and Run plays its records until one is held by an
 * effect window or a mobile. When that holder ends, a hook puts the sequence into g_queued, and
 * PlayFinished moves it to the next record, the next repetition or its deletion. A sequence thus
 * has one keeper at a time, the recorder, a holder or the queue, while g_live merely lists it.
 * Install has to set the hooks before a replay, and PlayFinished must be called regularly, or held
 * sequences do not move on.
 */
#include "dialogs/sequence/effect_sequence.h"

#include <algorithm>
#include <vector>

#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "gumps/gump.h"
#include "gumps/missile_gump.h"
#include "scene/animated_mobiles.h"
#include "world/mobile.h"
#include "world/object_manager.h"

namespace SequenceReplay {
namespace {

// A sequence made here: it knows whether it was ended while a holder kept it, and it leaves the
// list of live sequences when it is deleted, whoever deletes it.
class ReplaySequence final : public CSequence {
  public:
    ReplaySequence();
    ~ReplaySequence() override;
    // Set by EndAll for a sequence still held elsewhere; it is deleted when it is next handed back
    // here.
    bool ended = false;
};

// Not owning. It also serves to tell sequences made here from others, and BeginRecording checks
// its size against kLiveLimit.
std::vector<ReplaySequence*> g_live;
std::vector<CSequence*> g_queued;  // owned: holders that ended, waiting for PlayFinished

ReplaySequence::ReplaySequence() {
    recordLimit = kRecordLimit;
    g_live.push_back(this);
}

ReplaySequence::~ReplaySequence() {
    auto it = std::find(g_live.begin(), g_live.end(), this);
    if (it != g_live.end()) g_live.erase(it);
}

ReplaySequence* Find(CSequence* s) {
    // Compares addresses and does not read through s; a sequence from elsewhere gives null and so
    // does not count as ended.
    for (ReplaySequence* r : g_live)
        if (static_cast<CSequence*>(r) == s) return r;
    return nullptr;
}

bool Ended(CSequence* s) {
    const ReplaySequence* r = Find(s);
    return r && r->ended;
}

// With kHeld a window or mobile keeps the sequence and the loop in Run stops. The others go on to
// the next record: kDone needs no waiting, kGone lacks its object or finds it busy, and kBad
// cannot be read and is counted for the report.
enum class Outcome { kHeld, kDone, kGone, kBad };

// The recorded location: x and y as they came (unsigned), z signed.
EffectPoint ReadPoint(ByteReader& r) {
    EffectPoint p;
    p.x = r.u16le();
    p.y = r.u16le();
    p.z = r.s16le();
    return p;
}

// The object of a recorded serial when it is still in the world.
CObj* Lookup(uint32_t serial) { return serial ? CObjectManager::FindObject(serial) : nullptr; }

// The effect of an effect record, made with the window's own constructors (CreateEffect would
// record it again while a new recording runs). Null with outcome set when the record is skipped.
CMissileGump* MakeEffect(int32_t kind, ByteReader& r, Outcome& outcome) {
    // A hued kind has the plain kind's layout with a hue and a render mode appended, so both share
    // the switch below.
    const bool hued = kind >= EffectRecord::kHuedOffset;
    const int32_t plain = hued ? kind - EffectRecord::kHuedOffset : kind;
    uint16_t graphic = 0;
    EffectPoint from, to;
    uint32_t source = 0, target = 0;
    uint8_t b[4] = {};
    // This switch only reads. Stationary effects carry the place or object before the graphic and
    // end with four bytes; moving ones start with the graphic and end with three. Lightning has
    // just a serial.
    switch (plain) {
        case EffectRecord::kAtLocation:
            from = ReadPoint(r);
            graphic = r.u16le();
            r.bytes(b, 4);
            break;
        case EffectRecord::kOnObject:
            source = r.u32le();
            graphic = r.u16le();
            r.bytes(b, 4);
            break;
        case EffectRecord::kLightning:
            source = r.u32le();
            break;
        case EffectRecord::kLocToLoc:
            graphic = r.u16le();
            from = ReadPoint(r);
            to = ReadPoint(r);
            r.bytes(b, 3);
            break;
        case EffectRecord::kLocToObj:
            graphic = r.u16le();
            from = ReadPoint(r);
            target = r.u32le();
            r.bytes(b, 3);
            break;
        case EffectRecord::kObjToLoc:
            graphic = r.u16le();
            source = r.u32le();
            to = ReadPoint(r);
            r.bytes(b, 3);
            break;
        case EffectRecord::kObjToObj:
            graphic = r.u16le();
            source = r.u32le();
            target = r.u32le();
            r.bytes(b, 3);
            break;
        default:
            outcome = Outcome::kBad;
            return nullptr;
    }
    EffectHue hue;
    if (hued) {
        hue.hue = r.u32le();
        hue.renderMode = r.u32le();
    }
    // One check covers the reads above, and it comes before the lookups, so serials from a short
    // record are not used.
    if (r.error()) {
        outcome = Outcome::kBad;
        return nullptr;
    }
    const bool needsSource = plain == EffectRecord::kOnObject || plain == EffectRecord::kLightning ||
                             plain == EffectRecord::kObjToLoc || plain == EffectRecord::kObjToObj;
    const bool needsTarget = plain == EffectRecord::kLocToObj || plain == EffectRecord::kObjToObj;
    CObj* sourceObject = needsSource ? Lookup(source) : nullptr;
    CObj* targetObject = needsTarget ? Lookup(target) : nullptr;
    if ((needsSource && !sourceObject) || (needsTarget && !targetObject)) {
        outcome = Outcome::kGone;
        return nullptr;
    }
    switch (plain) {
        case EffectRecord::kAtLocation:
            return new CMissileGump(EffectAt{}, from, graphic, b[0], b[1], b[2], b[3], hue);
        case EffectRecord::kOnObject:
            return new CMissileGump(EffectOn{}, sourceObject, graphic, b[0], b[1], b[2], b[3], hue);
        case EffectRecord::kLightning:
            return new CMissileGump(EffectLightning{}, sourceObject, hue);
        case EffectRecord::kLocToLoc:
            return new CMissileGump(from, to, graphic, b[0], b[1], b[2], hue);
        case EffectRecord::kLocToObj:
            return new CMissileGump(from, targetObject, graphic, b[0], b[1], b[2], hue);
        case EffectRecord::kObjToLoc:
            return new CMissileGump(sourceObject, to, graphic, b[0], b[1], b[2], hue);
        // Just kObjToObj is left here: unknown kinds already returned from the first switch.
        default:
            return new CMissileGump(sourceObject, targetObject, graphic, b[0], b[1], b[2], hue);
    }
}

Outcome PlayAction(CSequence* s, const CSequence::Node& n) {
    MobileActionRecord a;
    if (!MobileActionRecord::Read(n.data.get(), n.length, a)) return Outcome::kBad;
    CObj* o = Lookup(a.serial);
    if (!o || !o->IsMobile()) return Outcome::kGone;
    auto* m = static_cast<CMobile*>(o);
    // Another replay's action holds this mobile: this record is passed over rather than taking
    // the mobile (and its sequence) from the other.
    if (m->sequence) return Outcome::kGone;
    m->StartAction(a.action, a.frameCount, a.delay, a.repeatCount, a.backward, a.repeat);
    // Without a list entry nothing would hand the sequence back, so holding it here would stall
    // the replay.
    if (m->animIndex == -1) return Outcome::kDone;  // no animated list to hold it
    m->sequence = s;
    return Outcome::kHeld;
}

Outcome PlaySound(const CSequence::Node& n) {
    ByteReader r(n.data.get(), n.length);
    const uint16_t sound = r.u16le();
    const uint16_t x = r.u16le(), y = r.u16le();
    const int16_t z = r.s16le();
    if (r.error()) return Outcome::kBad;
    SoundManager::PlayAt(sound, x, y, z, 1.0f, 0, 0, 0);
    // A sound holds nothing, so the next record starts at once without waiting for it to end.
    return Outcome::kDone;
}

Outcome Play(CSequence* s, const CSequence::Node& n) {
    const int32_t kind = n.key;
    if (kind == kSequenceMobileAnimation || kind == kActionRecord) return PlayAction(s, n);
    if (kind == kSoundRecord) return PlaySound(n);
    if (kind < 0 || kind > kLastKind) return Outcome::kBad;
    ByteReader r(n.data.get(), n.length);
    Outcome outcome = Outcome::kDone;
    CMissileGump* e = MakeEffect(kind, r, outcome);
    if (!e) return outcome;
    CGumpManager::AddGump(e);
    e->sequence = s;
    return Outcome::kHeld;
}

// Next record, next repetition, or the end (false: the sequence is deleted).
bool Step(CSequence* s) {
    const CSequence::Node* n = s->currentRecord;
    if (n && n->next) {
        s->currentRecord = n->next.get();
        return true;
    }
    // The count includes the pass that just ended: 3 drops to 2, then to 1, and the third pass
    // ends in deletion. After false the caller must not touch s.
    if (s->repeatCount <= 1) {
        delete s;
        return false;
    }
    --s->repeatCount;
    s->currentRecord = s->first();
    return true;
}

// From the current record on, until one is held or the sequence is gone.
void Run(CSequence* s) {
    if (Ended(s)) {
        delete s;
        return;
    }
    // Kept in locals because Step may delete the sequence, and its records with it, before the
    // report below.
    size_t bad = 0;
    int32_t badKind = 0;
    for (;;) {
        const CSequence::Node* n = s->currentRecord;
        if (!n) {
            delete s;
            break;
        }
        const Outcome o = Play(s, *n);
        if (o == Outcome::kHeld) break;
        if (o == Outcome::kBad) ++bad, badKind = n->key;
        if (!Step(s)) break;
    }
    if (bad)
        MVReport::error("CSequence::PlayRecord: %zu records skipped (short or of an unknown kind, last kind %d).\n",
                        bad, int(badKind));
}

// Called from the hooks when a holder is done with the sequence. It plays nothing itself;
// PlayFinished goes on with it later.
void Queue(CSequence* s) {
    if (!s) return;
    // Every window is going (shutdown, tests): nothing is played any more.
    if (CGumpManager::TearingDown() || Ended(s)) {
        delete s;
        return;
    }
    g_queued.push_back(s);
}

class Hooks final : public EffectSequenceHooks, public AnimatedObjects::SequenceHooks {
  public:
    void EffectFinished(CSequence* sequence) override { Queue(sequence); }
    void PlayNext(CSequence* sequence) override { Queue(sequence); }
};
Hooks g_hooks;

}  // namespace

bool BeginRecording() {
    if (RecordingSequence()) return false;
    if (g_live.size() >= kLiveLimit) {
        MVReport::error("Sequence: %zu sequences are playing; no new recording.\n", g_live.size());
        return false;
    }
    SetRecordingSequence(new ReplaySequence);
    return true;
}

bool Recording() { return RecordingSequence() != nullptr; }

bool PlayRecording(uint8_t repeats) {
    CSequence* s = RecordingSequence();
    if (!s) return false;
    // Detached before anything plays, since Run may delete the sequence and the recorder would be
    // left with a dangling pointer.
    SetRecordingSequence(nullptr);
    s->repeatCount = repeats;
    // An empty recording or zero repeats is dropped but still answers true: the result tells
    // whether a recording existed.
    if (!s->first() || repeats == 0) {
        delete s;
        return true;
    }
    PlayRecord(s, s->first());
    return true;
}

// Takes over the sequence, which may be deleted before this returns; a null node deletes it at
// once.
void PlayRecord(CSequence* sequence, const CSequence::Node* node) {
    if (!sequence) return;
    sequence->currentRecord = node;
    Run(sequence);
}

void PlayNext(CSequence* sequence) {
    if (!sequence) return;
    if (Ended(sequence)) {
        delete sequence;
        return;
    }
    if (Step(sequence)) Run(sequence);
}

void PlayFinished() {
    std::vector<CSequence*> ready;
    // Swapped out first, because playing can queue sequences again; those wait for the next call
    // and leave the walked list unchanged.
    ready.swap(g_queued);
    for (CSequence* s : ready) PlayNext(s);
}

void EndAll() {
    if (CSequence* recording = RecordingSequence()) {
        SetRecordingSequence(nullptr);
        delete recording;
    }
    std::vector<CSequence*> queued;
    queued.swap(g_queued);
    for (CSequence* s : queued) delete s;
    // Marked, not deleted, because an effect or mobile may still point to them. This comes last,
    // since the deletions above take their own sequences out of g_live.
    for (ReplaySequence* r : g_live) r->ended = true;
}

size_t LiveCount() { return g_live.size(); }
size_t QueuedCount() { return g_queued.size(); }

void Install() {
    SetEffectSequenceHooks(&g_hooks);
    AnimatedObjects::SetSequenceHooks(&g_hooks);
}

void Uninstall() {
    EndAll();
    SetEffectSequenceHooks(nullptr);
    AnimatedObjects::SetSequenceHooks(nullptr);
}

}  // namespace SequenceReplay
