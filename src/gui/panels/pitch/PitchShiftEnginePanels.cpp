#include "gui/panels/pitch/PitchShiftEnginePanels.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui::pitchshift
{
void EnginePanel::setRows (std::vector<ControlRow> rows)
{
    binding.setRows (std::move (rows));
    binding.setUp (this);
}

juce::StringArray EnginePanel::attachToState (juce::AudioProcessorValueTreeState& tree,
                                              const juce::String& prefix)
{
    return binding.bind (tree, prefix);
}

void EnginePanel::bindRandomisation (qsRandomizationManager* manager, qsRandomizationController* controller,
                                     juce::AudioProcessorValueTreeState* tree, const juce::String& prefix,
                                     const juce::StringArray& groups)
{
    if (manager == nullptr || controller == nullptr || tree == nullptr)
        return;
    if (binding.getTree() != tree || binding.getPrefix() != prefix)
        binding.bind (*tree, prefix);
    binding.attachRandomisation (*manager, *controller, groups, groups);
    binding.applyTextBoxStyle (laf != nullptr ? laf->uiScale : 1.0f);
}

void EnginePanel::setHostContextMenuCallback (const HostContextMenuCallback& callback)
{
    propagateHostContextMenu (this, callback);
}

SmoothPanel::SmoothPanel (qsCustomLookAndFeel* lookAndFeelToUse) : EnginePanel (lookAndFeelToUse)
{
    const TextBox box{70, 20};
    setRows ({
        ControlRow::rotary (block, "SmoothBlockSamples", "Block", "Stretch engine: block length in samples",
                            box),
        ControlRow::rotary (interval, "SmoothIntervalSamples", "Interval",
                            "Stretch engine: interval between blocks in samples", box),
        ControlRow::toggle (splitComputation, "SmoothSplitComputation", "split comp",
                            "Stretch engine: split computation"),
        ControlRow::rotary (tonality, "SmoothTonalityLimit", "Tonality",
                            "Stretch engine: tonality limit in Hz", box),
        ControlRow::rotary (formant, "SmoothFormantFactor", "Formant",
                            "Stretch engine: formant factor (0.5 to 2)", box),
        ControlRow::toggle (formantCompensate, "SmoothFormantCompensate", "form comp",
                            "Stretch engine: formant compensation"),
        ControlRow::rotary (formantBase, "SmoothFormantBase", "Form Base",
                            "Stretch engine: formant base frequency in Hz", box),
    });
}

SmoothPanel::~SmoothPanel()
{
    binding.release();
}

void SmoothPanel::resized()
{
    const Scaled s (laf);
    // Each knob takes its 5 units of gap too, so that "Form Base" fits under it; the stride is
    // the knob size and the gap.
    int x = 0;
    for (auto* knob : {&block, &interval, &tonality, &formant, &formantBase})
    {
        knob->setBounds (x, 0, s (60.0f) + s (5.0f), s (60.0f));
        x += s (60.0f) + s (5.0f);
    }
    const int y = s (60.0f) + s (5.0f);
    splitComputation.setBounds (0, y, s (100.0f), s.toggle());
    formantCompensate.setBounds (s (100.0f) + s (5.0f), y, s (100.0f), s.toggle());
}

PeaksPanel::PeaksPanel (qsCustomLookAndFeel* lookAndFeelToUse) : EnginePanel (lookAndFeelToUse)
{
    const TextBox box{70, 20};
    setRows ({
        ControlRow::rotary (latency, "PeaksLatencyMs", "latency", "Spectral peaks: latency in ms (2 to 40)",
                            box),
        ControlRow::rotary (timbre, "PeaksTimbre", "timbre", "Spectral peaks: timbre (0 to 1)", box),
        ControlRow::rotary (tonality, "PeaksTonalityLimit", "tonality",
                            "Spectral peaks: tonality limit in Hz", box),
        ControlRow::rotary (transientReset, "PeaksTransientReset", "tr reset",
                            "Spectral peaks: transient reset (0 to 4)", box),
    });
}

PeaksPanel::~PeaksPanel()
{
    binding.release();
}

void PeaksPanel::resized()
{
    const Scaled s (laf);
    int x = 0;
    for (auto* knob : {&latency, &timbre, &tonality, &transientReset})
    {
        knob->setBounds (x, 0, s (60.0f), s (60.0f));
        x += s (60.0f) + s (5.0f);
    }
}
} // namespace qs::gui::pitchshift
