// The program's presentation host: what presentation (src/core/gfx) calls above it, routed to the
// modules that own it, and the graphic manager's overlay (the gumps drawn over the scene).
// Installed once at start-up, before the main window builds the frame.
#pragma once

void InstallPresentationHost();
