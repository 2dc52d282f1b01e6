// The flagged mobiles: the mobiles marked by their `flagged` byte. Emptied at start, cleared
// (each marked mobile redrawn) when the player's war mode changes, and entry by entry when a
// mobile is destroyed.
#pragma once
#include <cstddef>

class CMobile;

namespace FlaggedMobileList {
void startup();  // Reset
void Reset();
void Add(CMobile* mobile);  // marks the byte; nothing when already marked
void Remove(CMobile* mobile);  // unlinks, clears the byte and dirties the mobile
void Clear();
size_t Count();
}  // namespace FlaggedMobileList
