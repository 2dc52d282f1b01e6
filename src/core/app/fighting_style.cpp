/*
 * Hands out one shared, mutable record, built on the first call.
 */
#include "core/app/fighting_style.h"

FightingStyleValues& FightingStyle() {
    static FightingStyleValues values;
    return values;
}
