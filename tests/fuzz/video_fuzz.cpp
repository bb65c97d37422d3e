// Video clips: opened through FFmpeg, the first frames read in order, one frame found by a
// seek (the last, or one the input names), and the sound met meanwhile taken.
#include "fuzz_support.h"
#include "platform/media/video_clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::WriteFile("AVI/FUZZ.AVI", data, size);
    media::VideoClip clip;
    if (!clip.Open(orv_fuzz::ProgramFolder() + "/AVI/FUZZ.AVI")) return 0;
    clip.Width();
    clip.Height();
    clip.FrameMsNum();
    clip.FrameMsDen();
    clip.HasSound();
    media::VideoFrame frame;
    const int count = clip.FrameCount();
    for (int i = 0; i < count && i < 8; ++i) {
        if (!clip.ReadFrame(i, frame)) break;
    }
    clip.TakeSound();
    if (count > 0) clip.ReadFrame(count - 1, frame);
    if (size >= 4) clip.ReadFrame(int(data[size - 1]) * 3, frame);
    clip.TakeSound();
    return 0;
}
