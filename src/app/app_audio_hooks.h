// The audio's view of the world: the listener of the placed sounds and the music (the player's
// cell, tile distances, war mode) and the footstep sounds of the mobiles.
#pragma once

void InstallAudioHooks();
