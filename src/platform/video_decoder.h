// Decoding of a movie file of the AVI family over FFmpeg's libraries, behind a small surface of our
// own: the bytes come from our reader (a file or memory, never a name FFmpeg opens), only the AVI
// demuxer and a short list of old codecs are allowed, everything runs on the caller's thread,
// probing reads a bounded head, and pictures are at most 2048 x 2048. Pictures come out scaled to
// 16-bit 5-5-5 at the caller's size; sound as interleaved signed 16-bit at the file's rate.
//
// Main thread (any one thread per decoder); nothing is shared between decoders.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Where a decoder reads its file.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to n bytes into out: the count read, 0 at the end, -1 on an error.
    virtual int64_t Read(uint8_t* out, int64_t n) = 0;
    // To an absolute position inside the file; false when it cannot.
    virtual bool Seek(int64_t position) = 0;
    virtual int64_t Size() const = 0;
};
// A regular file opened for reading (platform::fs::OpenRegularFile); null when it does not open.
std::unique_ptr<ByteSource> OpenFileByteSource(const std::string& path);
// A copy of the bytes of a buffer.
std::unique_ptr<ByteSource> MemoryByteSource(const uint8_t* data, size_t size);

constexpr int kMaxMovieSide = 2048;
// The demuxer and the decoders a movie may use.
constexpr const char* kMovieFormats = "avi";
constexpr const char* kMovieCodecs = "rawvideo,mjpeg,msvideo1,msrle,cinepak,pcm_u8,pcm_s16le,adpcm_ms,adpcm_ima_wav";

class VideoDecoder {
  public:
    enum class Step { Video, Audio, End, Error };

    // Reads the file's header and opens its first video stream and its first sound stream (a
    // sound stream whose codec is not listed or does not open is left out: the movie plays
    // silent, and *note says why). Null with the reason in *error: not an AVI, no video, a video
    // codec not on the list, a picture over 2048 x 2048.
    static std::unique_ptr<VideoDecoder> Open(std::unique_ptr<ByteSource> source, std::string* error,
                                              std::string* note = nullptr);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    int width() const;
    int height() const;
    // The file's length in ms as its header gives it (0 when it does not).
    uint32_t durationMs() const;
    const std::string& videoCodec() const;
    bool hasAudio() const;
    int audioChannels() const;  // 1 or 2
    int audioRate() const;      // 4000 to 48000

    // Reads and decodes until a picture or some sound is ready, the file ends (decoders drained)
    // or a read or decode error. After End or Error every call gives the same.
    Step Next();
    // After Video: the picture's time in ms from the start, and the picture scaled into a target
    // of width x height 5-5-5 pixels, rows pitchPixels apart. False when it cannot scale.
    int64_t frameTimeMs() const;
    bool ScaleFrame(uint16_t* target, int width, int height, int pitchPixels);
    // After Audio: the samples (interleaved when stereo) decoded by that step.
    const std::vector<int16_t>& audio() const;
    // The reason of the last Error.
    const std::string& error() const;

  private:
    struct Impl;
    explicit VideoDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
