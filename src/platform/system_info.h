// What the hardware profile reports about this machine. Sizes are clamped to what the profile's
// 16-bit fields can hold. Tests install a fake.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

struct SystemInfo {
    uint8_t processorType = 4;  // 1 386, 2 486, 3 Pentium-class, 4 anything else
    uint32_t processorMHz = 0;  // 0 when unknown
    uint8_t processors = 1;
    uint16_t ramMB = 0;  // clamped to 65535
    uint16_t largestPartitionMB = 0;
    bool timeZoneKnown = false;
    int32_t timeZoneBiasMinutes = 0;  // UTC = local + bias
};

class SystemInfoSource {
  public:
    virtual ~SystemInfoSource() = default;
    virtual SystemInfo Read() = 0;
    // The time zone alone (timeZoneKnown and timeZoneBiasMinutes of Read()): asked at every
    // server list, so the real reader answers it without walking the drives. By default Read().
    virtual SystemInfo ReadTimeZone() { return Read(); }
};

// The real reader: processor speed, memory and mounted drives from <root>/proc ("/" for this
// machine; tests point it at a folder of their own), processor count and time zone from the system.
class ProcSystemInfo : public SystemInfoSource {
  public:
    explicit ProcSystemInfo(std::string root = "/") : root_(std::move(root)) {}
    SystemInfo Read() override;
    SystemInfo ReadTimeZone() override;

  private:
    std::string root_;
};

SystemInfo ReadSystemInfo();
// Only timeZoneKnown and timeZoneBiasMinutes are filled.
SystemInfo ReadTimeZone();
void SetSystemInfoSource(SystemInfoSource* source);  // null restores the real one

}  // namespace platform
