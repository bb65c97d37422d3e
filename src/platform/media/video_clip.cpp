/*
 * Decodes a video stream and, when one is usable, its sound track through FFmpeg, handing out
 * pictures by frame number. Open builds a State on the side and installs it once the first picture
 * has decoded, so a clip is either ready or closed. ReadFrame chooses between reading on and
 * seeking; both end in DecodeUntil, which feeds packets to the decoder and converts the first
 * picture at or past the number asked for. Sound met on the way gathers in State until TakeSound
 * moves it out. nextIndex links the steps: it says where the decoder stands, with -1 for unknown.
 */
#include "platform/media/video_clip.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "platform/media/audio_output.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace media {
namespace {

constexpr int MaxSide = 8192;
// Packets read for one frame before the stream is taken as broken.
constexpr int MaxPacketsPerFrame = 10000;
// Frames decoded on rather than sought to when a reader skips ahead.
constexpr int MaxDecodeAhead = 50;
// Frame numbers are counted 64-bit and held within this, far from overflowing.
constexpr int64_t IndexLimit = int64_t{1} << 62;
// Sound kept between two TakeSound calls; more than this is dropped from the front.
constexpr size_t MaxPendingSound = static_cast<size_t>(audio::Rate) * audio::Channels * 10;

// A negative count becomes 0, which OpenVideo refuses, and one beyond 32 bits is held at INT32_MAX
// instead of wrapping.
int FrameCountOf(int64_t frames) { return static_cast<int>(std::clamp<int64_t>(frames, 0, INT32_MAX)); }

void QuietLibraries() {
    // The log level is global to the process, so the static initialiser sets it on the first Open
    // and later calls skip it.
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

}  // namespace

// Owns every FFmpeg object of one open clip. Fields fill up step by step during Open, so any of
// the pointers may still be null when it is destroyed.
struct VideoClip::State {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* soundFrame = nullptr;

    int width = 0;
    int height = 0;
    int frameCount = 0;
    AVRational rate{0, 1};  // frames per second
    int64_t startTime = 0;  // in the video stream's time base

    int64_t nextIndex = 0;  // frame the decoder yields next when reading on
    bool draining = false;  // end of file met: the decoder is being flushed
    bool collectSound = false;
    VideoFrame last;  // the frame read last, served again without decoding
    std::vector<int16_t> sound;

    // These functions all accept a null object, so a State given up halfway through Open is
    // released by the same path as a complete one.
    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&soundFrame);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        avformat_close_input(&format);
    }

    AVStream* VideoStream() const { return format->streams[videoStream]; }

    bool OpenVideo() {
        const AVCodec* codec = nullptr;
        videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (videoStream < 0 || codec == nullptr) return false;
        video = avcodec_alloc_context3(codec);
        if (video == nullptr || avcodec_parameters_to_context(video, VideoStream()->codecpar) < 0) return false;
        if (avcodec_open2(video, codec, nullptr) < 0) return false;
        width = video->width;
        height = video->height;
        if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return false;
        AVStream* s = VideoStream();
        // The average rate comes first, then FFmpeg's guessed base rate, then 25 fps. The rate
        // must end up positive, because it is inverted below and used as a divisor.
        rate = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
        startTime = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        // The container's own count is preferred; otherwise a duration is turned into frames. A
        // duration of 180000 in a 1/90000 time base is 2 seconds, which at 15 fps gives 30 frames.
        if (s->nb_frames > 0) {
            frameCount = FrameCountOf(s->nb_frames);
        } else if (s->duration > 0) {
            frameCount = FrameCountOf(av_rescale_q(s->duration, s->time_base, av_inv_q(rate)));
        } else if (format->duration > 0) {
            frameCount = FrameCountOf(av_rescale_q(format->duration, AVRational{1, AV_TIME_BASE}, av_inv_q(rate)));
        }
        return frameCount > 0;
    }

    // A sound track that cannot be decoded leaves the clip silent, not unplayable.
    void OpenSound() {
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream, &codec, 0);
        if (index < 0 || codec == nullptr) return;
        audio = avcodec_alloc_context3(codec);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (audio == nullptr || avcodec_parameters_to_context(audio, format->streams[index]->codecpar) < 0 ||
            avcodec_open2(audio, codec, nullptr) < 0 ||
            swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, audio::Rate, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            // Undoing both leaves audio null and audioStream at -1, the state that Seek, ReadFrame
            // and HasSound take to mean a silent clip.
            avcodec_free_context(&audio);
            swr_free(&resampler);
            return;
        }
        // Set last, so a valid index implies that the decoder and the resampler are both ready.
        audioStream = index;
    }

    // A frame without a time stamp follows the one before it; after a seek it is taken as
    // the frame sought. Hostile time stamps give any number: it stays 64-bit, held off the
    // ends so that the next one can be counted on.
    int64_t IndexOf(const AVFrame* f, int target) const {
        const int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) return nextIndex >= 0 ? nextIndex : target;
        int64_t since = 0;
        // On overflow the difference is pinned to the end it ran towards; AV_ROUND_PASS_MINMAX
        // then lets those two values through unscaled for the clamp to catch.
        if (__builtin_sub_overflow(ts, startTime, &since)) since = ts < startTime ? INT64_MIN : INT64_MAX;
        // Rounds to the nearest frame, since stamps seldom fall exactly on one: with a 1/600 time
        // base at 15 fps a frame lasts 40 units, so 79 gives 1.975 and becomes frame 2.
        const int64_t index = av_rescale_q_rnd(since, VideoStream()->time_base, av_inv_q(rate),
                                               static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        return std::clamp<int64_t>(index, -IndexLimit, IndexLimit);
    }

    bool Convert(const AVFrame* f, int64_t index, VideoFrame& out) {
        // Checked again for each picture because the size can change in mid-stream. The limit also
        // keeps the stride small: 8192 pixels make 32768 bytes.
        if (f->width <= 0 || f->height <= 0 || f->width > MaxSide || f->height > MaxSide) return false;
        // Source and target sizes are equal, so this changes the pixel format alone. The cached
        // context is reused until the size or format differs.
        scaler = sws_getCachedContext(scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                      f->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (scaler == nullptr) return false;
        out.width = f->width;
        out.height = f->height;
        out.index = static_cast<int>(std::min<int64_t>(index, INT32_MAX));
        out.pixels.assign(static_cast<size_t>(f->width) * f->height, 0);
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
        int strides[4] = {f->width * 4, 0, 0, 0};
        if (sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides) != f->height) return false;
        // Forces alpha to opaque whatever the source held, as VideoFrame promises 0xFFRRGGBB.
        for (auto& p : out.pixels) p |= 0xFF000000u;
        return true;
    }

    void DecodeSound(const AVPacket* p) {
        if (avcodec_send_packet(audio, p) < 0) return;
        while (avcodec_receive_frame(audio, soundFrame) == 0) {
            // An upper bound that includes samples the resampler still holds; the real number is
            // `got`, counted per channel, hence the multiplication below.
            const int room = swr_get_out_samples(resampler, soundFrame->nb_samples);
            if (room > 0) {
                std::vector<int16_t> out(static_cast<size_t>(room) * audio::Channels);
                uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
                const int got =
                    swr_convert(resampler, &dst, room, const_cast<const uint8_t**>(soundFrame->extended_data),
                                soundFrame->nb_samples);
                if (got > 0)
                    sound.insert(sound.end(), out.begin(),
                                 out.begin() + static_cast<std::ptrdiff_t>(got) * audio::Channels);
            }
            av_frame_unref(soundFrame);
        }
        // The buffer and the limit are both multiples of Channels, so the cut removes whole sample
        // frames and left and right stay in step.
        if (sound.size() > MaxPendingSound)
            sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() - MaxPendingSound));
    }

    void Seek(int index) {
        // Turns a frame number into a stream time: frame 30 at 15 fps is 2 seconds, or 1200 units
        // of 1/600, added to the start time. The backward flag aims for a key frame at or before
        // it, from which DecodeUntil discards pictures up to the target.
        const int64_t offset = av_rescale_q(index, av_inv_q(rate), VideoStream()->time_base);
        const int64_t ts = offset > 0 && startTime > INT64_MAX - offset ? INT64_MAX : startTime + offset;
        av_seek_frame(format, videoStream, ts, AVSEEK_FLAG_BACKWARD);
        // Pictures decoded before the jump must not come out after it. The flush also lets a
        // decoder that was drained at the end of the file take packets again.
        avcodec_flush_buffers(video);
        if (audio != nullptr) avcodec_flush_buffers(audio);
        draining = false;
        nextIndex = -1;  // unknown until a frame comes out
    }

    // Decodes on until the frame numbered `target` (or the first after it) comes out.
    bool DecodeUntil(int target, VideoFrame& out) {
        // The limit counts packets read; pictures already waiting in the decoder are taken without
        // counting.
        for (int packets = 0; packets < MaxPacketsPerFrame;) {
            const int r = avcodec_receive_frame(video, frame);
            if (r == 0) {
                const int64_t index = IndexOf(frame, target);
                nextIndex = index + 1;
                // Numbers may have gaps: for target 7 in a stream that goes 6, 8, frame 6 is
                // discarded and frame 8 is returned under its own number.
                const bool wanted = index >= target;
                const bool ok = wanted && Convert(frame, index, out);
                av_frame_unref(frame);
                if (wanted) return ok;
                continue;
            }
            if (r != AVERROR(EAGAIN)) return false;  // decoder drained or broken
            if (draining) return false;
            const int read = av_read_frame(format, packet);
            ++packets;
            if (read < 0) {
                draining = true;
                // A null packet starts the flush, which releases pictures the decoder held back
                // for reordering. Without it the last frames of such a clip could not be read.
                avcodec_send_packet(video, nullptr);
                continue;
            }
            if (packet->stream_index == videoStream) {
                const int sent = avcodec_send_packet(video, packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet);
                    return false;
                }
            } else if (packet->stream_index == audioStream && collectSound) {
                DecodeSound(packet);
            }
            av_packet_unref(packet);
        }
        return false;
    }
};

// Defined here because unique_ptr needs the complete State to destroy it, and the header only
// declares that type.
VideoClip::VideoClip() = default;
VideoClip::~VideoClip() = default;

bool VideoClip::Open(const std::string& hostPath) {
    Close();
    QuietLibraries();
    auto s = std::make_unique<State>();
    // Only a local file is opened, whatever the name looks like.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The explicit prefix keeps a path containing a colon from being parsed as another protocol.
    const std::string url = "file:" + hostPath;
    const int opened = avformat_open_input(&s->format, url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open succeeded.
    av_dict_free(&options);
    if (opened < 0) return false;
    if (avformat_find_stream_info(s->format, nullptr) < 0 || !s->OpenVideo()) return false;
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    s->soundFrame = av_frame_alloc();
    if (s->packet == nullptr || s->frame == nullptr || s->soundFrame == nullptr) return false;
    s->OpenSound();
    // Must precede the first decode, or sound packets stored ahead of the first picture would be
    // lost.
    s->collectSound = s->audioStream >= 0;
    // A clip whose first picture cannot be decoded is refused here, not when it plays.
    if (!s->DecodeUntil(0, s->last)) return false;
    state_ = std::move(s);
    return true;
}

void VideoClip::Close() { state_.reset(); }
bool VideoClip::IsOpen() const { return state_ != nullptr; }
int VideoClip::Width() const { return state_ ? state_->width : 0; }
int VideoClip::Height() const { return state_ ? state_->height : 0; }
int VideoClip::FrameCount() const { return state_ ? state_->frameCount : 0; }
// With FrameMsDen this keeps the duration exact: 30000/1001 fps gives 1001000/30000 ms. A closed
// clip yields 1000/1, so the divisor is not zero.
int64_t VideoClip::FrameMsNum() const { return state_ ? int64_t{1000} * state_->rate.den : 1000; }
int64_t VideoClip::FrameMsDen() const { return state_ ? state_->rate.num : 1; }
bool VideoClip::HasSound() const { return state_ && state_->audioStream >= 0; }

bool VideoClip::ReadFrame(int index, VideoFrame& frame) {
    if (!state_ || index < 0 || index >= state_->frameCount) return false;
    State& s = *state_;
    if (s.last.index == index) {
        frame = s.last;
        return true;
    }
    // A frame a little ahead is decoded on to (keeping the sound); anything else seeks.
    const bool onward = s.nextIndex >= 0 && index >= s.nextIndex && index - s.nextIndex <= MaxDecodeAhead;
    // After frame 10, nextIndex is 11: frames 11 to 61 are read on to with sound, while 9 or 62
    // seeks. Sound passed between the key frame and a sought frame is skipped, as it belongs to
    // earlier pictures.
    s.collectSound = onward && s.audioStream >= 0;
    if (!onward) s.Seek(index);
    if (!s.DecodeUntil(index, s.last)) {
        // A failed conversion may already have stored the frame number; resetting it to -1 stops
        // the next read from serving that picture as a good one.
        s.last = VideoFrame{};
        return false;
    }
    frame = s.last;
    return true;
}

std::vector<int16_t> VideoClip::TakeSound() {
    if (!state_) return {};
    // The exchange leaves an empty buffer behind, so no sample is handed out twice.
    return std::exchange(state_->sound, {});
}

}  // namespace media
