// The modifier keys as last heard from the keyboard: the game view asks for Alt and Ctrl at a
// click (Alt+click follows). Fed by the main window's key messages; main thread only.
#pragma once
#include "gumps/gump_mouse.h"  // KeyModifiers
#include "platform/keyboard.h"

KeyModifiers HeldModifiers();
// Every key message (down or up) carries the modifier state at its time.
void NoteKeyModifiers(const platform::KeyEvent& key);
void ResetKeyModifiersForTest();
