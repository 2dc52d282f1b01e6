#include "world/mdari_vunager.h"

#include "core/app/mv_report.h"

namespace MdariVunager {
void startup() { MVReport::outputText("MdariVunager::startup: begin.\n"); }
}  // namespace MdariVunager
