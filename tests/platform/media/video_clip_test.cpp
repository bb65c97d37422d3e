/*
 * Checks the video reader against clips whose every pixel can be computed from the frame number
 * and position, so decoded frames are compared exactly, not by likeness. Most tests build AVI
 * bytes in memory, write them to the fixture's folder, open the file and read frames by index. The
 * time stamp test muxes NUT files through libavformat instead, to place a picture at any frame
 * number. The last test covers the AVI writer alone, since the other results depend on it.
 */
#include "platform/media/video_clip.h"

#include <gtest/gtest.h>

#include <climits>

extern "C" {
#include <libavformat/avformat.h>
}

#include "support/temp_folder.h"
#include "tools/media/avi_writer.h"
#include "tools/media/wav_writer.h"

namespace {

using mediatools::AviClip;
using mediatools::PatternColour;

// An odd width makes the DIB rows padded, which a writer or decoder can get wrong.
constexpr int ClipWidth = 33;
constexpr int ClipHeight = 21;
constexpr int ClipFrames = 6;

AviClip PatternClip(int frames = ClipFrames) { return mediatools::PatternClip(ClipWidth, ClipHeight, frames); }

// Empty when every pixel matches; else the first mismatch.
std::string Mismatch(const media::VideoFrame& f, int index) {
    // The size is compared before the loops, so they visit only coordinates the frame has.
    if (f.width != ClipWidth || f.height != ClipHeight)
        return "size " + std::to_string(f.width) + "x" + std::to_string(f.height);
    if (f.index != index) return "index " + std::to_string(f.index);
    for (int y = 0; y < ClipHeight; ++y)
        for (int x = 0; x < ClipWidth; ++x) {
            const auto c = PatternColour(ClipWidth, ClipHeight, index, x, y);
            // Pixels are 0xAARRGGBB with full alpha: r=1, g=2, b=3 gives 0xFF010203.
            const uint32_t want = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
            if (f.At(x, y) != want) return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

class VideoClipTest : public ::testing::Test {
protected:
    // Returns a path, so it can't use ASSERT_TRUE, which needs a void function. A failed write is
    // recorded and the test goes on.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir_.Host(name);
        EXPECT_TRUE(mediatools::WriteBytes(path, bytes));
        return path;
    }
    orv_test::TempFolder dir_;
};

TEST_F(VideoClipTest, OpensAndDecodesEveryFrameExactly) {
    media::VideoClip clip;
    ASSERT_TRUE(clip.Open(Write("p.avi", mediatools::MakeAvi(PatternClip()))));
    EXPECT_EQ(clip.Width(), ClipWidth);
    EXPECT_EQ(clip.Height(), ClipHeight);
    EXPECT_EQ(clip.FrameCount(), ClipFrames);
    // Cross-multiplied so that no division rounds: both 100/1 and 1000/10 satisfy num * 10 == den
    // * 1000.
    EXPECT_EQ(clip.FrameMsNum() * 10, clip.FrameMsDen() * 1000);  // 100 ms a frame
    EXPECT_FALSE(clip.HasSound());
    media::VideoFrame f;
    for (int i = 0; i < ClipFrames; ++i) {
        ASSERT_TRUE(clip.ReadFrame(i, f)) << i;
        EXPECT_EQ(Mismatch(f, i), "") << "frame " << i;
    }
    // One past the last index and one before the first must both be refused.
    EXPECT_FALSE(clip.ReadFrame(ClipFrames, f));
    EXPECT_FALSE(clip.ReadFrame(-1, f));
}

TEST_F(VideoClipTest, SeeksBackwardsForwardsAndAfterTheEnd) {
    media::VideoClip clip;
    ASSERT_TRUE(clip.Open(Write("p.avi", mediatools::MakeAvi(PatternClip()))));
    media::VideoFrame f;
    // The order covers a jump ahead (4), a step back (1), the same frame twice, the last frame
    // (5), a return to the start and a short step back (3, 2). It ends on 2 so that the loop below
    // can go on from 3.
    for (int index : {4, 1, 1, 5, 0, 3, 2}) {
        ASSERT_TRUE(clip.ReadFrame(index, f)) << index;
        EXPECT_EQ(Mismatch(f, index), "") << "frame " << index;
    }
    // Reading to the end drains the decoder; a later seek must still work.
    for (int i = 3; i < ClipFrames; ++i) ASSERT_TRUE(clip.ReadFrame(i, f));
    EXPECT_FALSE(clip.ReadFrame(ClipFrames, f));
    ASSERT_TRUE(clip.ReadFrame(0, f));
    EXPECT_EQ(Mismatch(f, 0), "");
}

TEST_F(VideoClipTest, RefusesMissingAndUndecodableFiles) {
    const std::vector<uint8_t> good = mediatools::MakeAvi(PatternClip());
    // The two cuts of the good clip test a file that stops early, at 100 and at 400 bytes.
    // sound.avi holds a well-formed wave, so it has sound but no picture to show.
    const std::string bad[] = {
        dir_.Host("missing.avi"),
        Write("text.avi", std::vector<uint8_t>(200, 'x')),
        Write("empty.avi", {}),
        Write("header.avi", std::vector<uint8_t>(good.begin(), good.begin() + 100)),
        Write("nopicture.avi", std::vector<uint8_t>(good.begin(), good.begin() + 400)),
        Write("sound.avi", mediatools::MakeWav({1, 8000, 8}, mediatools::MakeTone({1, 8000, 8}, 100))),
        dir_.Host(),
    };
    for (const auto& path : bad) {
        // A new clip for each path, so no state carries over. After a failed Open the object must
        // report itself closed and refuse reads.
        media::VideoClip clip;
        EXPECT_FALSE(clip.Open(path)) << path;
        EXPECT_FALSE(clip.IsOpen());
        media::VideoFrame f;
        EXPECT_FALSE(clip.ReadFrame(0, f));
    }
}

// A NUT clip of raw pattern pictures, ten a second, each at the frame number given: the
// container keeps any time stamp a hostile file may carry.
bool WriteTimedClip(const std::string& path, const std::vector<int64_t>& frameNumbers) {
    AVFormatContext* out = nullptr;
    // On failure libavformat leaves no context behind, so this early return has nothing to free.
    if (avformat_alloc_output_context2(&out, nullptr, "nut", path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(out, nullptr);
    bool ok = stream != nullptr;
    if (ok) {
        // Only a request: avformat_write_header may choose another time base, which is why the
        // stamps below are rescaled to the stream's own value.
        stream->time_base = AVRational{1, 10};
        stream->avg_frame_rate = AVRational{10, 1};
        AVCodecParameters* p = stream->codecpar;
        p->codec_type = AVMEDIA_TYPE_VIDEO;
        p->codec_id = AV_CODEC_ID_RAWVIDEO;
        p->format = AV_PIX_FMT_RGB24;
        p->width = ClipWidth;
        p->height = ClipHeight;
        // The output must be open before the header is written, since the header goes through
        // out->pb.
        ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    }
    for (size_t i = 0; ok && i < frameNumbers.size(); ++i) {
        // The position in the list picks the picture and the value there picks its time: {0, 1,
        // far} puts pattern 2 at frame far.
        std::vector<uint8_t> picture = mediatools::PatternFrame(ClipWidth, ClipHeight, static_cast<int>(i));
        AVPacket* packet = av_packet_alloc();
        ok = packet != nullptr && av_new_packet(packet, static_cast<int>(picture.size())) >= 0;
        if (ok) {
            std::copy(picture.begin(), picture.end(), packet->data);
            // Turns tenths of a second into stream units: with a time base of 1/1000, frame 3
            // becomes 300. Raw pictures are not reordered, so pts and dts are equal.
            packet->pts = packet->dts = av_rescale_q(frameNumbers[i], AVRational{1, 10}, stream->time_base);
            packet->duration = av_rescale_q(1, AVRational{1, 10}, stream->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            packet->stream_index = 0;
            ok = av_write_frame(out, packet) >= 0;
        }
        // av_write_frame leaves the packet with the caller, so it is freed on success and failure
        // alike; a null packet is accepted.
        av_packet_free(&packet);
    }
    // The trailer is valid only after a written header, so any earlier failure skips it. The
    // closing and freeing below run either way.
    if (ok) ok = av_write_trailer(out) >= 0;
    if (out->pb != nullptr) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

TEST_F(VideoClipTest, TimeStampsNearTheIntLimitNeitherOverflowNorHideTheClip) {
    // The pictures as the same clip with plain time stamps gives them.
    const std::string plain = dir_.Host("plain.nut");
    ASSERT_TRUE(WriteTimedClip(plain, {0, 1, 2, 3}));
    media::VideoClip reference;
    ASSERT_TRUE(reference.Open(plain));
    std::vector<media::VideoFrame> pictures(3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reference.ReadFrame(i, pictures[size_t(i)])) << i;
    // If the patterns were alike, the comparisons below could not tell a right picture from a
    // wrong one.
    ASSERT_NE(pictures[0].pixels, pictures[1].pixels);

    // Each value breaks a 32-bit index in its own way. INT_MAX overflows when one is added,
    // INT_MAX + 5 narrows to a negative number, and 2^32 and 2^40 both narrow to 0, which would
    // pass for the first frame.
    const int64_t farFrames[] = {INT_MAX, int64_t{INT_MAX} + 5, int64_t{UINT_MAX} + 1, int64_t{1} << 40};
    for (int64_t far : farFrames) {
        SCOPED_TRACE(far);
        const std::string path = dir_.Host("timed.nut");
        ASSERT_TRUE(WriteTimedClip(path, {0, 1, far}));
        media::VideoClip clip;
        ASSERT_TRUE(clip.Open(path));
        // The exact count is left open; it only has to reach past the two ordinary frames.
        EXPECT_GT(clip.FrameCount(), 2);
        media::VideoFrame f;
        for (int i : {0, 1}) {
            ASSERT_TRUE(clip.ReadFrame(i, f)) << i;
            EXPECT_EQ(f.index, i);
            EXPECT_EQ(f.pixels, pictures[size_t(i)].pixels) << i;
        }
        // The far picture stands for every frame after the first two.
        for (int i : {2, 3, 2, 1000}) {
            ASSERT_TRUE(clip.ReadFrame(i, f)) << i;
            // The index may be larger than the one asked for, because the picture found lies
            // further on, but never smaller.
            EXPECT_GE(f.index, i);
            EXPECT_EQ(f.pixels, pictures[2].pixels) << i;
        }
    }
}

TEST_F(VideoClipTest, CollectsTheSoundTrackWhileReadingInOrder) {
    AviClip clip = PatternClip(4);
    clip.audioRate = 44100;
    clip.audioChannels = 2;
    // 44100 * 4 / 10 is 17640 rounds, so 35280 values in all.
    for (int i = 0; i < 44100 * 4 / 10; ++i) {  // 400 ms, one sample value per channel
        // Different values per channel reveal swapped or shifted channels in the checks at the
        // end.
        clip.audio.push_back(1000);
        clip.audio.push_back(-2000);
    }
    media::VideoClip video;
    ASSERT_TRUE(video.Open(Write("s.avi", mediatools::MakeAvi(clip))));
    EXPECT_TRUE(video.HasSound());
    // Sound gathered while opening is taken before the first read, so that it stays in front of
    // the rest.
    std::vector<int16_t> sound = video.TakeSound();
    media::VideoFrame f;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(video.ReadFrame(i, f));
        EXPECT_EQ(Mismatch(f, i), "");
        const auto more = video.TakeSound();
        sound.insert(sound.end(), more.begin(), more.end());
    }
    // All but the last chunk comes before the last picture is read.
    EXPECT_GE(sound.size(), clip.audio.size() * 3 / 4);
    // The bounds are 26460 and 35280 values: three of the four frames' sound at least, and no
    // sample handed out twice.
    EXPECT_LE(sound.size(), clip.audio.size());
    ASSERT_GE(sound.size(), 2u);
    EXPECT_EQ(sound[0], 1000);
    EXPECT_EQ(sound[1], -2000);
}

TEST(AviWriter, RefusesMalformedClips) {
    AviClip ok = PatternClip(1);
    // The unchanged clip must be accepted, so that each refusal below comes from its one
    // alteration.
    ASSERT_FALSE(mediatools::MakeAvi(ok).empty());
    AviClip noFrames = ok;
    noFrames.frames.clear();
    AviClip wrongLength = ok;
    wrongLength.frames[0].pop_back();
    AviClip zeroSize = ok;
    zeroSize.width = 0;
    AviClip oddSound = ok;
    oddSound.audioRate = 8000;
    oddSound.audioChannels = 2;
    // Three values for two channels leave the second sample pair incomplete.
    oddSound.audio = {1, 2, 3};
    for (const AviClip* c : {&noFrames, &wrongLength, &zeroSize, &oddSound})
        EXPECT_TRUE(mediatools::MakeAvi(*c).empty());
}

}  // namespace
