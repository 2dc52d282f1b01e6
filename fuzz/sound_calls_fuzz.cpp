// The sound effects' calls over random sound items on the manual device: plays, placed plays,
// ambients, sound off and on, volumes, refills, ticks, mixing, lost buffers and failed device
// calls. The items lie in exact-size memory (a read past one is caught), and after every call the
// ambient pair agrees with itself.
//
// Input: byte 0 the item count (low 3 bits, ids 0 to 7), then a 16-bit sample length per item
// (its bytes are the input's, repeated); then steps of an opcode byte and its argument bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/mmf.h"
#include "forge/forge.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_quarantine.h"
#include "platform/audio_device.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

// Puts the player at a fixed (100, 100), the point around which the placed plays below take their
// offsets. Distance is the larger of the two axis differences: from (100, 100) to (103, 95) it is
// 5.
struct Listener : SoundListener {
    bool PlayerCell(int32_t* x, int32_t* y) override { return *x = 100, *y = 100, true; }
    int32_t TileDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
        return std::max(std::abs(x1 - x2), std::abs(y1 - y2));
    }
    bool WarMode() override { return false; }
};

// Built once, on the first input, and kept until the process exits. Each input installs views of
// these maps, so they must stay open between inputs.
struct Originals {
    std::string root;
    std::unique_ptr<CMMF> maps[DataFile::Count];
    std::vector<uint8_t> cacheArea;
    Originals() {
        MVReport::setFatalHandler(&fuzzing::ThrowFatal);
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetAudioBackend(platform::AudioBackendKind::Manual);
        // The random suffix keeps fuzzer processes running side by side out of each other's
        // directories.
        root = (fs::temp_directory_path() / ("mv-fuzz-sound-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        for (int i = 0; i < DataFile::Count; ++i) {
            maps[i] = std::make_unique<CMMF>((root + "/" + DataFile::kTable[i].name).c_str());
            if (!maps[i]->Open()) std::abort();
        }
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        FileManager::startup();
        cacheArea.resize(CDHDCache::kBytesPerUnit);
    }
    ~Originals() {
        // The members outlive this body, so the maps still exist while the directory is removed.
        // The error code overload reports a failed removal without throwing out of a destructor.
        FileManager::shutdown();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Reads the input front to back. Past the end it yields 0 and n stays 0, so a step cut short runs
// with zero arguments.
struct In {
    const uint8_t* p;
    size_t n;
    uint8_t u8() { return n ? (--n, *p++) : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
};

void CheckAmbient() {
    const SoundManager::AmbientTriple c = SoundManager::CurrentAmbient(), f = SoundManager::FadingAmbient();
    if (c.channel < -1 || c.channel >= SoundManager::kChannels || f.channel < -1 || f.channel >= SoundManager::kChannels)
        std::abort();
    // With no fading channel, the rest of the triple must be back at its idle values too.
    if (f.channel == -1 && (f.id != 0 || f.volume != SoundManager::kNoFade)) std::abort();
    // A fade that swapped back in may stand at -2500 until its next step ends it.
    if (f.channel != -1 && (f.channel == c.channel || f.volume < -2500 || f.volume > -2200)) std::abort();
    if (c.volume < -2500 || c.volume > -2200) std::abort();
    // Only one direction is checked: id 0 may hold no channel, while an id without a channel is
    // accepted.
    if (c.id == 0 && c.channel != -1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Originals originals;
    static Listener listener;
    // data[0] and the remainder by size below both need at least one byte.
    if (size < 1) return 0;
    In in{data, size};
    const uint32_t items = in.u8() & 7;
    // Room for eight 12-byte records. Those past the item count keep their 0xFF fill.
    std::vector<uint8_t> index(12 * 8, 0xFF), sounds;
    for (uint32_t id = 0; id < items; ++id) {
        // Gives 40 to 65575 bytes, so no item is empty.
        const uint32_t length = 40 + (in.u16() % 70000u);
        ByteWriter w;
        // The offset is the size before this item's bytes are appended: if item 0 has length 40,
        // item 1 starts at 40.
        w.u32le(static_cast<uint32_t>(sounds.size()));
        w.u32le(length);
        w.u32le(0);
        const std::vector<uint8_t> record = w.take();
        std::copy(record.begin(), record.end(), index.begin() + 12 * id);
        for (uint32_t i = 0; i < length; ++i) sounds.push_back(data[(i * 7) % size]);
    }
    CDHDCache::MemoryInstall install;
    for (int i = 0; i < DataFile::Count; ++i) {
        const CMMF& m = *originals.maps[i];
        install.files[i] = {m.view(), m.size(), true};
    }
    // Replaces the two sound files with the input's own. The pointers are taken after the loop
    // because growing the vector can move its bytes, and both vectors live until the cache has
    // shut down.
    install.files[DataFile::SoundIdx] = {index.data(), index.size(), true};
    install.files[DataFile::Sound] = {sounds.data(), sounds.size(), true};
    install.cacheArea = originals.cacheArea.data();
    install.cacheBytes = originals.cacheArea.size();
    g_settings.HdUsage = 1;
    g_settings.CacheSize = 1;
    g_settings.Sound = true;
    g_settings.SoundVol = 255;
    platform::manual_audio::Reset();
    // The byte that gives the item count also decides this: 0x83 means three items and a lead of
    // 700.
    platform::manual_audio::SetWriteLead(data[0] & 0x80 ? 700 : 0);
    SetSoundListener(&listener);
    try {
        CDHDCache::startup();
        CDHDCache::InitInMemory(install);
        SoundManager::CSoundManager();
        SoundManager::Init();
        // Each step uses up at least its opcode byte, so the loop ends.
        while (in.n) {
            const uint8_t op = in.u8() % 10;
            switch (op) {
                case 0: {
                    // Ids 7 to 9 never have a record, so plays of absent sounds are covered. Pan
                    // runs from -2560 to 2540, volume from -2550 to 0.
                    const int id = in.u8() % 10, pan = static_cast<int8_t>(in.u8()) * 20, volume = -(in.u8() * 10);
                    const uint8_t flags = in.u8();
                    // Bit 0, bits 1 to 5 and bit 7 are separate arguments: 0x83 passes 1, 1 and 1.
                    // Bit 6 is ignored.
                    SoundManager::Play(id, pan, volume, flags & 1, (flags >> 1) & 31, flags >> 7);
                    break;
                }
                case 1: {
                    const int id = in.u8() % 10, dx = static_cast<int8_t>(in.u8()), dy = static_cast<int8_t>(in.u8());
                    SoundManager::PlayAt(id, 100 + dx, 100 + dy, 0, 1.0f, 0, 14, 1);
                    break;
                }
                case 2: {
                    const uint8_t b = in.u8();
                    // 0xFF is kept apart to reach 0xFFFF; the remainder alone would make it 5.
                    SoundManager::SetAmbient(b == 0xFF ? 0xFFFF : b % 10);
                    break;
                }
                case 3: SoundManager::SetSoundOn(in.u8() & 1); break;
                case 4: SoundManager::SetVolume(in.u8()); break;
                case 5: SoundManager::Update(); break;
                case 6: SoundManager::GameTickUpdate(); break;
                case 7: platform::manual_audio::Advance(uint32_t{in.u8()} * 64); break;
                case 8: platform::manual_audio::LoseBuffers(); break;
                case 9: {
                    const uint8_t call = in.u8(), code = in.u8();
                    platform::manual_audio::FailNext(static_cast<platform::AudioCall>(call % 11), code % 16);
                    break;
                }
            }
            CheckAmbient();
            for (int c = 0; c < SoundManager::kChannels; ++c) {
                const int s = SoundManager::ChannelSound(c);
                if (s < -1 || s >= SoundManager::kSoundCount) std::abort();
            }
        }
    } catch (const fuzzing::FatalReport&) {}
    // Stands after the catch so that an input ended by a fatal report is torn down as well, in the
    // reverse order of the startup.
    SoundManager::Shutdown();
    CDHDCache::shutdown();
    SetSoundListener(nullptr);
    platform::manual_audio::Reset();
    return 0;
}
