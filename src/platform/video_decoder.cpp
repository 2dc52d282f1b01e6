/*
 * Turns the bytes of a movie file into scaled 16-bit pictures and signed 16-bit sound, using
 * FFmpeg for demuxing, decoding and conversion. Open wires a ByteSource into FFmpeg through the
 * ReadPacket and SeekPacket callbacks, then opens one video stream and, where it can, one sound
 * stream. Next then moves packets from the demuxer into the two decoders and stops at each picture
 * or block of samples. All FFmpeg state sits in Impl, so a half-built decoder is torn down by the
 * same destructor as a finished one. A picture has to be taken with ScaleFrame before Next runs
 * again, because the decoder reuses the frame.
 */
#include "platform/video_decoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/file_system.h"

namespace platform {

namespace {

constexpr int kIoBufferBytes = 32768;
// How much of the file's head the demuxer may read before it must know the streams.
constexpr int64_t kProbeBytes = 1 << 20;
// The most samples one sound packet may decode to (per channel): ten seconds at 48 kHz.
constexpr int kMaxPacketSamples = 480000;

// Owns the FILE it is given, which must not be null, and closes it on destruction. When the end
// cannot be sought, size_ stays -1 and Seek has no upper bound to check against.
class FileSource : public ByteSource {
  public:
    explicit FileSource(std::FILE* f) : f_(f) {
        if (std::fseek(f_, 0, SEEK_END) == 0) size_ = std::ftell(f_);
        // Measuring the size left the position at the end; reading has to begin at byte 0.
        std::fseek(f_, 0, SEEK_SET);
    }
    ~FileSource() override { std::fclose(f_); }
    int64_t Read(uint8_t* out, int64_t n) override {
        if (n <= 0) return 0;
        const size_t got = std::fread(out, 1, static_cast<size_t>(n), f_);
        // A short read still returns its bytes; an error is reported when a read yields nothing at
        // all, so data read before the failure is kept.
        if (got == 0 && std::ferror(f_)) return -1;
        return static_cast<int64_t>(got);
    }
    bool Seek(int64_t position) override {
        if (position < 0 || (size_ >= 0 && position > size_)) return false;
        return std::fseek(f_, static_cast<long>(position), SEEK_SET) == 0;
    }
    int64_t Size() const override { return size_; }

  private:
    std::FILE* f_;
    int64_t size_ = -1;
};

// Holds its own copy of the bytes, so the caller's buffer may go away once the constructor
// returns.
class MemorySource : public ByteSource {
  public:
    MemorySource(const uint8_t* data, size_t size)
        : bytes_(data, data + size), size_(static_cast<int64_t>(size)) {}
    int64_t Read(uint8_t* out, int64_t n) override {
        // Reads are cut at the end of the data: with 100 bytes and pos_ at 90, a request for 32
        // gives 10, and the next gives 0.
        const int64_t take = std::min(n, size_ - pos_);
        if (take <= 0) return 0;
        std::memcpy(out, bytes_.data() + pos_, static_cast<size_t>(take));
        pos_ += take;
        return take;
    }
    bool Seek(int64_t position) override {
        // The position just past the last byte is allowed; a Read from there returns 0.
        if (position < 0 || position > size_) return false;
        pos_ = position;
        return true;
    }
    int64_t Size() const override { return size_; }

  private:
    std::vector<uint8_t> bytes_;
    int64_t size_;
    int64_t pos_ = 0;
};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Compares whole names between the commas, so "pcm" does not match "pcm_u8". For the first entry,
// "rawvideo", start is 0 and end is 8, and the search goes on from 9. The last entry has no comma
// after it: find gives npos, which min turns into the list's length, and the next start lies past
// it and ends the loop.
bool Listed(const char* name) {
    if (!name) return false;
    const std::string_view list(kMovieCodecs), want(name);
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (list.substr(start, end - start) == want) return true;
        start = end + 1;
    }
    return false;
}

// FFmpeg's read callback. The end of the data must be given as AVERROR_EOF, not as the 0 that
// ByteSource uses.
int ReadPacket(void* opaque, uint8_t* buf, int size) {
    const int64_t got = static_cast<ByteSource*>(opaque)->Read(buf, size);
    if (got < 0) return AVERROR(EIO);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t SeekPacket(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<ByteSource*>(opaque);
    // AVSEEK_SIZE is a question about the length, not a move, so it is answered before the other
    // whence values are looked at.
    if (whence & AVSEEK_SIZE) return source->Size();
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return -1;  // FFmpeg asks for absolute seeks only
    return source->Seek(offset) ? offset : -1;
}

void FreeIo(AVIOContext** io) {
    if (!*io) return;
    // The buffer is freed through the context because libavformat may have replaced the one given
    // to avio_alloc_context, and avio_context_free does not free it.
    av_freep(&(*io)->buffer);
    avio_context_free(io);
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileByteSource(const std::string& path) {
    std::FILE* f = fs::OpenRegularFile(path, "rb");
    if (!f) return nullptr;
    return std::make_unique<FileSource>(f);
}

std::unique_ptr<ByteSource> MemoryByteSource(const uint8_t* data, size_t size) {
    return std::make_unique<MemorySource>(data, size);
}

// The decoder's whole state. Pointers start null and the FFmpeg free functions used in the
// destructor accept null, so Open can give up at any step and simply drop the Impl.
struct VideoDecoder::Impl {
    std::unique_ptr<ByteSource> source;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* sound = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* soundFrame = nullptr;
    AVPacket* packet = nullptr;
    int videoIndex = -1, soundIndex = -1;
    int width = 0, height = 0;
    int channels = 0, rate = 0;
    uint32_t duration = 0;
    std::string codecName;
    std::vector<int16_t> samples;
    int64_t frameTime = 0;
    int64_t framesOut = 0;
    // Pending means the decoder may still have output to collect; done means it was drained to its
    // end. soundDone starts true so that a movie without sound ends when its video does, and
    // OpenSound clears it on success.
    bool videoPending = false, soundPending = false;
    bool videoDone = false, soundDone = true;
    bool fileEnded = false;
    // Any value but End or Error lets the first Next run, since those two are final.
    Step last = Step::Video;
    std::string error;

    ~Impl() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&soundFrame);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        // The format context reads through io, so it is closed first. FreeIo follows, and source,
        // a member, is destroyed after this body, so it outlives both of its users.
        avformat_close_input(&format);
        FreeIo(&io);
    }

    // Opens a decoder for the stream if its name is on the movie list. Returns null with the
    // reason in *why, which must not be null; on success the caller owns the context.
    AVCodecContext* OpenCodec(const AVStream* stream, std::string* why) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec || !Listed(codec->name)) {
            *why = std::string("codec ") + (codec ? codec->name : avcodec_get_name(stream->codecpar->codec_id)) +
                   " is not one of the movie codecs";
            return nullptr;
        }
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) {
            *why = "out of memory";
            return nullptr;
        }
        int r = avcodec_parameters_to_context(ctx, stream->codecpar);
        if (r >= 0) {
            // One thread and no threading type keep decoding on the caller's thread.
            ctx->thread_count = 1;
            ctx->thread_type = 0;
            // Bounds the pixel count inside FFmpeg too: 2048 x 2048 is 4194304.
            ctx->max_pixels = int64_t{kMaxMovieSide} * kMaxMovieSide;
            // The context frees its option strings itself, so it needs a copy from FFmpeg's
            // allocator and not the constant.
            ctx->codec_whitelist = av_strdup(kMovieCodecs);
            ctx->pkt_timebase = stream->time_base;
            r = avcodec_open2(ctx, codec, nullptr);
        }
        if (r < 0) {
            *why = std::string("codec ") + codec->name + " does not open: " + AvError(r);
            avcodec_free_context(&ctx);
            return nullptr;
        }
        return ctx;
    }

    // Opens the sound decoder and a resampler to signed 16-bit. On failure it may leave sound or
    // resampler set; Open clears them and carries on without sound.
    bool OpenSound(std::string* why) {
        const AVStream* stream = format->streams[soundIndex];
        sound = OpenCodec(stream, why);
        if (!sound) return false;
        const int inChannels = sound->ch_layout.nb_channels;
        if (inChannels < 1 || inChannels > 8 || sound->sample_rate < 1000 || sound->sample_rate > 192000) {
            *why = "sound of " + std::to_string(inChannels) + " channels at " + std::to_string(sound->sample_rate) +
                   " Hz";
            return false;
        }
        // Mono stays mono, and 2 to 8 channels are mixed to stereo.
        channels = inChannels == 1 ? 1 : 2;
        // Rates from 4000 to 48000 Hz pass unchanged; 96000 becomes 48000 and 1000 becomes 4000.
        rate = std::clamp(sound->sample_rate, 4000, 48000);
        AVChannelLayout in{}, out{};
        // A stream may give a channel count without saying which speakers they are; the usual
        // layout for that count is taken then, so the resampler knows how to mix.
        if (sound->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, inChannels);
        else
            av_channel_layout_copy(&in, &sound->ch_layout);
        av_channel_layout_default(&out, channels);
        int r = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, rate, &in, sound->sample_fmt,
                                    sound->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (r >= 0) r = swr_init(resampler);
        if (r < 0) {
            *why = "no resampler: " + AvError(r);
            return false;
        }
        soundDone = false;
        return true;
    }

    // A decoded sound frame into samples; false on an error (logged in error).
    bool ConvertSound() {
        // Zero samples is not an error: samples is left empty and TakeSound reports no sound for
        // it.
        if (soundFrame->nb_samples <= 0 || soundFrame->nb_samples > kMaxPacketSamples) {
            samples.clear();
            return soundFrame->nb_samples == 0;
        }
        // This is an upper bound used to size the buffer; the real count comes from swr_convert.
        const int outCount = swr_get_out_samples(resampler, soundFrame->nb_samples);
        if (outCount < 0 || outCount > 2 * kMaxPacketSamples) {
            error = "sound frame too long";
            return false;
        }
        samples.resize(static_cast<size_t>(outCount) * channels);
        uint8_t* out = reinterpret_cast<uint8_t*>(samples.data());
        const int n = swr_convert(resampler, &out, outCount, const_cast<const uint8_t**>(soundFrame->extended_data),
                                  soundFrame->nb_samples);
        if (n < 0) {
            error = "sound conversion: " + AvError(n);
            return false;
        }
        // Cuts the buffer to what was written. In stereo, a bound of 1200 makes room for 2400
        // values, and 1152 converted samples per channel leave 2304.
        samples.resize(static_cast<size_t>(n) * channels);
        return true;
    }

    // A decoder's next frame: 0 with one, 1 when it has none now (it wants a packet, or it is
    // drained: *done), or FFmpeg's error.
    static int Receive(AVCodecContext* ctx, AVFrame* into, bool* pending, bool* done) {
        const int r = avcodec_receive_frame(ctx, into);
        // Both codes mean there is no frame now. EAGAIN asks for another packet, while EOF comes
        // once after draining and marks the decoder done. Other results go back unchanged, with
        // pending still set, as one packet may yield more frames.
        if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) return r;
        *pending = false;
        if (r == AVERROR_EOF) *done = true;
        return 1;
    }

    // One picture from the video decoder if it has one (*step Video, or Error); false when it has
    // none now and the caller reads on.
    bool TakeVideo(Step* step) {
        const int r = Receive(video, frame, &videoPending, &videoDone);
        if (r == 1) return false;
        if (r < 0) {
            error = "video decoding: " + AvError(r);
            *step = Step::Error;
            return true;
        }
        // The size is checked again for each picture because a stream can change it after the
        // header was accepted.
        if (frame->width < 1 || frame->height < 1 || frame->width > kMaxMovieSide || frame->height > kMaxMovieSide) {
            error = "picture of " + std::to_string(frame->width) + " x " + std::to_string(frame->height);
            *step = Step::Error;
            return true;
        }
        const AVStream* stream = format->streams[videoIndex];
        const int64_t ts = frame->best_effort_timestamp;
        if (ts != AV_NOPTS_VALUE && stream->time_base.num > 0 && stream->time_base.den > 0) {
            // Stream units become milliseconds: timestamp 30 with a time base of 1/15 gives 2000.
            frameTime = av_rescale_q(ts, stream->time_base, AVRational{1, 1000});
        } else {
            // Without a usable timestamp the time is worked out from the pictures already given
            // out, at the stream's average rate or else 15 per second; at 15, the picture after 30
            // others is at 2000 ms.
            const AVRational fps = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
                                       ? stream->avg_frame_rate
                                       : AVRational{15, 1};
            frameTime = av_rescale_q(framesOut, av_inv_q(fps), AVRational{1, 1000});
        }
        // Counts pictures that had a timestamp as well, so the fallback stays in step when
        // timestamps are missing partway.
        ++framesOut;
        *step = Step::Video;
        return true;
    }

    bool TakeSound(Step* step) {
        const int r = Receive(sound, soundFrame, &soundPending, &soundDone);
        if (r == 1) return false;
        if (r < 0 || !ConvertSound()) {
            // ConvertSound writes its own reasons, so the text is set here just for decoder
            // errors.
            if (r < 0) error = "sound decoding: " + AvError(r);
            *step = Step::Error;
            return true;
        }
        if (samples.empty()) return false;
        *step = Step::Audio;
        return true;
    }

    // Collects waiting output, video before sound, before it reads another packet, since one
    // packet can hold several frames. Each result is stored in last, which ScaleFrame checks as
    // well.
    Step Next() {
        if (last == Step::End || last == Step::Error) return last;
        for (;;) {
            Step step = Step::End;
            if (videoPending && TakeVideo(&step)) return last = step;
            if (soundPending && TakeSound(&step)) return last = step;
            if (fileEnded) {
                // The second condition ends the loop when neither decoder has anything to collect,
                // even if one never reported its end.
                if ((videoDone && soundDone) || (!videoPending && !soundPending)) return last = Step::End;
                continue;  // the decoders drain
            }
            const int r = av_read_frame(format, packet);
            if (r < 0) {
                // The file's end, or bytes the demuxer cannot read on from: what is decoded plays.
                fileEnded = true;
                // A null packet tells the decoder that no more input comes, so it releases the
                // frames it holds back. Setting pending makes the next turns of the loop collect
                // them.
                avcodec_send_packet(video, nullptr);
                videoPending = true;
                if (sound && !soundDone) {
                    avcodec_send_packet(sound, nullptr);
                    soundPending = true;
                }
                continue;
            }
            // Stays 0 for packets of streams that are not played, which are dropped below.
            int sent = 0;
            if (packet->stream_index == videoIndex) {
                sent = avcodec_send_packet(video, packet);
                videoPending = true;
                if (sent < 0 && sent != AVERROR(EAGAIN)) error = "video decoding: " + AvError(sent);
            } else if (packet->stream_index == soundIndex && sound && !soundDone) {
                sent = avcodec_send_packet(sound, packet);
                soundPending = true;
                if (sent < 0 && sent != AVERROR(EAGAIN)) error = "sound decoding: " + AvError(sent);
            }
            // Released before the error return too, so the packet's data is not held and the
            // packet can be filled again.
            av_packet_unref(packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return last = Step::Error;
        }
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(std::unique_ptr<ByteSource> source, std::string* error,
                                                 std::string* note) {
    // FFmpeg's log level belongs to the whole process; the static makes the call happen once, at
    // the first Open.
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!source) return fail("no file");
    auto impl = std::make_unique<Impl>();
    impl->source = std::move(source);
    // Must come from av_malloc, because libavformat may free or replace the buffer.
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (buffer)
        impl->io = avio_alloc_context(buffer, kIoBufferBytes, 0, impl->source.get(), ReadPacket, nullptr, SeekPacket);
    if (!impl->io) {
        // Without a context nothing else owns the buffer; av_free accepts null if the allocation
        // itself failed.
        av_free(buffer);
        return fail("out of memory");
    }
    impl->format = avformat_alloc_context();
    if (!impl->format) return fail("out of memory");
    impl->format->pb = impl->io;
    // Tells libavformat that pb is ours, so closing the format leaves it for FreeIo.
    impl->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    impl->format->format_whitelist = av_strdup(kMovieFormats);
    impl->format->codec_whitelist = av_strdup(kMovieCodecs);
    impl->format->probesize = kProbeBytes;
    impl->format->format_probesize = kProbeBytes;
    const AVInputFormat* avi = av_find_input_format(kMovieFormats);
    // No file name is given: the bytes come through pb, and naming the demuxer fixes the format
    // instead of guessing it.
    int r = avformat_open_input(&impl->format, nullptr, avi, nullptr);
    if (r < 0) return fail("not an AVI file: " + AvError(r));  // the format context is freed

    for (unsigned i = 0; i < impl->format->nb_streams; ++i) {
        const AVCodecParameters* par = impl->format->streams[i]->codecpar;
        // The first stream of each kind is kept; later ones are ignored.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && impl->videoIndex < 0) impl->videoIndex = static_cast<int>(i);
        if (par->codec_type == AVMEDIA_TYPE_AUDIO && impl->soundIndex < 0) impl->soundIndex = static_cast<int>(i);
    }
    if (impl->videoIndex < 0) return fail("no video stream");
    const AVCodecParameters* vpar = impl->format->streams[impl->videoIndex]->codecpar;
    if (vpar->width < 1 || vpar->height < 1 || vpar->width > kMaxMovieSide || vpar->height > kMaxMovieSide)
        return fail("picture of " + std::to_string(vpar->width) + " x " + std::to_string(vpar->height) +
                    " (at most 2048 x 2048)");
    std::string why;
    impl->video = impl->OpenCodec(impl->format->streams[impl->videoIndex], &why);
    if (!impl->video) return fail(why);
    impl->codecName = impl->video->codec->name;
    impl->width = vpar->width;
    impl->height = vpar->height;
    if (impl->soundIndex >= 0 && !impl->OpenSound(&why)) {
        // Sound trouble does not fail the movie. Everything OpenSound may have set is undone,
        // because hasAudio looks at the sound pointer and Next at soundIndex and soundDone.
        if (note) *note = "no sound: " + why;
        avcodec_free_context(&impl->sound);
        swr_free(&impl->resampler);
        impl->soundIndex = -1;
        impl->channels = impl->rate = 0;
        impl->soundDone = true;
    }
    // The length: the longest of the streams played, as their headers give it.
    int64_t longest = 0;
    for (const int index : {impl->videoIndex, impl->soundIndex}) {
        if (index < 0) continue;
        const AVStream* st = impl->format->streams[index];
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0 && st->time_base.num > 0 && st->time_base.den > 0)
            longest = std::max(longest, av_rescale_q(st->duration, st->time_base, AVRational{1, 1000}));
    }
    // Used when no played stream gives a length. The container's duration is in microseconds:
    // 12500000 becomes 12500 ms.
    if (longest <= 0 && impl->format->duration != AV_NOPTS_VALUE && impl->format->duration > 0)
        longest = impl->format->duration / 1000;
    impl->duration = static_cast<uint32_t>(std::clamp<int64_t>(longest, 0, UINT32_MAX));
    impl->frame = av_frame_alloc();
    impl->soundFrame = av_frame_alloc();
    impl->packet = av_packet_alloc();
    if (!impl->frame || !impl->soundFrame || !impl->packet) return fail("out of memory");
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(impl)));
}

int VideoDecoder::width() const { return impl_->width; }
int VideoDecoder::height() const { return impl_->height; }
uint32_t VideoDecoder::durationMs() const { return impl_->duration; }
const std::string& VideoDecoder::videoCodec() const { return impl_->codecName; }
bool VideoDecoder::hasAudio() const { return impl_->sound != nullptr; }
int VideoDecoder::audioChannels() const { return impl_->channels; }
int VideoDecoder::audioRate() const { return impl_->rate; }
VideoDecoder::Step VideoDecoder::Next() { return impl_->Next(); }
int64_t VideoDecoder::frameTimeMs() const { return impl_->frameTime; }
const std::vector<int16_t>& VideoDecoder::audio() const { return impl_->samples; }
const std::string& VideoDecoder::error() const { return impl_->error; }

// Converts the current picture to 5-5-5 at the asked size. It works from the frame's own size and
// format, which may differ from the header's.
bool VideoDecoder::ScaleFrame(uint16_t* target, int width, int height, int pitchPixels) {
    Impl& d = *impl_;
    if (d.last != Step::Video && d.last != Step::Audio) return false;
    if (!target || width < 1 || height < 1 || width > 16384 || height > 16384 || pitchPixels < width) return false;
    const AVFrame* f = d.frame;
    // avcodec_receive_frame clears the frame before trying for a new one, so it can be empty here
    // without any error, as it also is before the first Next.
    if (!f->data[0] || f->width < 1 || f->height < 1) return false;
    // Reuses the scaler while sizes and format stay the same, and otherwise replaces it and frees
    // the old one.
    d.scaler = sws_getCachedContext(d.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), width,
                                    height, AV_PIX_FMT_RGB555LE, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) return false;
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(target), nullptr, nullptr, nullptr};
    // FFmpeg counts rows in bytes and the caller in pixels of 2 bytes: a pitch of 640 gives a
    // stride of 1280.
    const int strides[4] = {pitchPixels * 2, 0, 0, 0};
    // sws_scale returns the rows written, so anything short of the full height counts as failure.
    return sws_scale(d.scaler, f->data, f->linesize, 0, f->height, planes, strides) == height;
}

}  // namespace platform
