/*
 * Opens PDF documents in the viewer registered for them and finds or closes a viewer that already
 * shows one. A viewer is recognised only by its window title, so FindWindowByTitle walks the
 * desktop's windows and the click handler starts a new one only if none matches. LaunchProgram
 * does the starting for both the question's document and the help topics.
 */
#include <cerrno>
#include <cstring>

#include "app/context_line.h"
#include "app/document_title.h"
#include "app/orv_win.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/logerr.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/process.h"
#include "platform/ui/application.h"
#include "platform/ui/messages.h"
#include "platform/ui/registry.h"
#include "platform/ui/system_box.h"

namespace {

constexpr size_t SearchedChars = 128;
// Viewers that show the document's whole path can make long titles.
constexpr size_t TitleChars = 1024;
// FindExecutable reports success with a value above 32; values up to 32 are error codes.
constexpr intptr_t FoundExecutable = 32;

// Drive and folder of the program's path, with the trailing backslash.
std::string ProgramFolderPrefix() {
    const rt::PathParts parts = rt::SplitPath(rt::ProgramPath());
    // The folder ends in a backslash, so callers append "MSG\\" directly.
    return parts.drive + parts.dir;
}

std::string DocumentTitle(const std::string& docName) { return CommonText(CmDocumentCaption, {docName}); }

const char* SpawnErrorText(int error) {
    switch (error) {
    case ENOENT: return "Path or file name not found";
    case ENOMEM: return "Not enough memory";
    case EINVAL: return "Invalid argument";
    case E2BIG: return "Arg list too long";
    case ENOEXEC: return "Exec format error";
    default: return "Unknown error";
    }
}

// The program registered for the file, or "" when none is.
std::string RegisteredProgram(const std::string& path) {
    // 260 characters is MAX_PATH, the buffer size FindExecutable expects for its result.
    char result[260] = {};
    if (ui::FindExecutableA(path.c_str(), "C:\\", result) <= FoundExecutable) return "";
    return result;
}

// The program's own windows never show a document: its caption may hold the searched text.
bool IsOwnWindow(ui::HWND window) {
    uint32_t process = 0;
    ui::GetWindowThreadProcessId(window, &process);
    return process == static_cast<uint32_t>(rt::ProcessId());
}

}  // namespace

ui::HWND TOrvWin::FindWindowByTitle(const std::string& text, const std::string& fileName) {
    // Only the first 128 characters are compared, in lower case.
    const std::string searched = LowerText(text.substr(0, SearchedChars));
    // With two null arguments FindWindowA returns the first top-level window, and GW_HWNDNEXT then
    // steps down the stacking order until null.
    for (ui::HWND window = ui::FindWindowA(nullptr, nullptr); window != nullptr;
         window = ui::GetWindow(window, ui::GW_HWNDNEXT)) {
        // Zeroed for each window, so one without a title, or one whose title cannot be read, is
        // compared as an empty string.
        char title[TitleChars + 1] = {};
        ui::GetWindowTextA(window, title, static_cast<int>(sizeof title));
        // The scan counter moves only while tracing; it numbers log lines and plays no part in the
        // search.
        if ((OptionFlags & OPT_TRACE) != 0 && TraceLog != nullptr)
            TraceLog->Print("#scan %2d: %s %s\n", scanCount_++, searched.c_str(), title);
        if (!IsOwnWindow(window) && TitleShowsDocument(title, searched, fileName)) return window;
    }
    return nullptr;
}

ui::HWND TOrvWin::FindDocWindow() {
    const std::string& name = Run.Question.DocName;
    if (NamesNoDocument(name)) return nullptr;
    // Two patterns are offered: the caption text made for the document and the plain file name.
    // For "INTRO" the second is "INTRO.PDF".
    return FindWindowByTitle(DocumentTitle(name), name + ".PDF");
}

void TOrvWin::CloseDocWindow() {
    // SendMessage returns only after the viewer has handled the request, unlike a posted message.
    if (ui::HWND window = FindDocWindow(); window != nullptr) ui::SendMessageA(window, ui::WM_CLOSE, 0, 0);
}

void TOrvWin::InfoTextMouseDown(ui::TObject*, ui::TMouseButton, ui::TShiftState shift, int, int) {
    // The second press of a double click comes before the viewer its first press started
    // can show a window, so the scan could not find it yet.
    if ((shift & ui::ssDouble) != 0) return;
    if (NamesNoDocument(Run.Question.DocName)) return;
    // A document already on screen is not opened a second time.
    if (FindDocWindow() != nullptr) return;
    // With language "ENG", unit "U1" and document "INTRO" the path ends in
    // MSG\ENG\COMMON\U1\INTRO.PDF. It starts at the program's folder, so the current folder does
    // not matter.
    const std::string path = ProgramFolderPrefix() + "MSG\\" + AppConfig.Get(CfgLanguage) + "\\COMMON\\" +
                             AppConfig.Get(CfgUnit) + "\\" + Run.Question.DocName + ".PDF";
    if (rt::IsRegularFile(path)) {
        const std::string program = RegisteredProgram(path);
        if (!program.empty())
            LaunchProgram(rt::P_NOWAIT, program, path);
        else
            ui::Application->MessageBox(path, "", ui::MB_ICONASTERISK);
    } else if ((OptionFlags & OPT_DEBUG) != 0) {
        // A missing document is reported only in debug mode; otherwise the click has no visible
        // effect.
        ui::Application->MessageBox(path, CommonText(CmDocumentCaption), ui::MB_ICONASTERISK);
    }
}

void TOrvWin::TopicsClick(ui::TObject*) {
    const rt::PathParts program = rt::SplitPath(rt::ProgramPath());
    // The help document bears the program's own name: ORVANE.EXE looks for ORVANE.PDF in the
    // folder of the current language.
    const std::string path =
        ProgramFolderPrefix() + "MSG\\" + AppConfig.Get(CfgLanguage) + "\\" + program.name + ".PDF";
    if (!rt::IsRegularFile(path)) return;
    const std::string viewer = RegisteredProgram(path);
    if (!viewer.empty()) LaunchProgram(rt::P_NOWAIT, viewer, path);
}

void TOrvWin::LaunchProgram(int mode, const std::string& program, const std::string& argument) {
    // In debug mode the box shows program and argument before the start, so a failing start can be
    // compared with it.
    if ((OptionFlags & OPT_DEBUG) != 0 && WinBox != nullptr) {
        const std::string text = "arg: \"" + argument + "\"";
        WinBox->ShowBox(text.c_str(), program.c_str(), BbOk, BiInformation, 0, nullptr);
    }
    // The document travels as one argv entry of its own, so it needs no quotes.
    if (rt::Spawn(mode, program, {program, rt::HostPath(argument)}) == -1) {
        // Saved at once, because the calls that build the box may overwrite errno.
        const int error = errno;
        const std::string caption = CommonText(CmProgramBoxCaption);
        if (WinBox != nullptr) WinBox->ShowBox(SpawnErrorText(error), caption.c_str(), BbOk, BiError, 0, nullptr);
        return;
    }
    Update();
}
