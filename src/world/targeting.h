// The targeting flag: on while the player is asked to pick a target (the target cursor shows).
#pragma once

bool IsTargeting();
void EnterTargetMode();
void LeaveTargetMode();
// Escape while targeting: the target is cancelled and target mode ends.
void CancelTarget();
