/*
 * Holds the one shared settings object, which starts with the header's defaults.
 */
#include "core/config.h"

Settings g_settings;
