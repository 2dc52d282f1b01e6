#include "dialogs/text/text_windows.h"

#include "dialogs/text/bark_gump.h"
#include "dialogs/text/death_menu_gump.h"
#include "scene/death_fade.h"
#include "scene/view_buffer.h"

namespace {

class DeathWindows final : public DeathFade::DeathFadeWindows {
  public:
    void ShowDeadText() override {
        // The gump list owns it.
        auto* bark = new CBarkGump(nullptr, DeathFade::kDeadText, DeathFade::kDeadTextHue, DeathFade::kDeadTextFont,
                                   nullptr, false);
        const Rect view = SceneView::ViewRect();
        bark->x = view.width() / 2 - bark->width / 2;
        bark->y = view.height() / 2 - bark->height / 2;
    }
    void OpenDeathMenu() override { DeathFade::OpenDeathMenu(); }
};
DeathWindows g_deathWindows;

}  // namespace

void InstallTextWindows() { DeathFade::SetWindows(&g_deathWindows); }

void RemoveTextWindows() { DeathFade::SetWindows(nullptr); }
