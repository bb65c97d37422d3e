// The control keywords of compiled scripts.
#include "engine/script_opcodes.h"
#include "engine/script_run.h"
#include "engine/script_tables.h"

namespace script {

namespace {

// Runs both when a loop is first reached and each time control comes back to it. The exit offset
// is the loop's key: an unknown key opens a level and stores the count, a known key counts one
// pass off. With a count of 3 the visits leave 3, 2 and 1 and fall into the body; the fourth
// reaches 0, drops the level and jumps to exit. A count of 0 or less has no end.
void RunLoop(TVTE& vte, const DecodedInstruction& in) {
    const int count = in.Ints[0];
    const int exit = in.Ints[1];
    TArray<int>& keys = vte.LoopKeys;
    if (keys.Find(exit) >= keys.Base) {
        // The innermost level's counter, whichever loop the key belongs to.
        const int level = static_cast<int>(keys.Count) - 1;
        int32_t& counter = vte.LoopCounters[level];
        if (counter <= 0) return;  // endless
        --counter;
        if (counter == 0) {
            keys.RemoveAt(keys.Base + level);
            Jump(vte, exit);
        }
        return;
    }
    if (keys.Count >= static_cast<unsigned>(LoopLevels)) {
        vte.RunError(8, in.Opcode, InstructionName(in.Opcode), LoopLevels + 1);
        return;
    }
    // Appended at the end, so that the key's position and its index in LoopCounters are the same
    // number.
    keys.Insert(keys.Base + int(keys.Count), exit, 1);
    vte.LoopCounters[keys.Count - 1] = count;
}

}  // namespace

void RunKeyword(TVTE& vte, const DecodedInstruction& in) {
    switch (in.Opcode) {
    case KwIf: {
        const std::string value = SelectorValue(vte, in.Ints[0]);
        Trace(vte, "LDE# sval:%s data:%s", in.Text.c_str(), value.c_str());
        if (!EqualIgnoringCase(in.Text, value)) Jump(vte, in.Ints[1]);
        break;
    }
    case KwCase:
        // A set CaseMatched lets control run on into the next instruction with no comparison and
        // no jump. EndCase sets it too; Goto and both loop ends clear it.
        if (vte.CaseMatched != 0) break;
        if (EqualIgnoringCase(in.Text, SelectorValue(vte, in.Ints[0]))) {
            vte.CaseMatched = 1;
        } else {
            Jump(vte, in.Ints[1]);
        }
        break;
    case KwEndCase:
        Jump(vte, in.Ints[0]);
        vte.CaseMatched = 1;
        break;
    case KwGoto:
    case KwEndLoop:
    case KwEndSyncLoop:
        Jump(vte, in.Ints[0]);
        vte.CaseMatched = 0;
        break;
    case KwLoop:
    case KwSyncLoop: RunLoop(vte, in); break;
    // RunError puts this number into its messages as the script line.
    case KwNumLine: vte.Line = in.Ints[0]; break;
    case KwTagEntete:
    case KwTagEpitete: Trace(vte, "LDE# ##%s", InstructionName(in.Opcode)); break;
    case KwSymbol: vte.Script->Seek(0, 2); break;
    default:  // EndIf, Then, Else, Switch, EndSwitch, NOP, Info: the compiler placed the jumps
        break;
    }
}

}  // namespace script
