#include "platform/runtime/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"

extern char** environ;

namespace rt {

namespace {

// Children started without waiting; the signal handler reads this table, so it is a
// fixed array of atomics. Only these pids are ever waited for, so waits made elsewhere in
// the program (for children of its own) are left alone.
constexpr int MaxChildren = 256;
std::atomic<pid_t> children[MaxChildren];

struct sigaction previousChildAction;
bool handlerInstalled = false;

void ReapListed() {
    for (std::atomic<pid_t>& slot : children) {
        pid_t pid = slot.load();
        if (pid <= 0) continue;
        int status;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) slot.store(0);
    }
}

void OnChildEnded(int signal, siginfo_t* info, void* context) {
    int savedErrno = errno;
    ReapListed();
    errno = savedErrno;
    if (previousChildAction.sa_flags & SA_SIGINFO) {
        if (previousChildAction.sa_sigaction) previousChildAction.sa_sigaction(signal, info, context);
    } else if (previousChildAction.sa_handler != SIG_DFL && previousChildAction.sa_handler != SIG_IGN) {
        previousChildAction.sa_handler(signal);
    }
}

void InstallHandler() {
    if (handlerInstalled) return;
    struct sigaction action = {};
    action.sa_sigaction = OnChildEnded;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGCHLD, &action, &previousChildAction) == 0) handlerInstalled = true;
}

bool Remember(pid_t pid) {
    for (std::atomic<pid_t>& slot : children) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid)) return true;
    }
    return false;
}

bool LooksLikePath(const std::string& program) { return program.find_first_of("\\/:") != std::string::npos; }

int WaitFor(pid_t pid) {
    int status;
    pid_t done;
    do {
        done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    errno = EINTR;  // ended by a signal: there is no exit code to give
    return -1;
}

}  // namespace

void ReapChildren() { ReapListed(); }

int Spawn(int mode, const std::string& program, const std::vector<std::string>& argv) {
    ReapListed();
    if (program.empty() || (mode != P_WAIT && mode != P_NOWAIT && mode != P_DETACH)) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    InstallHandler();
    std::string file = LooksLikePath(program) ? HostPath(program) : program;
    std::vector<std::string> args = argv.empty() ? std::vector<std::string>{program} : argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    // SIGCHLD waits until the pid is in the table, so its handler cannot miss the child.
    sigset_t childSignal, previousMask;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &childSignal, &previousMask);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (mode == P_DETACH) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    posix_spawnattr_setsigmask(&attributes, &previousMask);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, file.c_str(), nullptr, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);

    int result = -1;
    if (err != 0) {
        SetLastErrorFromErrno(err);
    } else if (mode == P_WAIT) {
        result = WaitFor(pid);
        err = result < 0 ? errno : 0;
    } else {
        // The table holds far more children than the program ever has running at once.
        if (!Remember(pid)) {
            ReapListed();
            Remember(pid);
        }
        result = static_cast<int>(pid);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    if (result < 0) errno = err;
    return result;
}

}  // namespace rt
