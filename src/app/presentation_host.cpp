#include "app/presentation_host.h"

#include "core/gfx/presentation.h"

namespace {

// The cursor frame hooks, the view buffer's invalidation, the gump manager's draw context and the
// in-game flag belong to modules still to come (mouse manager, scrolling view buffer, gump
// manager, login state); until each exists its call keeps presentation's default, and the
// override goes here when it does.
class AppPresentationHost final : public PresentationHost {};

AppPresentationHost g_host;

}  // namespace

void InstallPresentationHost() { SetPresentationHost(&g_host); }
