/*
 * Builds a hardware record from the platform's system information and moves it to and from the
 * settings store. Numbers are stored as little-endian binary values of fixed width and names as
 * strings, so loading and saving must agree on each value's name and width. Gathering also keeps
 * the time-zone bias in hours for TimeZoneBiasHours; loading a saved record leaves that untouched.
 */
#include "core/app/hardware_profile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace {
const std::string kProfileKey = std::string(FileManager::kRegistryKey) + "\\HWProfile";
int32_t g_bias_hours = 0;

// Lowest byte first: LE(750, 2) gives 0xEE, 0x02.
std::vector<uint8_t> LE(uint32_t v, int n) {
    std::vector<uint8_t> b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}
bool ReadLE(const char* name, int n, uint32_t& out) {
    std::vector<uint8_t> b;
    // A value of another size counts as missing, so each byte read below exists. n must not exceed
    // 4, or the shift would pass the width of out.
    if (!platform::registry::ReadBinary(kProfileKey, name, b) || static_cast<int>(b.size()) != n) return false;
    out = 0;
    for (int i = 0; i < n; ++i) out |= static_cast<uint32_t>(b[i]) << (8 * i);
    return true;
}
bool ReadText(const char* name, char (&field)[32]) {
    std::string s;
    if (!platform::registry::ReadString(kProfileKey, name, s)) return false;
    // Zero the whole field first: operator== compares all 32 bytes, so leftovers behind the text
    // would make equal names differ. At most 31 bytes are copied, which keeps a terminating zero.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, s.data(), std::min(s.size(), sizeof field - 1));
    return true;
}
}  // namespace

bool HardwareProfile::operator==(const HardwareProfile& o) const {
    return processorType == o.processorType && processorClock == o.processorClock && processors == o.processors &&
           std::memcmp(videoCard1, o.videoCard1, 32) == 0 && std::memcmp(videoCard2, o.videoCard2, 32) == 0 &&
           std::memcmp(modemManufacturer, o.modemManufacturer, 32) == 0 &&
           std::memcmp(modemModel, o.modemModel, 32) == 0 && totalRAMInMB == o.totalRAMInMB &&
           largestPartitionInMB == o.largestPartitionInMB && timeZoneBias == o.timeZoneBias;
}

uint32_t GetProcessorMHz() {
    uint32_t mhz = 0;
    const char* key = "HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    // The first spelling that can be read wins; the system information is the fallback.
    for (const char* name : {"~MHz", "~Mhz", "~mhz"})
        if (platform::registry::ReadDword(key, name, mhz)) return mhz;
    return platform::ReadSystemInfo().processorMHz;
}

int GatherHardwareProfile(HardwareProfile& out) {
    out = HardwareProfile{};
    platform::SystemInfo si = platform::ReadSystemInfo();
    out.processorType = si.processorType;
    uint32_t mhz = GetProcessorMHz();
    // 750 stays 750, 751 becomes 0. The test comes before the cast, so a large value is not cut to
    // 16 bits.
    out.processorClock = mhz > 750 ? 0 : static_cast<uint16_t>(mhz);
    out.processors = si.processors;
    // On this return the processor fields are already filled, while memory, partition and bias are
    // 0 and g_bias_hours keeps its earlier value.
    if (!si.timeZoneKnown) return 0;
    out.timeZoneBias = si.timeZoneBiasMinutes;
    // Division drops the fraction toward zero: 330 minutes gives 5, -210 gives -3.
    g_bias_hours = si.timeZoneBiasMinutes / 60;
    // Display adapter and modem names are sent empty: nothing here describes them usefully.
    out.totalRAMInMB = si.ramMB;
    out.largestPartitionInMB = si.largestPartitionMB;
    return 1;
}

int32_t TimeZoneBiasHours() { return g_bias_hours; }

int LoadHardwareProfile(HardwareProfile& out) {
    // Filled aside and copied at the end, so a failed read leaves out unchanged.
    HardwareProfile p;
    uint32_t v = 0;
    if (!ReadLE("processorType", 1, v)) return 0;
    p.processorType = static_cast<uint8_t>(v);
    if (!ReadLE("processorClock", 2, v)) return 0;
    p.processorClock = static_cast<uint16_t>(v);
    if (!ReadLE("nProcessors", 1, v)) return 0;
    p.processors = static_cast<uint8_t>(v);
    if (!ReadText("szVideoCardDescrip1", p.videoCard1) || !ReadText("szVideoCardDescrip2", p.videoCard2) ||
        !ReadText("szModemManufacturer", p.modemManufacturer) || !ReadText("szModemDescrip", p.modemModel))
        return 0;
    if (!ReadLE("totalRAMInMB", 2, v)) return 0;
    p.totalRAMInMB = static_cast<uint16_t>(v);
    if (!ReadLE("largestPartitionInMB", 2, v)) return 0;
    p.largestPartitionInMB = static_cast<uint16_t>(v);
    if (!ReadLE("timeZoneBias", 4, v)) return 0;
    // Brings back the sign: -60 is stored as the bytes C4 FF FF FF.
    p.timeZoneBias = static_cast<int32_t>(v);
    out = p;
    return 1;
}

int SaveHardwareProfile(const HardwareProfile& p) {
    using platform::registry::WriteBinary;
    using platform::registry::WriteString;
    // strnlen stops at 32, so a field without a terminating zero is not read past its end.
    auto text = [](const char(&f)[32]) { return std::string(f, strnlen(f, 32)); };
    // The chain stops at the first failed write; the values written before it stay in the store.
    bool ok = WriteBinary(kProfileKey, "processorType", LE(p.processorType, 1)) &&
              WriteBinary(kProfileKey, "processorClock", LE(p.processorClock, 2)) &&
              WriteBinary(kProfileKey, "nProcessors", LE(p.processors, 1)) &&
              WriteString(kProfileKey, "szVideoCardDescrip1", text(p.videoCard1)) &&
              WriteString(kProfileKey, "szVideoCardDescrip2", text(p.videoCard2)) &&
              WriteString(kProfileKey, "szModemManufacturer", text(p.modemManufacturer)) &&
              WriteString(kProfileKey, "szModemDescrip", text(p.modemModel)) &&
              WriteBinary(kProfileKey, "totalRAMInMB", LE(p.totalRAMInMB, 2)) &&
              WriteBinary(kProfileKey, "largestPartitionInMB", LE(p.largestPartitionInMB, 2)) &&
              WriteBinary(kProfileKey, "timeZoneBias", LE(static_cast<uint32_t>(p.timeZoneBias), 4));
    return ok ? 1 : 0;
}
