// Object commands for numeric displays, blinking masks, the magnifier, gauges, the pop-up
// menu's tag, ReadMetrixValue and videos.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/avi.h"
#include "engine/script_commands.h"
#include "engine/script_constants.h"
#include "engine/script_opcodes.h"
#include "engine/vte_messages.h"
#include "foundation/messages.h"
#include "foundation/options.h"
#include "foundation/system_error_box.h"
#include "platform/media/media_player.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/text_pieces.h"
#include "platform/ui/image.h"
#include "platform/ui/menus.h"
#include "platform/ui/track_bar.h"

namespace script {

namespace {

constexpr const char* DigitSet = "0123456789#-";
constexpr int GaugeHeight = 30;

// Length of the value in fixed format with that many decimals (7 significant digits).
int FixedLength(float value, int decimals) {
    // With decimals held to 18 and larger values sent to exponent form, the text fits the buffer.
    // 12.5 with 2 decimals is "12.50", length 5; 1e7 is "1.000000E+07", length 12.
    char text[64];
    const int digits = std::clamp(decimals, 0, 18);
    if (!std::isfinite(value) || std::fabs(value) >= 1e7f)
        return std::snprintf(text, sizeof text, "%.*E", 6, double(value));
    return std::snprintf(text, sizeof text, "%.*f", digits, double(value));
}

// Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The clamp comes before the cast
// because converting an out-of-range double to an integer is undefined; 3e9 gives 2147483647.
int32_t Truncated(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(
        std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// Digits[0] stands for the whole set: once it is filled, nothing is loaded again.
void EnsureDigits(Sprite& object) {
    if (!object.Digits[0]) object.LoadDigits(object.Path, DigitSet);
}

// Starts a count from one value to another. The operands share one position counter, so the two
// reals are followed by Ints[2], not Ints[0].
void Metrix(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    const float from = in.Reals[0];
    const float to = in.Reals[1];
    const int duration = in.Ints[3];
    const int period = in.Ints[4];
    object.Period = static_cast<int16_t>(period);
    object.TickCount = 0;
    object.Sync = 0;
    object.Value = from;
    object.ValueTo = to;
    object.Decimals = in.Ints[2];
    // Wide enough for both ends: 5 to 100 without decimals gives max(1, 3) = 3.
    object.ValueWidth = std::max(FixedLength(from, object.Decimals), FixedLength(to, object.Decimals));
    if (duration != 0) {
        // From 0 to 100 with duration 10 and period 3, the step is 3 * 100 / 30 = 10.
        object.ValueStep = float(period) * (to - from) / float(duration * 3);
        // Equal ends or a period of 0 give a zero step, which is replaced by one unit towards the
        // target, or by 1 when the ends are equal.
        if (object.ValueStep == 0.0f) object.ValueStep = from > to ? -1.0f : 1.0f;
    } else {
        object.ValueStep = 0.0f;
    }
    object.Motion = MotionMetrixLin;
    // The exponential form reuses the set-up above and then overwrites the step and the motion.
    // With duration 0 the step stays 0 and Tau keeps its earlier value.
    if (in.Opcode == OpMetrixExp) {
        object.ExpCount = 0;
        if (duration != 0) {
            const float difference = to - from;
            // The whole difference, taken one unit further from zero: 0 to 100 gives 101, 100 to 0
            // gives -101, and equal ends give -1.
            object.ValueStep = difference > 0 ? difference + 1 : difference - 1;
            object.Tau = float(duration);
        }
        object.Motion = MotionMetrixExp;
    }
    // The digit pictures are requested before the first drawing of the value.
    EnsureDigits(object);
    object.DrawValue();
    AddAnimated(vte, in.Kind, index);
}

void Alea(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    object.Period = in.Ints[3];
    object.TickCount = 0;
    object.Sync = 0;
    object.Daemon = 1;
    // The script may give the two limits in either order.
    object.AleaMin = std::min(in.Reals[0], in.Reals[1]);
    object.AleaMax = std::max(in.Reals[0], in.Reals[1]);
    object.Decimals = in.Ints[2];
    // A width already set, for example by an earlier Metrix on this object, is kept.
    if (object.ValueWidth == 0)
        object.ValueWidth =
            std::max(FixedLength(object.AleaMin, object.Decimals), FixedLength(object.AleaMax, object.Decimals));
    rt::SRand(static_cast<unsigned>(rt::WallTime()));
    EnsureDigits(object);
    object.Motion = MotionAlea;
    AddAnimated(vte, in.Kind, index);
}

// Starts blinking, either of the object's own picture or, for OpMaskFrames, with a second picture
// loaded first. A period below 1 sets Sync and clears Daemon; a positive one does the reverse.
void Mask(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    const int period = in.Ints[0];
    if (in.Opcode == OpMaskFrames) {
        // The second picture is looked for beside the object's own and with its extension:
        // "BMP\A.BMP" with text "B" gives "BMP\B.BMP". ZoomName is also written by Zoom, so the
        // later command's name replaces the earlier one.
        const rt::PathParts parts = rt::SplitPath(object.BitmapName);
        CopyField(object.ZoomName, parts.drive + parts.dir + in.Text + parts.ext);
        object.LoadDigits(Sprite::ExpandConfigVars(object.ZoomName), "");
    }
    object.Motion = MotionBlink;
    object.BlinkPeriod = static_cast<int16_t>(period);
    object.BlinkCount = 0;
    object.Sync = period < 1 ? 1 : 0;
    object.Daemon = period > 0 ? 1 : 0;
    object.PrevX = object.X;
    object.PrevY = object.Y;
    AddAnimated(vte, in.Kind, index);
    // Changed only after AddAnimated, so the object joins the list while its motion is still
    // MotionBlink.
    if (in.Opcode == OpMaskFrames) object.Motion = MotionBlinkFrames;
}

void Zoom(const DecodedInstruction& in, Sprite& object) {
    const float factor = in.Reals[0];
    if (object.Image != nullptr) {
        // The handlers hold a reference to the object, so it must outlive them. They are set
        // before the picture is checked and stay in place when that check fails.
        object.Image->OnMouseDown = [&object](ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift,
                                              int x, int y) { object.ZoomMouseDown(sender, button, shift, x, y); };
        object.Image->OnMouseUp = [&object](ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x,
                                            int y) { object.ZoomMouseUp(sender, button, shift, x, y); };
    }
    if (in.Opcode == OpZoom) {
        CopyField(object.ZoomName, object.BitmapName);
        // The object's own size times the factor: 100 high and 80 wide at 1.5 gives 150 and 120.
        object.ZoomHeight = Truncated(double(object.Height) * factor);
        object.ZoomWidth = Truncated(double(object.Width) * factor);
        return;
    }
    const std::string path = PicturePath(in.Text);
    CopyField(object.ZoomName, path);
    ui::TBitmap picture;
    // The picture is loaded just to measure it and is released on return. If it cannot be used,
    // ZoomName is already changed but the zoom sizes keep their earlier values.
    if (!rt::IsConfined(path) || !rt::IsRegularFile(path) || !picture.LoadFromFile(path)) return;
    object.ZoomHeight = Truncated(double(picture.Height()) * factor);
    object.ZoomWidth = Truncated(double(picture.Width()) * factor);
}

void CreateGauge(TVTE& vte, const DecodedInstruction& in, int index) {
    // A gauge is tied to a Bmp slot, one per slot. Slot numbers are looked up without their kind,
    // so another kind's index could match the wrong gauge. The count test keeps position below
    // MaxGauges.
    if (in.Kind != KindBmp || GaugeOf(vte, index) >= 0 || vte.GaugeObjects.Count >= unsigned(MaxGauges)) return;
    if (in.Ints[3] < 0 || in.Ints[3] >= ColourCount) return;
    // GaugeObjects and Gauges run in parallel: the slot number and its track bar stand at the same
    // position. Any insertion or removal must keep both in step.
    const int position = static_cast<int>(vte.GaugeObjects.Count);
    vte.GaugeObjects.Insert(vte.GaugeObjects.Base + position, index, 1);
    auto* gauge = new ui::TTrackBar(nullptr);
    gauge->SetBounds(in.Ints[0], in.Ints[1], in.Ints[2], GaugeHeight);
    gauge->SetOrientation(in.Opcode == OpGaugeH ? ui::trHorizontal : ui::trVertical);
    // Stays hidden until SetGauge has given it a range and a position.
    gauge->SetVisible(false);
    if (vte.Parent != nullptr) vte.Parent->InsertControl(gauge);
    vte.Gauges[position] = gauge;
}

void SetGauge(TVTE& vte, const DecodedInstruction& in, int index) {
    const int position = GaugeOf(vte, index);
    if (position < 0 || vte.Gauges[position] == nullptr) return;
    ui::TTrackBar* gauge = vte.Gauges[position];
    // The range is set before the position, since a track bar holds its position within its
    // current range.
    gauge->SetMin(in.Ints[0]);
    gauge->SetMax(in.Ints[1]);
    gauge->SetPosition(in.Ints[2]);
    gauge->SetVisible(true);
}

// The pieces of a text cut at each c; the piece after the last c only when not empty.
ui::TMenuItem* AddItem(Sprite& object, const std::string& caption) {
    // Without an image or a pop-up menu nothing is added and the result is null, so callers test
    // it before using the item.
    ui::TPopupMenu* menu = object.Image != nullptr ? object.Image->PopupMenu() : nullptr;
    if (menu == nullptr) return nullptr;
    auto* item = new ui::TMenuItem(menu);
    item->SetCaption(caption);
    item->SetAutoHotkeys(ui::maManual);
    // The click handler refers to the object, which must therefore outlive the menu item.
    item->OnClick = [&object](ui::TObject* sender) { object.MenuClick(sender); };
    menu->Items()->Add(item);
    return item;
}

// Fills the object's hint and pop-up menu from a message catalogue. Message 0 supplies the hint
// and message 1 the entries. If the catalogue cannot be loaded, the new tag stays stored but no
// entries are added.
void Tag(TVTE& vte, const DecodedInstruction& in, Sprite& object) {
    CopyField(object.Tag, in.Text);
    const std::string path = CataloguePath(object.Tag);
    TMessages catalogue(std::string_view(), 0u);
    if (!rt::IsConfined(path) || !catalogue.Load(path, 0)) {
        const char* text = vte.Messages != nullptr ? vte.Messages->Get(VteFileNotFound, {path}) : "";
        SystemErrorBox(text, -1);
        Trace(vte, "LDE# **error** %s not found @ %d (idx %d, Tag %s, id %d, type %d)", path.c_str(), int(vte.Line),
              int(in.Opcode), in.Text.c_str(), int(in.Id), int(in.Kind));
        return;
    }
    const std::string first = catalogue.Get(0);
    const size_t colon = first.find(':');
    // "Pump:12" with tag T gives the hint "Pump" and the caption "T:12". Without a colon the whole
    // message is the hint; an empty message leaves the hint alone.
    if (!first.empty()) object.SetHint(first.substr(0, colon));
    std::string caption = in.Text;
    if (colon != std::string::npos) caption += first.substr(colon);
    // The entry with the tag is added in either case but shown only when OPT_DEBUG is set.
    if (ui::TMenuItem* item = AddItem(object, caption)) item->SetVisible((OptionFlags & OPT_DEBUG) != 0);
    if (ui::TMenuItem* item = AddItem(object, object.Hint)) item->SetDefault(true);
    AddItem(object, "-");
    const std::vector<std::string> lines = rt::SplitPieces(catalogue.Get(1), '\n');
    // Starts at 1, so the first line of message 1 does not become an entry.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Searching from the second character leaves a leading colon in the caption. "Open:VALVE"
        // gives the entry "Open" with the picture of VALVE; "Open:" gives the entry without a
        // picture.
        const size_t split = line.size() > 1 ? line.find(':', 1) : std::string::npos;
        ui::TMenuItem* item = AddItem(object, split == std::string::npos ? line : line.substr(0, split));
        if (item == nullptr || split == std::string::npos || split + 1 >= line.size()) continue;
        const std::string picture = PicturePath(line.substr(split + 1));
        if (rt::IsConfined(picture) && rt::IsRegularFile(picture)) item->Bitmap()->LoadFromFile(picture);
    }
}

void ReadMetrixValue(TVTE& vte, const DecodedInstruction& in) {
    // The two ids come from the operands, and both objects are sought in the command's own kind.
    const Sprite* a = vte.FindObject(in.Ints[0], in.Kind);
    const Sprite* b = vte.FindObject(in.Ints[1], in.Kind);
    if (a == nullptr || b == nullptr) {
        // Reports the first missing id. No result is stored and ReadCount does not move.
        vte.RunError(15, in.Opcode, "", a == nullptr ? in.Ints[0] : in.Ints[1]);
        return;
    }
    long long result = 0;
    // Idents "120" and "95" give 25 in either order. An Ident of "-" on either object makes the
    // result 0.
    if (std::string_view(a->Ident) != "-" && std::string_view(b->Ident) != "-")
        result = std::llabs(std::atoll(a->Ident) - std::atoll(b->Ident));
    StoreResult(vte, in.ResultVar, std::to_string(result));
    ++vte.ReadCount;
}

}  // namespace

void RunDisplayCommand(TVTE& vte, const DecodedInstruction& in, int index, Sprite& object) {
    switch (in.Opcode) {
    case OpMetrixLin:
    case OpMetrixExp: Metrix(vte, in, index, object); break;
    case OpTag: Tag(vte, in, object); break;
    case OpAlea: Alea(vte, in, index, object); break;
    // Only takes the object off the animated list; its motion, limits and digits stay set.
    case OpAleaTerminate: RemoveAnimated(vte, in.Kind, index); break;
    case OpZoom:
    case OpZoomBmp: Zoom(in, object); break;
    case OpMask:
    case OpMaskFrames: Mask(vte, in, index, object); break;
    case OpGaugeH:
    case OpGaugeV: CreateGauge(vte, in, index); break;
    case OpGaugeDelete:
        // GaugeOf gives -1 for a slot without a gauge, so DeleteGauge has to accept that value.
        if (in.Kind == KindBmp) DeleteGauge(vte, GaugeOf(vte, index));
        break;
    case OpGaugeTrackBar:
        if (in.Kind == KindBmp) SetGauge(vte, in, index);
        break;
    case OpReadMetrixValue: ReadMetrixValue(vte, in); break;
    default: break;
    }
}

void CreateVideoObject(TVTE& vte, const DecodedInstruction& in) {
    // The mode and the file are checked before the object is registered, so a rejected command
    // leaves no id taken. A bad mode is dropped silently, while a missing file reports error 2.
    const int mode = in.Ints[2];
    if (mode < 0 || mode >= SoundModeTableSize) return;
    const std::string path = vte.ExpandVars(VideoPath(in.Text));
    if (!rt::IsConfined(path) || !rt::IsRegularFile(path)) {
        vte.FileError(2, path.c_str());
        return;
    }
    const int index = RegisterNewObject(vte, in);
    if (index < 0) return;
    Sprite* object = vte.ReplaceSlot(in.Kind, index);
    object->Kind = KindAvi;
    object->Init(in.Id);
    // Has to be set before the video window is created below, which takes it as its parent.
    if (SceneParent == nullptr) SceneParent = vte.Parent;
    object->Motion = 82;
    // Negative coordinates lose their sign: -40 becomes 40. Widening to int first lets -32768
    // become 32768.
    object->X = object->TargetX = object->StartX = std::abs(int(in.Ints[0]));
    object->Y = object->TargetY = object->StartY = std::abs(int(in.Ints[1]));
    CopyField(object->BitmapName, path);
    CopyField(object->Path, path);
    if (object->VideoWindow == nullptr) object->VideoWindow = new TAVIview(SceneParent);
    object->VideoWindow->SetTag(-1);
    object->VideoWindow->SetLeft(object->X);
    object->VideoWindow->SetTop(object->Y);
    // The mode is passed on as the table index, not as its SoundModeFlags value. The stored names
    // keep the path as it was before ExpandConfigVars.
    object->VideoWindow->PlayFile(object->X, object->Y, Sprite::ExpandConfigVars(path), mode);
}

// Uses the engine's one player and registers no object, so the video has no id of its own.
void PlayInPlayer(TVTE& vte, const DecodedInstruction& in) {
    if (vte.Player == nullptr) return;
    const std::string path = vte.ExpandVars(VideoPath(in.Text));
    if (!rt::IsConfined(path)) return;
    media::TMediaPlayer& player = *vte.Player;
    player.SetFileName(path);
    player.SetAutoOpen(true);
    player.SetWait(false);
    // A file that cannot be opened ends the command here, with the player's bounds and visibility
    // unchanged.
    if (!player.Open()) return;
    // Read after Open because the picture's size is known only once the file is open; the script
    // supplies just the position.
    const ui::TRect shown = player.DisplayRect();
    player.SetBounds(in.Ints[0], in.Ints[1], shown.Width(), shown.Height());
    player.SetVisible(true);
    player.Play();
}

}  // namespace script
