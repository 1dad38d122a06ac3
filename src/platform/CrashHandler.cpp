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
// The local time's offset from UTC, read when the handler is installed: the C library's local-time
// calls may allocate and lock, which a handler that runs after heap damage must not.
std::atomic<long> localOffsetSeconds{0};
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

    const auto now = std::time (nullptr);
    std::tm local{};
    if (localtime_r (&now, &local) != nullptr)
        localOffsetSeconds = local.tm_gmtoff;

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
    return formatTimeAsCtime ((std::int64_t)std::time (nullptr) + localOffsetSeconds.load(), buffer, size);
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

namespace qs::platform
{
bool formatTimeAsCtime (std::int64_t seconds, char* buffer, std::size_t size)
{
    if (size < 26)
        return false;
    static constexpr char weekdays[] = "SunMonTueWedThuFriSat";
    static constexpr char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto days = seconds / 86400;
    auto rest = seconds % 86400;
    if (rest < 0)
    {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const auto z = days + 719468;
    const auto era = (z >= 0 ? z : z - 146096) / 146097;
    const auto dayOfEra = z - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const auto month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const auto year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto weekday = ((days % 7) + 11) % 7; // 1970-01-01 was a Thursday
    if (year < 0 || year > 9999)
        return false;

    const auto put2 = [buffer] (int at, std::int64_t v, char pad)
    {
        buffer[at] = v < 10 ? pad : (char)('0' + v / 10);
        buffer[at + 1] = (char)('0' + v % 10);
    };
    for (int i = 0; i < 3; ++i)
    {
        buffer[i] = weekdays[weekday * 3 + i];
        buffer[4 + i] = months[(month - 1) * 3 + i];
    }
    buffer[3] = buffer[7] = buffer[10] = buffer[13] = buffer[16] = buffer[19] = ' ';
    put2 (8, day, ' ');
    put2 (11, rest / 3600, '0');
    buffer[13] = ':';
    put2 (14, rest / 60 % 60, '0');
    buffer[16] = ':';
    put2 (17, rest % 60, '0');
    for (int i = 0; i < 4; ++i)
        buffer[20 + i] = (char)('0' + (year / (int)(i == 0 ? 1000 : i == 1 ? 100 : i == 2 ? 10 : 1)) % 10);
    buffer[24] = '\n';
    buffer[25] = 0;
    return true;
}
} // namespace qs::platform
