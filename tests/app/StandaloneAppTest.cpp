#include "app/StandaloneApp.h"

#include <gtest/gtest.h>

TEST (StandaloneApp, ProgramNameIsTheFileNameWithoutFolderAndExtension)
{
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        {"/usr/bin/tormivex2", "tormivex2"},
        {"/opt/my.tool.exe", "my.tool"},
        {"tormivex2.bin", "tormivex2"},
        {"/home/a.b/tormivex2", "tormivex2"},
        {"/x/.hidden", ".hidden"},
        {"", ""},
#if defined(_WIN32)
        {"Z:\\a.b\\tormivex2.exe", "tormivex2"},
        {"C:\\x/y\\tool.exe", "tool"},
#endif
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (qs::cli::programNameFromPath (path), name) << path;
}

TEST (StandaloneApp, ProcessorFactoryMakesAStandaloneProcessorAndResetsTheWrapperType)
{
    const auto processor = qs::cli::createStandaloneProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (juce::PluginHostType::getPluginLoadedAs(), juce::AudioProcessor::wrapperType_Undefined);
}
