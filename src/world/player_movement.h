// The player's walking with step prediction.
//
// So far a request goes straight out as a walk message: the step queue, the local walk test and
// the acknowledgements come with the rest of the walking.
#pragma once
#include <cstdint>

// The player's step of one game tick.
void UpdatePlayerStep();

// One step: direction code 1 to 8 (the direction is (code - 1) & 7, so screen directions 0 to 7,
// 0 up and clockwise, give the world direction of that screen direction), run 0 or 1. Nonzero
// when the walk message went out (refused without a game connection).
int RequestWalk(int code, int run, int check);
// The keyboard's entry: a walking key of the speech line. Ctrl held at the press runs.
int RequestWalkByKey(int direction, uint32_t keyFlags, bool ctrlHeld);
// The walk state of a login or a world reset: the next request carries sequence 0.
void ResetWalkState();
