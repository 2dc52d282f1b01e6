#include "platform/calendar.h"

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
    tzset();
    const time_t t = static_cast<time_t>(seconds);
    return localtime_r(&t, &fields) != nullptr;
}

}  // namespace platform
