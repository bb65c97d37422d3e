// Opening scripts, variable frames and the end of the code.
#include <new>

#include "engine/scene_messages.h"
#include "engine/script_run.h"
#include "foundation/config.h"
#include "foundation/product.h"
#include "platform/runtime/paths.h"
#include "platform/ui/messages.h"
#include "platform/ui/timer.h"

namespace script {

namespace {

// Scripts are addressed by 16-bit offsets; anything far larger is no script.
constexpr int64_t MaxScriptSize = 64 * 1024 * 1024;

// Returns a file only when its whole content is in memory, with the cursor on the first byte. Each
// failure gives nullptr, and OpenScript turns that into the report.
std::unique_ptr<TMFile> LoadFile(const std::string& path) {
    if (!rt::IsConfined(path)) return nullptr;
    auto file = std::make_unique<TMFile>();
    file->Open(path, IOF_BINARY | IOF_KEEP, IOF_SHARE_DEFAULT);
    if (!file->IsOpen) return nullptr;
    // The class is named in full because TMFile has a Size field of its own, set below, which
    // hides the method.
    const int64_t size = file->NamedFile<ioBFile>::Size();
    if (size < 0 || size > MaxScriptSize) return nullptr;
    // An empty script still gets one byte, so that its buffer and cursor aren't null. A failed
    // allocation gives null here and no exception.
    file->Buffer.reset(new (std::nothrow) char[size > 0 ? size : 1]);
    if (file->Buffer == nullptr) return nullptr;
    if (size > 0 && file->Read(file->Buffer.get(), static_cast<size_t>(size), 1) != static_cast<size_t>(size))
        return nullptr;
    file->Size = static_cast<int32_t>(size);
    file->Cursor = file->Buffer.get();
    return file;
}

// Drops the callers, the open loops and the variables of every call depth. With an empty call
// stack CurrentFrame is the first frame again.
void CleanInterpreter(TVTE& vte) {
    vte.CallStack.Clear();
    vte.LoopKeys.Clear();
    for (int32_t& counter : vte.LoopCounters) counter = 0;
    for (std::vector<std::string>& frame : vte.Frames) frame.clear();
}

}  // namespace

std::string ScriptPath(std::string_view name) {
    const rt::PathParts parts = rt::SplitPath(name);
    if (!parts.dir.empty()) return parts.drive + parts.dir + parts.name;
    const char* product = AppProduct != nullptr ? AppProduct->DirectoryText() : "";
    // Without a product folder the path starts from the current directory.
    std::string path = *product != '\0' ? product : ".";
    path += "\\LDE\\";
    path += AppConfig.Get(CfgDirectory);
    // No separator is added, so the configured directory has to end with its own; otherwise its
    // last part and the script name would run together.
    path += parts.name;
    return path;
}

// Switches the interpreter to another script. A top-level open that fails or has nothing to run
// still finishes the scene; a failed Call or Return reports the error and leaves the running
// script in place.
bool OpenScript(TVTE& vte, std::string_view name, int offset, OpenKind kind) {
    if (kind == OpenKind::TopLevel && !name.empty() && name.back() == '-') {
        // Nothing to run: the question goes on at once, and no tick may end it again.
        CleanInterpreter(vte);
        if (vte.Script->Cursor != nullptr) vte.Script->Seek(0, 2);
        vte.Ended = 1;
        SendSceneDone(vte);
        return true;
    }
    const std::string path = ScriptPath(name);
    std::unique_ptr<TMFile> file = LoadFile(path);
    if (file == nullptr) {
        vte.FileError(3, path.c_str());
        if (kind == OpenKind::TopLevel) {
            // The question must not wait for ever, nor the old script run on.
            CleanInterpreter(vte);
            // Puts the old script's cursor at its end, so that no further instruction is read from
            // it.
            if (vte.Script->Cursor != nullptr) vte.Script->Seek(0, 2);
            vte.Ended = 1;
            SendSceneDone(vte);
        }
        return false;
    }
    // Replaces the old file object. The name is used once more below, so it must not point into
    // that object.
    vte.Script = std::move(file);
    Trace(vte, "LDE# open %s @ %ld", std::string(name).c_str(), long(offset));
    // An offset of -1 means the start, where LoadFile has left the cursor.
    if (offset != -1) vte.Script->Seek(offset, 0);
    vte.Ready = 1;
    vte.DialogOpen = 0;
    vte.WakeTick = 0;
    vte.Ended = 0;
    vte.CaseMatched = 0;
    // The order matters: cleaning empties the call stack, and only then does CurrentFrame mean the
    // first frame. For a Call the caller's record is already pushed, so the frame emptied next is
    // the callee's.
    if (kind == OpenKind::TopLevel) CleanInterpreter(vte);
    if (kind != OpenKind::Return) CurrentFrame(vte).clear();
    // EndOfCode may have stopped the timer when the last script ended.
    vte.Timer->SetEnabled(true);
    return true;
}

// The number of pending calls, held to the last frame so that it can be used as an index into
// Frames.
int CallDepth(const TVTE& vte) {
    const int depth = static_cast<int>(vte.CallStack.Count);
    return depth < CallDepths ? depth : CallDepths - 1;
}

std::vector<std::string>& CurrentFrame(TVTE& vte) { return vte.Frames[CallDepth(vte)]; }

FrameView CurrentFrameView(TVTE& vte) { return CurrentFrame(vte); }

// A negative var means that the command wants no result. The frame grows by one slot at a time:
// with three slots, var 1 replaces the second, while var 7 becomes the fourth and not the eighth.
void StoreResult(TVTE& vte, int var, std::string_view text) {
    if (var < 0) return;
    // A variable's text ends at its first NUL, as it always has for its readers.
    const std::string_view value = text.substr(0, text.find('\0'));
    std::vector<std::string>& frame = CurrentFrame(vte);
    if (var < static_cast<int>(frame.size()))
        frame[size_t(var)] = value;
    else
        frame.emplace_back(value);
}

// Selector 401 is the frame's first slot and 205 is system variable 5. A number that fits neither
// range, such as 400 or one below 200, gives an empty text.
std::string SelectorValue(TVTE& vte, int selector) {
    if (selector >= 400) {
        const FrameView frame = CurrentFrameView(vte);
        const int slot = selector - 401;
        if (slot < 0 || slot >= static_cast<int>(frame.size())) return "";
        return frame[slot];
    }
    const int n = selector - 200;
    return n >= 0 ? vte.SysVar(static_cast<unsigned>(n)) : "";
}

bool Jump(TVTE& vte, int target) {
    if (target < 0) return false;
    return vte.Script->Seek(target, 0) == 1;
}

void SendSceneDone(TVTE& vte) {
    if (vte.Parent != nullptr) ui::SendNotifyMessageA(vte.Parent->Handle(), WM_SCENEDONE, 0, 0);
}

// Called when the script has no more instructions. A pending caller is taken up again; without one
// the scene is reported as done, once, because Ended blocks a second message.
void EndOfCode(TVTE& vte) {
    if (vte.CallStack.Count > 0) {
        // A copy, because the entry is removed before the open reads its path and offset.
        const CallRecord record = vte.CallStack.Items[vte.CallStack.Count - 1];
        vte.CallStack.RemoveAt(vte.CallStack.Base + int(vte.CallStack.Count) - 1);
        OpenScript(vte, record.Path, record.Offset, OpenKind::Return);
        return;
    }
    bool animating = false;
    for (const TArray<int>& list : vte.Animated) animating = animating || list.Count > 0;
    // Running animations still need the ticks, so the timer stops only when every animated list is
    // empty.
    if (!animating) vte.Timer->SetEnabled(false);
    if (vte.Ended == 0) {
        vte.Ended = 1;
        SendSceneDone(vte);
    }
}

}  // namespace script

void TVTE::Open(const char* name, int offset) {
    script::OpenScript(*this, name != nullptr ? name : "", offset, script::OpenKind::TopLevel);
}
