// A mapping whose file another program truncates raises SIGBUS on the next touch past the
// new end. The handler turns that into a failed copy when it hits the view of a copy this
// thread has armed, and leaves every other bus fault to the handler it found, or to the
// default action. Under AddressSanitizer it takes over from the sanitizer's own handler
// unless handle_sigbus=2 (exclusive) is set, which would make such a fault fatal again.
#include "platform/runtime/view_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>

namespace rt {

namespace {

struct ArmedCopy {
    sigjmp_buf resume;
    const uint8_t* begin;
    const uint8_t* end;
};

// Trivial and in static TLS: the handler reads it without allocating.
thread_local ArmedCopy* armedCopy = nullptr;

struct sigaction previousBusAction;

void PassOn(int signal, siginfo_t* info, void* context) {
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        if (previousBusAction.sa_sigaction) {
            previousBusAction.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // A fault repeats on return and now ends the program; a sent signal must be raised again.
    if (info->si_code <= 0) raise(signal);
}

void OnBusFault(int signal, siginfo_t* info, void* context) {
    ArmedCopy* copy = armedCopy;
    const auto* at = static_cast<const uint8_t*>(info->si_addr);
    if (copy && info->si_code > 0 && at >= copy->begin && at < copy->end) siglongjmp(copy->resume, 1);
    PassOn(signal, info, context);
}

bool Install() {
    struct sigaction action = {};
    action.sa_sigaction = OnBusFault;
    // No deferral: the jump out skips the mask's restore, so SIGBUS must never be blocked.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &previousBusAction) == 0;
}

}  // namespace

bool InstallViewFaultHandler() {
    static const bool installed = Install();
    return installed;
}

bool GuardedViewCopy(void* buffer, const uint8_t* view, size_t viewLength, size_t offset, size_t count) {
    ArmedCopy copy;
    copy.begin = view;
    copy.end = view + viewLength;
    // The mask is left alone (no system call); the handler blocks nothing.
    if (sigsetjmp(copy.resume, 0) != 0) {
        armedCopy = nullptr;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return false;
    }
    armedCopy = &copy;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(buffer, view + offset, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    armedCopy = nullptr;
    return true;
}

}  // namespace rt
