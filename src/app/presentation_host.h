// The program's presentation host: what presentation (src/core/gfx) calls above it, routed to the
// modules that own it. Installed once at start-up, before the main window builds the frame.
#pragma once

void InstallPresentationHost();
