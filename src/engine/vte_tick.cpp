// The engine's tick: one script instruction, then repair, animate and redraw the scene.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/vte.h"
#include "foundation/logerr.h"
#include "foundation/options.h"
#include "platform/runtime/clock.h"
#include "platform/ui/image.h"

namespace {

// Callers add in 64 bits and clamp here, so a huge speed stops at the limit of int32 instead of
// overflowing.
int32_t ClampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// One axis of a move; true when the position has reached the target. A speed pointing
// away from the target jumps there.
bool MoveAxis(int32_t& position, int32_t target, int32_t speed, int32_t& previous) {
    // From 10 towards 25 at speed 10 the position goes to 20, then 30 would overshoot and it stops
    // at 25. At speed -10 the next value is 0, and it jumps straight to 25. With speed 0 it stays
    // put and is done only if it already stood on the target.
    const int32_t next = ClampToInt32(int64_t(position) + speed);
    position = ((target > next && speed < 0) || (target < next && speed > 0)) ? target : next;
    // Records where the object is about to be drawn, for the next tick's repair. This tick's
    // repair has already used the old value.
    previous = position;
    return position == target;
}

// The invisible control that carries hint, cursor, magnifier and menu follows the picture.
void FollowAcross(Sprite& object) {
    if (object.Image != nullptr) object.Image->SetLeft(object.X);
}
void FollowDown(Sprite& object) {
    if (object.Image != nullptr) object.Image->SetTop(object.Y);
}
// Both axes in one geometry change.
void Follow(Sprite& object) {
    if (object.Image != nullptr) {
        object.Image->SetBounds(object.X, object.Y, object.Image->Width(), object.Image->Height());
    }
}

// The next size of a size change, stopped at the target.
int32_t NextSize(int32_t size, int32_t target, int32_t speed) {
    // From 50 to 20 at speed -20 the sizes are 30, then 20, because 10 would pass the target. A
    // speed pointing the wrong way goes to the target at once.
    const int32_t next = ClampToInt32(int64_t(size) + speed);
    return ((target < next && speed > 0) || (target > next && speed < 0)) ? target : next;
}

// The random span of Alea as an integer the generator can take: NaN, infinities and
// values beyond int32 would make the conversion undefined.
int32_t AleaSpan(float low, float high, float factor) {
    // Bounds 2 and 5 with factor 10 give a span of 30.
    const float span = high * factor - low * factor;
    // A span of 0 makes the caller's modulus 1, so the random part is 0 and there is no division
    // by zero.
    if (!std::isfinite(span) || span <= 0.0f) return 0;
    // Stops one short of the maximum because the caller adds 1 before taking the remainder.
    if (span >= float(std::numeric_limits<int32_t>::max() - 1)) return std::numeric_limits<int32_t>::max() - 1;
    return static_cast<int32_t>(span);
}

}  // namespace

void TVTE::Trace(const char* format, long value) const {
    if (Log != nullptr && (OptionFlags & OPT_TRACE)) Log->Print(format, value);
}

void TVTE::Trace(const char* format, int count, long value) const {
    if (Log != nullptr && (OptionFlags & OPT_TRACE)) Log->Print(format, count, value);
}

// The order matters: the repair needs the places of the last drawing, which the animation then
// overwrites, and the redraw needs the new ones.
void TVTE::OnTick(ui::TObject*) {
    Trace("start %ld", long(rt::GetTickCount()));
    Step();
    // Counted after Step, so an object created by this tick's instruction is included in both
    // repair and redraw.
    const int drawn = static_cast<int>(ZOrder[KindBmp].Count);
    Trace("bkg (%d) %ld", drawn, long(rt::GetTickCount()));
    RepairBackground(drawn);
    Trace("sprite start (%d) %ld", static_cast<int>(Animated[KindBmp].Count), long(rt::GetTickCount()));
    AnimateObjects();
    Trace("sprite end (%d) %ld", drawn, long(rt::GetTickCount()));
    RedrawObjects(drawn);
    Trace("end %ld", long(rt::GetTickCount()));
}

// Erases the sprites by copying the background's pixels over the place where each was last drawn.
// Hidden objects are included, so one that has just been made invisible disappears; sleeping ones
// are passed over.
void TVTE::RepairBackground(int drawn) {
    const Sprite* background = BackgroundObject();
    if (background == nullptr || !background->Bitmap || Image == nullptr) return;
    ui::TCanvas* canvas = Image->Canvas();
    canvas->CopyMode = ui::SRCCOPY;
    const TArray<int>& order = ZOrder[KindBmp];
    for (int i = 0; i < drawn && i < int(order.Count); ++i) {
        const Sprite* object = ObjectAt(KindBmp, order.Items[i]);
        if (object == nullptr || object->Asleep) continue;
        const ui::TRect place = ui::Bounds(object->PrevX, object->PrevY, object->PrevWidth, object->PrevHeight);
        canvas->CopyRect(place, background->Bitmap->Canvas(), place);
    }
}

void TVTE::AnimateObjects() {
    TArray<int>& animated = Animated[KindBmp];
    // Runs backwards so that removing a finished entry leaves the ones still to come in place.
    for (unsigned i = animated.Count; i-- > 0;) {
        // The list is checked again on each pass in case an animation step has shortened it.
        if (i >= animated.Count) continue;
        Sprite* object = ObjectAt(KindBmp, animated.Items[i]);
        if (object == nullptr) continue;
        if (Animate(*object)) animated.RemoveAt(animated.Base + int(i));
    }
}

// Later entries are drawn over earlier ones, so ZOrder runs from bottom to top.
void TVTE::RedrawObjects(int drawn) {
    // Each draw may open a box (a missing mask): the list is read afresh every time.
    for (int i = 0; i < drawn && i < int(ZOrder[KindBmp].Count); ++i) DrawSprite(ZOrder[KindBmp].Items[i]);
}

// A true result makes AnimateObjects drop the object from the list. For the motions that reach the
// end of this method, Sync becomes 1 at the same moment, which is what Step waits for.
bool TVTE::Animate(Sprite& object) {
    bool done = false;
    switch (object.Motion) {
    case MotionMoveTo: {
        const bool across = MoveAxis(object.X, object.TargetX, object.SpeedX, object.PrevX);
        // Both axes are moved before the results are combined; calling MoveAxis inside the &&
        // would hold Y still until X had arrived.
        const bool down = MoveAxis(object.Y, object.TargetY, object.SpeedY, object.PrevY);
        Follow(object);
        done = across && down;
        break;
    }
    case MotionMoveY:
        done = MoveAxis(object.Y, object.TargetY, object.SpeedY, object.PrevY);
        FollowDown(object);
        break;
    case MotionMoveX:
        done = MoveAxis(object.X, object.TargetX, object.SpeedX, object.PrevX);
        FollowAcross(object);
        break;
    case MotionHeight:
    case MotionFlat: {
        const int32_t next = NextSize(object.Height, object.TargetHeight, object.SpeedHeight);
        done = object.Motion == MotionHeight ? object.SetHeight(next) : object.SetFlat(next);
        break;
    }
    case MotionWidth:
    case MotionNarrow: {
        const int32_t next = NextSize(object.Width, object.TargetWidth, object.SpeedWidth);
        done = object.Motion == MotionWidth ? object.SetWidth(next) : object.SetNarrow(next);
        break;
    }
    case MotionMetrixLin:
    case MotionMetrixExp:
        PeriodStep(object);
        // The comparison is exact: the motion goes on until Value equals ValueTo to the last bit.
        done = object.Value == object.ValueTo;
        break;
    case MotionAlea: {
        // With one decimal and bounds 2 and 5, the factor is 10, the span 30 and r lies in 0 to
        // 30, so the step lies between 0.1 and 3.1.
        const float factor = std::pow(10.0f, float(object.Decimals));
        const int32_t span = AleaSpan(object.AleaMin, object.AleaMax, factor);
        const int32_t r = rt::Rand() % (span + 1);
        object.ValueStep = float(r + 1) / factor;
        const float value = object.Value;
        const float valueTo = object.ValueTo;
        // The bounds stand in for Value and ValueTo only while PeriodStep runs; the object's own
        // values are put back right after.
        object.Value = object.AleaMin;
        object.ValueTo = object.AleaMax;
        PeriodStep(object);
        object.Value = value;
        object.ValueTo = valueTo;
        // This motion has no end. Only a nonzero Daemon keeps SceneReady and Step from waiting for
        // such an object.
        object.Sync = 0;
        return false;
    }
    case MotionBlink:
    // Here the result comes from BlinkStep alone, and the Sync assignment below is not reached.
    case MotionBlinkFrames: return object.BlinkStep() == 1;
    default: return false;
    }
    object.Sync = done ? 1 : 0;
    return done;
}

void TVTE::PeriodStep(Sprite& object) {
    // With Period 3 the counter goes 0, 1, 2, 3 and the fourth call draws; with Period 0 each call
    // does. The test is for equality, so TickCount must not start above Period.
    if (object.TickCount == object.Period) {
        object.TickCount = 0;
        object.DrawValue();
    } else {
        object.TickCount = static_cast<int16_t>(object.TickCount + 1);
    }
}
