/*
 * Builds the settings of two pitch-shifting engines from tables of control rows. Each constructor
 * passes its table to setRows(), which sets the controls up; attachToState() then ties them to
 * parameters named by the prefix and each row's suffix, and bindRandomisation() registers them.
 * The base class does this work for both panels through one binding, while the derived classes own
 * the controls and lay them out. That split decides the order of destruction: the binding has to
 * let go before the derived class's controls are gone.
 */
#include "gui/panels/pitch/PitchShiftEnginePanels.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui::pitchshift
{
void EnginePanel::setRows (std::vector<ControlRow> rows)
{
    // The rows refer to controls that are members of the derived class, so this is called from its
    // constructor's body, when they already exist.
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
    // Binds again only for a different tree or prefix, so a panel that is already attached keeps
    // its binding, and one that is not gets bound here.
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
        ControlRow::rotary (block, "SmoothBlockSamples", "Block",
                            "Block size in samples (0 = use default preset)", box),
        ControlRow::rotary (interval, "SmoothIntervalSamples", "Interval",
                            "Interval size in samples (0 = use default preset)", box),
        ControlRow::toggle (splitComputation, "SmoothSplitComputation", "split comp",
                            "Split computation mode - spreads CPU load more evenly (adds latency)"),
        ControlRow::rotary (tonality, "SmoothTonalityLimit", "Tonality",
                            "Tonality limit - frequency threshold for preserving timbre.\n0 = disabled, "
                            "normalized to sample rate",
                            box),
        ControlRow::rotary (formant, "SmoothFormantFactor", "Formant",
                            "Formant factor - multiplier for formant shifting (1.0 = no change)", box),
        ControlRow::toggle (formantCompensate, "SmoothFormantCompensate", "form comp",
                            "Formant compensation - compensate formants for pitch shift"),
        ControlRow::rotary (formantBase, "SmoothFormantBase", "Form Base",
                            "Formant base frequency - fundamental frequency hint.\n0 = auto-detect, "
                            "normalized to sample rate",
                            box),
    });
}

SmoothPanel::~SmoothPanel()
{
    // Released here and not left to the base class: its destructor runs after this class's sliders
    // and buttons are destroyed, when the rows would refer to dead controls.
    binding.release();
}

void SmoothPanel::resized()
{
    const Scaled s (laf);
    // Each knob takes its 5 units of gap too, so that "Form Base" fits under it; the stride is
    // the knob size and the gap.
    int x = 0;
    // At scale 1 the knobs start at 0, 65, 130, 195 and 260 and the row ends at 325, the width
    // PitchShifterAdvancedPanel::resized() gives this panel. A change to the stride has to be made
    // in both places.
    for (auto* knob : {&block, &interval, &tonality, &formant, &formantBase})
    {
        knob->setBounds (x, 0, s (60.0f) + s (5.0f), s (60.0f));
        x += s (60.0f) + s (5.0f);
    }
    const int y = s (60.0f) + s (5.0f);
    // At scale 1 the switches sit at y 65, the second one starting at x 105.
    splitComputation.setBounds (0, y, s (100.0f), s.toggle());
    formantCompensate.setBounds (s (100.0f) + s (5.0f), y, s (100.0f), s.toggle());
}

PeaksPanel::PeaksPanel (qsCustomLookAndFeel* lookAndFeelToUse) : EnginePanel (lookAndFeelToUse)
{
    const TextBox box{70, 20};
    setRows ({
        ControlRow::rotary (latency, "PeaksLatencyMs", "latency",
                            "Latency: the analysis block, which is the latency (ms).\nShorter reacts faster; "
                            "longer resolves low notes better.",
                            box),
        ControlRow::rotary (timbre, "PeaksTimbre", "timbre",
                            "Timbre (formant preservation): 0 = timbre moves with the pitch, 1 = it stays.",
                            box),
        ControlRow::rotary (tonality, "PeaksTonalityLimit", "tonality",
                            "Tonality limit: above this, content is blended back to its original "
                            "pitch\n(keeps noise and air from sounding phasey).",
                            box),
        ControlRow::rotary (
            transientReset, "PeaksTransientReset", "tr reset",
            "Transient reset: at note onsets, pulls the phase back towards the input's (crisper attacks).",
            box),
    });
    // The analysis block sets the latency, which must not move under modulation.
    latency.modulationSupported = false;
    // setRows() has already set the slider up, so the changed flag is followed by an update of its
    // properties.
    latency.updateProperties();
}

PeaksPanel::~PeaksPanel()
{
    // As in SmoothPanel, the binding lets go while the knobs still exist.
    binding.release();
}

void PeaksPanel::resized()
{
    const Scaled s (laf);
    int x = 0;
    // Here the gap stays empty between the knobs: at scale 1 they start at 0, 65, 130 and 195, and
    // the last ends at 255, within the 260 that the advanced panel provides.
    for (auto* knob : {&latency, &timbre, &tonality, &transientReset})
    {
        knob->setBounds (x, 0, s (60.0f), s (60.0f));
        x += s (60.0f) + s (5.0f);
    }
}
} // namespace qs::gui::pitchshift
