#pragma once

#include "dsp/voice/TunerReadings.h"
#include "dsp/voice/TuningTable.h"
#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"

#include <array>
#include <functional>

class qsCustomLookAndFeel;

namespace qs::gui
{
// The tuner window's content. The owner hands it the processor's newest reading on every update
// tick; it smooths and draws it: one note with its cents meter (mono), or one column per string of
// the chosen tuning (poly). Mode and tuning changes by the user go back through the callbacks.
class TunerComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    explicit TunerComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~TunerComponent() override;

    std::function<void (bool)> onModeChanged;
    std::function<void (const qs::dsp::TunerSettings&)> onTuningChanged;

    // From the owner: neither calls back.
    void setTuning (const qs::dsp::TunerSettings& newTuning);
    void setPolyMode (bool poly);
    const qs::dsp::TunerSettings& getTuning() const noexcept { return tuning; }
    bool isPolyMode() const noexcept { return polyMode; }

    void setMonoReading (const qs::dsp::TunerReading& reading) { incomingMono = reading; }
    void setPolyReadings (const qs::dsp::PolyTunerReading& reading) { polyReading = reading; }
    // Clears the poly reading and its smoothing, then reports the tuning.
    void resetReadings();
    void refreshControls();

    const qs::dsp::TunerReading& getDisplayedMonoReading() const noexcept { return displayedMono; }
    float getSmoothedStringCents (int string) const
    {
        return smoothedStrings[(size_t)juce::jlimit (0, 7, string)];
    }

    // "E2" for 40: name by pitch class, then the octave (MIDI 60 is C4).
    static juce::String noteName (int midiNote);
    // In tune (under 5 cents) green, up to 15 cents the theme's fill colour, beyond that red.
    static juce::Colour deviationColour (float cents, juce::Colour fillColour);
    static juce::String statusText (float cents);
    // "+3.2" (with " cents" when asked); no sign for 0 or less but the number's own.
    static juce::String centsText (float cents, bool withUnit);

    // The tuner binds no parameter of the tree: its mode and tuning live in the processor's state.
    void attachToState (juce::AudioProcessorValueTreeState* tree);
    const ControlBinding* getControlBinding() const override { return &binding; }
    juce::StringArray getRandomisationGroups() const override { return withOwnGroup ({"global", "tuner"}); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    qsTextButton monoButton{"mono"}, polyButton{"poly"};
    juce::ComboBox tuningBox, capoBox, stringCountBox;
    std::array<juce::ComboBox, 8> noteBoxes;

private:
    void paintMonoPage (juce::Graphics& g);
    void paintPolyPage (juce::Graphics& g);
    void paintCentsMarker (juce::Graphics& g, juce::Rectangle<float> meter, float cents);
    void fillPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) const;
    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                   juce::Colour colour, float kerning = 0.0f);
    juce::Colour mutedColour() const;
    float scale() const;
    void userEditedTuning();

    qs::dsp::TunerReading incomingMono, displayedMono;
    float smoothedMono = 0.0f;
    bool polyMode = false;
    qs::dsp::PolyTunerReading polyReading;
    std::array<float, 8> smoothedStrings{};
    qs::dsp::TunerSettings tuning;
    qsCustomLookAndFeel* laf;
    ControlBinding binding;
};
} // namespace qs::gui
