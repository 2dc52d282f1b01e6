// Conversions between calendar seconds and broken-down fields, for dates read from outside text.
#pragma once
#include <cstdint>
#include <ctime>

namespace platform {

// The fields read as universal time (tm_isdst ignored); false when they cannot be converted.
bool SecondsFromUtcFields(const std::tm& fields, int64_t& seconds);
// The seconds broken down in the local zone; false on failure.
bool LocalFieldsFromSeconds(int64_t seconds, std::tm& fields);

}  // namespace platform
