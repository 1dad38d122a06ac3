#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace qs::cli
{
// Opens the standalone program's properties file (its device set-up, window and saved state)
// without losing it to a read that fails. A file the framework's parser would overflow on (too
// large, nested too deeply, not plain XML) or misread (not UTF-8) is moved aside before it is
// opened, and the line says why; an empty one is taken as it is; one the framework opens but
// cannot read is copied aside before it is rewritten; a value the framework would parse as XML on
// saving (the device set-up among them) that is too deeply nested is copied aside and dropped.
// Aside is "<name>.bad" (core/BoundedRead.h). A file that cannot be kept aside is left untouched:
// the framework is pointed at a fresh file in the temporary folder for this run, as it is when the
// file (or the one shared by all users) is a device, a pipe or a folder, which the framework is
// never let open. That folder is the user's alone (made 0700, never through a link); when its name
// holds anything else the run saves nowhere and keeps its settings until it ends. A saved session
// the framework could not restore (its base64 or its state damaged) is copied aside and dropped,
// so that the defaults saved at the end do not cost it. Returns a line for the user for each file
// kept, empty when the file was read as it is.
juce::String openStandaloneProperties (juce::ApplicationProperties& properties);

// What the processor named in the saved session of the file but could not restore (an impulse
// response that is not there any more), a warning line each, after a note for each value that
// is not a number and kept its default; empty when nothing is missing.
juce::String sessionRestoreWarnings (juce::AudioProcessor* processor, const juce::File& file);

// Once the start has restored the saved session: the run's undo history begins there, so that an
// undo never takes the restored values back to the defaults.
void sessionRestored (juce::AudioProcessor& processor);

// Writes the properties file when it has changes, as the framework lays it out, through the
// program's own writer: a failure leaves the last file as it was and says why ("cannot write X: a
// folder on its path is a file"); the framework's writer says nothing and takes a short write for
// a whole one. Either way the framework is left nothing to write.
juce::Result saveStandaloneProperties (juce::PropertiesFile& settings);

// The same for the user settings of the properties, unless their options switch saving off (a run
// whose settings can be saved nowhere of the user's).
juce::Result saveStandaloneProperties (juce::ApplicationProperties& properties);

// Saves the user settings through saveStandaloneProperties a little after the last change while
// the program runs, in place of the framework's timed saving (switched off in its options, since
// its writer would replace a link by a file and cut a file short on a full disk). The first save
// that fails is handed to failed, and the settings are marked unsaved again so that the save at
// the end tries once more.
class RunningPropertiesSaver : private juce::ChangeListener, private juce::Timer
{
public:
    static constexpr int millisecondsBeforeSaving = 3000;

    RunningPropertiesSaver (juce::ApplicationProperties& properties,
                            std::function<void (const juce::Result&)> failed);
    ~RunningPropertiesSaver() override;

    RunningPropertiesSaver (const RunningPropertiesSaver&) = delete;
    RunningPropertiesSaver& operator= (const RunningPropertiesSaver&) = delete;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::ApplicationProperties& properties;
    juce::PropertiesFile* listenedTo = nullptr;
    std::function<void (const juce::Result&)> failed;
    bool failureTold = false;
};

// Shows the lines for the user (as openStandaloneProperties and sessionRestoreWarnings give them) in
// one warning box over the window.
void showStandaloneNotice (const juce::String& lines, juce::Component* window);
} // namespace qs::cli
