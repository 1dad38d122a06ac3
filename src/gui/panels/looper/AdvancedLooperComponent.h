#pragma once

#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/looper/LooperWaveformComponent.h"

#include <array>
#include <functional>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::dsp
{
class AdvancedLooper;
}

namespace qs::gui
{
namespace looper
{
// Whole seconds as minutes ":" two-digit seconds; negative times show 0:00.
juce::String formatTime (double seconds);
// Samples as seconds at a rate; 0 for a rate of 0 (before preparation) or a time that is not finite.
double secondsOf (double samples, double sampleRate) noexcept;
// The time label: "REC " and the record position while recording, else position " / " length.
// A rate of 0 (before preparation) or a time that is not finite shows 0:00.
juce::String timeText (bool recording, double recordSamples, double playSamples, double lengthSamples,
                       double sampleRate);
// Recording before playing forward before playing reversed before idle.
int combinedSlotState (const std::array<int, 6>& states) noexcept;
// The speed buttons' texts and backgrounds at a speed step (0 to 4).
struct SpeedLook
{
    const char* halfText;
    int halfFill; // 0 "trackColour", 1 half "fillColour", 2 "fillColour"
    const char* doubleText;
    int doubleFill;
};
bool speedLook (int step, SpeedLook& look) noexcept;
// The slot under a press at x in a strip starting at stripX, or -1.
int slotAt (int x, int stripX, float scale) noexcept;
// The record, play and reverse icons of both looper panels (SVG text).
extern const char* const recordIcon;
extern const char* const playIcon;
extern const char* const reverseIcon;
} // namespace looper

// The advanced looper's panel in the bottom section: six slots, the transport commands pulsed as
// host parameters, the slot strip, time, speed, gains, the current slot's waveform with its loop
// markers and the slot file commands.
class AdvancedLooperComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    static constexpr int designWidth = 625, designHeight = 110;
    using HostCallback = std::function<void (juce::RangedAudioParameter*, juce::Point<int>)>;

    explicit AdvancedLooperComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~AdvancedLooperComponent() override;

    juce::StringArray attachToState (qs::dsp::AdvancedLooper* looperToShow,
                                     juce::AudioProcessorValueTreeState* state, const juce::String& = {});
    void attachSlotGains();
    void setHostCallback (HostCallback callback) { hostCallback = std::move (callback); }
    void applyThemeColours();
    int getCombinedSlotState() const;

    void triggerCommand (const juce::String& parameterId);
    void showHostMenuForParameter (const juce::String& parameterId, juce::Point<int> screenPosition);
    void updateTransportButtons();
    static juce::String formatTime (double seconds) { return looper::formatTime (seconds); }

    void saveCurrentSlot();
    void saveAllSlots();
    void saveAllMixed();
    void loadAudioFile();
    void confirmClearAll();

    void refreshFromParameters() override;
    juce::StringArray getRandomisationGroups() const override { return {"global", "advLoop"}; }
    const ControlBinding* getControlBinding() const override { return &binding; }

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override { applyThemeColours(); }
    void timerCallback() override;

    juce::Rectangle<int> getSlotStrip() const noexcept { return slotStrip; }
    qs::dsp::AdvancedLooper* getLooper() const noexcept { return looper; }

    juce::GroupComponent frame;
    qsTextButton recordButton, playButton, reverseButton, halfSpeedButton, doubleSpeedButton, clearButton,
        previousButton, nextButton, loadButton;
    qsComboBox saveOptions;
    qsTextButton returnButton;
    qs::gui::SvgIconButton linkButton{"link"};
    juce::Label timeLabel;
    qsRandomizableSlider mainGainSlider, slotGainSlider;
    qs::qsLevelMeter levelMeter;
    LooperWaveformComponent waveform;

private:
    void feedWaveform (int slot, double sampleRate);
    void moveLoopPoint (bool start, float fraction);
    // failure: the text before the reason of a failed write.
    void saveThenReport (const juce::File& chosen, std::function<juce::Result (const juce::File&)> write,
                         const juce::String& success, const juce::String& failure);
    juce::File startFolder() const;
    void report (bool ok, const juce::String& successText, const juce::String& failureText,
                 const juce::String& failureTitle = "Save Failed");
    bool anySlotRecorded() const;

    qsCustomLookAndFeel* const laf;
    qs::dsp::AdvancedLooper* looper = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    HostCallback hostCallback;
    ControlBinding binding;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> slotGainAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> linkAttachment;
    juce::Rectangle<int> slotStrip;
    int separatorX = 0;
    int lastSlot = -1, lastState = 0, lastSpeed = 2;
    std::vector<int> shownRings; // what the slot rings last showed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedLooperComponent)
};
} // namespace qs::gui
