#include "world/player_movement.h"

void UpdatePlayerStep() {}
