// A sequencer that records its calls and plays nothing: a song "plays" from Play until End (or a
// close, which aborts it). Tests of the music (audio and above).
#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "audio/sequencer.h"

namespace mvtest {

// Keeps one open handle and a playing flag, and logs each open, play and close as text. Handles
// count up from 1, and 0 means that nothing is open. Finished songs queue in order: End adds a
// successful one and Close an aborted one, both only while a song plays, and TakeEnd hands them
// out one at a time. A test sets opens, plays, port and volumeSupport to choose what the calls
// answer.
class FakeSequencer final : public Sequencer {
  public:
    uint32_t Open(const std::string& path, std::string* error) override {
        // Without a slash, npos + 1 wraps to 0 and the whole path is kept; "a/b.mid" is logged as
        // "open b.mid".
        calls.push_back("open " + path.substr(path.find_last_of('/') + 1));
        if (!opens) {
            if (error) *error = "fake: no open";
            return 0;
        }
        open = next++;
        return open;
    }
    bool IsPlaying(uint32_t device, bool* known) override {
        *known = true;
        return device == open && playing;
    }
    bool HasPort(uint32_t) override { return port; }
    bool Play(uint32_t device) override {
        calls.push_back("play");
        playing = plays && device == open;
        return plays;
    }
    void Close(uint32_t device) override {
        calls.push_back("close");
        // Checked before the resets below, which would hide that a song was cut short; closing
        // after End queues nothing more.
        if (device == open && playing) ends.push_back({device, false});
        playing = false;
        open = 0;
    }
    bool TakeEnd(uint32_t* device, bool* success) override {
        if (ends.empty()) return false;
        *device = ends.front().first;
        *success = ends.front().second;
        ends.pop_front();
        return true;
    }
    bool HasVolume() override { return volumeSupport; }
    int GetVolume() override { return volume; }
    void SetVolume(int v) override {
        volume = v;
        volumes.push_back(v);
    }
    // The open song ends on its own.
    void End() {
        if (open && playing) ends.push_back({open, true});
        playing = false;
    }
    std::string LastOpen() const {
        // Searches from the newest call back; rfind at position 0 matches only a prefix, and
        // substr(5) drops "open ".
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind("open ", 0) == 0) return it->substr(5);
        return "";
    }

    std::vector<std::string> calls;
    std::vector<int> volumes;
    std::deque<std::pair<uint32_t, bool>> ends;
    uint32_t open = 0, next = 1;
    bool playing = false, opens = true, port = true, plays = true, volumeSupport = true;
    int volume = 200;
};

}  // namespace mvtest
