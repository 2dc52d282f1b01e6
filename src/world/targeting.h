// The targeting state: on while the player is asked to pick a target (the target cursor shows),
// with the request's type, cursor id and flag and the reply function that gets the pick.
#pragma once
#include <cstdint>

class CDrawItem;

bool IsTargeting();
void EnterTargetMode();
void LeaveTargetMode();
// Escape while targeting: the target is cancelled and target mode ends.
void CancelTarget();

// Called with the draw item the player picked in the game view, or null. Server requests and
// typed commands install their own; a new request replaces the old one.
using TargetReply = void (*)(CDrawItem* picked);
void SetTargetReply(TargetReply reply);
TargetReply GetTargetReply();
struct TargetRequest {
    uint8_t type = 0;  // 1: a cell may be picked (land counts)
    uint32_t cursorId = 0;
    uint8_t flag = 0;  // 1 harmful, 2 beneficial (the notoriety confirmations)
};
TargetRequest& CurrentTargetRequest();
