// Small services that touch the machine: the hardware profile reported to the login server, the
// processor speed, the table of versioned-item ranges, and the starting of the web browser.
#pragma once
#include <cstdint>
#include <string>

namespace CVersionManager {
// Start numbers of the data kinds in the one numbering of versioned data items.
constexpr uint32_t kArt = 299592;
constexpr uint32_t kTileData = 365128;
constexpr uint32_t kAnimData = 366152;
constexpr uint32_t kMessage44 = 368200;
constexpr uint32_t kRegions = 368328;
constexpr uint32_t kMessage94 = 376520;
constexpr uint32_t kMessage92 = 376570;
constexpr uint32_t kMessages40And3F = 380666;
void startup();
void shutdown();
}  // namespace CVersionManager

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

// On its first call (the first popup-help text from the server): popup help on for every
// language but English. Later calls change nothing.
void InitPopupHelpDefault();

// A web address the browser may be given: http:// or https://, printable ASCII without blanks or
// quotes, no leading "-", at most kMaxUrlLength bytes.
constexpr size_t kMaxUrlLength = 1024;
bool IsSafeWebAddress(const std::string& url);

struct LaunchOutcome {
    int result = 0;  // the child's pid, -1 on failure, 0 when no browser is there
    bool invalidFolder = false;
};
LaunchOutcome LaunchRegisteredBrowser(const std::string& url, const std::string& workFolder);
