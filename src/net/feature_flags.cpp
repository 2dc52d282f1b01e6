/*
 * Keeps the last word set; each set replaces all bits.
 */
#include "net/feature_flags.h"

namespace {
uint16_t g_featureFlags = 0;
}

void SetFeatureFlags(uint16_t flags) { g_featureFlags = flags; }
uint16_t GetFeatureFlags() { return g_featureFlags; }
