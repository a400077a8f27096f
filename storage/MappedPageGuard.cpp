#include "storage/MappedPageGuard.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace io {

namespace {

// The return point of the guarded read running on this thread, if any.
thread_local sigjmp_buf* t_returnPoint = nullptr;
struct sigaction g_previous;

void OnBusError(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* returnPoint = t_returnPoint)
        siglongjmp(*returnPoint, 1);
    // Not ours: the previous handler takes it, or the default action does once
    // the faulting access runs again on returning from here.
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
}

void InstallHandlerOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

}  // namespace

bool ReadGuardingMappedPages(absl::FunctionRef<void()> read) {
    InstallHandlerOnce();
    sigjmp_buf returnPoint;
    sigjmp_buf* outer = t_returnPoint;
    // The handler runs with SIGBUS unblocked (SA_NODEFER) and an empty mask,
    // so the jump back need not restore a signal mask: no system call here.
    if (sigsetjmp(returnPoint, 0) != 0) {
        t_returnPoint = outer;
        return false;
    }
    t_returnPoint = &returnPoint;
    read();
    t_returnPoint = outer;
    return true;
}

}  // namespace io
