#include "platform/CrashHandler.h"

#if !defined(_WIN32)

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unwind.h>

namespace qs::platform
{
namespace
{
constexpr int handledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<bool> installed{false};
CrashReportWriter reportWriter = nullptr;
struct sigaction previousActions[sizeof (handledSignals) / sizeof (handledSignals[0])];

// The handler's own stack, so that a stack overflow can still be reported. It is mapped memory
// rather than the module's own: when the handler is removed on a thread other than the one that
// installed it, that thread keeps the stack, and the mapping outlives an unloaded module.
constexpr std::size_t alternateStackSize = 256 * 1024;
void* alternateStack = nullptr;
stack_t previousStack{};
pthread_t stackThread{};

const char* reasonOf (int signal, const siginfo_t* info)
{
    if (info == nullptr)
        return "Unknown exception";
    switch (signal)
    {
    case SIGSEGV:
        return "Access violation (SIGSEGV equivalent)";
    case SIGILL:
        return "Illegal instruction (SIGILL equivalent)";
    case SIGFPE:
        switch (info->si_code)
        {
        case FPE_FLTDIV:
            return "Float divide by zero";
        case FPE_FLTOVF:
            return "Float overflow";
        case FPE_FLTUND:
            return "Float underflow";
        case FPE_INTDIV:
            return "Integer divide by zero";
        default:
            return "Unhandled exception";
        }
    default:
        return "Unhandled exception";
    }
}

struct FrameSink
{
    void** frames;
    int capacity;
    int count;
};

// The unwinder linked into the program, rather than the C library's backtrace, which loads the
// shared unwinder at its first call.
_Unwind_Reason_Code collectFrame (_Unwind_Context* context, void* argument)
{
    auto& sink = *static_cast<FrameSink*> (argument);
    const auto address = _Unwind_GetIP (context);
    if (address == 0 || sink.count >= sink.capacity)
        return _URC_END_OF_STACK;
    sink.frames[sink.count++] = reinterpret_cast<void*> (address);
    return _URC_NO_REASON;
}

void handleFatalSignal (int signal, siginfo_t* info, void*)
{
    if (reportWriter != nullptr)
        reportWriter (reasonOf (signal, info));

    // The system's own handling, as if this handler had never been there.
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        if (handledSignals[i] == signal)
            sigaction (signal, &previousActions[i], nullptr);
    raise (signal);
}
} // namespace

bool installCrashHandler (CrashReportWriter writer)
{
    if (installed.exchange (true))
        return false;
    reportWriter = writer;

    // The first unwind sets up what it needs; afterwards it is safe in the handler.
    void* warmUp[1];
    captureStackFrames (warmUp, 1);

    auto* mapped =
        mmap (nullptr, alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED)
    {
        stack_t stack{};
        stack.ss_sp = mapped;
        stack.ss_size = alternateStackSize;
        if (sigaltstack (&stack, &previousStack) == 0)
        {
            alternateStack = mapped;
            stackThread = pthread_self();
        }
        else
        {
            munmap (mapped, alternateStackSize);
        }
    }

    struct sigaction action
    {
    };
    action.sa_sigaction = handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset (&action.sa_mask);
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        sigaction (handledSignals[i], &action, &previousActions[i]);
    return true;
}

void removeCrashHandler()
{
    if (!installed.load())
        return;

    // A handler installed over this one stays; it is no longer this module's to take away.
    for (size_t i = 0; i < std::size (handledSignals); ++i)
    {
        struct sigaction current
        {
        };
        if (sigaction (handledSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
            current.sa_sigaction == handleFatalSignal)
            sigaction (handledSignals[i], &previousActions[i], nullptr);
    }

    if (alternateStack != nullptr && pthread_equal (pthread_self(), stackThread))
    {
        stack_t current{};
        if (sigaltstack (nullptr, &current) == 0 && current.ss_sp == alternateStack &&
            (current.ss_flags & SS_ONSTACK) == 0)
        {
            stack_t restored = previousStack;
            restored.ss_flags &= SS_DISABLE;
            if (sigaltstack (&restored, nullptr) == 0)
                munmap (alternateStack, alternateStackSize);
        }
    }
    // Otherwise the stack stays mapped: some thread may still have it.
    alternateStack = nullptr;

    reportWriter = nullptr;
    installed = false;
}

int captureStackFrames (void** frames, int maxFrames)
{
    if (maxFrames <= 0)
        return 0;
    FrameSink sink{frames, maxFrames, 0};
    _Unwind_Backtrace (collectFrame, &sink);
    return sink.count;
}

const char* symbolNameOf (void* address)
{
    Dl_info info{};
    if (dladdr (address, &info) == 0 || info.dli_sname == nullptr)
        return nullptr;
    return info.dli_sname;
}

bool formatCurrentTime (char* buffer, std::size_t size)
{
    if (size < 26)
        return false;
    const auto now = std::time (nullptr);
    return ctime_r (&now, buffer) != nullptr;
}

bool writeWholeFile (const char* path, const char* bytes, std::size_t length)
{
    const int fd = open (path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    fchmod (fd, 0600); // also when the file was there before
    std::size_t written = 0;
    while (written < length)
    {
        const auto n = ::write (fd, bytes + written, length - written);
        if (n <= 0)
            break;
        written += (std::size_t)n;
    }
    close (fd);
    return written == length;
}
} // namespace qs::platform
#endif
