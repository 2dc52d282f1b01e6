// A song file through the check, then (when it passes) through the synthesizer: opened from
// memory, played and rendered for a little while, closed. The synthesizer loads the system's
// soundfont once; without it the songs are still parsed and rendered silent.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/fluid_sequencer.h"
#include "audio/song_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FluidSequencer* seq = new FluidSequencer("/usr/share/sounds/sf2/TimGM6mb.sf2");
    std::string why;
    const bool passes = MusicManager::CheckSongFile(data, size, &why);
    if (!passes && why.empty()) std::abort();
    if (!passes) return 0;
    const uint32_t id = seq->OpenBytes(data, size, &why);
    if (id == 0) return 0;
    seq->Play(id);
    std::vector<int16_t> out(2 * 4800);
    for (int i = 0; i < 10; ++i) seq->RenderDetached(out.data(), 4800);  // a second at 48000 Hz
    seq->Close(id);
    uint32_t device = 0;
    bool success = false;
    while (seq->TakeEnd(&device, &success)) {
        if (device != id) std::abort();
    }
    return 0;
}
