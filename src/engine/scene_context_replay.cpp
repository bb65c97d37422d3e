// Replaying the script that made a numeric display: its instructions are decoded, not run,
// to find the display's last parameters and position.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

#include "engine/scene_context.h"
#include "engine/script_decoder.h"
#include "engine/script_opcodes.h"
#include "engine/vte.h"
#include "foundation/config.h"
#include "foundation/logerr.h"
#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/system_error_box.h"
#include "platform/runtime/paths.h"

namespace {

constexpr int SelectorUserBase = 401;
constexpr int SelectorSystemBase = 200;
constexpr int SelectorUserFirst = 400;
constexpr int MaxFixedDecimals = 18;
constexpr int SignificantDigits = 7;

// Buffer position of the k-th real (or k-th integer) operand of a signature; texts take no
// position.
int OperandPosition(const char* signature, bool real, int k) {
    // Reals and integers share one numbering. In "S,I,R,R" the text is passed over, the integer
    // has position 0 and the reals 1 and 2, so the second real (k = 1) gives 2.
    int position = 0;
    int seen = 0;
    for (const char* c = signature; *c != '\0' && *c != ')'; ++c) {
        if (*c == ',' || *c == ' ' || *c == 'S') continue;
        // The && advances the count only for operands of the wanted type; others just take up a
        // position.
        if ((*c == 'R') == real && seen++ == k) return position;
        ++position;
    }
    return -1;
}

int16_t NumberOperand(const DecodedInstruction& in, int k) {
    const int at = OperandPosition(SignatureOf(in.Opcode), false, k);
    // An operand the signature lacks, or one beyond the slots, reads as 0.
    return at < 0 || at >= NumericOperandSlots ? 0 : in.Ints[at];
}

float RealOperand(const DecodedInstruction& in, int k) {
    const int at = OperandPosition(SignatureOf(in.Opcode), true, k);
    return at < 0 || at >= NumericOperandSlots ? 0.0f : in.Reals[at];
}

// Selectors below 400 read the configuration, 200 being entry 0. From 401 on they read the frame,
// 401 being slot 0; 400 itself gives slot -1 and so an empty text, as does a slot past the frame's
// end.
std::string SelectorValue(int selector, FrameView frame) {
    if (selector < SelectorUserFirst) return AppConfig.Get(selector - SelectorSystemBase);
    const int slot = selector - SelectorUserBase;
    if (slot < 0 || slot >= static_cast<int>(frame.size())) return "";
    return frame[size_t(slot)];
}

// Lower-case "true" and "false" test the value as a number, so a value such as "yes" counts as 0
// and satisfies "false". Any other text is compared without regard to case.
bool ConditionHolds(const std::string& text, const std::string& value) {
    if (text == "true") return std::atol(value.c_str()) != 0;
    if (text == "false") return std::atol(value.c_str()) == 0;
    return strcasecmp(text.c_str(), value.c_str()) == 0;
}

// Scripts are addressed by 16-bit offsets; anything far larger is no script.
constexpr int64_t MaxScriptSize = 64 * 1024 * 1024;

// The whole script in a new file object, as opening a script reads it; null when it cannot
// be read.
std::unique_ptr<TMFile> LoadScript(const std::string& path) {
    if (!rt::IsConfined(path)) return nullptr;
    auto script = std::make_unique<TMFile>();
    if (script->Open(path, IOF_BINARY | IOF_KEEP, IOF_SHARE_DEFAULT) == 0 || script->IsOpen == 0) return nullptr;
    const int64_t size = script->TBFile::Size();
    if (size < 0 || size > MaxScriptSize) return nullptr;
    // An empty script still gets one byte, so Buffer is not null and the cursor and Seek work on
    // it.
    script->Buffer.reset(new (std::nothrow) char[size > 0 ? size : 1]);
    if (script->Buffer == nullptr) return nullptr;
    if (size > 0 && script->Read(script->Buffer.get(), static_cast<size_t>(size), 1) != static_cast<size_t>(size))
        return nullptr;
    script->Size = static_cast<int32_t>(size);
    script->Cursor = script->Buffer.get();
    return script;
}

}  // namespace

// Parts beyond the last "%s" are ignored, and a "%s" without a part stays in the text.
std::string FillPattern(const char* pattern, std::initializer_list<std::string_view> parts) {
    std::string text(pattern);
    size_t from = 0;
    for (std::string_view part : parts) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, part);
        // Searching on behind the inserted part keeps a "%s" inside that part from being filled by
        // the next one.
        from = at + part.size();
    }
    if (text.size() > FilePathSize - 1) text.resize(FilePathSize - 1);
    return text;
}

// The value is rounded to 7 significant digits before it is measured: 1234.56789 with 3 decimals
// becomes 1234.568, length 8. Rounding can also push it over the limit: 9999999.9 becomes
// 1.000000e+07, 12 characters plus one for a third exponent digit, so 13.
int FixedTextLength(double value, int decimals) {
    if (!std::isfinite(value)) return 3;
    const int digits = decimals < 0 ? 0 : (decimals > MaxFixedDecimals ? MaxFixedDecimals : decimals);
    char text[512];
    std::snprintf(text, sizeof text, "%.*e", SignificantDigits - 1, value);
    const double rounded = std::strtod(text, nullptr);
    // More integer digits than the precision: the scientific form, d.dddddde+ddd.
    if (std::fabs(rounded) >= 1e7) return static_cast<int>(std::string(text).size()) + 1;
    return std::snprintf(text, sizeof text, "%.*f", digits, rounded);
}

// Follows the script's conditions and jumps with the current frame's values and copies operands
// from instructions that carry the record's id; a later match overwrites an earlier one. If the
// script cannot be read, an error box appears and the record keeps its saved values.
void TVTE::ReplayMetrix(Data& record) {
    const char* product = AppProduct != nullptr ? AppProduct->DirectoryText() : "";
    const char* folder = *product != '\0' ? product : ".";
    const std::string path = FillPattern(NameTable[NtScript], {folder, AppConfig.Get(CfgDirectory), record.Script});
    std::unique_ptr<TMFile> loaded = LoadScript(path);
    if (loaded == nullptr) {
        SystemErrorBox(Messages->Get(VteFileNotFound, {path}), -1);
        if (Log != nullptr && (OptionFlags & OPT_TRACE) != 0)
            Log->Print("LDE# **error** %s not found @ %d", path.c_str(), int(Line));
        return;
    }
    // The engine's current script is replaced, and the byte view below points into its buffer, so
    // Script must stay in place until the loop ends.
    Script = std::move(loaded);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(Script->Buffer.get()),
                                         static_cast<size_t>(Script->Size));
    // A call stack deeper than the frame table uses the last frame instead of indexing past it.
    const unsigned depth = CallStack.Count < unsigned(CallDepths) ? CallStack.Count : CallDepths - 1;
    const FrameView frame(Frames[depth]);
    const auto id = static_cast<int16_t>(record.Id);

    CaseMatched = 0;
    uint32_t offset = 0;
    // Every instruction moves forward (a jump back ends the replay), so it ends within the
    // script's length.
    for (;;) {
        const DecodedInstruction in = DecodeInstruction(bytes, offset, frame);
        if (in.Status != DecodeStatus::Ok) break;
        int32_t target = -1;
        switch (in.Opcode) {
        case script::KwIf: {
            const std::string value = SelectorValue(in.Ints[0], frame);
            // A failed condition jumps to the second operand; one that holds goes on with the next
            // instruction.
            if (!ConditionHolds(in.Text, value)) target = in.Ints[1];
            if (Log != nullptr && (OptionFlags & OPT_TRACE) != 0)
                Log->Print("LDE# sval:%s data:%s", in.Text.c_str(), value.c_str());
            break;
        }
        case script::KwCase:
            if (CaseMatched == 0) {
                if (strcasecmp(in.Text.c_str(), SelectorValue(in.Ints[0], frame).c_str()) == 0) {
                    CaseMatched = 1;
                } else {
                    target = in.Ints[1];
                }
            }
            break;
        case script::KwEndCase:
        case script::KwEndLoop:
        case script::KwEndSyncLoop:
        case script::KwGoto:
            target = in.Ints[0];
            // ENDCASE leaves the flag set, while the other jumps here clear it, so the next CASE
            // is compared again.
            CaseMatched = in.Opcode == script::KwEndCase ? 1 : 0;
            break;
        case script::KwLoop:
        case script::KwSyncLoop: target = in.Ints[1]; break;
        // Jumping to the end leaves no instruction to decode, which ends the replay.
        case script::KwSymbol: target = Script->Size; break;
        case script::OpBmp:
            if (in.Id == id) {
                // Start, target and previous place all take the same value, so the display has no
                // move pending.
                record.X = record.TargetX = record.StartX = record.PrevX = NumberOperand(in, 0);
                record.Y = record.TargetY = record.StartY = record.PrevY = NumberOperand(in, 1);
            }
            break;
        case script::OpMetrixLin:
        case script::OpMetrixExp:
            if (in.Id == id) {
                record.ValueTo = RealOperand(in, 1);
                record.Decimals = NumberOperand(in, 0);
                record.ValueWidth = FixedTextLength(record.ValueTo, record.Decimals);
            }
            break;
        case script::OpAlea:
            if (in.Id == id) {
                record.AleaMin = RealOperand(in, 0);
                record.AleaMax = RealOperand(in, 1);
                record.Decimals = NumberOperand(in, 0);
                record.Period = NumberOperand(in, 1);
                record.ValueWidth = FixedTextLength(record.ValueTo, record.Decimals);
            }
            break;
        default: break;
        }
        offset += in.Length;
        if (target < 0 || target > Script->Size) continue;  // a jump out of the script is refused
        // The offset has already advanced, so the length is taken off to get this instruction's
        // start. For one of 10 bytes at 40, a target of 30 or 40 ends the replay and 90 continues
        // there.
        if (uint32_t(target) <= offset - in.Length) break;
        offset = uint32_t(target);
    }
    // Leaves the cursor behind the last byte, so nothing of the replayed script remains ahead of
    // it.
    Script->Seek(0, 2);
}
