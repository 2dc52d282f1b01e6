// The test server's side of the surroundings: typed commands that send the weather, light, time,
// music, sound and drag messages, each decision logged:
//   "rain N", "snow N", "weather T N", "calm"   0x65 (rain, snow, any type, off)
//   "season N"                                  0x65 type 254 (season N, the temperature)
//   "daylight N"                                0x4F (the global light level)
//   "time H M S"                                0x5B
//   "music N"                                   0x6D
//   "ambient ID"                                0x54 mode 0
//   "sound ID"                                  0x54 mode 1, five cells east of the player
//   "drag"                                      four 0x23: mobile to mobile, mobile to place,
//                                               place to mobile, place to place, all below z 0
//   "hostile"                                   the same messages with values a client must
//                                               survive (count 200, type 9, song 0xFFFF, sound
//                                               0xFFFF, a time of 99:99:99, serials of nothing)
// Single-threaded; the world that joins it gives it its turn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

class ShardAudio {
  public:
    using Message = std::vector<uint8_t>;
    using Log = std::vector<std::string>;

    ShardAudio(uint32_t player, uint32_t patroller) : player_(player), patroller_(patroller) {}
    // True when the typed text is one of the commands above; (x, y, z) is the player's place.
    bool Command(const std::string& text, int32_t x, int32_t y, int32_t z, std::vector<Message>& out, Log& log);

    static Message Weather(uint8_t type, uint8_t count, int8_t temperature);
    static Message Light(uint8_t level);
    static Message Time(uint8_t h, uint8_t m, uint8_t s);
    static Message Music(uint16_t song);
    static Message Sound(uint8_t mode, uint16_t id, int32_t x, int32_t y, int32_t z);
    static Message Drag(uint16_t graphic, uint32_t from, int32_t fx, int32_t fy, int8_t fz, uint32_t to, int32_t tx,
                        int32_t ty, int8_t tz);
    static constexpr uint16_t kDragGraphic = 0x0EED;  // gold coins, the forged art's

  private:
    uint32_t player_, patroller_;
};

}  // namespace testshard
