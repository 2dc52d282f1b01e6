// The road of character creation, screen by screen: profession, appearance, starting-city map,
// tutorial pages, then the request. Each screen's own module defines its opener and what the
// later screens read of it, so the screens do not reach into each other's classes.
//
// Main thread only. Every screen is held by its handle in Login::state() (profession,
// charCreation, cityMap, tutorial); going back shows the earlier screen's handle again.
#pragma once

namespace Login {

struct CreationRequest;

// profession_gump.cpp: hides the character selection and makes a new profession screen into
// state().profession (from BtnCharSelectNew, the empty-slot double click and 0xA9 without
// characters).
void OpenProfessionScreen();
// profession_gump.cpp: whether the profession screen's advanced choice is set (every city is
// offered then).
bool ProfessionAdvancedChosen();

// char_creation_gump.cpp: the appearance screen, made (or shown again) from the profession
// screen's accept.
void OpenCharCreationScreen();
// char_creation_gump.cpp: writes the appearance screen's choices into the request (sex, hues + 1,
// hair and facial-hair items, facial hair 0 for a female). False when no such screen exists.
bool FillRequestFromAppearance(CreationRequest& request);

// ald_map_gump.cpp: the starting-city map, made from the appearance screen's accept.
void OpenCityMapScreen();

}  // namespace Login
