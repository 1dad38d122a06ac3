/*
 * Shows six dials and a control strip for the deeper settings of one compressor band. The panel is
 * built unbound: bindToBand ties it to a band by parameter id prefix, and attachRandomisation
 * comes after it, because its group names are built from the stored prefix. The dials, their
 * suffixes, captions and tooltips share one index, so their order must agree everywhere.
 */
#include "gui/panels/dynamics_eq/CompressorAdvancedPanel.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/dynamics_eq/CompressorBands.h"
#include "gui/panels/dynamics_eq/CompressorLayouts.h"
#include "modulation/qsRandomizationController.h"

namespace qs::gui
{
const std::array<const char*, 6> CompressorAdvancedPanel::suffixes{
    "Knee", "FeedforwardBackward", "PeakRms", "ParallelMix", "Hold", "Width"};

namespace
{
// Both arrays here run parallel to suffixes: entry i captions and explains the dial bound to
// suffixes[i]. A reordered entry would mislabel a dial without any compile error.
const std::array<const char*, 6> names{"Knee", "FF/FB", "Pk/RMS", "Parallel", "Hold", "Width"};
const std::array<const char*, 6> tooltips{
    "Knee width:\n0 dB = Hard knee (sharp transition at threshold)\nHigher values = Soft knee (gradual "
    "compression onset)",
    "Feedforward/Feedback blend:\n0.0 = Pure feedforward (modern, fast)\n1.0 = Pure feedback (vintage, "
    "character)",
    "Peak/RMS detection blend:\n0.0 = Pure peak detection (catches transients)\n1.0 = Pure RMS detection "
    "(average level, smoother)",
    "Parallel compression mix:\n0% = Pure compressed, 100% = Pure dry\nNew York style - adds punch while "
    "maintaining dynamics",
    "Hold time before release begins (0 ms = no hold).",
    "Stereo width (Mid/Side):\n0 = mono, 1.0 = unchanged, 2.0 = double width\nNo effect on a mono signal.",
};
} // namespace

CompressorAdvancedPanel::CompressorAdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse)
    : qsAdvancedPanel (lookAndFeelToUse, "compressor/advanced")
{
    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (lookAndFeel);
    // No action runner: the strip acts at once, without the compressor's fade restart.
    strip.setOnInitialised ([this] { resetToDefaults(); });
    for (size_t i = 0; i < dials.size(); ++i)
    {
        addSlider (dials[i], suffixes[i], names[i]);
        dials[i].setTooltip (tooltips[i]);
    }
    updateSize();
}

CompressorAdvancedPanel::~CompressorAdvancedPanel()
{
    // The dials and strip are members of this class and are destroyed before the base class part,
    // so bindings go while the controls still exist.
    releaseBindings();
    strip.setCustomLookAndFeel (nullptr);
}

void CompressorAdvancedPanel::bindToBand (qs::dsp::Compressor*, juce::AudioProcessorValueTreeState& state,
                                          const juce::String& newBandPrefix,
                                          qsRandomizationManager* newManager,
                                          const juce::String& newEffectPrefix)
{
    manager = newManager;
    effectPrefix = newEffectPrefix;
    bandPrefix = newBandPrefix;
    strip.groupKeys = {bandPrefix + "-advanced"};
    strip.refreshScope();
    attachToState (state, bandPrefix);
    // Runs over all six suffixes: for effect prefix P and band Mid, the flag of PMidKnee is copied
    // to PLowKnee, PMidKnee, PHighKnee and PMasterKnee.
    if (manager != nullptr)
        for (const auto* suffix : suffixes)
            compressor_bands::shareRandomizableFlag (*manager, effectPrefix, bandPrefix + suffix, suffix);
}

void CompressorAdvancedPanel::attachRandomisation (qsRandomizationManager* newManager,
                                                   qsRandomizationController* controller,
                                                   const juce::String& pageGroup)
{
    if (controller != nullptr)
        strip.setController (controller);
    // Needs the prefix set by bindToBand; before that the second group would be just "-advanced".
    // An empty page group is left out.
    juce::StringArray groups{"global", bandPrefix + "-advanced"};
    if (pageGroup.isNotEmpty())
        groups.add (pageGroup);
    qsAdvancedPanel::attachRandomisation (newManager, controller, groups);
}

void CompressorAdvancedPanel::updateSize()
{
    const auto size = compressorAdvancedSize (Scaled (lookAndFeel));
    setSize (size.x, size.y);
    // setSize calls resized only when the size really changes, so this call lays the children out
    // even at an unchanged size.
    resized();
}

void CompressorAdvancedPanel::resized()
{
    const auto b = layoutCompressorAdvanced (Scaled (lookAndFeel),
                                             {strip.getPreferredWidth(), strip.getPreferredHeight()});
    strip.setBounds (b["strip"]);
    // Asks the layout for "dial0" to "dial5", which must match the keys it produces.
    for (size_t i = 0; i < dials.size(); ++i)
        dials[i].setBounds (b["dial" + juce::String ((int)i)]);
}
} // namespace qs::gui
