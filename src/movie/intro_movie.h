// The intro movie at start.
#pragma once

void PlayIntroMovie();
