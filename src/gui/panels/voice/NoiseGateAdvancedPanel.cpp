/*
 * Sets four dials in a row under a control strip and binds them to the gate's parameters. The
 * prefix stored by attachToState also names the group that the strip and the randomisation share,
 * so attach the state before the randomisation. The size is worked out from scaled constants, in
 * the constructor and again after attaching.
 */
#include "gui/panels/voice/NoiseGateAdvancedPanel.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui
{
NoiseGateAdvancedPanel::NoiseGateAdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse)
    : qsAdvancedPanel (lookAndFeelToUse, "denoise/advanced")
{
    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (lookAndFeelToUse);
    // Initialize also brings the dials back to their defaults.
    strip.setOnInitialised ([this] { resetToDefaults(); });

    // Needed only while the loop below runs. The suffix selects the parameter and can differ from
    // the label: "FilterBandThreshold" is shown as "thresh".
    const std::tuple<qsRandomizableSlider*, const char*, const char*, const char*> dials[] = {
        {&threshold, "FilterBandThreshold", "thresh",
         "Threshold above learned noise floor\nHigher = More aggressive noise reduction\n6-12 dB typical"},
        {&ratio, "Ratio", "ratio",
         "Expansion ratio:\nHow much to reduce signals below threshold\n3:1 = Moderate reduction\n10:1 = "
         "Strong "
         "reduction"},
        {&attack, "Attack", "attack",
         "Attack time:\nHow quickly gate opens\nFaster = More responsive\nSlower = Smoother"},
        {&release, "Release", "release",
         "Release time:\nHow quickly gate closes\nFaster = More aggressive\nSlower = More natural"},
    };
    for (const auto& [dial, suffix, name, tooltip] : dials)
    {
        addSlider (*dial, suffix, name);
        dial->setTooltip (tooltip);
    }
    updateSize();
}

NoiseGateAdvancedPanel::~NoiseGateAdvancedPanel()
{
    releaseBindings();
    // Takes the look and feel back from the strip before the strip is destroyed.
    strip.setCustomLookAndFeel (nullptr);
}

juce::StringArray NoiseGateAdvancedPanel::attachToState (qs::dsp::NoiseGate* gateToShow,
                                                         juce::AudioProcessorValueTreeState& tree,
                                                         const juce::String& idPrefix)
{
    gate = gateToShow;
    prefix = idPrefix;
    // The old key is replaced, not added to, and refreshScope follows so that the strip takes up
    // the new one.
    strip.groupKeys = {prefix + "-advanced"};
    strip.refreshScope();
    auto missing = qsAdvancedPanel::attachToState (tree, prefix);
    updateSize();
    return missing;
}

void NoiseGateAdvancedPanel::attachRandomisation (qsRandomizationManager* manager,
                                                  qsRandomizationController* controller,
                                                  const juce::String& groupName)
{
    // Passing null leaves the strip with the controller it had.
    if (controller != nullptr)
        strip.setController (controller);
    // The list is rebuilt on each call, so names from an earlier call do not pile up, and a
    // groupName equal to one of the first two is not entered twice.
    groups = {"global", prefix + "-advanced"};
    if (groupName.isNotEmpty())
        groups.addIfNotAlreadyThere (groupName);
    qsAdvancedPanel::attachRandomisation (manager, controller, groups);
}

void NoiseGateAdvancedPanel::updateSize()
{
    const Scaled u (lookAndFeel);
    const int toggle = u.toggle();
    // Four dials and five gaps: at scale 1 that is 25 + 240 = 265, above the minimum of 250.
    const int width = std::max (5 * u (5.0f) + 4 * u (60.0f), u (250.0f));
    const int height = toggle + 2 * u (5.0f) + u (10.0f) + u (60.0f);
    setBounds (getX(), getY(), width, height);
    // setBounds calls resized only when the size changes, so this call places the children when it
    // stays the same.
    resized();
}

void NoiseGateAdvancedPanel::resized()
{
    const Scaled u (lookAndFeel);
    strip.setBounds (u (5.0f), 0, strip.getPreferredWidth(), strip.getPreferredHeight());
    const int y = strip.getHeight() + u (5.0f) + u (10.0f);
    // At scale 1 the dials start at 5, 70, 135 and 200; the last ends at 260, leaving a gap of 5
    // in a width of 265.
    int x = u (5.0f);
    for (auto* dial : {&threshold, &ratio, &attack, &release})
    {
        dial->setBounds (x, y, u (60.0f), u (60.0f));
        x += u (60.0f) + u (5.0f);
    }
}
} // namespace qs::gui
