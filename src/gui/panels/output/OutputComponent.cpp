/*
 * Shows the output stage's controls and two level meters. The constructor fills a control table
 * once; attachToState binds it to a parameter tree, after which attach can register the rows for
 * randomisation. A timer polls the display setting and the two level sources, and feeds the
 * meters. The high-pass switch depends on the tree having its parameter, and the layout of the
 * bottom row follows its visibility.
 */
#include "gui/panels/output/OutputComponent.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/qsRandomizationController.h"
#include "state/SettingsManager.h"

#include <cmath>

namespace qs::gui
{
namespace
{
// The group that the reset button and randomise() address; getRandomisationGroups has to include
// it, or neither would reach these controls.
const juce::String ownKey = "output";
} // namespace

OutputComponent::OutputComponent (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    frame.setText ("output");
    frame.setTextLabelPosition (juce::Justification::centred);
    // The frame covers the whole panel, so it lets clicks through to what lies beneath it.
    frame.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (frame);

    resetButton.setButtonText ("i");
    resetButton.setTooltip ("Reset all output parameters to default values");
    // Before attach supplies a controller, a click does nothing.
    resetButton.onClick = [this]
    {
        if (randomizationController != nullptr)
            randomizationController->initialize ({ownKey});
    };
    addAndMakeVisible (resetButton);

    // These identifiers are complete, which is why attachToState binds with an empty prefix. The
    // rows are set before setUp works on them.
    binding.setRows ({
        ControlRow::rotary (gainSlider, "outputGain", "Output",
                            "Output gain - final level adjustment (-24 to 24 dB). Ctrl+Click for modulation.",
                            TextBox{60, 20}),
        ControlRow::rotary (
            panSlider, "outputPan", "Pan",
            "Stereo pan position (-1 = left, 0 = center, 1 = right). Ctrl+Click for modulation.",
            TextBox{60, 20}),
        ControlRow::rotary (delaySlider, "delayRightSamples", "Delay R",
                            "Right channel delay in samples (0 to 999). Ctrl+Click for modulation.",
                            TextBox{60, 20}),
        ControlRow::toggle (invertButton, "invertRight", "invert R", "Invert the right channel polarity"),
        ControlRow::toggle (
            highPassButton, "outputHP", "hp filter",
            "High-pass filter: a 20 Hz high-pass on the whole output, ahead of the output gain. "
            "Takes out DC and the inaudible lows below 20 Hz, which cost headroom."),
    });
    binding.setUp (this);
    // Shown once the tree proves to have it.
    highPassButton.setVisible (false);

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    const Scaled scaled (laf);
    // setSize calls resized() at once, so it comes after the controls have been set up and added.
    setSize (scaled ((float)widthUnits), scaled (135.0f));
    start (33, false);
}

OutputComponent::~OutputComponent()
{
    // The timer stops first, so no callback can reach the meters or sources during destruction.
    stopTimer();
    binding.release();
}

juce::StringArray OutputComponent::attachToState (juce::AudioProcessorValueTreeState* state)
{
    // The old bindings go before the tree pointer changes. A null state leaves the panel detached,
    // with the high-pass switch hidden and an empty list returned.
    binding.release();
    tree = state;
    highPassButton.setVisible (false);
    if (tree == nullptr)
        return {};
    auto missing = binding.bind (*tree, {});
    highPassButton.setVisible (tree->getParameter ("outputHP") != nullptr);
    // The width of "invert R" depends on whether the high-pass switch is shown, so the layout is
    // redone after the visibility is settled.
    resized();
    return missing;
}

// Either source may be empty: timerCallback then leaves that meter as it is.
void OutputComponent::setLevelSources (LevelSource first, LevelSource second)
{
    firstSource = std::move (first);
    secondSource = std::move (second);
}

void OutputComponent::randomise()
{
    if (randomizationController != nullptr)
        randomizationController->randomize ({ownKey}, 1.0f);
}

void OutputComponent::refreshFromParameters()
{
    if (tree != nullptr)
        binding.resetToDefaults();
}

juce::StringArray OutputComponent::getRandomisationGroups() const
{
    return withOwnGroup ({"global", ownKey});
}

void OutputComponent::attach (qsRandomizationManager* manager, qsRandomizationController* controller)
{
    // Rows are registered only if a tree is already set, so attachToState has to come before this
    // call.
    RandomizableEffectComponent::attach (manager, controller);
    // Rows the tree lacks ("outputHP" on an older layout) are neither given nor registered.
    if (manager != nullptr && controller != nullptr && tree != nullptr)
        binding.attachRandomisation (*manager, *controller, getRandomisationGroups(),
                                     getRandomisationGroups());
}

void OutputComponent::applyTextBoxStyle()
{
    binding.applyTextBoxStyle (Scaled (laf).scale());
}

float OutputComponent::levelToDb (float level) noexcept
{
    // The negated comparison also catches NaN, for which every ordered comparison is false. Above
    // zero, 0.5 gives about -6 dB, while 0.000001 would give -120 and is raised to -100.
    if (!(level > 0.0f))
        return -100.0f;
    return std::max (-100.0f, 20.0f * std::log10 (level));
}

void OutputComponent::timerCallback()
{
    // Read on each tick, so a changed setting takes effect without a notification. While the
    // meters are hidden, the sources are not called.
    const bool shown = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    inputMeter.setVisible (shown);
    outputMeter.setVisible (shown);
    if (!shown)
        return;
    if (firstSource)
        inputMeter.setLevelDb (levelToDb (firstSource()));
    if (secondSource)
        outputMeter.setLevelDb (levelToDb (secondSource()));
}

void OutputComponent::resized()
{
    const Scaled s (laf);
    const int W = getWidth();
    // At a scale of 1, d is 5 and d / 2 truncates to 2: the knobs start at 10, k + 12 and 2k + 14,
    // which leaves 2 pixels between neighbours.
    const int d = s (5.0f), e = s.toggle(), k = s.knob(), y = s (40.0f);
    const int y2 = y + k + d;
    frame.setBounds (getLocalBounds());
    resetButton.setBounds (s (4.0f), s (4.0f), e, e);
    gainSlider.setBounds (2 * d, y, k, k);
    panSlider.setBounds (k + 2 * d + d / 2, y, k, k);
    delaySlider.setBounds (2 * (k + d + d / 2), y, k, k);

    // Sized to its text, right-aligned with the delay knob.
    const int textWidth =
        laf != nullptr
            ? (int)std::ceil (laf->getScaledFont().getStringWidthFloat (highPassButton.getButtonText()))
            : 60;
    const int hpWidth = s (2.0f) + s (5.0f) + e + textWidth;
    highPassButton.setBounds (delaySlider.getRight() - hpWidth, y2, hpWidth, e);
    // "invert R" gives up the part of its 100 units that the shown "hp filter" switch covers.
    const int invertX = 2 * d + s (10.0f);
    // Needs the high-pass button's bounds, set just above. With the switch hidden, the limit is
    // invertX plus 100 units, so the button gets its full width.
    const int invertRight = highPassButton.isVisible() ? highPassButton.getX() - d : invertX + s (100.0f);
    invertButton.setBounds (invertX, y2, std::min (s (100.0f), invertRight - invertX), e);

    // The meters use the margins beside the knobs: the left one spans units 5 to 8, and the gain
    // knob starts at 10.
    inputMeter.setBounds (s (5.0f), y, s (3.0f), k);
    outputMeter.setBounds (W - s (5.0f) - s (3.0f), y, s (3.0f), k);
}
} // namespace qs::gui
