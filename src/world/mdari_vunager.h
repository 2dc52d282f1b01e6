// Multis and their components.
#pragma once

namespace MdariVunager {
void startup();
}  // namespace MdariVunager
