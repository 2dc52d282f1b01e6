/*
 * Turns song files into sound in two halves: the main thread opens, starts and closes songs, while
 * the mixer thread pulls samples and notices when a song has run out. Each accepted song gets a
 * fresh nonzero id that later calls must present. The halves meet in the player, the playing flag
 * and a queue of ended songs, which lock_ guards. The synthesizer is made on first use and
 * outlives songs; the player and the device are given up on close.
 */
#include "audio/fluid_sequencer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/song_file.h"
#include "core/app/mv_report.h"
#include "platform/file_system.h"
#include "platform/socket_watch.h"

namespace {

void LogFromSynth(int level, const char* text, void*) {
    if (level <= FLUID_ERR) MVReport::warning("FluidSynth: %s\n", text ? text : "");
}

bool ReadSong(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    int err = 0;
    std::FILE* f = platform::fs::OpenRegularFile(path, "rb", &err);
    if (!f) {
        if (error) *error = platform::fs::ErrorText(err);
        return false;
    }
    // One byte beyond the limit is asked for, so an oversized file yields a length above the limit
    // instead of passing as a cut-off song.
    bytes->resize(MusicManager::kMaxSongBytes + 1);
    const size_t n = std::fread(bytes->data(), 1, bytes->size(), f);
    std::fclose(f);
    bytes->resize(n);
    return true;
}

}  // namespace

FluidSequencer::FluidSequencer(std::string soundFont) : soundFont_(std::move(soundFont)) {}

FluidSequencer::~FluidSequencer() {
    // The stream goes first so the mixer stops pulling from an object being torn down; the player
    // then goes before the synthesizer it plays on.
    if (device_ && streamAdded_) device_->RemoveStream(this);
    DeletePlayer();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool FluidSequencer::EnsureSynth(std::string* error) {
    if (synth_) return true;
    if (synthTried_) {
        if (error) *error = "the synthesizer could not be made";
        return false;
    }
    synthTried_ = true;
    fluid_set_log_function(FLUID_PANIC, &LogFromSynth, nullptr);
    fluid_set_log_function(FLUID_ERR, &LogFromSynth, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    // With sample timing the player advances by the frames rendered, so a song moves on only as
    // Render is called.
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    fluid_settings_setnum(settings_, "synth.sample-rate", static_cast<double>(rate_));
    fluid_settings_setnum(settings_, "synth.gain", kGain);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        if (error) *error = "the synthesizer could not be made";
        return false;
    }
    // A missing soundfont is no failure here: the function still returns true, and HasPort later
    // reports false for the song.
    soundFontLoaded_ = platform::fs::IsReadableRegularFile(soundFont_) &&
                       fluid_synth_sfload(synth_, soundFont_.c_str(), 1) != FLUID_FAILED;
    if (!soundFontLoaded_)
        MVReport::warning("FluidSequencer: no soundfont at %s: the music is silent.\n", soundFont_.c_str());
    // A volume set before the synthesizer existed was just stored and takes effect here; 128 gives
    // 0.6 * 128 / 255, about 0.30.
    fluid_synth_set_gain(synth_, kGain * static_cast<float>(volume_) / 255.0f);
    return true;
}

uint32_t FluidSequencer::OpenBytes(const uint8_t* data, size_t size, std::string* error) {
    if (!MusicManager::CheckSongFile(data, size, error)) return 0;
    if (!EnsureSynth(error)) return 0;
    std::lock_guard<std::mutex> g(lock_);
    if (player_) {
        if (playing_) ends_.push_back({openId_, false});
        delete_fluid_player(player_);
        player_ = nullptr;
    }
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add_mem(player_, data, size) != FLUID_OK) {
        if (player_) delete_fluid_player(player_);
        player_ = nullptr;
        if (error) *error = "the synthesizer refused the song";
        return 0;
    }
    playing_ = false;
    openId_ = nextId_++;
    // Id 0 means no song, so the counter skips it when it wraps after 4294967295.
    if (nextId_ == 0) nextId_ = 1;
    return openId_;
}

uint32_t FluidSequencer::Open(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadSong(path, &bytes, error)) return 0;
    if (!device_) {
        int32_t code = 0;
        std::string why;
        device_ = platform::OpenAudioDevice(&code, &why);
        if (!device_) {
            if (error) *error = why;
            return 0;
        }
        // The synthesizer's rate is set when it is made, so the device is opened before OpenBytes
        // and its rate taken while no synthesizer exists.
        if (!synth_) rate_ = device_->rate();
    }
    const uint32_t id = OpenBytes(bytes.data(), bytes.size(), error);
    if (id == 0) return 0;
    if (!streamAdded_) {
        device_->AddStream(this);
        streamAdded_ = true;
    }
    return id;
}

bool FluidSequencer::IsPlaying(uint32_t device, bool* known) {
    *known = true;
    std::lock_guard<std::mutex> g(lock_);
    return device != 0 && device == openId_ && player_ && playing_;
}

bool FluidSequencer::HasPort(uint32_t device) { return device != 0 && device == openId_ && soundFontLoaded_; }

bool FluidSequencer::Play(uint32_t device) {
    {
        // The scope drops the lock before Wake: the mixer takes the device's lock and then this
        // one, so calling the device while holding it could deadlock.
        std::lock_guard<std::mutex> g(lock_);
        if (device == 0 || device != openId_ || !player_) return false;
        if (fluid_player_play(player_) != FLUID_OK) return false;
        playing_ = true;
    }
    // The stream stays registered between songs, and the output may rest while none plays: it
    // opens again now, so the song's first notes are in the next pull.
    if (device_) device_->Wake();
    return true;
}

bool FluidSequencer::Audible() {
    std::lock_guard<std::mutex> g(lock_);
    return player_ && playing_;
}

void FluidSequencer::DeletePlayer() {
    std::lock_guard<std::mutex> g(lock_);
    if (!player_) return;
    if (playing_) ends_.push_back({openId_, false});  // a close while it plays aborts it
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
    playing_ = false;
    // Channel -1 means every channel; notes still ringing are cut so they do not sound into the
    // next song.
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
}

void FluidSequencer::Close(uint32_t device) {
    if (device == 0 || device != openId_) return;
    // DeletePlayer files an aborted end under openId_, so the id is cleared after it.
    DeletePlayer();
    openId_ = 0;
    if (device_ && streamAdded_) device_->RemoveStream(this);
    streamAdded_ = false;
    device_.reset();
}

bool FluidSequencer::TakeEnd(uint32_t* device, bool* success) {
    std::lock_guard<std::mutex> g(lock_);
    if (ends_.empty()) return false;
    *device = ends_.front().first;
    *success = ends_.front().second;
    ends_.pop_front();
    return true;
}

int FluidSequencer::GetVolume() { return volume_; }

void FluidSequencer::SetVolume(int volume) {
    volume_ = std::clamp(volume, 0, 255);
    if (synth_) fluid_synth_set_gain(synth_, kGain * static_cast<float>(volume_) / 255.0f);
}

void FluidSequencer::Render(int16_t* stereo, uint32_t frames, uint32_t rate) {
    (void)rate;
    std::lock_guard<std::mutex> g(lock_);
    if (!player_ || !synth_) return;
    scratch_.resize(size_t{frames} * 2);
    // Floats, not the synthesizer's dithered 16 bits: volume 0 is silence.
    fluid_synth_write_float(synth_, static_cast<int>(frames), scratch_.data(), 0, 2, scratch_.data(), 1, 2);
    for (size_t i = 0; i < scratch_.size(); ++i) {
        // The song is added to what the buffer already holds: 1000 plus a sample of 0.25 gives
        // 9191.75, stored as 9192. Sums outside 16 bits are clamped, not wrapped.
        const float v = static_cast<float>(stereo[i]) + scratch_[i] * 32767.0f;
        stereo[i] = static_cast<int16_t>(std::lrint(std::clamp(v, -32768.0f, 32767.0f)));
    }
    // Clearing playing_ makes the end queue once; the player stays, so later pulls still render
    // the tail.
    if (playing_ && fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
        playing_ = false;
        ends_.push_back({openId_, true});
        platform::WakeMainThread();  // the main loop hands the end on now
    }
}

void FluidSequencer::RenderDetached(int16_t* stereo, uint32_t frames) {
    // Render adds to the buffer, so it must start from silence.
    std::fill(stereo, stereo + size_t{frames} * 2, int16_t{0});
    Render(stereo, frames, rate_);
}
