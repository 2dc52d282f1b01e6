// The player's walking with step prediction.
#pragma once

// The player's step of one game tick.
void UpdatePlayerStep();
