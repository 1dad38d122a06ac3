#pragma once

#include "app/Command.h"
#include "app/StandaloneProperties.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace qs::cli
{
// The standalone program: the framework's standalone window, or with "--cli" one command-line
// job that runs without a window and ends the process with its exit code.
class StandaloneApp : public juce::JUCEApplication
{
public:
    static constexpr const char* versionText = "2.21 build 2026.11.18";

    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override { return "tormivex2"; }
    const juce::String getApplicationVersion() override { return "2.21"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder();
    // Ends a command-line job: the process exits with the code at once.
    [[noreturn]] void finish (int exitCode);

    Command* getCommand() const { return command.get(); }
    juce::ApplicationProperties& getApplicationProperties() { return applicationProperties; }

private:
    // The window's close: saves the properties file at once; one that cannot be written is told on
    // standard error and in a box, and the program quits when the box is closed.
    void quitAfterSaving();
    // A save while the program runs failed: told on standard error and in a box, once.
    void tellRunningSaveFailed (const juce::Result& failed);

    juce::ApplicationProperties applicationProperties;
    bool saveFailureTold = false;
    std::unique_ptr<RunningPropertiesSaver> propertiesSaver;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<Command> command;

    JUCE_DECLARE_NON_COPYABLE (StandaloneApp)
};

// The command loop of command-line mode: runs every "--count" run, then finishes.
void runCommands (StandaloneApp& application);

// The program name: the executable's file name without folder and extension.
juce::String programNameFromPath (const juce::String& path);

// A fresh processor, made as the standalone wrapper makes it.
std::unique_ptr<juce::AudioProcessor> createStandaloneProcessor();
} // namespace qs::cli
