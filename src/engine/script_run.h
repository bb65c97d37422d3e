// The interpreter's parts that the step, the keywords and the commands share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/script_decoder.h"
#include "engine/vte.h"

// Removes every c from the text in place; returns the text.
char* StripChar(char* text, char c);

namespace script {

enum class OpenKind {
    TopLevel,  // the main window's question: a clean interpreter
    Call,      // Call / CallBack: a new call depth with an empty frame
    Return,    // back into a caller: its frame stays
};

// The compiled file a script name stands for: a name with a folder keeps it, a bare name
// lies in the product's LDE folder behind Directory=; the extension is dropped.
std::string ScriptPath(std::string_view name);
// Loads the script into a new file object and only then replaces the old one. False (after
// file error 3) when it cannot be opened, read or is outside the allowed folders.
bool OpenScript(TVTE& vte, std::string_view name, int offset, OpenKind kind);

int CallDepth(const TVTE& vte);
std::vector<std::string>& CurrentFrame(TVTE& vte);
FrameView CurrentFrameView(TVTE& vte);
// A command's result: replaces slot var, or is appended when var is past the frame's end.
void StoreResult(TVTE& vte, int var, std::string_view text);
// If and Case: 401 and up name frame slots, 200 to 215 the system variables.
std::string SelectorValue(TVTE& vte, int selector);

// Moves the cursor to an offset from the start; a target outside the script is refused.
bool Jump(TVTE& vte, int target);
void EndOfCode(TVTE& vte);
void SendSceneDone(TVTE& vte);

void RunKeyword(TVTE& vte, const DecodedInstruction& in);
void RunObjectCommand(TVTE& vte, const DecodedInstruction& in);
void RunSceneCommand(TVTE& vte, const DecodedInstruction& in);

// The running script's file name ("" before any).
const char* ScriptName(const TVTE& vte);
bool Tracing(const TVTE& vte);
void Trace(const TVTE& vte, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Texts compare after the runtime's upper-case mapping.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace script
