// The intro's fall-back player for "music/intro.avi", over FFmpeg's libraries: demuxing by our own
// reader over the file layer, whitelisted codecs, scaling to the client's 5-5-5 frame and the sound
// onto the audio device.
#pragma once

// Plays the fall-back movie in the main window until it ends, a key or the left button ends it, or
// the program is asked to quit (the quit is posted again). Returns false when there was nothing
// playable (logged).
bool PlayIntroAvi();
