// Animation entries from memory for the scope, in place of the data cache: each entry is kept in
// an allocation of exactly its size, so that a read past it trips the sanitizer build. Tests of
// mv_game.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "forge/anim_files.h"
#include "scene/anim_frames.h"

namespace mvtest {

class ScopedAnimSource : public AnimFrames::EntrySource {
  public:
    ScopedAnimSource() { AnimFrames::SetEntrySource(this); }
    ~ScopedAnimSource() override { AnimFrames::SetEntrySource(nullptr); }
    ScopedAnimSource(const ScopedAnimSource&) = delete;
    ScopedAnimSource& operator=(const ScopedAnimSource&) = delete;

    void Set(uint32_t group, const std::vector<uint8_t>& bytes) {
        auto& e = entries_[group];
        e.size = bytes.size();
        e.bytes.reset(new uint8_t[bytes.size() ? bytes.size() : 1]);
        std::copy(bytes.begin(), bytes.end(), e.bytes.get());
    }
    // The forged entry of an animation id's action in all five facings.
    void SetForged(uint16_t animId, int32_t action, int32_t frames) {
        for (int32_t facing = 0; facing < 5; ++facing) {
            std::vector<forge::AnimFrameSpec> specs;
            for (int32_t i = 0; i < frames; ++i) specs.push_back(forge::ForgedAnimFrame(animId, action, facing, i));
            Set(forge::ForgedAnimGroup(animId, action, facing),
                forge::AnimEntryBytes(forge::ForgedAnimPalette(animId), specs));
        }
    }
    const uint8_t* Get(uint32_t group, uint32_t* length) override {
        auto it = entries_.find(group);
        if (it == entries_.end()) return nullptr;
        *length = uint32_t(it->second.size);
        return it->second.bytes.get();
    }

  private:
    struct Entry {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    std::map<uint32_t, Entry> entries_;
};

}  // namespace mvtest
