/*
 * Lays out the strip that holds a looper, the limiter, the swap button, two level meters and the
 * visualiser, and keeps it in step with the looper mode and the swap parameter. The constructor
 * makes the parts that need no processor; buildPanels later adds the panels and the visualiser and
 * registers the parameter listener. Mode changes, swaps and the expand toggle all end in resized,
 * which reads the current state afresh and places everything. A timer feeds the meters and decides
 * whether they show.
 */
#include "gui/editor/BottomSection.h"

#include "dsp/modulation_space/AdvancedLooper.h"
#include "dsp/modulation_space/Looper.h"
#include "gui/foundation/LookAndFeelClearing.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/pages/ReorderablePage.h"
#include "gui/panels/looper/AdvancedLooperComponent.h"
#include "gui/panels/looper/LooperComponent.h"
#include "gui/visualiser/VisualizerComponent.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"

#include <cmath>

namespace qs::gui
{
const char* const switchPlacesIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">)"
    R"(<g fill="none" stroke="#000000" stroke-width="40" stroke-linecap="round" stroke-linejoin="round">)"
    R"(<path d="M64 176 H424"/><path d="M344 96 L424 176 L344 256"/>)"
    R"(<path d="M448 336 H88"/><path d="M168 256 L88 336 L168 416"/>)"
    R"(</g></svg>)";

namespace
{
float toDb (float linear)
{
    // The negated test also sends NaN to the floor, which log10 would otherwise pass on to the
    // meter. A level of 0.1 gives -20 dB.
    if (!(linear > 0.0f))
        return -100.0f;
    return juce::jmax (-100.0f, 20.0f * std::log10 (linear));
}

// Returns null when the panel table has no row of that name, so callers check every panel before
// use. The name becomes the component ID only if the panel did not set one itself.
std::unique_ptr<RandomizableEffectComponent> buildRow (const PanelContext& context, const char* name)
{
    const auto* row = findPanelRow (name);
    auto panel = row != nullptr ? row->create (context, *row) : nullptr;
    if (panel != nullptr && panel->getComponentID().isEmpty())
        panel->setComponentID (name);
    return panel;
}
} // namespace

BottomSection::BottomSection (const PanelContext& contextToUse) : PanelHostingPage (contextToUse, "")
{
    // Unlike a tab page the section takes its own clicks.
    setInterceptsMouseClicks (true, true);
    swapButton.setSvg (switchPlacesIcon);
    if (laf != nullptr)
    {
        swapButton.normalColour = laf->textColour;
        swapButton.highlightColour = laf->randomizableColour;
    }
    swapButton.setSize (16, 16);
    swapButton.setTooltip ("Swap looper and limiter positions (GUI and signal chain)");
    swapButton.onClick = [this] { toggleSwap(); };
    // Added hidden: resized shows the button once the panels are built.
    addChildComponent (swapButton);

    // A state restored by the host may set the mode on another thread: the panels follow on the
    // message thread.
    qs::SettingsManager::getInstance().looperModeListeners.add (
        this,
        [safe = juce::Component::SafePointer<BottomSection> (this)] (qs::SettingsManager::LooperMode)
        {
            // The safe pointer turns a queued call into a no-op when the section has been deleted
            // before the message thread gets to it.
            const auto follow = [safe]
            {
                if (safe != nullptr)
                    safe->updateLooperVisibility();
            };
            if (juce::MessageManager::existsAndIsCurrentThread())
                follow();
            else
                juce::MessageManager::callAsync (follow);
        });
    inputMeter.setName ("looper input meter");
    outputMeter.setName ("looper output meter");
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    setSize (units ((float)designWidth), units ((float)designHeight));
    start (33, false);
}

BottomSection::~BottomSection()
{
    // The timer goes first because its callback uses the loopers and the meters.
    stopTimer();
    // The tree stays null until buildPanels runs, and the listener is registered there, so a
    // section that was never built has nothing to remove.
    if (tree != nullptr)
        tree->removeParameterListener ("looperLimiterSwapped", this);
    // Cancelled after the listener is gone, since parameterChanged could otherwise queue another
    // update behind it.
    cancelPendingUpdate();
    qs::SettingsManager::getInstance().looperModeListeners.remove (this);
    // The visualiser joins its render thread in its destructor.
    clearLookAndFeelRecursively (visualiser.get());
    visualiser.reset();
    releasePanelLookAndFeels();
    for (auto* panel : {&limiterPanel, &advancedLooperPanel, &looperPanel})
        panel->reset();
}

// Lists both loopers whichever one is showing, and leaves out panels that were not built.
std::vector<RandomizableEffectComponent*> BottomSection::getAllPanels() const
{
    std::vector<RandomizableEffectComponent*> list;
    for (auto* panel : {looperPanel.get(), advancedLooperPanel.get(), limiterPanel.get()})
        if (panel != nullptr)
            list.push_back (panel);
    return list;
}

// Null when the panel is missing or when the table made one of another type, so callers must check
// the result.
LooperComponent* BottomSection::getLooperPanel() const
{
    return dynamic_cast<LooperComponent*> (looperPanel.get());
}

AdvancedLooperComponent* BottomSection::getAdvancedLooperPanel() const
{
    return dynamic_cast<AdvancedLooperComponent*> (advancedLooperPanel.get());
}

// Keeps raw pointers into the processor, which must therefore outlive this section's use of them.
// The panels come first, then the visualiser, and last the listener and the first update of which
// looper shows.
void BottomSection::buildPanels (QsEffectAudioProcessor& owner)
{
    tree = &owner.parameters;
    looper = &owner.dspChain.looper;
    advancedLooper = &owner.dspChain.advancedLooper;

    // The table's rows bind each panel (looper gain; main gain, tied buffers and slot gains;
    // the limiter's four) and style its value boxes.
    looperPanel = buildRow (context, "looper");
    advancedLooperPanel = buildRow (context, "advancedLooper");
    limiterPanel = buildRow (context, "limiter");
    for (auto* panel : {looperPanel.get(), advancedLooperPanel.get(), limiterPanel.get()})
        if (panel != nullptr)
        {
            panel->setLookAndFeel (laf);
            // Added hidden, so that the two loopers do not show on top of each other before the
            // mode is read.
            addChildComponent (*panel);
        }
    if (looperPanel != nullptr)
        looperPanel->setVisible (true);
    if (limiterPanel != nullptr)
    {
        limiterPanel->setVisible (true);
        limiterPanel->attach (randomizationManager, randomizationController);
    }
    // Covers a host callback that was set before the panels existed.
    handLooperPanelsTheCallback();

    visualiser = std::make_unique<VisualizerComponent>();
    visualiser->setMaximiseCallback (
        [safe = juce::Component::SafePointer<BottomSection> (this)]
        {
            if (safe != nullptr)
                safe->toggleVisualizerExpanded();
        });
    addAndMakeVisible (*visualiser);

    tree->addParameterListener ("looperLimiterSwapped", this);
    // The layout follows once the panels count as built.
    updateLooperVisibility();
}

// May be called before or after the panels are built: beforehand the base class just keeps the
// callback, and buildPanels hands it to the loopers.
void BottomSection::setHostContextMenuCallback (HostContextMenuCallback callback)
{
    // The argument is moved from here, so the lines below read the stored member instead.
    RandomizableEffectComponent::setHostContextMenuCallback (std::move (callback));
    if (panelsBuilt)
        handLooperPanelsTheCallback();
    if (limiterPanel != nullptr)
        limiterPanel->setHostContextMenuCallback (hostContextMenuCallback);
}

void BottomSection::handLooperPanelsTheCallback()
{
    if (!hostContextMenuCallback)
        return;
    // The loopers report a parameter pointer while the host callback expects an ID, so this
    // converts one to the other. It holds its own copy of the callback and does not refer back to
    // the section.
    const auto forward =
        [callback = hostContextMenuCallback] (juce::RangedAudioParameter* parameter, juce::Point<int> at)
    {
        if (parameter != nullptr)
            callback (parameter->getParameterID(), at);
    };
    if (auto* simple = getLooperPanel())
        simple->setHostCallback (forward);
    if (auto* advanced = getAdvancedLooperPanel())
        advanced->setHostCallback (forward);
}

// Mode 1 is the advanced looper; any other value, or having no processor, counts as simple.
bool BottomSection::isAdvancedMode() const
{
    return processor != nullptr && processor->instanceSettings.getLooperMode() == 1;
}

// Reads the live parameter value, so no copy of the swap state has to be kept in step. Before the
// tree is set the answer is false, meaning looper first.
bool BottomSection::isSwapped() const
{
    const auto* value = tree != nullptr ? tree->getRawParameterValue ("looperLimiterSwapped") : nullptr;
    return value != nullptr && value->load() > 0.5f;
}

// The visibility set here holds for the normal layout; while the visualiser is expanded, resized
// hides both loopers again.
void BottomSection::updateLooperVisibility()
{
    const bool advanced = isAdvancedMode();
    if (looperPanel != nullptr)
        looperPanel->setVisible (!advanced);
    if (advancedLooperPanel != nullptr)
        advancedLooperPanel->setVisible (advanced);
    resized();
}

void BottomSection::toggleSwap()
{
    auto* parameter = tree != nullptr ? tree->getParameter ("looperLimiterSwapped") : nullptr;
    if (parameter == nullptr)
        return;
    // The gesture pair lets the host record the flip as one complete edit.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();
    // Moves the panels at once instead of waiting for the asynchronous update that
    // parameterChanged triggers.
    resized();
}

void BottomSection::toggleVisualizerExpanded()
{
    expanded = !expanded;
    resized();
}

// Passes the level display setting to both loopers on each tick, so the one that is hidden already
// has the right flag when the mode changes. Relaxed order is enough because the flag guards no
// other data.
void BottomSection::timerCallback()
{
    const bool on = qs::SettingsManager::getInstance().getDisplaySignalLevels();
    if (looper != nullptr)
        looper->metering.store (on, std::memory_order_relaxed);
    if (advancedLooper != nullptr)
        advancedLooper->metering.store (on, std::memory_order_relaxed);
    // While expanded the visualiser covers the meters' place.
    const bool shown = on && !expanded;
    inputMeter.setVisible (shown);
    outputMeter.setVisible (shown);
    if (!shown)
        return;
    // Shown when there is no looper to read; measured levels can go down to the -100 dB floor of
    // toDb.
    float in = -60.0f, out = -60.0f;
    if (isAdvancedMode() && advancedLooper != nullptr)
    {
        in = toDb (advancedLooper->getInputLevel());
        out = toDb (advancedLooper->getOutputLevel());
    }
    else if (looper != nullptr)
    {
        in = toDb (looper->getInputLevel());
        out = toDb (looper->getOutputLevel());
    }
    // Each meter repaints the part of its bar that moved.
    inputMeter.setLevelDb (in);
    outputMeter.setLevelDb (out);
}

namespace
{
// The top row at a scale: the first panel, the swap button and the second panel, left to right.
struct TopRow
{
    juce::Rectangle<int> first, swap, second;
};

// At scale 1 with the looper first (625 and 203 units), the first panel starts at x 10, the 16 px
// button at 639 and the second panel at 659, ending at 862. The button's y is 5 + (110 - 16) / 2 =
// 52.
TopRow topRowAt (float scale, int firstUnits, int secondUnits)
{
    // Each measure is cut to whole pixels before it is added, so the gaps on both sides of the
    // button stay equal at any scale.
    const auto units = [scale] (float designUnits) { return (int)(designUnits * scale); };
    const int top = units (5.0f), left = units (10.0f), height = units (110.0f), button = units (16.0f);
    const int w1 = units ((float)firstUnits), w2 = units ((float)secondUnits);
    return {{left, top, w1, height},
            {w1 + left + units (4.0f), top + (height - button) / 2, button, button},
            {left + 2 * units (4.0f) + button + w1, top, w2, height}};
}
} // namespace

// At scale 1 and width 1453 this gives x 872, y 27, width 571 and height 96. A strip too narrow
// for the panels gives width 0 rather than a negative one.
juce::Rectangle<int> BottomSection::freeArea (float scale, int width)
{
    const auto units = [scale] (float designUnits) { return (int)(designUnits * scale); };
    // Right of the two panels and the swap button between them, either way round.
    const int x = topRowAt (scale, looperUnits, limiterUnits).second.getRight() + units (10.0f);
    // Below the expanded visualiser's row of choices, above the visualiser's place otherwise.
    const int top = units (5.0f) + units (22.0f), bottom = units (5.0f) + units (118.0f);
    return {x, top, juce::jmax (0, width - units (10.0f) - x), bottom - top};
}

void BottomSection::resized()
{
    // setSize in the constructor already leads here, before there are panels to place.
    if (!panelsBuilt)
        return;
    const int top = units (5.0f), left = units (10.0f), w = getWidth();
    auto* shownLooper = isAdvancedMode() ? advancedLooperPanel.get() : looperPanel.get();
    auto* hiddenLooper = shownLooper == looperPanel.get() ? advancedLooperPanel.get() : looperPanel.get();
    if (expanded)
    {
        // The cast to a common base lets panels, button and meters share one list; panels that
        // were not built are null and skipped.
        for (juce::Component* each :
             {(juce::Component*)looperPanel.get(), (juce::Component*)advancedLooperPanel.get(),
              (juce::Component*)limiterPanel.get(), (juce::Component*)&swapButton,
              (juce::Component*)&inputMeter, (juce::Component*)&outputMeter})
            if (each != nullptr)
                each->setVisible (false);
        // The height is the usual 115 units plus the 120 that the top row takes, so the bottom
        // edge stays where it is in the normal layout (240 at scale 1).
        if (visualiser != nullptr)
            visualiser->setBounds (left, top, w - 2 * left, units (115.0f) + units (120.0f));
    }
    else
    {
        // Undoes the hiding of the expanded layout. The meters are not shown here: the next timer
        // tick does that if the setting allows it.
        if (shownLooper != nullptr)
            shownLooper->setVisible (true);
        if (hiddenLooper != nullptr)
            hiddenLooper->setVisible (false);
        if (limiterPanel != nullptr)
            limiterPanel->setVisible (true);
        swapButton.setVisible (true);

        const bool swapped = isSwapped();
        juce::Component* first = swapped ? limiterPanel.get() : shownLooper;
        juce::Component* second = swapped ? shownLooper : limiterPanel.get();
        // The widths must be swapped together with the panels, because the button's place depends
        // on the width of the first one.
        const auto row = topRowAt (laf != nullptr ? laf->uiScale : 1.0f, swapped ? limiterUnits : looperUnits,
                                   swapped ? looperUnits : limiterUnits);
        if (first != nullptr)
            first->setBounds (row.first);
        swapButton.setBounds (row.swap);
        if (second != nullptr)
            second->setBounds (row.second);
        if (shownLooper != nullptr)
        {
            // The meters take their place from the looper's new bounds, so they follow it through
            // a swap. With the looper at x 10 and 625 wide, they sit at x 15 and 627 at scale 1.
            const auto b = shownLooper->getBounds();
            const auto k = units (laf != nullptr ? laf->knobSize : 60.0f);
            inputMeter.setBounds (b.getX() + units (5.0f), b.getY() + units (40.0f), units (3.0f), k);
            outputMeter.setBounds (b.getRight() - units (5.0f) - units (3.0f), b.getY() + units (40.0f),
                                   units (3.0f), k);
            // The meters were added before the panels and would lie behind them; false keeps the
            // keyboard focus where it is.
            inputMeter.toFront (false);
            outputMeter.toFront (false);
        }
        if (visualiser != nullptr)
        {
            visualiser->setBounds (left, top + units (120.0f), w - 2 * left, units (115.0f));
            visualiser->toFront (false);
        }
    }
    // The visualiser reads the scale when told its look and feel changed.
    const auto s = laf != nullptr ? laf->uiScale : 1.0f;
    // The stored scale starts at 0, so the first layout also sends the change; later ones send it
    // only when the scale differs.
    if (visualiser != nullptr && s != visualiserScale)
    {
        visualiserScale = s;
        visualiser->sendLookAndFeelChange();
    }
}
} // namespace qs::gui

namespace qs::gui
{
std::unique_ptr<RandomizableEffectComponent> makeBottomSection (const PanelContext& context,
                                                                const PanelRow& row)
{
    if (context.lookAndFeel == nullptr)
        return makeStandInPanel (context, row);
    auto section = std::make_unique<BottomSection> (context);
    section->setGroupName (row.group);
    return section;
}
} // namespace qs::gui
