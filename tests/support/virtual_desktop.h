// A desktop for tests that look at the screen as a person does: an X server (Xvfb) on a
// display number no other server holds, a window manager on it, the mouse and keys through
// xdotool, and screenshots of the root window. The process's DISPLAY points at it, so the
// program's own windows open there too.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orv_test {

// True when the program is on PATH.
inline bool Installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (size_t at = 0; at <= folders.size();) {
        const size_t end = std::min(folders.find(':', at), folders.size());
        const std::string folder = folders.substr(at, end - at);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

// Starts a program found on PATH in a process group of its own (which stopping it ends
// whole), its standard output to the descriptor given or thrown away, its errors thrown
// away, and the third descriptor given (if any) as its descriptor 3; 0 when it cannot start.
inline pid_t SpawnProgram(const std::vector<std::string>& argv, int output, int third) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (third >= 0) posix_spawn_file_actions_adddup2(&actions, third, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

inline pid_t StartProgram(const std::vector<std::string>& argv, int third = -1) {
    return SpawnProgram(argv, -1, third);
}

inline bool Running(pid_t pid) { return pid != 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

inline void StopProgram(pid_t& pid) {
    if (pid == 0) return;
    kill(-pid, SIGTERM);
    for (int i = 0; i < 50 && Running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// Runs a program to its end and returns its standard output (empty when it cannot start).
inline std::string ProgramOutput(const std::vector<std::string>& argv) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return "";
    const pid_t pid = SpawnProgram(argv, pipeEnds[1], -1);
    // Only the program holds the writing end now: the pipe ends when it does.
    close(pipeEnds[1]);
    std::string out;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
        if (n > 0)
            out.append(chunk, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    if (pid != 0) waitpid(pid, nullptr, 0);
    return out;
}

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class VirtualDesktop {
public:
    // The tools a test on it needs besides the server and the window manager.
    static bool HasTools() {
        for (const char* tool : {"xdotool", "xprop", "xwininfo", "import"}) {
            if (!Installed(tool)) return false;
        }
        return true;
    }

    // Starts Xvfb and the window manager, whose settings go to the folder; an empty result
    // when both run, else why not.
    std::string Start(const std::string& windowManager, const std::string& folder) {
        if (!StartServer()) return "Xvfb did not start";
        setenv("DISPLAY", (":" + std::to_string(display_)).c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        // fluxbox sets its wallpaper with fbsetbg, which finds no tool for it here and says so
        // in a window of its own: a stand-in that does nothing goes first on PATH.
        const std::string tools = folder + "/bin";
        std::filesystem::create_directories(tools);
        std::ofstream(tools + "/fbsetbg") << "#!/bin/sh\n";
        std::filesystem::permissions(tools + "/fbsetbg", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        setenv("PATH", (tools + ":" + (path != nullptr ? path : "")).c_str(), 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ProgramOutput({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return windowManager + " did not start";
            // Started while the fresh server still settles, a window manager may give up.
            if (!Running(windowManager_)) windowManager_ = StartProgram({windowManager});
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return "";
    }

    ~VirtualDesktop() {
        StopProgram(windowManager_);
        StopProgram(server_);
    }

    // The shown windows whose title matches, as the X server lists them.
    static std::vector<unsigned long> Windows(const std::string& title) {
        std::vector<unsigned long> found;
        const std::string out = ProgramOutput({"xdotool", "search", "--onlyvisible", "--name", title});
        for (size_t at = 0; at < out.size();) {
            size_t used = 0;
            found.push_back(std::stoul(out.substr(at), &used));
            at += used;
            while (at < out.size() && std::isspace(static_cast<unsigned char>(out[at]))) ++at;
        }
        return found;
    }

    static std::optional<unsigned long> WaitWindow(const std::string& title, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const std::vector<unsigned long> found = Windows(title);
            if (!found.empty()) return found.back();
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    static bool WaitGone(const std::string& title, int seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!Windows(title).empty()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

    // The window's inner area on the screen.
    static ScreenRect Geometry(unsigned long window) {
        const std::string info = ProgramOutput({"xwininfo", "-id", std::to_string(window)});
        auto value = [&](const char* key) {
            std::smatch m;
            return std::regex_search(info, m, std::regex(std::string(key) + ":\\s+(-?\\d+)")) ? std::stoi(m[1]) : 0;
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
    }

    // Where the frame's close button is: the right end of its title bar, which both window
    // managers' frames draw there.
    static std::optional<std::pair<int, int>> CloseButton(unsigned long window) {
        const std::string out = ProgramOutput({"xprop", "-id", std::to_string(window), "_NET_FRAME_EXTENTS"});
        std::smatch m;
        if (!std::regex_search(out, m, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)"))) return std::nullopt;
        const int right = std::stoi(m[2]), top = std::stoi(m[3]);
        const ScreenRect inner = Geometry(window);
        return std::make_pair(inner.x + inner.width + right - top / 2 - 1, inner.y - top / 2);
    }

    static void Activate(unsigned long window) {
        ProgramOutput({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    }
    // A key, or a chord of modifiers and a key ("alt+F4"), as a person types it: the
    // modifiers held a moment before the key, since a chord sent at once is sometimes not
    // taken for one.
    static void Keys(const std::string& chord) {
        std::vector<std::string> modifiers;
        size_t at = 0;
        for (size_t plus; (plus = chord.find('+', at)) != std::string::npos; at = plus + 1)
            modifiers.push_back(chord.substr(at, plus - at));
        for (const std::string& modifier : modifiers) ProgramOutput({"xdotool", "keydown", modifier});
        if (!modifiers.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ProgramOutput({"xdotool", "key", chord.substr(at)});
        for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
            ProgramOutput({"xdotool", "keyup", *modifier});
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    static void Click(int x, int y) {
        ProgramOutput({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    }

    // The root window as the screen shows it, also saved to the file.
    static QImage Shot(const std::string& path) {
        ProgramOutput({"import", "-window", "root", path});
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    }

private:
    // The server takes the first display number no other server holds, atomically, and
    // tells it once it accepts clients.
    bool StartServer() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return false;
        server_ =
            StartProgram({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, pipeEnds[1]);
        close(pipeEnds[1]);
        std::string told;
        pollfd wait{pipeEnds[0], POLLIN, 0};
        char chunk[16];
        while (server_ != 0 && told.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0) {
            const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
            if (n <= 0) break;
            told.append(chunk, static_cast<size_t>(n));
        }
        close(pipeEnds[0]);
        if (told.find('\n') == std::string::npos) return false;
        display_ = std::stoi(told);
        return true;
    }

    pid_t server_ = 0;
    pid_t windowManager_ = 0;
    int display_ = 0;
};

}  // namespace orv_test
