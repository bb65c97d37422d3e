// Error reports, trace lines, system variables and text helpers of the interpreter.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/script_run.h"
#include "engine/vte_messages.h"
#include "foundation/config.h"
#include "foundation/logerr.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "platform/ui/timer.h"

namespace {

// A name's position is its configuration slot: ROOTDIR stands at 9 and reads slot 9. The order
// must follow the slots, and a name left out at the end would be a null pointer in ExpandVars.
constexpr const char* SysVarNames[ConfigSlotCount] = {
    "LANG",   "GAZ",     "UNIT", "ID",   "EVAL", "START",  "LEVEL",      "IP",
    "IPPORT", "ROOTDIR", "DIR",  "EDIT", "FLAG", "SYMBOL", "RESOLUTION", "RAND",
};

// Longest text ExpandVars gives.
constexpr size_t ExpandedCapacity = 1023;

// Gives an empty text when there is no catalogue or no such message, so the reports below can go
// on without one.
std::string Message(TMessages* messages, unsigned n, std::initializer_list<MessageArg> args) {
    if (messages == nullptr) return "";
    const char* text = messages->Get(n, args);
    return text != nullptr ? text : "";
}

}  // namespace

// The write position never passes the read position, so one buffer is enough. The text gets
// shorter but its buffer doesn't, which a std::string has to be told by a resize. A null text is
// returned as it is.
char* StripChar(char* text, char c) {
    if (text == nullptr) return text;
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
        if (*in != c) *out++ = *in;
    *out = '\0';
    return text;
}

namespace script {

const char* ScriptName(const TVTE& vte) { return vte.Script != nullptr ? vte.Script->Name : ""; }

bool Tracing(const TVTE& vte) { return vte.Log != nullptr && (OptionFlags & OPT_TRACE) != 0; }

void Trace(const TVTE& vte, const char* format, ...) {
    if (!Tracing(vte)) return;
    // Longer lines are cut at 2047 characters.
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished line is passed as an argument, so percent signs in script text aren't taken for
    // a format.
    vte.Log->Print("%s", line);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts are needed because toupper isn't defined for negative values, which accented
        // letters can have in a signed char.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace script

// Stops the ticks while the box is open, so that the script doesn't run on behind it. Afterwards
// the timer gets back the state it had, so one that was already off stays off.
void TVTE::ErrorBox(const char* text) {
    const bool running = Timer != nullptr && Timer->Enabled();
    if (Timer != nullptr) Timer->SetEnabled(false);
    if (WinBox != nullptr) {
        const std::string shown = text != nullptr ? text : "";
        const std::string caption = Message(Messages.get(), VteErrorCaption, {});
        WinBox->ShowBox(shown.c_str(), caption.c_str(), BbOk, BiError, 0, nullptr);
    }
    if (Timer != nullptr) Timer->SetEnabled(running);
}

void TVTE::FileError(int number, const char* text) {
    // Number 3 stands for a script; any other number is reported as a missing picture.
    const unsigned message = number == 3 ? VteScriptMissing : VtePictureMissing;
    const std::string shown = Message(Messages.get(), message, {text != nullptr ? text : ""});
    script::Trace(*this, "LDE# **error** %s (errno %d)", shown.c_str(), number);
    ErrorBox(shown.c_str());
}

// The number selects the message, and the remaining arguments fill it. For 8 the id carries a
// count instead, such as LoopLevels + 1 from a loop nested too deeply. Errors without a case, 15
// among them, use the missing-id message. The text argument shows in the box for 13 alone, but the
// trace has it for each error.
void TVTE::RunError(int number, int opcode, const char* text, int id) {
    const char* name = InstructionName(opcode);
    const char* file = script::ScriptName(*this);
    const std::string argument = text != nullptr ? text : "";
    std::string shown;
    switch (number) {
    case 1: shown = Message(Messages.get(), VteInvalidOpcode, {name, opcode, file, int(Line)}); break;
    case 8: shown = Message(Messages.get(), VteTooMany, {id, name, file, int(Line)}); break;
    case 13: shown = Message(Messages.get(), VteDuplicateId, {argument, id, name, file, int(Line)}); break;
    default: shown = Message(Messages.get(), VteMissingId, {id, name, file, int(Line)}); break;
    }
    script::Trace(*this, "LDE# **error** %s (errno %d, function %d) @ %d (id %d/%s)", shown.c_str(), number, opcode,
                  int(Line), id, argument.c_str());
    ErrorBox(shown.c_str());
}

std::string TVTE::SysVar(unsigned n) const {
    return n < static_cast<unsigned>(ConfigSlotCount) ? AppConfig.Get(static_cast<int>(n)) : "";
}

// Goes through the names in slot order and replaces the first occurrence of each. A value put in
// by an early slot can itself hold the token of a later one, which is then replaced too. The
// length is cut after the last replacement.
std::string TVTE::ExpandVars(std::string_view text) const {
    std::string out(text);
    for (unsigned slot = 0; slot < static_cast<unsigned>(ConfigSlotCount); ++slot) {
        const std::string token = std::string("%") + SysVarNames[slot] + "%";
        const size_t at = out.find(token);
        if (at != std::string::npos) out.replace(at, token.size(), SysVar(slot));
    }
    if (out.size() > ExpandedCapacity) out.resize(ExpandedCapacity);
    return out;
}
