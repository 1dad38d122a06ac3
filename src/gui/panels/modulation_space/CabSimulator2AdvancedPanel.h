#pragma once

#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/qsAdvancedPanel.h"

#include <array>

namespace qs::dsp
{
class CabSimulator2;
}

namespace qs::gui
{
// The cabinet simulator's advanced EQ: a low shelf, nine peaks and a high shelf, each a column of
// frequency, gain and Q dials, with its own randomisation strip. Opened from the cabinet panel.
class CabSimulator2AdvancedPanel : public qs::qsAdvancedPanel
{
public:
    static constexpr int numDials = 33;
    // The 33 identifiers in column order (frequency, gain, Q of each column).
    static const std::array<juce::String, numDials>& parameterIds();
    static const juce::StringArray& groups();

    explicit CabSimulator2AdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~CabSimulator2AdvancedPanel() override;

    void attachToState (qs::dsp::CabSimulator2* effect, juce::AudioProcessorValueTreeState& state);
    void attachRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller);

    void updateSize() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    qs::qsRandomizationControlStrip strip;
    std::array<qsRandomizableSlider, numDials> dials;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CabSimulator2AdvancedPanel)
};
} // namespace qs::gui
