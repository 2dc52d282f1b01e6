// The intro movie at start and from the replay-intro button: "music/intro.wve" through the movie
// player in the main window's frame buffer (music and the software cursor off, the window kept as
// it is), or the fall-back "music/intro.avi" when that file is missing. A key, a mouse button or
// the window's restore ends it; a quit ends it too and is posted again for the main loop.
//
// Main thread only (the movie's sound runs on the player's feeder thread).
#pragma once
#include <cstdint>

namespace movie {
struct MovieOptions;
}

void PlayIntroMovie();
// The player's abort callback, called after each frame: 1 ends the movie.
int IntroMessagePump();

// While the intro plays, the frames it has passed and the number (from 0) of the last one put on
// the screen, which stands behind when late frames were passed unshown (0 otherwise); how many
// intros have ended.
uint32_t IntroMovieFrame();
uint32_t IntroMovieFrameOnScreen();
uint32_t IntroMoviesEnded();
// The record of the last playback (tests).
const movie::MovieOptions& IntroMovieOptions();

// What runs on each call of the pump once the frame is shown: the unattended driver's input
// script, when it plays the intro. Null: nothing.
using IntroPumpHook = void (*)();
void SetIntroPumpHook(IntroPumpHook hook);
