#include "processor/CrashLog.h"
#include "processor/QsEffectAudioProcessor.h"

#include "core/SettingsFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using qs::core::CrashLog;

namespace
{
juce::String assembled (const char* reason)
{
    std::vector<char> buffer ((size_t)CrashLog::textCapacity);
    const auto length = CrashLog::assemble (reason, buffer.data());
    return juce::String::fromUTF8 (buffer.data(), length);
}
} // namespace

TEST (CrashLog, ValuesAreTruncatedToFourDigits)
{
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
    EXPECT_EQ (CrashLog::appendDecimal (buffer, 0, -1234567), 8);
    EXPECT_STREQ (buffer, "-1234567");
}

TEST (CrashLog, ReportListsTheNewestLiveProcessorAndNeverADestroyedOne)
{
    auto first = std::make_unique<QsEffectAudioProcessor>();
    auto second = std::make_unique<QsEffectAudioProcessor>();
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

    second.reset();
    report = assembled ("x");
    EXPECT_TRUE (report.contains ("\noutputGain = 0.0000\n")) << "the other live processor";
    first.reset();
    report = assembled ("x");
    EXPECT_TRUE (report.contains ("=== PARAMETERS ===\n\n=== STACK TRACE ==="))
        << "no live processor, no parameters";
}

TEST (CrashLogDeathTest, AFaultWritesTheReportAndTheProcessStillDiesOfIt)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto file = qs::getSettingsFolder().getChildFile ("crashlog.txt");
    file.deleteFile();
    EXPECT_EXIT (
        {
            QsEffectAudioProcessor processor;
            std::raise (SIGSEGV);
        },
        ::testing::KilledBySignal (SIGSEGV), "");

    ASSERT_TRUE (file.existsAsFile());
    struct stat info
    {
    };
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    const auto report = file.loadFileAsString();
    EXPECT_TRUE (report.startsWith ("=== CRASH LOG ===\nReason: Access violation (SIGSEGV equivalent)\n"));
    EXPECT_TRUE (report.contains ("=== PARAMETERS ===\n"));
    EXPECT_TRUE (report.contains ("\ninputGain = "));
    EXPECT_TRUE (report.endsWith ("=== STACK TRACE ===\n") == false);
    // The handler's frames, the signal's and the test's below them.
    EXPECT_TRUE (report.contains ("\n[3] "))
        << report.fromFirstOccurrenceOf ("=== STACK TRACE ===", true, false);
    EXPECT_TRUE (report.endsWith ("=== END ===\n"));
    file.deleteFile();
}
