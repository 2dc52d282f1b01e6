#include "platform/calendar.h"

#include <cstdlib>
#include <string>

#include <cerrno>
#include <time.h>

namespace platform {

bool SecondsFromUtcFields(const std::tm& fields, int64_t& seconds) {
    std::tm copy = fields;
    copy.tm_isdst = 0;
    errno = 0;
    const time_t t = timegm(&copy);
    if (t == static_cast<time_t>(-1) && errno != 0) return false;
    seconds = static_cast<int64_t>(t);
    return true;
}

bool LocalFieldsFromSeconds(int64_t seconds, std::tm& fields) {
    // tzset reads the zone's file again on every call; a list of many dates pays for it once, and
    // a change of TZ (the tests make one) is still seen. Main thread only, as its callers.
    static std::string s_zone;
    static bool s_set = false;
    const char* zone = std::getenv("TZ");
    const std::string now = zone ? std::string("=") + zone : std::string();
    if (!s_set || now != s_zone) {
        tzset();
        s_zone = now;
        s_set = true;
    }
    const time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, &fields) != nullptr;
}

}  // namespace platform
