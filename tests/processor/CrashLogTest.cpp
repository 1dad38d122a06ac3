/*
 * Checks the crash report and the signal handling around it at three levels. The text is first
 * assembled by a plain call, with no crash. The installed handlers and the alternate stack are
 * then read back from the system while processors come and go, and last a child process really
 * dies of a signal and leaves its file. Signal handlers belong to the whole process, so a
 * HostSignalHandling object has to be created before the processors and outlive them.
 */
#include "processor/CrashLog.h"
#include "processor/QsEffectAudioProcessor.h"

#include "core/SettingsFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using qs::core::CrashLog;

namespace
{
// assemble gets no size, so the buffer must have the full textCapacity. The returned length bounds
// the string, so no terminator is needed.
juce::String assembled (const char* reason)
{
    std::vector<char> buffer ((size_t)CrashLog::textCapacity);
    const auto length = CrashLog::assemble (reason, buffer.data());
    return juce::String::fromUTF8 (buffer.data(), length);
}

// Saved actions and handler lists are matched with this table by index, so they all have to follow
// its order.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void* handlerOf (int signal)
{
    struct sigaction action
    {
    };
    // With null as the new action, sigaction only reports the current one.
    sigaction (signal, nullptr, &action);
    // The two handler fields may share storage; SA_SIGINFO tells which of them is in use.
    return (action.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*> (action.sa_sigaction)
                                               : reinterpret_cast<void*> (action.sa_handler);
}

std::vector<void*> fatalHandlers()
{
    std::vector<void*> handlers;
    for (auto signal : fatalSignals)
        handlers.push_back (handlerOf (signal));
    return handlers;
}

// The calling thread's alternate signal stack; null when it has none.
void* alternateStack()
{
    stack_t stack{};
    // A null new stack makes this a query as well. The answer holds for the calling thread only.
    sigaltstack (nullptr, &stack);
    return (stack.ss_flags & SS_DISABLE) != 0 ? nullptr : stack.ss_sp;
}

// These two do nothing; they exist so that their addresses can be told apart.
void hostHandler (int) {}
void laterHandler (int) {}

// What a host had before the plug-in came: its own handlers and alternate stack. Puts the
// process's own back when it goes.
class HostSignalHandling
{
public:
    HostSignalHandling()
    {
        struct sigaction action
        {
        };
        action.sa_handler = hostHandler;
        sigemptyset (&action.sa_mask);
        // Installs the host's handler and saves the former action in the same call.
        for (size_t i = 0; i < std::size (fatalSignals); ++i)
            sigaction (fatalSignals[i], &action, &saved[i]);
        // An alternate stack belongs to one thread, so this object must be created and destroyed
        // on the same one.
        stack_t own{};
        own.ss_sp = stack.data();
        own.ss_size = stack.size();
        sigaltstack (&own, &savedStack);
    }

    ~HostSignalHandling()
    {
        for (size_t i = 0; i < std::size (fatalSignals); ++i)
            sigaction (fatalSignals[i], &saved[i], nullptr);
        // The flags read back can include SS_ONSTACK, which reports a state and is not a setting.
        // Keeping just SS_DISABLE restores either the former stack or the former lack of one.
        savedStack.ss_flags &= SS_DISABLE;
        sigaltstack (&savedStack, nullptr);
    }

    // Public so that tests can compare its address. The destructor takes it out of use before the
    // vector frees it.
    std::vector<char> stack = std::vector<char> (64 * 1024);

private:
    struct sigaction saved[std::size (fatalSignals)];
    stack_t savedStack{};
};
} // namespace

TEST (CrashLog, ValuesAreTruncatedToFourDigits)
{
    // Digits past the fourth are cut off, not rounded: 0.99999 gives 0.9999 and not 1.0000. -0.05
    // must keep its sign although its whole part is 0.
    const std::pair<float, const char*> cases[] = {
        {-0.05f, "-0.0500"}, {20000.0f, "20000.0000"}, {0.99999f, "0.9999"},
        {2.5f, "2.5000"},    {0.0f, "0.0000"},
    };
    for (const auto& [value, expected] : cases)
    {
        char buffer[64] = {};
        CrashLog::appendValue (buffer, 0, value);
        EXPECT_STREQ (buffer, expected) << value;
    }
    char buffer[64] = {};
    // The return value is the position after the last character: a sign and seven digits, starting
    // at 0, make 8.
    EXPECT_EQ (CrashLog::appendDecimal (buffer, 0, -1234567), 8);
    EXPECT_STREQ (buffer, "-1234567");
}

TEST (CrashLog, ReportListsTheNewestLiveProcessorAndNeverADestroyedOne)
{
    auto first = std::make_unique<QsEffectAudioProcessor>();
    auto second = std::make_unique<QsEffectAudioProcessor>();
    // setValueNotifyingHost takes a normalised value, hence the conversion. The first processor
    // keeps 0 dB, so the value in the report tells which of the two was listed.
    second->parameters.getParameter ("outputGain")
        ->setValueNotifyingHost (second->parameters.getParameter ("outputGain")->convertTo0to1 (-6.0f));

    auto report = assembled ("Access violation (SIGSEGV equivalent)");
    EXPECT_TRUE (
        report.startsWith ("=== CRASH LOG ===\nReason: Access violation (SIGSEGV equivalent)\nTime: "));
    EXPECT_TRUE (report.contains ("\nPlugin: tormivex2 v2.21 build 2026.11.18\nFormat: VST3\n"));
    EXPECT_TRUE (report.contains ("\noutputGain = -6.0000\n")) << "the newest processor's values";
    EXPECT_TRUE (report.contains ("\n=== STACK TRACE ===\n[0] "));
    EXPECT_TRUE (report.endsWith ("=== END ===\n"));
    EXPECT_LT (report.getNumBytesAsUTF8(), (size_t)CrashLog::textCapacity);

    // With the newest gone, the report must fall back to the older processor that still lives.
    second.reset();
    report = assembled ("x");
    EXPECT_TRUE (report.contains ("\noutputGain = 0.0000\n")) << "the other live processor";
    first.reset();
    report = assembled ("x");
    EXPECT_TRUE (report.contains ("=== PARAMETERS ===\n\n=== STACK TRACE ==="))
        << "no live processor, no parameters";
}

TEST (CrashLog, HandlerLivesAsLongAsProcessorsDoAndGivesTheHostsBack)
{
    // Created before any processor, so the plug-in finds these handlers in place and has them to
    // give back.
    const HostSignalHandling host;
    const std::vector<void*> hosts (std::size (fatalSignals), reinterpret_cast<void*> (hostHandler));
    ASSERT_EQ (fatalHandlers(), hosts);

    // A processor made after the last one went installs the handler again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        auto first = std::make_unique<QsEffectAudioProcessor>();
        const auto installed = fatalHandlers();
        for (size_t i = 0; i < installed.size(); ++i)
            EXPECT_NE (installed[i], hosts[i]) << fatalSignals[i];
        auto* const stack = alternateStack();
        EXPECT_NE (stack, nullptr);
        // The plug-in brings an alternate stack of its own and does not borrow the host's.
        EXPECT_NE (stack, host.stack.data());

        auto second = std::make_unique<QsEffectAudioProcessor>();
        // The processor that caused the installation goes first: the handlers depend on whether
        // any processor lives, not on that one.
        first.reset();
        EXPECT_EQ (fatalHandlers(), installed) << "a processor still lives";
        EXPECT_EQ (alternateStack(), stack);

        second.reset();
        EXPECT_EQ (fatalHandlers(), hosts);
        EXPECT_EQ (alternateStack(), host.stack.data());
    }
}

TEST (CrashLog, AHandlerSetOverThePluginsStaysWhenTheLastProcessorGoes)
{
    const HostSignalHandling host;
    auto processor = std::make_unique<QsEffectAudioProcessor>();
    struct sigaction later
    {
    };
    later.sa_handler = laterHandler;
    sigemptyset (&later.sa_mask);
    // Replaces the plug-in's handler for one signal after it was installed, as another library in
    // the host might.
    sigaction (SIGBUS, &later, nullptr);

    processor.reset();
    // Decided for each signal separately: SIGBUS keeps the later handler, the other four get the
    // host's back.
    for (auto signal : fatalSignals)
        EXPECT_EQ (handlerOf (signal),
                   reinterpret_cast<void*> (signal == SIGBUS ? laterHandler : hostHandler))
            << signal;
}

TEST (CrashLogDeathTest, AFaultWritesTheReportAndTheProcessStillDiesOfIt)
{
    // In this style the child starts the test program afresh and runs this test again up to the
    // death statement, so everything above that statement runs in both processes.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto file = qs::getSettingsFolder().getChildFile ("crashlog.txt");
    // A report left from an earlier run would otherwise satisfy the checks below.
    file.deleteFile();
#if defined(__SANITIZE_ADDRESS__)
    // The handler hands the signal on to the one before it, which in a sanitizer build is the
    // sanitizer's: that one exits with a code. The child leaves the signal to the system instead.
    const auto* given = std::getenv ("ASAN_OPTIONS");
    // Copied, because setenv may invalidate the text that getenv pointed to.
    const std::string options = given != nullptr ? given : "";
    setenv ("ASAN_OPTIONS", (options + ":handle_segv=0").c_str(), 1);
#endif
    // The processor is alive when the signal is raised, so its parameters reach the report. A
    // child that exits with a code instead of dying of SIGSEGV does not match.
    EXPECT_EXIT (
        {
            QsEffectAudioProcessor processor;
            std::raise (SIGSEGV);
        },
        ::testing::KilledBySignal (SIGSEGV), "");
#if defined(__SANITIZE_ADDRESS__)
    if (given != nullptr)
        setenv ("ASAN_OPTIONS", options.c_str(), 1);
    else
        unsetenv ("ASAN_OPTIONS");
#endif

    ASSERT_TRUE (file.existsAsFile());
    struct stat info
    {
    };
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask strips the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    const auto report = file.loadFileAsString();
    EXPECT_TRUE (report.startsWith ("=== CRASH LOG ===\nReason: Access violation (SIGSEGV equivalent)\n"));
    EXPECT_TRUE (report.contains ("=== PARAMETERS ===\n"));
    EXPECT_TRUE (report.contains ("\ninputGain = "));
    EXPECT_TRUE (report.endsWith ("=== STACK TRACE ===\n") == false);
    // The handler's frames, the signal's and the test's below them.
    EXPECT_TRUE (report.contains ("\n[3] "))
        << report.fromFirstOccurrenceOf ("=== STACK TRACE ===", true, false);
    // The closing line shows that the report was written to its end before the process died.
    EXPECT_TRUE (report.endsWith ("=== END ===\n"));
    file.deleteFile();
}
