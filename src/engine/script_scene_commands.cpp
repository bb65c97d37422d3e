// The commands that take no object: picture boxes, masks, clearing, timing and flow, the
// screen's cursor, sound, dialog boxes, catalogue messages, calls and drawing order.
#include <cstring>

#include "engine/script_commands.h"
#include "engine/script_constants.h"
#include "engine/script_opcodes.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/name_table.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/timer.h"

namespace script {

namespace {

// The deepest call depth: five frames.
constexpr unsigned MaxCalls = CallDepths - 1;

// The path is built for the check alone; the box is given the bare name. Display is the zoom case
// with a fixed scale of 1.
void ShowPicture(const DecodedInstruction& in) {
    if (WinBox == nullptr || !rt::IsConfined(PicturePath(in.Text))) return;
    if (in.Opcode == OpDisplay) WinBox->ShowPictureScaled(in.Text.c_str(), 1.0f);
    if (in.Opcode == OpDisplayZoom) WinBox->ShowPictureScaled(in.Text.c_str(), in.Reals[0]);
    if (in.Opcode == OpDisplayStretch) WinBox->ShowPicture(in.Text.c_str(), in.Ints[0], in.Ints[1]);
}

// Goes through the blinking pictures and gives each a BlinkPeriod of -1 to show it or 0 to hide
// it. Nothing is drawn here: the blink state is reset and the object listed for the tick.
void SetMasks(TVTE& vte, bool show) {
    const TArray<int>& ids = vte.ObjectIds[KindBmp];
    for (unsigned i = 0; i < ids.Count; ++i) {
        Sprite* object = vte.ObjectAt(KindBmp, static_cast<int>(i));
        if (object == nullptr || object->Motion != MotionBlink) continue;
        object->BlinkPeriod = show ? -1 : 0;
        object->BlinkCount = 0;
        object->Sync = 1;
        object->Daemon = 0;
        object->PrevX = object->X;
        object->PrevY = object->Y;
        // The tick shows or hides it for good on its next step.
        AddAnimated(vte, KindBmp, static_cast<int>(i));
    }
}

// Destroys the objects of one kind and then forgets their ids. DestroyObject only overwrites an id
// with -1, so the list keeps its length during the loop and can be emptied after it.
void ClearKind(TVTE& vte, int kind) {
    vte.Animated[kind].Clear();
    TArray<int>& ids = vte.ObjectIds[kind];
    for (unsigned i = 0; i < ids.Count; ++i)
        if (ids.Items[i] != -1) DestroyObject(vte, kind, static_cast<int>(i), true);
    ids.Clear();
}

void ClearMasks(TVTE& vte) {
    const TArray<int>& ids = vte.ObjectIds[KindBmp];
    for (unsigned i = 0; i < ids.Count; ++i) {
        const Sprite* object = vte.ObjectAt(KindBmp, static_cast<int>(i));
        // The scene isn't repainted here. The id list isn't emptied either, since other pictures
        // may still have entries in it.
        if (object != nullptr && object->Motion == MotionBlink) DestroyObject(vte, KindBmp, static_cast<int>(i), false);
    }
}

// The count is in ticks of the timer: at an interval of 50 ms a count of 20 waits 1000 ms. The
// 32-bit sum can wrap round, even to exactly 0.
void Suspend(TVTE& vte, int count) {
    const uint32_t wait = vte.Timer->Interval() * static_cast<uint32_t>(count);
    vte.WakeTick = rt::GetTickCount() + wait;
    if (vte.WakeTick == 0) vte.WakeTick = 1;  // 0 means no wait
}

void SelectCursor(const std::string& name) {
    std::string stripped = name;
    StripChar(stripped.data(), ' ');
    // StripChar moves the end mark but not the string's length, and EqualIgnoringCase compares
    // lengths first. "a b" would otherwise keep length 3 and not match "ab". A name not in the
    // table leaves the cursor as it is.
    stripped.resize(std::strlen(stripped.c_str()));
    for (int i = 0; i < CursorNameCount; ++i) {
        if (EqualIgnoringCase(stripped, CursorNames[i])) {
            ui::Screen->SetCursor(CursorValues[i]);
            return;
        }
    }
}

// The script gives left, top, width and height relative to the parent window. With the parent at
// 100,50 the values 10,20,300,200 give a rectangle from 110,70 to 410,270.
void ClipCursor(TVTE& vte, const DecodedInstruction& in) {
    const int left = (vte.Parent != nullptr ? vte.Parent->Left() : 0) + in.Ints[0];
    const int top = (vte.Parent != nullptr ? vte.Parent->Top() : 0) + in.Ints[1];
    const ui::TRect area = ui::Rect(left, top, left + in.Ints[2], top + in.Ints[3]);
    ui::ClipCursor(&area);
}

// Turns the script's mode into sound flags by table; a mode outside the table does nothing.
void Play(const DecodedInstruction& in) {
    const int mode = in.Ints[0];
    if (mode < 0 || mode >= SoundModeTableSize) return;
    unsigned flags = SoundModeFlags[mode];
    // A repeating sound has no end to wait for, so looping is combined with playing in the
    // background.
    if (flags == SndFlagLoop) flags = SndFlagLoop | SndFlagAsync;
    if (WinBox != nullptr) WinBox->Silent = (flags & SndFlagLoop) ? 1 : 0;
    // Stopping needs no file, so it is done before any path is built.
    if (flags == SndFlagStop) {
        PlaySoundFile(nullptr, flags);
        return;
    }
    std::string path = NameTable[NtSound];
    // The sound pattern must contain a %s, as replace throws when find has no match. The result
    // serves the check; the player gets the bare name.
    path.replace(path.find("%s"), 2, in.Text);
    if (rt::IsConfined(path)) PlaySoundFile(in.Text.c_str(), flags);
}

// Shows a box and stores the answer as a word the script can compare. In automatic mode or without
// a window box nothing is shown and the answer is OK.
void DialogBox(TVTE& vte, const DecodedInstruction& in) {
    const int kind = in.Ints[0];
    if (kind < 0 || kind >= DialogKindCount) return;
    if (in.Opcode == OpDialogBoxAt && WinBox != nullptr) {
        WinBox->SetBoxPosition(in.Ints[1], in.Ints[2], vte.Parent != nullptr ? vte.Parent->Left() : 0,
                               vte.Parent != nullptr ? vte.Parent->Top() : 0);
    }
    std::string result = "OK";
    if ((OptionFlags & OPT_AUTO) == 0 && WinBox != nullptr) {
        // DialogOpen and the shown cursor cover exactly the time of the box; both are put back
        // once it has closed.
        vte.DialogOpen = 1;
        ui::ShowCursor(true);
        const std::string text = vte.ExpandVars(in.Text);
        const int answer = WinBox->ShowBox(text.c_str(), ui::Application->Title().c_str(), DialogKindButtons[kind],
                                           BiWarning, 0, nullptr);
        // The numbers are the Windows button ids for OK, Yes and No; any other answer counts as
        // CANCEL.
        result = answer == 1 ? "OK" : answer == 6 ? "YES" : answer == 7 ? "NO" : "CANCEL";
        ui::ShowCursor(false);
        vte.DialogOpen = 0;
    }
    StoreResult(vte, in.ResultVar, result);
}

// Reads one text from the catalogue named after the running script, or from the one the command
// names. If the path is refused or the load fails, nothing is stored and the variable keeps its
// old value.
void ReadMessage(TVTE& vte, const DecodedInstruction& in) {
    if (vte.Script == nullptr || vte.Script->IsOpen == 0) return;
    const std::string name = in.Opcode == OpReadMessage ? std::string(ScriptName(vte)) : in.Text;
    const std::string path = CataloguePath(name);
    if (!rt::IsConfined(path)) return;
    TMessages catalogue(std::string_view(), 0u);
    catalogue.ShowErrors = (OptionFlags & OPT_DEBUG) ? 1 : 0;
    if (!catalogue.Load(path, 0) || in.ResultVar < 0) return;
    // The message number is cut to 16 bits, so 65541 reads message 5.
    const std::string text = catalogue.Get(static_cast<unsigned>(static_cast<uint16_t>(in.Ints[0])));
    StoreResult(vte, in.ResultVar, text);
}

void Call(TVTE& vte, const DecodedInstruction& in) {
    if (!in.Text.empty() && in.Text.back() == '-') return;  // nothing to run
    // Four pending calls and the first script use up the five frames. The report names 5, the
    // first depth that doesn't fit.
    if (vte.CallStack.Count >= MaxCalls) {
        vte.RunError(8, in.Opcode, in.Text.c_str(), static_cast<int>(MaxCalls) + 1);
        return;
    }
    CallRecord record{};
    CopyField(record.Path, vte.Script->FullPath);
    // Path and offset are taken before OpenScript replaces the script object. EndOfCode uses them
    // to continue the caller behind this instruction.
    record.Offset = vte.Script->Offset();
    // Pushed first so that the callee's frame is the next depth; taken back when it fails.
    // Call records have no order to compare by: appended in place.
    TArray<CallRecord>& stack = vte.CallStack;
    if (!stack.Grow(stack.Count + 1)) return;
    stack.Items[stack.Count++] = record;
    if (!OpenScript(vte, in.Text, -1, OpenKind::Call))
        vte.CallStack.RemoveAt(vte.CallStack.Base + int(vte.CallStack.Count) - 1);
}

// Exchanges the places of two pictures in the drawing order; their slots and positions on the
// screen stay. If both ids are unknown, the first is the one reported.
void Swap(TVTE& vte, const DecodedInstruction& in) {
    const int a = vte.FindIndex(in.Ints[0], KindBmp);
    const int b = vte.FindIndex(in.Ints[1], KindBmp);
    if (a < 0 || b < 0) {
        vte.RunError(15, in.Opcode, "", a < 0 ? in.Ints[0] : in.Ints[1]);
        return;
    }
    TArray<int>& order = vte.ZOrder[KindBmp];
    const int pa = order.Find(a);
    const int pb = order.Find(b);
    // Find counts from Base, while Swap is given places counted from 0.
    if (pa >= order.Base && pb >= order.Base) order.Swap(unsigned(pa - order.Base), unsigned(pb - order.Base));
}

}  // namespace

// Runs the commands that need no object lookup. Those with a result hand it to StoreResult under
// the instruction's ResultVar; an unknown opcode does nothing.
void RunSceneCommand(TVTE& vte, const DecodedInstruction& in) {
    switch (in.Opcode) {
    case OpDisplay:
    case OpDisplayStretch:
    case OpDisplayZoom: ShowPicture(in); break;
    case OpShowMask:
    case OpHideMask: SetMasks(vte, in.Opcode == OpShowMask); break;
    case OpClearAllAvi: ClearKind(vte, KindAvi); break;
    case OpClearAllBmp: ClearKind(vte, KindBmp); break;
    case OpClearAllMask: ClearMasks(vte); break;
    case OpSuspend: Suspend(vte, in.Ints[0]); break;
    case OpCursor: SelectCursor(in.Text); break;
    case OpHideCursor: ui::ShowCursor(false); break;
    case OpShowCursor: ui::ShowCursor(true); break;
    case OpClipCursor: ClipCursor(vte, in); break;
    case OpFreeCursor: ui::ClipCursor(nullptr); break;
    case OpCursorPos: ui::SetCursorPos(in.Ints[0], in.Ints[1]); break;
    case OpPlay: Play(in); break;
    // Opening a script sets Ready to 1 again.
    case OpSync: vte.Ready = 0; break;
    // With the cursor at the end no instruction is left, so a called script returns to its caller
    // and a top-level one finishes.
    case OpExit: vte.Script->Seek(0, 2); break;
    case OpDialogBox:
    case OpDialogBoxAt: DialogBox(vte, in); break;
    case OpReadMessage:
    case OpReadMessageFrom: ReadMessage(vte, in); break;
    case OpCall:
    case OpCallBack: Call(vte, in); break;
    // An interval of 0 stops the ticks until the next Reset sets 50 again.
    case OpTimer: vte.Timer->SetInterval(in.Ints[0] > 0 ? unsigned(in.Ints[0]) : 0u); break;
    case OpRefresh: vte.Refresh(); break;
    case OpSwap: Swap(vte, in); break;
    // The answer is stored as a word, which If and Case can compare through SelectorValue.
    case OpBmpExist: StoreResult(vte, in.ResultVar, vte.FindIndex(in.Ints[0], KindBmp) >= 0 ? "TRUE" : "FALSE"); break;
    default: break;
    }
}

}  // namespace script
