// Restoring the scene from a context file: every record checked first, then the objects
// re-made, their pictures, controls, menus and animations restored.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/scene_context.h"
#include "engine/scene_context_codec.h"
#include "engine/scene_messages.h"
#include "engine/vte.h"
#include "foundation/bfile.h"
#include "foundation/logerr.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/errors.h"
#include "platform/ui/image.h"
#include "platform/ui/system_box.h"
#include "platform/ui/timer.h"

namespace {

constexpr const char* DigitCharacters = "0123456789#-";
// A file with more records than the scene has slots cannot be a saved scene.
constexpr int64_t MaxContextBytes = int64_t(ObjectSlots + 1) * int64_t(ContextRecordSize);

// Insert counts positions from the list's Base, so Base + Count is the place just behind the last
// entry: 4 for a list of three with Base 1.
void Append(TArray<int>& list, int value) { list.Insert(list.Base + int(list.Count), value, 1); }

// The whole file as records, each checked: a bad record refuses the file. A short last
// record is what an interrupted write leaves; it is ignored.
bool ReadRecords(TBFile& file, std::vector<Data>& records) {
    const int64_t size = file.Size();
    // The limit leaves room for one record more than the slots but excludes it, so a full scene
    // followed by a partial record still passes.
    if (size < 0 || size >= MaxContextBytes) return false;
    // The division drops a partial tail: 2000 bytes give 2 records, and the last 424 bytes are not
    // read.
    const auto count = static_cast<size_t>(size) / ContextRecordSize;
    std::array<int, SceneKindCount> perKind{};
    std::array<std::vector<int16_t>, SceneKindCount> ids;
    std::array<uint8_t, ContextRecordSize> bytes{};
    for (size_t n = 0; n < count; ++n) {
        if (file.Read(bytes.data(), 1, bytes.size()) != bytes.size()) return false;
        Data record = DecodeContextRecord(bytes);
        // Must come before Kind is used as an index, since an unchecked value could reach outside
        // the per-kind arrays.
        if (!SanitizeContextRecord(record)) return false;
        const auto kind = static_cast<size_t>(record.Kind);
        // Narrowed before the duplicate test because RestoreRecord looks objects up by the same
        // 16-bit id.
        const auto id = static_cast<int16_t>(record.Id);
        // Counted before the comparison, so exactly SlotsPerKind records of a kind pass and the
        // next one refuses the file.
        if (++perKind[kind] > SlotsPerKind) return false;
        if (std::find(ids[kind].begin(), ids[kind].end(), id) != ids[kind].end()) return false;
        ids[kind].push_back(id);
        records.push_back(record);
    }
    return true;
}

void ReportMissingPicture(TVTE& engine, std::string_view name) {
    if ((OptionFlags & OPT_DEBUG) == 0) return;
    const std::string path = Sprite::ExpandConfigVars(name);
    const std::string error = rt::SystemErrorText(rt::GetLastError());
    ui::ShowMessage(engine.Messages->Get(VteContextNotRead, {path, error}));
}

// The Bmp path of a record (kinds 2 and 4): a new object with its picture and image control.
bool RestorePicture(TVTE& engine, Sprite& object, Data& record) {
    object.Motion = 0;
    // Only temporary for a KindVar record: RestoreRecord later copies the record over the object,
    // which brings back the saved Kind and Motion.
    object.Kind = KindBmp;
    if (!object.LoadBitmap(record.BitmapName, record.X, record.Y)) return false;
    object.CreateImage();
    object.SetHeight(record.Height);
    object.SetWidth(record.Width);
    object.Visible = record.Visible;
    // ReplayMetrix writes the script's parameters into the record, not the object, so it has to
    // run before RestoreRecord copies the record.
    if (record.Motion == MotionMetrixLin || record.Motion == MotionMetrixExp || record.Motion == MotionAlea)
        engine.ReplayMetrix(record);
    if (object.Image != nullptr) object.Image->SetParent(engine.Parent);
    return true;
}

void LoadDisplayDigits(Sprite& object) {
    if (!object.Digits[0]) object.LoadDigits(object.Path, DigitCharacters);
}

// Blinking, numeric displays and random values start again; moves and size changes stay
// where they were saved.
void RestartMotion(TVTE& engine, Sprite& object, int kind, int index) {
    // Expects the record to be copied into the object already. A motion handled here resets its
    // counters and puts the object's index on the kind's animated list, which LoadScene checks to
    // decide whether the timer must run.
    TArray<int>& animated = engine.Animated[kind];
    switch (object.Motion) {
    // Blinking through frames needs its frames loaded first and then shares the reset of plain
    // blinking.
    case MotionBlinkFrames: object.LoadDigits(Sprite::ExpandConfigVars(object.ZoomName), ""); [[fallthrough]];
    case MotionBlink:
        object.BlinkCount = 0;
        object.Sync = object.BlinkPeriod <= 0 ? 1 : 0;
        object.Daemon = object.BlinkPeriod > 0 ? 1 : 0;
        object.PrevX = object.X;
        object.PrevY = object.Y;
        Append(animated, index);
        break;
    case MotionMetrixLin:
    case MotionMetrixExp:
        object.Period = 0;
        object.TickCount = 0;
        object.Sync = 0;
        // The display goes straight to its final value instead of resuming the count, which is why
        // the step is cleared below.
        object.Value = object.ValueTo;
        if (object.Motion == MotionMetrixExp) object.ExpCount = 0;
        object.ValueWidth =
            std::max(FixedTextLength(object.Value, object.Decimals), FixedTextLength(object.ValueTo, object.Decimals));
        object.ValueStep = 0;
        // The digit pictures have to be there before DrawValue uses them.
        LoadDisplayDigits(object);
        object.DrawValue();
        Append(animated, index);
        break;
    case MotionAlea: {
        // Both bounds are read before either is written, or a swap would lose one: 9 and 2 become
        // 2 and 9.
        const float low = std::min(object.AleaMin, object.AleaMax);
        const float high = std::max(object.AleaMin, object.AleaMax);
        object.TickCount = 0;
        object.Sync = 0;
        object.Daemon = 1;
        object.AleaMin = low;
        object.AleaMax = high;
        // A width already set is kept. Otherwise the longer bound decides: 0 and 100 with one
        // decimal give "0.0" and "100.0", so 5.
        if (object.ValueWidth == 0)
            object.ValueWidth = std::max(FixedTextLength(low, object.Decimals), FixedTextLength(high, object.Decimals));
        // Seeding from the clock keeps each restore from repeating one fixed sequence of random
        // values.
        rt::SRand(static_cast<unsigned>(rt::WallTime()));
        LoadDisplayDigits(object);
        Append(animated, index);
        break;
    }
    default: break;
    }
}

// Cursor, hint, magnifier and menu, which live in controls rather than in the record.
void RestoreControls(TVTE& engine, Sprite& object) {
    if (object.Cursor != 0) object.SetCursorIndex(object.Cursor);
    if (object.Hint[0] != '\0') {
        object.SetHint(object.Hint);
        object.SetShowHint(object.ShowHint != 0);
    }
    if (object.ZoomHeight != 0) {
        if (object.Image != nullptr) {
            // Both handlers keep a reference to the object, so the control must not deliver mouse
            // events after the object is gone.
            object.Image->OnMouseUp = [&object](ui::TObject* s, ui::TMouseButton b, ui::TShiftState k, int x, int y) {
                object.ZoomMouseUp(s, b, k, x, y);
            };
            object.Image->OnMouseDown = [&object](ui::TObject* s, ui::TMouseButton b, ui::TShiftState k, int x, int y) {
                object.ZoomMouseDown(s, b, k, x, y);
            };
        }
        // The saved magnifier size is the one shown before the save; it is kept.
        if (object.ZoomName[0] == '\0') CopyField(object.ZoomName, object.BitmapName);
    }
    if (object.Tag[0] != '\0') RestoreTagMenu(engine, object);
}

// One record; false when its picture is missing.
bool RestoreRecord(TVTE& engine, Data record) {
    const int kind = record.Kind;
    const auto id = static_cast<int16_t>(record.Id);
    Sprite* object = nullptr;
    int index = -1;
    // Backgrounds and panels get their slot through RegisterId and use the object found there; the
    // other kinds are created anew from their picture.
    if (kind == KindBackground || kind == KindPanel) {
        index = engine.RegisterId(kind, id);
        object = engine.ObjectAt(kind, index);
        // Returning true skips this record and lets the load go on; only a missing picture stops
        // it.
        if (object == nullptr) return true;
        if (kind == KindBackground && record.BitmapName[0] != '\0' &&
            !object->LoadBitmap(record.BitmapName, object->X, object->Y)) {
            ReportMissingPicture(engine, record.BitmapName);
            return false;
        }
        // The setters act on the real control; the copy of the record further down would change
        // the fields alone.
        if (kind == KindPanel && object->Control != nullptr) {
            object->SetPos(record.X, record.Y);
            object->SetHeight(record.Height);
            object->SetWidth(record.Width);
            object->Control->SetVisible(record.Visible != 0);
        }
    } else {
        object = engine.CreateObject(kind, id);
        if (object == nullptr) return true;
        // The index is needed for the animated list, which holds slot positions and not ids.
        index = engine.FindIndex(id, kind);
        if (!RestorePicture(engine, *object, record)) {
            ReportMissingPicture(engine, record.BitmapName);
            return false;
        }
    }
    // Replaces the whole persistent part in one go. The two calls below read Motion, Cursor, Tag
    // and the rest from the object, so they must follow it.
    static_cast<Data&>(*object) = record;
    RestartMotion(engine, *object, kind, index);
    RestoreControls(engine, *object);
    return true;
}

}  // namespace

void TraceContextLine(const TVTE& engine, const std::string& line) {
    if (engine.Log == nullptr || (OptionFlags & OPT_TRACE) == 0) return;
    engine.Log->Print("%s", line.c_str());
}

// The file is read and checked in full before the old scene is cleared, so an unreadable or
// refused file leaves the current scene as it was. A missing picture is found only later: the
// result is again false, but the old scene is gone and the objects restored so far remain.
bool TVTE::LoadScene(std::string_view path) {
    const std::string name(path);
    std::vector<Data> records;
    {
        TBFile file(name, IOF_READ | IOF_BINARY | IOF_KEEP);
        if (file.IsOpen == 0) {
            TraceContextLine(*this, Messages->Get(VteContextNotRead, {name, std::string(file.Io->ErrorText())}));
            return false;
        }
        if (!ReadRecords(file, records)) {
            const std::string error = rt::SystemErrorText(rt::ERROR_INVALID_DATA);
            TraceContextLine(*this, Messages->Get(VteContextNotRead, {name, error}));
            return false;
        }
    }

    ClearSprites();
    // Entries of the objects just deleted must not animate what comes next.
    for (TArray<int>& list : Animated) list.Clear();
    for (const Data& record : records) {
        // Video objects cannot be re-made from a picture; they are left out.
        if (record.Kind == KindAvi) continue;
        if (!RestoreRecord(*this, record)) return false;
    }

    const TArray<int>& bmps = ZOrder[KindBmp];
    for (unsigned n = 0; n < bmps.Count; ++n) DrawSprite(bmps.Items[n]);
    bool animated = false;
    for (const TArray<int>& list : Animated) animated = animated || list.Count > 0;
    if (animated) Timer->SetEnabled(true);
    // With the timer stopped no animation is left to wait for, so the parent window is told at
    // once that the scene is done.
    if (!Timer->Enabled() && Parent != nullptr) ui::SendNotifyMessageA(Parent->Handle(), WM_SCENEDONE, 0, 0);
    return true;
}
