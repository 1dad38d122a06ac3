#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/MessageThreadTrigger.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace qs
{
// Controller-to-parameter mapping of one processor. Only the standalone program registers it and
// starts its timer; in the plug-in it stays idle. A controller message is handed to the message
// thread through a trigger (the MIDI thread neither locks nor allocates); the timer looks for new
// MIDI devices every devicePollMs, and a learn that starts looks at once.
class MidiLearn : public juce::MidiInputCallback, public juce::Timer
{
public:
    explicit MidiLearn (juce::AudioProcessor& owner);
    ~MidiLearn() override;

    static MidiLearn* findForProcessor (juce::AudioProcessor& processor);

    void collectParameters();
    int findMapping (const juce::String& parameterId) const;
    int getControllerFor (const juce::String& parameterId) const;
    bool isLearning (const juce::String& parameterId) const;
    void startLearning (const juce::String& parameterId);
    void cancelLearning();
    void forgetParameter (const juce::String& parameterId);
    void forgetAll();

    void addMenuItems (juce::PopupMenu& menu, const juce::String& parameterId) const;
    bool handleMenuResult (int itemId, const juce::String& parameterId);

    void saveMappings();
    void loadMappings();
    void refreshInputs();

    // The file in the settings folder that holds the mapping.
    static juce::File getMappingFile();

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}
    void timerCallback() override;

    // Each look opens the sequencer device (three times where there is none): rarely, at rest.
    static constexpr int devicePollMs = 5000;

private:
    void lookForNewDevices();
    static constexpr int numControllers = 128;

    void serveArrivedControllers();
    void serveControllers();

    void clearController (int controller);

    juce::AudioProcessor* processor;
    juce::Array<juce::AudioProcessorParameterWithID*> learnList;
    bool started = false;
    std::array<std::atomic<int>, numControllers> controllerMap;
    std::array<std::atomic<float>, numControllers> pendingValues;
    std::array<std::atomic<bool>, numControllers> pendingFlags;
    std::atomic<int> learnTarget{-1};
    std::atomic<int> changeCount{0};
    int savedCount = 0;
    std::vector<std::unique_ptr<juce::MidiInput>> openInputs;
    // JUCE 7.0.5 has no device-list connection: the timer polls the device list instead.
    juce::Array<juce::MidiDeviceInfo> knownDevices;
    core::MessageThreadTrigger controllersArrived{[this] { serveArrivedControllers(); }};

    JUCE_DECLARE_NON_COPYABLE (MidiLearn)
};
} // namespace qs
