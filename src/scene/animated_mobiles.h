// The animated-object list: the mobiles playing an action animation (a server's animation, an
// idle action, a death), stepped frame by frame once per drawn tick. A death's end finishes the
// death (its record goes, the corpse takes the direction, the mobile is released) after the walk
// of the list, through the world's release, so that nothing is freed under the walk.
#pragma once
#include <cstdint>

class CMobile;
class CSequence;

namespace AnimatedObjects {
// Into the list unless it is in it already (animIndex is then 1; -1 when not listed).
void StartObjectAnimation(CMobile* mobile);
// Ends the action: out of the list, playing cleared, a recorded sequence advanced. 1 when it
// ended a death action (of a mobile other than the player), whose death is then finished.
int32_t StopObjectAnimation(CMobile* mobile, int32_t direction);
// One step of every listed mobile: the delay counter, then a frame forward or back, a repeat,
// the turn of a repeated animation, or the end.
void UpdateAnimations();
int32_t Count();

// Who plays the next record of a sequence whose animation ended or was cut short (the sequence
// replay); it takes the sequence over. None installed: the sequence is dropped.
class SequenceHooks {
  public:
    virtual ~SequenceHooks() = default;
    virtual void PlayNext(CSequence* sequence);
};
void SetSequenceHooks(SequenceHooks* hooks);

// The list as the mobiles' AnimatedObjectHooks, once at start-up. The gump manager's present
// step calls UpdateAnimations.
void Install();
void ResetForTest();
}  // namespace AnimatedObjects
