/*
 * Shows the advanced settings of one pitch-shifting algorithm at a time, under a strip along the
 * top. The crossfade knob and both engine panels exist from the start and are all bound to the
 * "ps" parameters; the algorithm index decides only which one is visible, the title and the size.
 * attachToState() sets that index and the tree, so it has to run before attachRandomisation().
 * updateSize() and resized() compute the same measures separately and have to be changed together.
 */
#include "gui/panels/pitch/PitchShifterAdvancedPanel.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/framework/PanelLayout.h"

namespace qs::gui
{
PitchShifterAdvancedPanel::PitchShifterAdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse)
    : qsAdvancedPanel (lookAndFeelToUse, "pitch shifter/advanced"), smoothPanel (lookAndFeelToUse),
      peaksPanel (lookAndFeelToUse)
{
    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (lookAndFeelToUse);
    strip.groupKeys = {"pitchshifter-advanced"};
    strip.refreshScope();

    addSlider (xfade, "ResampleCrossfadeMs", "XFade");
    xfade.setTooltip (
        "Crossfade duration in ms for tape-style pitch shifting.\nControls the smoothness of octave "
        "voice blending.\nLower = more granular, higher = smoother transitions.");
    addAndMakeVisible (smoothPanel);
    addAndMakeVisible (peaksPanel);
    // All three stay hidden until attachToState() names an algorithm.
    xfade.setVisible (false);
    smoothPanel.setVisible (false);
    peaksPanel.setVisible (false);
    updateSize();
}

PitchShifterAdvancedPanel::~PitchShifterAdvancedPanel()
{
    releaseBindings();
    strip.setCustomLookAndFeel (nullptr);
}

juce::String PitchShifterAdvancedPanel::captionFor (int algorithmIndex)
{
    switch (algorithmIndex)
    {
    case 0:
        return "octaver/advanced";
    case 1:
        return "smooth/advanced";
    case 2:
        return "peaks/advanced";
    // Also reached with -1, which is what an algorithm box with nothing selected gives (id 0 minus
    // 1).
    default:
        return "pitch shifter/advanced";
    }
}

void PitchShifterAdvancedPanel::attachToState (qs::dsp::PitchShifter* effectToShow,
                                               juce::AudioProcessorValueTreeState* state, int algorithmIndex)
{
    effect = effectToShow;
    tree = state;
    algorithm = algorithmIndex;
    // Without a tree the controls stay unbound, but the title, visibility and size still follow
    // the algorithm.
    if (tree != nullptr)
    {
        qsAdvancedPanel::attachToState (*tree, "ps");
        smoothPanel.attachToState (*tree, "ps");
        peaksPanel.attachToState (*tree, "ps");
    }
    updateForAlgorithm();
    updateSize();
}

void PitchShifterAdvancedPanel::attachRandomisation (qsRandomizationManager* manager,
                                                     qsRandomizationController* controller,
                                                     const juce::String& pageGroup)
{
    randomizationManager = manager;
    randomizationController = controller;
    // The strip gets its controller even when the manager or the tree is missing.
    if (controller != nullptr)
        strip.setController (controller);
    if (manager == nullptr || controller == nullptr || tree == nullptr)
        return;
    // The engine controls also belong to "pitchshifter", so randomising that group includes them;
    // the crossfade is registered without it.
    juce::StringArray own{"global", "pitchshifter-advanced"};
    juce::StringArray engines{"global", "pitchshifter", "pitchshifter-advanced"};
    if (pageGroup.isNotEmpty())
    {
        own.addIfNotAlreadyThere (pageGroup);
        engines.addIfNotAlreadyThere (pageGroup);
    }
    qsAdvancedPanel::attachRandomisation (manager, controller, own);
    // The tree and prefix match those of attachToState(), so the engine panels keep their
    // bindings.
    smoothPanel.bindRandomisation (manager, controller, tree, "ps", engines);
    peaksPanel.bindRandomisation (manager, controller, tree, "ps", engines);
}

void PitchShifterAdvancedPanel::setHostContextMenuCallback (HostContextMenuCallback callback)
{
    qsAdvancedPanel::setHostContextMenuCallback (callback);
    smoothPanel.setHostContextMenuCallback (callback);
    peaksPanel.setHostContextMenuCallback (callback);
}

void PitchShifterAdvancedPanel::updateForAlgorithm()
{
    xfade.setVisible (algorithm == 0);
    smoothPanel.setVisible (algorithm == 1);
    peaksPanel.setVisible (algorithm == 2);
    setTitle (captionFor (algorithm));
    repaint();
}

int PitchShifterAdvancedPanel::stripRowHeight() const
{
    // The cast drops the fraction: a scale of 1.25 gives 27.5 and so 27.
    return lookAndFeel != nullptr ? (int)(lookAndFeel->uiScale * 22.0f) : 24;
}

void PitchShifterAdvancedPanel::updateSize()
{
    const Scaled s (lookAndFeel);
    const int a = stripRowHeight(), b = s (5.0f), c = s (10.0f), d = s (60.0f);
    int width = 0, height = a + b + c;
    // At scale 1, a, b, c and d are 22, 5, 10 and 60. Algorithm 1 then needs 335 by 129 and
    // algorithm 2 270 by 102, so the minimum of 350 by 150 below decides in both cases.
    switch (algorithm)
    {
    case 0:
        width = d + 2 * b;
        height = a + d + c + 2 * b;
        break;
    case 1:
        width = 7 * b + 5 * d;
        height = a + d + c + 3 * b + s (22.0f);
        break;
    case 2:
        width = 4 * d + 6 * b;
        height = a + d + c + 2 * b;
        break;
    default:
        break;
    }
    width = std::max (width, s (350.0f));
    height = std::max (height, s (150.0f));
    setBounds (getX(), getY(), width, height);
    // setBounds() runs resized() only when the size changes. Algorithms often share the minimum
    // size, which the constructor may already have set, so the layouts are run by hand.
    smoothPanel.resized();
    peaksPanel.resized();
    resized();
}

void PitchShifterAdvancedPanel::resized()
{
    const Scaled s (lookAndFeel);
    strip.setBounds (s (5.0f), 0, strip.getPreferredWidth(), strip.getPreferredHeight());
    // Leaves 15 units under the strip's row, so y is 37 at scale 1.
    const int y = s (10.0f) + s (5.0f) + stripRowHeight();
    const int five = s (5.0f), sixty = s (60.0f);
    switch (algorithm)
    {
    case 0:
        xfade.setBounds (five, y, sixty, sixty);
        break;
    case 1:
        // The height holds the knobs, a gap and the row of switches: 60 + 5 + 22 = 87 at scale 1.
        smoothPanel.setBounds (five, y, 5 * (five + sixty), five + sixty + s (22.0f));
        break;
    case 2:
        peaksPanel.setBounds (five, y, 4 * (five + sixty), sixty);
        break;
    default:
        break;
    }
}
} // namespace qs::gui
