#pragma once

#include "gui/foundation/UiClock.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/ControlTable.h"
#include "gui/panels/framework/RandomizableEffectComponent.h"
#include "gui/panels/pitch/ScaleKeyboard.h"

#include <functional>
#include <memory>

namespace qs::dsp
{
class KeyLearner;
class PitchCorrection;
} // namespace qs::dsp

namespace qs::gui
{
struct PanelContext;
struct PanelRow;

// The detection every voice effect shares, at the head of the Input page: Key, Scale, Range and
// Detector under one prefix, the scale keyboard, and "learn", which sets Key and Scale from the
// key it hears. No effect of its own: no switch, no meters, no veil.
class PitchDetectionComponent : public RandomizableEffectComponent, public qs::core::ClockedTimer
{
public:
    explicit PitchDetectionComponent (qsCustomLookAndFeel* lookAndFeelToUse);
    ~PitchDetectionComponent() override;

    void attachToState (juce::AudioProcessorValueTreeState* state, const juce::String& idPrefix);
    void attach (qsRandomizationManager* manager, qsRandomizationController* controller) override;
    juce::StringArray getRandomisationGroups() const override;
    void randomise() override;
    void refreshFromParameters() override;
    const ControlBinding* getControlBinding() const override { return &binding; }

    // Without a learner the learn button is hidden; the reference is in Hz (440 without one).
    void setKeyDetector (qs::dsp::KeyLearner* learner, std::function<float()> referencePitch);
    void setKeyboardSources (std::function<int()> shownMask, std::function<int()> ringedNote,
                             std::function<int()> polyMask);

    void updateLearnButton();
    void toggleLearning();
    void timerCallback() override;
    void resized() override;

    const juce::String& getPrefix() const noexcept { return prefix; }

    juce::GroupComponent frame;
    qsRandomizableComboBox keyBox, scaleBox, rangeBox, detectorBox;
    qsTextButton learnButton{"learn"};
    ScaleKeyboard keyboard;

private:
    int learnButtonWidth() const;
    int comboWidthFor (const juce::StringArray& items) const;

    qsCustomLookAndFeel* laf;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String prefix{"pitch"};
    std::function<int()> shownMaskSource, ringedNoteSource, polyMaskSource;
    qs::dsp::KeyLearner* keyLearner = nullptr;
    std::function<float()> referenceSource;
    juce::String lastLearnText;
    ControlBinding binding; // Range and Detector; Key and Scale bind through the keyboard

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetectionComponent)
};

// What the Input page's keyboard shows of the pitch correction: the notes it corrects to while it
// follows held MIDI notes (else -1, the parameters' notes), the note it corrects to now, and the
// pitch classes its Poly voice hears (0 while off, -1 when the read failed).
struct CorrectionDisplay
{
    static int shownMask (const qs::dsp::PitchCorrection& effect);
    static int ringedNote (const qs::dsp::PitchCorrection& effect);
    static int polyMask (const qs::dsp::PitchCorrection& effect);
};

// The panel table's factory: the panel over the shared prefix, with the processor's key learning,
// the tuner's reference pitch and the pitch correction's display.
std::unique_ptr<RandomizableEffectComponent> makePitchDetectionPanel (const PanelContext& context,
                                                                      const PanelRow& row);
} // namespace qs::gui
