/*
 * Answers targeting's two requests by forwarding each to the installed macro hooks or the global
 * command function. One static object without state serves the whole run.
 */
#include "input/input_targeting.h"

#include "input/macros.h"
#include "input/speech_throttle.h"
#include "world/targeting.h"

namespace {

class InputTargeting final : public TargetingHooks {
  public:
    void ShowTarget(uint32_t serial) override { MacroHooksInstalled().ShowTarget(serial); }
    void BeginCommandTarget(const char* command, int32_t kind, uint32_t serial) override {
        ::BeginCommandTarget(command, kind, int(serial));
    }
};
InputTargeting g_targeting;

}  // namespace

void InstallInputTargeting() { SetTargetingHooks(&g_targeting); }
