// Numeric displays drawn from digit pictures, and blinking.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/sprite.h"
#include "platform/runtime/paths.h"
#include "platform/ui/graphics.h"
#include "platform/ui/image.h"

namespace {

// Bounds of the display format, so that a record's width or decimals cannot make it
// unbounded.
constexpr int MaxValueWidth = 64;
// A float has at most 39 digits before the point, so with these bounds the text always fits the
// buffer in DrawValue.
constexpr int MaxDecimals = 16;

// base with the suffix in front of the first '.' of its file name (appended without one).
std::string WithSuffix(std::string_view base, std::string_view suffix) {
    // The search for the dot starts after the last separator, so a dot in a folder name is
    // ignored: "d.1\num" with "7" gives "d.1\num7", and "num.bmp" with "#03" gives "num#03.bmp".
    const size_t nameStart = base.find_last_of("\\/:");
    const size_t from = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    size_t dot = base.find('.', from);
    if (dot == std::string_view::npos) dot = base.size();
    std::string name(base.substr(0, dot));
    name += suffix;
    name += base.substr(dot);
    return name;
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

// Fills Digits from position 0 and stops at the first file that is not available; the result
// counts the pictures read. Without characters the suffixes run from "#00" to "#14". Otherwise
// character i names picture i, so their order must follow the digit positions.
int Sprite::LoadDigits(std::string_view base, std::string_view characters) {
    int loaded = 0;
    const int named = static_cast<int>(characters.size());
    for (int i = 0; i < SpriteDigitCount; ++i) {
        std::string suffix;
        if (characters.empty()) {
            char number[8];
            std::snprintf(number, sizeof number, "#%02d", i);
            suffix = number;
        } else if (i < named) {
            // At i == named the suffix stays empty and base itself is loaded. With "0123456789" it
            // becomes picture 10, the decimal point, and the loop ends at 11.
            suffix = std::string(1, characters[static_cast<size_t>(i)]);
        } else if (i > named) {
            break;
        }
        const std::string file = WithSuffix(base, suffix);
        if (!rt::IsConfined(file) || !rt::IsRegularFile(file)) break;
        if (!Digits[static_cast<size_t>(i)]) Digits[static_cast<size_t>(i)] = std::make_unique<ui::TBitmap>();
        if (!Digits[static_cast<size_t>(i)]->LoadFromFile(file)) break;
        ++loaded;
    }
    return loaded;
}

// Moves Value one step towards ValueTo, then redraws the number. A zero step jumps straight to the
// end value.
void Sprite::DrawValue() {
    if (ValueStep == 0.0f) {
        Value = ValueTo;
    } else {
        if (Motion == MotionMetrixLin || Motion == MotionAlea) {
            Value += ValueStep;
        } else {
            const int n = ExpCount;
            ExpCount = ExpCount + 1;
            // The step grows towards its full size with each call. With Tau = 2 and ValueStep =
            // 10, n = 0 adds nothing and n = 2 adds about 6.32. The test on Tau avoids a division
            // by zero; from the second call on, the full step is then used.
            const double factor = Tau > 0.0f ? 1.0 - std::exp(-double(n) / double(Tau)) : (n == 0 ? 0.0 : 1.0);
            Value = static_cast<float>(Value + factor * ValueStep);
        }
        // Stops an overshoot: 9 plus a step of 2 towards 10 gives 11, which becomes 10. A step
        // pointing away from the target also ends there at once.
        if ((Value <= ValueTo && ValueStep < 0) || (Value >= ValueTo && ValueStep > 0)) Value = ValueTo;
    }

    const int width = Clamp(ValueWidth, 0, MaxValueWidth);
    const int decimals = Clamp(Decimals, 0, MaxDecimals);
    char text[MaxValueWidth + MaxDecimals + 64];
    // Padded on the left to the width: 3.14159 with width 6 and 2 decimals is "  3.14", drawn with
    // pictures 12, 12, 3, 10, 1 and 4.
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, double(Value));

    // Value has already advanced, so it keeps counting even without a bitmap to draw on.
    if (!Bitmap) return;
    // TargetX serves as the drawing position from here on and ends at the total width drawn.
    TargetX = 0;
    for (int i = 0; i < width && text[i] != '\0'; ++i) {
        const char c = text[i];
        int picture;
        if (c == ' ') {
            picture = DigitBlank;
        } else if (c == '-') {
            picture = DigitMinus;
        } else if (c == '.') {
            picture = DigitPoint;
        } else if (c >= '0' && c <= '9') {
            picture = c - '0';
        } else {
            continue;
        }
        const ui::TBitmap* digit = Digits[static_cast<size_t>(picture)].get();
        // A character without a loaded picture takes no room.
        if (digit == nullptr) continue;
        // Widened before the copy, which would otherwise fall outside the bitmap.
        Bitmap->SetWidth(TargetX + digit->Width());
        ui::TCanvas* canvas = Bitmap->Canvas();
        canvas->CopyMode = ui::SRCCOPY;
        canvas->CopyRect(ui::Bounds(TargetX, 0, digit->Width(), digit->Height()), digit->Canvas(),
                         ui::Rect(0, 0, digit->Width(), digit->Height()));
        TargetX += digit->Width();
    }
    Width = PrevWidth = Bitmap->Width();
    if (Image != nullptr) Image->SetWidth(Width);
}

// A period of 0 hides and a negative one shows, both setting Sync. A positive period counts calls
// and leaves Sync alone: with 3, three calls count up and the fourth acts and starts over.
uint8_t Sprite::BlinkStep() {
    if (BlinkPeriod == 0) {
        Hide();
        Sync = 1;
    } else if (BlinkPeriod < 0) {
        Show();
        Sync = 1;
    } else if (BlinkCount == BlinkPeriod) {
        BlinkCount = 0;
        // Without pictures the object itself blinks; with them, they are played as frames.
        if (!Digits[0]) {
            Visible = Visible ? 0 : 1;
        } else {
            // ExpCount is the frame number here, though DrawValue uses it as a step counter, so it
            // is checked before use. With pictures 0 to 3 loaded the frames run 0, 1, 2, 3, 0;
            // picture 0 is known to exist at this point.
            if (ExpCount < 0 || ExpCount >= SpriteDigitCount || !Digits[static_cast<size_t>(ExpCount)]) ExpCount = 0;
            const ui::TBitmap* frame = Digits[static_cast<size_t>(ExpCount)].get();
            if (Bitmap) {
                ui::TCanvas* canvas = Bitmap->Canvas();
                canvas->CopyMode = ui::SRCCOPY;
                // The frame is drawn at its own size in the top-left corner; Bitmap is not resized
                // to it.
                canvas->CopyRect(ui::Rect(0, 0, frame->Width(), frame->Height()), frame->Canvas(),
                                 ui::Rect(0, 0, frame->Width(), frame->Height()));
            }
            ExpCount = ExpCount + 1;
        }
    } else {
        BlinkCount = static_cast<int16_t>(BlinkCount + 1);
    }
    return Sync;
}
