#include "scene/animated_mobiles.h"

#include <algorithm>
#include <vector>

#include "core/text/sequence.h"
#include "world/mobile.h"
#include "world/obj_handle.h"

namespace AnimatedObjects {
namespace {

constexpr int32_t kDeathBit = 0x80;

// The list in order of joining. During a walk a leaving mobile's entry is only emptied (the walk
// goes by index), and the empty entries are dropped after it.
std::vector<CMobile*> g_list;
int32_t g_walking = 0;
SequenceHooks g_noSequences;
SequenceHooks* g_sequences = &g_noSequences;
// Deaths that ended during the walk, finished after it.
std::vector<uint32_t> g_endedDeaths;

bool Unlink(CMobile* m) {
    auto it = std::find(g_list.begin(), g_list.end(), m);
    if (it == g_list.end()) return false;
    if (g_walking)
        *it = nullptr;
    else
        g_list.erase(it);
    return true;
}

void Relist(CMobile* m) {
    if (!m->inList) return;
    m->RemoveFromDrawList();
    m->AddToDrawList();
}

void FinishDeath(uint32_t markedSerial) {
    // The keep flag is 0: the marked mobile is released (through the world's release).
    RemoveDeathRecord(0, markedSerial, false);
}

void Step(CMobile* m) {
    ActionAnimation& a = m->anim;
    a.delayCounter = 0;
    if (!a.backward) {
        if (a.frame < a.frameCount - 1) {
            ++a.frame;
        } else if (a.repeatPosition + 1 != a.repeatCount) {
            ++a.repeatPosition;
            a.frame = 0;
        } else if (a.repeat) {
            a.repeat = 0;
            a.backward = 1;
            --a.frame;
        } else {
            StopObjectAnimation(m, 0);
            return;
        }
    } else {
        if (a.frame != 0 && a.frame <= a.frameCount) {
            --a.frame;
        } else if (a.repeatPosition != 0) {
            --a.repeatPosition;
            a.frame = int16_t(a.frameCount - 1);
        } else if (a.repeat) {
            a.repeat = 0;
            a.backward = 0;
            ++a.frame;
        } else {
            StopObjectAnimation(m, 0);
            return;
        }
    }
    Relist(m);
}

class ListHooks final : public AnimatedObjectHooks {
  public:
    void Add(CMobile* mobile) override { StartObjectAnimation(mobile); }
    // Leaving without an end (the mobile stops its action or goes away): no death is finished,
    // but a sequence the action held moves on (the replay plays its next record later, never
    // inside the mobile's release).
    int32_t Remove(CMobile* mobile) override {
        if (!mobile) return 0;
        if (CSequence* s = mobile->sequence) {
            mobile->sequence = nullptr;
            g_sequences->PlayNext(s);
        }
        if (!Unlink(mobile)) return 0;
        mobile->animIndex = -1;
        return 1;
    }
};
ListHooks g_listHooks;

}  // namespace

void StartObjectAnimation(CMobile* m) {
    if (!m || m->animIndex != -1) return;
    g_list.push_back(m);
    m->animIndex = 1;
}

int32_t StopObjectAnimation(CMobile* m, int32_t direction) {
    (void)direction;  // the keep flag of the death's end is 0 whatever the caller's direction
    if (!m) return 0;
    if (m->animIndex != -1) {
        m->anim.playing = 0;
        Relist(m);
        // Out of the list before the sequence plays on: its next record may start this mobile again.
        Unlink(m);
        m->animIndex = -1;
        if (CSequence* s = m->sequence) {
            m->sequence = nullptr;
            g_sequences->PlayNext(s);
        }
    }
    if (!(m->anim.action & kDeathBit) || m->IsPlayer()) return 0;
    if (g_walking)
        g_endedDeaths.push_back(m->serial);
    else
        FinishDeath(m->serial);
    return 1;
}

void UpdateAnimations() {
    ++g_walking;
    // Mobiles that join during the walk are stepped from the next tick on.
    const size_t n = g_list.size();
    for (size_t i = 0; i < n && i < g_list.size(); ++i) {
        CMobile* m = g_list[i];
        if (!m) continue;
        const int16_t c = m->anim.delayCounter;
        m->anim.delayCounter = int16_t(c + 1);
        if (m->anim.delay < c) Step(m);
    }
    if (--g_walking == 0) {
        g_list.erase(std::remove(g_list.begin(), g_list.end(), nullptr), g_list.end());
        std::vector<uint32_t> ended;
        ended.swap(g_endedDeaths);
        for (uint32_t serial : ended) FinishDeath(serial);
    }
}

int32_t Count() {
    return int32_t(std::count_if(g_list.begin(), g_list.end(), [](CMobile* m) { return m; }));
}

void SequenceHooks::PlayNext(CSequence* sequence) { delete sequence; }
void SetSequenceHooks(SequenceHooks* hooks) { g_sequences = hooks ? hooks : &g_noSequences; }

void Install() { SetAnimatedObjectHooks(&g_listHooks); }

void ResetForTest() {
    for (CMobile* m : g_list)
        if (m) m->animIndex = -1;
    g_list.clear();
    g_endedDeaths.clear();
    g_walking = 0;
}

}  // namespace AnimatedObjects
