#pragma once

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/looper/LooperWaveformComponent.h"

#include <functional>

namespace qs::dsp
{
class Looper;
}

namespace qs::gui
{
// The simple looper's panel in the bottom section: five transport buttons that pulse the looper's
// command parameters, load and save, the time readout, the gain knob and the waveform strip with
// its loop markers. Nothing here is randomised.
class LooperComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    using HostCallback = std::function<void (juce::RangedAudioParameter*, juce::Point<int>)>;
    static constexpr int designWidth = 520, designHeight = 110;

    explicit LooperComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~LooperComponent() override;

    // The prefix is ignored (the identifiers are fixed); returns the identifiers it could not bind.
    juce::StringArray attachToState (qs::dsp::Looper* looperToShow, juce::AudioProcessorValueTreeState* state,
                                     const juce::String& = {});
    void attachToLooper (qs::dsp::Looper* looperToShow, juce::AudioProcessorValueTreeState* state)
    {
        attachToState (looperToShow, state);
    }
    void setHostCallback (HostCallback callback) { hostCallback = std::move (callback); }
    void applyThemeColours();

    // 1 now, 0 in a message of its own: the host sees two changes.
    void pulseParameter (const juce::String& id);
    void showHostMenuForParameter (const juce::String& id, juce::Point<int> screenPosition);
    void updateTransportDisplay();
    void saveRecording();
    void loadAudioFile();
    static juce::String formatTime (double seconds);

    juce::StringArray getRandomisationGroups() const override { return {"global", "looper"}; }
    const ControlBinding* getControlBinding() const override { return &binding; }
    void applyTextBoxStyle() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void lookAndFeelChanged() override { applyThemeColours(); }
    void timerCallback() override;

    juce::GroupComponent frame;
    qsTextButton reverseButton, recordButton, playButton, halfSpeedButton, doubleSpeedButton, loadButton,
        saveButton;
    juce::Label timeLabel;
    qsRandomizableSlider gainSlider;
    LooperWaveformComponent waveform;

private:
    juce::File startFolder() const;
    void afterLoadChosen (const juce::File& chosen);

    qs::dsp::Looper* looper = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    qsCustomLookAndFeel* const laf;
    HostCallback hostCallback;
    ControlBinding binding;
    int lastState = 0, lastSpeed = 2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LooperComponent)
};
} // namespace qs::gui
