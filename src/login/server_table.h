// The server table's rules: the time-zone distance of a server, the selection sort the list is
// shown in (first showing and the three sort buttons), and the filling of the list.
//
// A listed entry always carries the server's real id (an id whose low byte is 128 or more is
// drawn in hue 995 and keeps its id, so that the choice, the name lookup, the preset and
// LastServerID all see the same number), and a row without a name shows "Unknown Server".
#pragma once
#include <cstdint>
#include <vector>

#include "login/login_state.h"

class CScrollChoiceGump;

namespace Login {

// The distance of a server in zone (signed byte) from the local zone (bias hours, positive west
// of UTC). Within 24 hours of each other the shorter of the direct and the wrapped difference;
// further apart (the wrap would go negative) the circular distance on the 24-hour clock.
uint8_t TimeZoneDistance(int32_t localZone, int8_t zone);
// The system's time-zone bias in minutes divided by 60 (truncated); 0 when unknown.
int32_t LocalTimeZone();
// Computes every row's distance from the local zone.
void ComputeDistances(std::vector<ServerRow>& rows, int32_t localZone);

enum class ServerKey { Distance, Load, RoundTrip };
// Row indexes in the shown order: ascending key, ties keep message order, rows of zone 50 are
// never picked (they stay behind).
std::vector<int32_t> SortedServerOrder(const std::vector<ServerRow>& rows, ServerKey key);
// Empties the list, resets its scroll position and adds the rows of Login::state().servers in
// order (real id; hue 995 for a low byte >= 128, else 0; "Unknown Server" for no name); then
// redraws it.
void FillServerList(CScrollChoiceGump* list, const std::vector<int32_t>& order);
// The hue a row is listed in.
uint16_t ListedHue(uint16_t id);

}  // namespace Login
