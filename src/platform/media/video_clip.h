// A video clip decoded with FFmpeg, frame by frame, with its sound track converted to the
// audio output's format. Qt-free: the media player paints what this yields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {

// One decoded picture: rows top first, each pixel 0xFFRRGGBB.
struct VideoFrame {
    int width = 0;
    int height = 0;
    int index = -1;  // frame number from 0
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class VideoClip {
public:
    VideoClip();
    ~VideoClip();
    VideoClip(const VideoClip&) = delete;
    VideoClip& operator=(const VideoClip&) = delete;

    // Opens a clip from a host path. False, with the clip closed, when the file is missing,
    // has no video stream, or its video cannot be decoded.
    bool Open(const std::string& hostPath);
    void Close();
    bool IsOpen() const;

    int Width() const;
    int Height() const;
    int FrameCount() const;
    // Frame duration as a rational number of milliseconds (for 15 fps: 1000/15).
    int64_t FrameMsNum() const;
    int64_t FrameMsDen() const;
    bool HasSound() const;

    // Decodes frame `index` (0 .. FrameCount()-1). Reading a frame shortly after the last one
    // read continues the stream; any other index seeks. False past the end or on a decode error.
    bool ReadFrame(int index, VideoFrame& frame);

    // Sound decoded since the last call, interleaved 16-bit stereo at the output rate. Only
    // sound met while reading frames in order is collected.
    std::vector<int16_t> TakeSound();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace media
