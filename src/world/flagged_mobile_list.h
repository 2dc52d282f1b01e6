// The list of flagged mobiles.
#pragma once

namespace FlaggedMobileList {
void startup();
}  // namespace FlaggedMobileList
