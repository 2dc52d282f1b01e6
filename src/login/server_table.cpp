#include "login/server_table.h"

#include <algorithm>
#include <cstdlib>

#include "controls/scroll_choice_gump.h"
#include "platform/system_info.h"

namespace Login {

namespace {
constexpr int32_t kHoursOfClock = 24;
}

uint8_t TimeZoneDistance(int32_t localZone, int8_t zone) {
    const int32_t z = zone;
    const int32_t difference = std::abs(z - localZone);
    if (difference > kHoursOfClock) {
        // The wrapped difference below would go negative and list a neighbour as 255 hours
        // away: the distance on the 24-hour clock instead.
        const int32_t around = difference % kHoursOfClock;
        return uint8_t(std::min(around, kHoursOfClock - around));
    }
    const int32_t direct = int32_t(uint8_t(difference));
    const int32_t wrap = z > 0 ? localZone - z + kHoursOfClock : z - localZone + kHoursOfClock;
    return direct < wrap ? uint8_t(direct) : uint8_t(wrap);
}

int32_t LocalTimeZone() {
    const platform::SystemInfo info = platform::ReadTimeZone();
    if (!info.timeZoneKnown) return 0;
    return info.timeZoneBiasMinutes / 60;
}

void ComputeDistances(std::vector<ServerRow>& rows, int32_t localZone) {
    for (ServerRow& row : rows) row.distance = TimeZoneDistance(localZone, row.zone);
}

std::vector<int32_t> SortedServerOrder(const std::vector<ServerRow>& rows, ServerKey key) {
    std::vector<int32_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
    auto keyOf = [&](int32_t i) -> uint32_t {
        const ServerRow& r = rows[size_t(i)];
        switch (key) {
            case ServerKey::Load:
                return r.load;
            case ServerKey::RoundTrip:
                return r.roundTrip;
            case ServerKey::Distance:
                break;
        }
        return r.distance;
    };
    // A selection sort that takes the first smallest key of the rows not yet placed (rows of
    // zone 50 are never taken, so they stay behind in message order). The taken row moves to
    // its place and the rows it passes keep their order: ties keep message order, which the
    // plain swap of a selection sort would not (it moves the row it swaps out behind its equals).
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const bool aOut = rows[size_t(a)].zone == kUnsortedZone;
        const bool bOut = rows[size_t(b)].zone == kUnsortedZone;
        if (aOut != bOut) return bOut;
        if (aOut) return false;
        return keyOf(a) < keyOf(b);
    });
    return order;
}

uint16_t ListedHue(uint16_t id) { return (id & 0xFF) >= 0x80 ? kRemappedHue : 0; }

void FillServerList(CScrollChoiceGump* list, const std::vector<int32_t>& order) {
    if (!list) return;
    const std::vector<ServerRow>& rows = state().servers;
    list->ClearEntries();
    list->count = 0;
    list->firstEntry = 0;
    list->hoverEntry = -1;
    for (int32_t index : order) {
        if (index < 0 || size_t(index) >= rows.size()) continue;
        const ServerRow& row = rows[size_t(index)];
        // The real id always: the choice sends it, the name lookup, the preset and LastServerID
        // find the row by it.
        list->AddEntry(row.id, row.name.empty() ? kUnknownServer : row.name.c_str(), ListedHue(row.id));
    }
    if (list->thumb) list->thumb->SetPosition(0, list->count);
    list->RedrawList();
}

}  // namespace Login
