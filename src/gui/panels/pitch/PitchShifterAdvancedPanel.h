#pragma once

#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/panels/framework/qsAdvancedPanel.h"
#include "gui/panels/pitch/PitchShiftEnginePanels.h"

namespace qs::dsp
{
class PitchShifter;
}

namespace qs::gui
{
// The pitch shifter's advanced panel: the settings of the chosen algorithm only (the crossfade
// for Splice, the stretch engine for Smooth, the spectral peaks for Peaks), captioned by engine.
// Built new on every opening.
class PitchShifterAdvancedPanel : public qs::qsAdvancedPanel
{
public:
    explicit PitchShifterAdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse);
    ~PitchShifterAdvancedPanel() override;

    // algorithmIndex: 0 "Splice", 1 "Smooth", 2 "Peaks"; anything else shows nothing.
    void attachToState (qs::dsp::PitchShifter* effectToShow, juce::AudioProcessorValueTreeState* state,
                        int algorithmIndex);
    void attachRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller,
                              const juce::String& pageGroup);
    void setHostContextMenuCallback (HostContextMenuCallback callback);
    void updateForAlgorithm();
    void updateSize() override;
    void resized() override;

    int getAlgorithm() const noexcept { return algorithm; }
    // The caption for an algorithm index.
    static juce::String captionFor (int algorithmIndex);

    qsRandomizableSlider xfade;
    pitchshift::SmoothPanel smoothPanel;
    pitchshift::PeaksPanel peaksPanel;
    qs::qsRandomizationControlStrip strip;

private:
    int stripRowHeight() const;

    qs::dsp::PitchShifter* effect = nullptr;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    qsRandomizationManager* randomizationManager = nullptr;
    qsRandomizationController* randomizationController = nullptr;
    int algorithm = -1;
};
} // namespace qs::gui
