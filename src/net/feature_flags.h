// The feature word of the server's feature message: only bit 0 counts (it enables the chat
// button of the paperdoll). 0 until the server sends it.
#pragma once
#include <cstdint>

void SetFeatureFlags(uint16_t flags);
uint16_t GetFeatureFlags();
