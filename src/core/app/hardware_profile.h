// The hardware profile that the client reports to the login server, the processor speed, and the
// profile saved in the settings store to tell whether the machine changed since the last report.
#pragma once
#include <cstdint>

// The hardware profile. Its fields sit at fixed places of the system-information message; the
// message layout belongs to the message builders, so the record is compared field by field.
struct HardwareProfile {
    uint8_t processorType = 0;
    uint16_t processorClock = 0;
    uint8_t processors = 0;
    char videoCard1[32] = {};
    char videoCard2[32] = {};
    char modemManufacturer[32] = {};
    char modemModel[32] = {};
    uint16_t totalRAMInMB = 0;
    uint16_t largestPartitionInMB = 0;
    int32_t timeZoneBias = 0;  // minutes; UTC = local + bias
    bool operator==(const HardwareProfile& o) const;
};

// 1 on success, 0 when the time zone cannot be read.
int GatherHardwareProfile(HardwareProfile& out);
// The saved profile under "...\1.0\HWProfile": 1 on success, 0 on any failure.
int LoadHardwareProfile(HardwareProfile& out);
int SaveHardwareProfile(const HardwareProfile& profile);
// The time-zone bias in whole hours, kept by the last gathering.
int32_t TimeZoneBiasHours();

uint32_t GetProcessorMHz();
inline bool IsPrivilegedClient() { return false; }
