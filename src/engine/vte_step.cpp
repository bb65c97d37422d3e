// The interpreter's step: at most one script instruction per tick.
#include "engine/script_run.h"
#include "platform/runtime/clock.h"

namespace {

// No Bmp object in motion: each animated one is done (Sync) or endless (Daemon).
bool SceneReady(const TVTE& vte) {
    // Animate sets Sync to 1 when a motion reaches its end. List entries whose slot is empty hold
    // nothing up.
    const TArray<int>& animated = vte.Animated[KindBmp];
    for (unsigned i = 0; i < animated.Count; ++i) {
        const Sprite* object = vte.ObjectAt(KindBmp, animated.Items[i]);
        if (object != nullptr && object->Sync == 0 && object->Daemon == 0) return false;
    }
    return true;
}

// Has to run before the command does, because the command may free the object. A null object here
// means that the id is not in the tables yet.
void TraceParameters(const TVTE& vte, const DecodedInstruction& in, const Sprite* object) {
    if (!script::Tracing(vte)) return;
    const char* name = InstructionName(in.Opcode);
    const char* operands = in.OperandText.c_str();
    if (in.IsKeyword) {
        script::Trace(vte, "LDE# ##%s (%s), param %d", name, operands, in.OperandCount);
    } else if (!in.TakesObject) {
        script::Trace(vte, "LDE# %s (%s), param %d", name, operands, in.OperandCount);
    } else if (object != nullptr) {
        script::Trace(vte, "LDE# %d.%s (%s), param %d (sync %d, daemon %d)", in.Id, name, operands, in.OperandCount,
                      object->Sync, object->Daemon);
    } else {
        script::Trace(vte, "LDE# %d.%s (%s), param %d (new object)", in.Id, name, operands, in.OperandCount);
    }
}

}  // namespace

// Each early return before the Seek leaves the script offset alone, so the same instruction is
// tried again on a later tick.
void TVTE::Step() {
    // Zero means no wait is set. With WakeTick 0xFFFFFFFE and a tick count of 3 the difference is
    // 5, so the wait is over; at exactly the wake tick it is 0 and the wait goes on.
    if (WakeTick != 0) {
        // Signed difference: the wake-up survives the tick count wrapping round.
        if (static_cast<int32_t>(rt::GetTickCount() - WakeTick) <= 0) return;
        WakeTick = 0;
    }
    // Once Ready has dropped to 0, it returns here only when no Bmp object is in motion, not just
    // the one that was waited for.
    if (Ready == 0) Ready = SceneReady(*this) ? 1 : 0;
    if (Ready == 0 || DialogOpen != 0 || Ended != 0) return;
    if (Script == nullptr || Script->Cursor == nullptr) return;

    const int32_t start = Script->Offset();
    script::Trace(*this, "LDE# read %s @ %ld", script::ScriptName(*this), long(start));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(Script->Buffer.get()),
                                         static_cast<size_t>(Script->Size));
    // The operands are copies: a command that opens another script frees this buffer.
    const DecodedInstruction in =
        DecodeInstruction(bytes, static_cast<uint32_t>(start), script::CurrentFrameView(*this));
    switch (in.Status) {
    case DecodeStatus::End: script::EndOfCode(*this); return;
    case DecodeStatus::InvalidOpcode:
    case DecodeStatus::Truncated:
        // The position moves past the bad bytes before the error is raised; if the script went on,
        // the same bytes would otherwise be decoded again.
        Script->Seek(start + static_cast<int32_t>(in.Length), 0);
        RunError(1, in.Opcode, "", -1);
        return;
    case DecodeStatus::Ok: break;
    }
    const Sprite* object = in.TakesObject ? FindObject(in.Id, in.Kind) : nullptr;
    // The target of this command is still in motion. The offset has not moved, so the instruction
    // is decoded afresh when the scene is ready.
    if (object != nullptr && object->Sync == 0 && object->Daemon == 0) {
        Ready = 0;
        return;
    }
    // Must come before the command runs: a jump or a newly opened script sets its own position,
    // which a later seek would overwrite. Start 40 and length 12 give 52.
    Script->Seek(start + static_cast<int32_t>(in.Length), 0);
    TraceParameters(*this, in, object);
    if (in.IsKeyword) {
        script::RunKeyword(*this, in);
    } else if (in.TakesObject) {
        script::RunObjectCommand(*this, in);
    } else {
        script::RunSceneCommand(*this, in);
    }
}
