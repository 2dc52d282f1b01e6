// Scoped installers of the interfaces through which the world reaches the modules above it (the
// scene's painter, the object windows, the texts over objects, the mouse): each installs the given
// implementation for its scope and puts back the one it found. The implementations come from the
// layer the test belongs to (SceneView::ItemPainter(), ObjectBarksImpl(), ...).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "world/obj.h"
#include "world/scene_painter.h"
#include "world/targeting.h"

namespace mvtest {

template <class Interface, void (*Set)(Interface*), Interface& (*Installed)()>
class ScopedInstall {
  public:
    explicit ScopedInstall(Interface& implementation) : before_(&Installed()) { Set(&implementation); }
    ~ScopedInstall() { Set(before_); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

  private:
    Interface* before_;
};

using ScopedScenePainter = ScopedInstall<ScenePainter, SetScenePainter, Painter>;
using ScopedObjectWindows = ScopedInstall<ObjectWindowHooks, SetObjectWindowHooks, ObjectWindows>;
using ScopedObjectBarks = ScopedInstall<ObjectBarks, SetObjectBarks, Barks>;
using ScopedWorldMouse = ScopedInstall<WorldMouse, SetWorldMouse, Mouse>;

// The texts the world puts over objects, by speaker in the order said, without a window: for the
// world's own tests, which see what is said but not how it is shown. A speaker's texts go with
// DeleteAllBarks (its release), as its windows would.
class RecordingBarks : public NoBarks {
  public:
    GumpHandle AddBark(CObj* speaker, const char* text, uint16_t, uint16_t, CGump*, bool) override {
        said[speaker].push_back(text ? text : "");
        return {};
    }
    void DeleteAllBarks(CObj* speaker) override { said.erase(speaker); }
    std::vector<std::string> Said(const CObj* speaker) const {
        auto it = said.find(speaker);
        return it == said.end() ? std::vector<std::string>{} : it->second;
    }

    std::map<const CObj*, std::vector<std::string>> said;
};

}  // namespace mvtest
