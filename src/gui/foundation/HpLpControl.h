#pragma once

#include "gui/foundation/TwoValueRotarySlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class qsCustomLookAndFeel;

namespace qs
{
// A high-pass/low-pass section: one two-value dial (HP cutoff low, LP cutoff high, optional peak
// frequency between them), a Q control and an optional peak gain control, as knobs (style 0) or bars (1).
class HpLpControl : public juce::Component
{
public:
    HpLpControl (qsCustomLookAndFeel* lookAndFeel, int style);
    ~HpLpControl() override;

    // 1000 and up as thousands with two decimals and " k", below as the nearest integer.
    static juce::String formatFrequency (double value);

    struct Bounds
    {
        juce::Rectangle<int> dial, q, gain;
    };
    static Bounds layout (const qsCustomLookAndFeel* lookAndFeel, bool withPeakSection, int style);
    static juce::Rectangle<int> layoutBounds (const qsCustomLookAndFeel* lookAndFeel, bool withPeakSection,
                                              int style);

    void enableMidSection();
    void attach (juce::AudioProcessorValueTreeState& tree, const juce::String& prefix);
    void resetToDefaults();
    void resized() override;

    bool hasMidSection() const noexcept { return midSection; }
    juce::Slider& getQSlider() { return *qSlider; }
    juce::Slider& getGainSlider() { return *gainSlider; }

    qs::gui::TwoValueRotarySlider filterDial;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void releaseAttachments();

    qsCustomLookAndFeel* laf;
    int style;
    bool midSection = false;
    std::unique_ptr<juce::Slider> qSlider, gainSlider;
    std::unique_ptr<qs::gui::TwoValueRotarySliderAttachment> dialAttachment;
    std::unique_ptr<SliderAttachment> qAttachment, gainAttachment;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::String prefix;
};
} // namespace qs
