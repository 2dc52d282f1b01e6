/*
 * Keeps the latest modifier state in one static, overwritten whole by each key message noted.
 */
#include "input/key_modifiers.h"

namespace {
KeyModifiers g_held;
}  // namespace

KeyModifiers HeldModifiers() { return g_held; }

void NoteKeyModifiers(const platform::KeyEvent& key) { g_held = {key.ctrl, key.shift, key.alt}; }

void ResetKeyModifiersForTest() { g_held = {}; }
