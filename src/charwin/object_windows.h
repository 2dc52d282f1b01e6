// What the item and character windows hear: the world's changes under them (ObjectWindowHooks of
// world/obj.h, over the window manager's closing and raising of gumps/object_window_gumps.h) and
// the gump manager's per-tick and per-kind calls into them (GumpManagerHooks of gumps/gump.h). Installed once at start-up, after the gump manager has started; the manager
// hooks installed before are kept and asked for everything these windows do not answer.
#pragma once

class GumpManagerHooks;
class ObjectWindowHooks;

void InstallObjectWindows();
// The item and character windows as the window factory makes them (gumps/window_factory.h):
// OpenGump's paperdoll, shop, stack amount and radar, the container, the status window and the
// quest pointer. Once at start-up.
void RegisterObjectWindows();
// Those entries taken out again (tests).
void RemoveObjectWindows();
// The lift's windows alone (the amount window's capture, the held item's picture); part of the above.
void InstallLiftWindows();
// The installed implementations (for tests that call them directly).
ObjectWindowHooks& ObjectWindowsImpl();
GumpManagerHooks& WindowManagerHooksImpl();
