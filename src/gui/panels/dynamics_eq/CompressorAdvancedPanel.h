#pragma once

#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/qsAdvancedPanel.h"

#include <array>

class qsRandomizationManager;

namespace qs::dsp
{
class Compressor;
}

namespace qs::gui
{
// The advanced settings of one compressor band (knee, FF/FB, Pk/RMS, parallel mix, hold, width),
// opened from the compressor panel's gear button for the band it shows.
class CompressorAdvancedPanel : public qs::qsAdvancedPanel
{
public:
    // The six dials' suffixes, in table order.
    static const std::array<const char*, 6> suffixes;

    explicit CompressorAdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~CompressorAdvancedPanel() override;

    // Binds the dials to band prefix + suffix and gives every band the randomizable flags of the
    // opened band's. The stage is not used.
    void bindToBand (qs::dsp::Compressor* stage, juce::AudioProcessorValueTreeState& state,
                     const juce::String& bandPrefix, qsRandomizationManager* manager,
                     const juce::String& effectPrefix);
    void attachRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller,
                              const juce::String& pageGroup);

    void updateSize() override;
    void resized() override;

    const juce::String& getBandPrefix() const noexcept { return bandPrefix; }

    qs::qsRandomizationControlStrip strip;
    std::array<qsRandomizableSlider, 6> dials;

private:
    qsRandomizationManager* manager = nullptr;
    juce::String effectPrefix, bandPrefix;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorAdvancedPanel)
};
} // namespace qs::gui
