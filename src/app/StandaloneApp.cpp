/*
 * Runs the program either with its window or as one command-line job, and saves the settings when
 * a window run ends. initialise chooses the way from the parameters. A window run opens
 * applicationProperties first, because the saver, the plugin holder and the window all work on
 * those settings; it ends through quit and then shutdown, which saves once more. A command-line
 * job builds a Command, runs it from the message loop and leaves through finish, which skips
 * shutdown. saveFailureTold links the save at the window's close with the one in shutdown.
 */
#include "app/StandaloneApp.h"

#include "app/DialogWatch.h"
#include "app/StandaloneProperties.h"
#include "app/StandaloneWindowFit.h"
#include "core/TextDrawing.h"
#include "gui/editor/PresetNavigator.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/DialogSeam.h"
#include "platform/LocalTimeZone.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <cstdio>
#include <cstdlib>

namespace qs::cli
{
namespace
{
// A warning on standard error, out at once: the reason and what it means for the run.
void warnOf (const juce::Result& failed, const char* meaning)
{
    std::fputs (("warning: " + failed.getErrorMessage() + "; " + meaning + "\n").toRawUTF8(), stderr);
    std::fflush (stderr);
}

void tellNotSaved (const juce::Result& saved)
{
    warnOf (saved, "the session of this run is not saved");
}

// The reason and what it means, as sentences for a box.
juce::String boxMessage (const juce::Result& failed, const char* meaning)
{
    const auto reason = failed.getErrorMessage();
    // A reason "disk full" becomes "Disk full.", a blank line and then the meaning.
    return reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".\n\n" + meaning;
}
} // namespace

StandaloneApp::StandaloneApp() = default;

StandaloneApp::~StandaloneApp()
{
    // The saver's callback uses mainWindow, so the saver goes before the window. Left to the
    // members' own order of destruction, it would go after it. When shutdown has run, these
    // pointers are already empty and the resets do nothing.
    propertiesSaver.reset();
    command.reset();
    pluginHolder.reset();
    mainWindow.reset();
}

juce::String programNameFromPath (const juce::String& path)
{
#if defined(_WIN32)
    const auto start = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1;
#else
    // Without a separator lastIndexOfChar gives -1, so the name starts at 0.
    const auto start = path.lastIndexOfChar ('/') + 1;
#endif
    const auto dot = path.lastIndexOfChar ('.');
    // In "/usr/bin/tool.exe" start is 9 and the dot is at 13, which gives "tool". A dot in a
    // folder name lies before start, and one that opens the file name equals it; both leave the
    // name whole.
    return dot > start ? path.substring (start, dot) : path.substring (start);
}

std::unique_ptr<juce::AudioProcessor> createStandaloneProcessor()
{
    auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Standalone);
    // The wrapper type is static and outlives this call, so it is set back to undefined once the
    // processor exists.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    return processor;
}

void StandaloneApp::initialise (const juce::String&)
{
    const auto parameters = getCommandLineParameterArray();
    const auto cliIndex = parameters.indexOf ("--cli");
    // Asked for help without the switch: the command line's usage, as "--cli help" prints it.
    const auto helpOnly = cliIndex < 0 && (parameters.contains ("--help") || parameters.contains ("-h"));
    if (cliIndex < 0 && !helpOnly)
    {
        // The text in kept is printed at once and used again below, joined with the restore
        // warnings, for the notice over the window.
        const auto kept = openStandaloneProperties (applicationProperties);
        std::fputs (kept.toRawUTF8(), stderr);
        propertiesSaver = std::make_unique<RunningPropertiesSaver> (
            applicationProperties, [this] (const juce::Result& failed) { tellRunningSaveFailed (failed); });
        // Called once the holder or the window exists, since it needs the processor made there.
        // Without user settings the warnings are empty.
        const auto restoreWarnings = [this] (juce::AudioProcessor* processor)
        {
            if (processor != nullptr)
                sessionRestored (*processor);
            auto* settings = applicationProperties.getUserSettings();
            return settings != nullptr ? sessionRestoreWarnings (processor, settings->getFile())
                                       : juce::String();
        };
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::fputs ("note: no display could be opened; tormivex2 runs without its window\n", stderr);
            std::fflush (stderr);
            // With no window, the holder alone keeps the processor alive until shutdown.
            pluginHolder = createPluginHolder();
            std::fputs (restoreWarnings (pluginHolder->processor.get()).toRawUTF8(), stderr);
            return;
        }

        // The preset dialogs are native ones; a watch brings each to the front once it shows.
        qs::gui::PresetNavigator::nativeDialogLaunched = [] { new qs::core::DialogWatch(); };
        // The framework's window makes its own holder from these same options. The editor asks
        // for the display only when no scale is stored or chosen: then the window's fit picks it.
        bool scaleFromDisplay = false;
        const auto displayArea = QsEffectAudioProcessorEditor::mainDisplayArea;
        // The hook notes that the editor asked for the display, then passes the question on to the
        // function it replaced, or answers with nothing if there was none.
        QsEffectAudioProcessorEditor::mainDisplayArea = [&]
        {
            scaleFromDisplay = true;
            return displayArea ? displayArea() : std::nullopt;
        };
        auto window = std::make_unique<StandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            applicationProperties.getUserSettings());
        // The hook refers to local variables of this function, so the former function has to be
        // back in place before they go out of scope.
        QsEffectAudioProcessorEditor::mainDisplayArea = displayArea;
        window->closing = [this] { quitAfterSaving(); };
        window->fitToDisplay (scaleFromDisplay);
        window->setVisible (true);
        // The member must hold the window before the lines below, which take the processor from it
        // and attach the notice to it.
        mainWindow = std::move (window);
        const auto warnings = restoreWarnings (mainWindow->getAudioProcessor());
        std::fputs (warnings.toRawUTF8(), stderr);
        if (const auto told = kept + warnings; told.isNotEmpty())
            showStandaloneNotice (told, mainWindow.get());
        return;
    }

    // A short run: the zone it starts with is the zone it keeps. No other thread runs yet.
    platform::settleLocalTimeZone();
    // Relaxed order is enough, because starting a thread later makes this store visible to it.
    qs::core::processDrawsText.store (false, std::memory_order_relaxed);
    juce::StringArray arguments;
    // What stands before "--cli" is dropped: "x --cli render a" passes on "render" and "a". For
    // help cliIndex is -1, and the helpOnly test keeps the loop from copying the parameters.
    for (int i = cliIndex + 1; i < parameters.size() && !helpOnly; ++i)
        arguments.add (parameters[i]);
    if (helpOnly)
        arguments.add ("help");

    auto outputSink = makeSink (openConsoleStream (platform::standardOutputId));
    auto errorSink = makeSink (openConsoleStream (platform::standardErrorId));
    const auto programName = programNameFromPath (
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());

    command = std::make_unique<Command> (std::move (arguments), createStandaloneProcessor, programName,
                                         versionText, std::move (outputSink), std::move (errorSink));

    // An exit code from start means the job is already decided. finish does not return, so the
    // call below is queued only when start gave no code.
    if (const auto exitCode = command->start())
        finish (*exitCode);

    // The runs begin after initialise has returned and the message loop is going. The callback
    // looks the application up instead of capturing it, so it does nothing if the instance is
    // gone.
    juce::MessageManager::callAsync (
        []
        {
            if (auto* app = dynamic_cast<StandaloneApp*> (juce::JUCEApplicationBase::getInstance()))
                runCommands (*app);
        });
}

std::unique_ptr<juce::StandalonePluginHolder> StandaloneApp::createPluginHolder()
{
    // The first false leaves the settings owned by applicationProperties, so the holder must be
    // gone before that member is.
    return std::make_unique<juce::StandalonePluginHolder> (
        applicationProperties.getUserSettings(), false, juce::String(), nullptr,
        juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
}

void StandaloneApp::finish (int exitCode)
{
    // The job's files are written and closed and its text is out: taking the processor and the
    // framework down piece by piece would change nothing but the time the job takes.
    std::fflush (nullptr);
    // _Exit runs no destructors or exit handlers and need not write out buffered streams, so text
    // not flushed by the line above could be lost.
    std::_Exit (exitCode);
}

void StandaloneApp::tellRunningSaveFailed (const juce::Result& failed)
{
    // saveFailureTold stays untouched here, so a save that fails again at the close is still told.
    // A run without a window gets just the line on standard error.
    warnOf (failed, "this run keeps its settings and tries again to save them when it ends");
    if (mainWindow != nullptr)
        qs::gui::showWarningAlert (
            "The settings could not be saved",
            boxMessage (failed, "This run keeps its settings and tries again to save them when it ends."),
            mainWindow.get());
}

void StandaloneApp::shutdown()
{
    propertiesSaver.reset();
    command.reset();
    pluginHolder.reset();
    // The window goes before the save below, so settings changed while it is torn down are still
    // written.
    mainWindow.reset();
    qs::gui::PresetNavigator::nativeDialogLaunched = nullptr;
    // If quitAfterSaving has already told of a failure, a second one is not told again.
    if (const auto saved = saveStandaloneProperties (applicationProperties);
        saved.failed() && !saveFailureTold)
        tellNotSaved (saved);
    applicationProperties.saveIfNeeded();
}

void StandaloneApp::quitAfterSaving()
{
    if (saveFailureTold)
        return; // the box is up
    // From the close on, only its own save and the one at the end write the settings.
    propertiesSaver.reset();
    const auto saved = saveStandaloneProperties (applicationProperties);
    // Without a window there is nothing to attach a box to. saveFailureTold is still false then,
    // so shutdown tells of the failure if its own save fails too.
    if (saved.wasOk() || mainWindow == nullptr)
    {
        quit();
        return;
    }
    // Set before the box appears: a second close while it is up returns at the top of this method.
    saveFailureTold = true;
    tellNotSaved (saved);
    qs::gui::AlertRequest request;
    request.title = "The session could not be saved";
    request.message = boxMessage (saved, "The session of this run is not saved.");
    request.associatedComponent = mainWindow.get();
    // The box does not hold up this method; the program quits from the callback, whichever button
    // is pressed.
    qs::gui::getDialogSeam().showAlert (request, [] (int) { quit(); });
}

void StandaloneApp::systemRequestedQuit()
{
    // A run has its holder either here or inside the window. Both are asked to put the plugin
    // state into the settings before quit leads to the save in shutdown.
    if (pluginHolder != nullptr)
        pluginHolder->savePluginState();
    if (mainWindow != nullptr && mainWindow->pluginHolder != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // Open modal components are cancelled first and get 100 ms to close. Then the whole request
    // runs again, state saving included, until none is left to cancel.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }
    quit();
}

void runCommands (StandaloneApp& application)
{
    // A window run has no command, and this does nothing. Otherwise finish ends the process with
    // the code of runAll.
    if (auto* command = application.getCommand())
        application.finish (command->runAll());
}
} // namespace qs::cli

juce::JUCEApplicationBase* juce_CreateApplication()
{
    auto* application = new qs::cli::StandaloneApp();

    juce::PropertiesFile::Options options;
    options.applicationName = "tormivex2";
    options.filenameSuffix = ".settings";
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = -1; // saved by the program's own writer (RunningPropertiesSaver)
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    // The options must be in place before initialise, which opens the settings from them. The
    // framework calls it later on the object returned here.
    application->getApplicationProperties().setStorageParameters (options);
    return application;
}
