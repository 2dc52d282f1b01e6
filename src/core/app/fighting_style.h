// The player's fighting style settings: the style and its two values, sent with every war-mode
// request and set by the server's war-mode message and the fighting style window. They travel as
// one byte each; style 4 is the value before any choice.
#pragma once
#include <cstdint>

struct FightingStyleValues {
    uint8_t style = 4;  // 1 the first style, 0 the second (as the window sends them)
    uint8_t valueA = 0, valueB = 0;  // 0..100
};
FightingStyleValues& FightingStyle();
