// The weather's particles as windows: the sink that the program installs for the weather (the
// particle windows of the gump module, the system line of the text services).
#pragma once

void InstallWeatherParticles();
