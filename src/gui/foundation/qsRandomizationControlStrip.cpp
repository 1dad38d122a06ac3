/*
 * Runs the reset and randomize actions for a set of group keys, over parameter values, modulation
 * or both as the selector's scope says. A click fixes scope and amount in an action, which runs at
 * once or goes to the action runner; the run methods then work through the controller and
 * modulation manager inside one transaction. The selector stores its scope in the randomisation
 * manager under the joined keys, and change messages from that manager read it back. setController
 * or setScopeStore supplies the manager, and the keys must be set before a stored scope can be
 * found.
 */
#include "gui/foundation/qsRandomizationControlStrip.h"

#include "gui/foundation/qsCustomLookAndFeel.h"
#include "modulation/ModulationRandomizer.h"
#include "modulation/ModulationUndoActions.h"
#include "modulation/qsModulationManager.h"
#include "modulation/qsRandomizationController.h"

#include <cmath>

namespace qs
{
namespace
{
juce::String resetTooltipFor (int scope)
{
    // Scope 0 is values, 1 is both and 2 is modulation; other numbers give an empty text, on which
    // updateResetTooltip keeps the old tooltip.
    switch (scope)
    {
    case 0:
        return "Reset parameter values to defaults (modulation untouched)";
    case 1:
        return "Reset parameter values to defaults and clear modulation";
    case 2:
        return "Clear modulation (parameter values untouched)";
    default:
        return {};
    }
}

juce::Random& threadRandom()
{
    // Seeded once per thread at first use; later calls continue the same sequence, so the ids of
    // one randomize draw successive numbers.
    thread_local juce::Random random = []
    {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }();
    return random;
}
} // namespace

qsRandomizationControlStrip::qsRandomizationControlStrip()
{
    initButton.setTooltip (resetTooltipFor (0));
    initButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    initButton.onClick = [this] { initializeClicked(); };
    randomizeBar.setTooltip (
        "Click to the left for subtle randomization, to the right for full randomization");
    randomizeBar.setOnClick ([this] (float amount) { randomizeClicked (amount); });
    selector.onChange = [this] (qs::RandomizeScope scope)
    {
        updateResetTooltip();
        // No change message: other strips keep their own scope until they refresh.
        if (manager != nullptr && getScopeKey().isNotEmpty())
            manager->setScope (getScopeKey(), (int)scope);
    };
    addAndMakeVisible (initButton);
    addAndMakeVisible (randomizeBar);
    addAndMakeVisible (selector);
}

qsRandomizationControlStrip::~qsRandomizationControlStrip()
{
    // Unregisters while the manager still exists: it must outlive this strip, or be detached
    // earlier with a null scope store or controller.
    listenTo (nullptr);
    initButton.setLookAndFeel (nullptr);
}

void qsRandomizationControlStrip::setCustomLookAndFeel (qsCustomLookAndFeel* newLookAndFeel)
{
    laf = newLookAndFeel;
    randomizeBar.lookAndFeel = newLookAndFeel;
    selector.setCustomLookAndFeel (newLookAndFeel);
    if (&initButton.getLookAndFeel() != newLookAndFeel)
        initButton.setLookAndFeel (newLookAndFeel);
    resized();
    randomizeBar.repaint();
    selector.repaint();
    repaint();
}

void qsRandomizationControlStrip::listenTo (qsRandomizationManager* newManager)
{
    if (manager == newManager)
        return;
    if (manager != nullptr)
        manager->removeChangeListener (this);
    manager = newManager;
    if (manager != nullptr)
        manager->addChangeListener (this);
}

void qsRandomizationControlStrip::setScopeStore (qsRandomizationManager* store)
{
    listenTo (store);
    refreshScope (true);
}

void qsRandomizationControlStrip::setController (qsRandomizationController* newController)
{
    controller = newController;
    if (controller == nullptr)
    {
        listenTo (nullptr);
        return;
    }
    // The cast gives null for another manager type, and the modulation half of both actions is
    // then skipped.
    modulationManager =
        dynamic_cast<qs::modulation::qsModulationManager*> (controller->getModulationManager());
    auto* newManager = &controller->getManager();
    if (newManager != manager)
    {
        listenTo (newManager);
        // Keys absent from the new manager keep the scope now shown, not defaultScope.
        refreshScope (false);
    }
}

void qsRandomizationControlStrip::setGroupKeys (const juce::StringArray& keys)
{
    if (keys == groupKeys)
        return;
    groupKeys = keys;
    refreshScope (false);
}

void qsRandomizationControlStrip::setScope (int scope)
{
    selector.setScope (scope, false);
    updateResetTooltip();
    if (manager != nullptr)
        manager->setScope (getScopeKey(), scope);
}

void qsRandomizationControlStrip::refreshScope (bool useDefault)
{
    if (manager == nullptr || groupKeys.isEmpty())
        return;
    const int fallback = useDefault ? (int)defaultScope : selector.getScope();
    // Limits a stored number to the three scopes: 7 would show as 2.
    const int scope = juce::jlimit (0, 2, manager->getScope (getScopeKey(), fallback));
    if (scope == selector.getScope())
        return;
    selector.setScope (scope, false);
    updateResetTooltip();
}

void qsRandomizationControlStrip::updateResetTooltip()
{
    const auto text = resetTooltipFor (selector.getScope());
    if (text.isNotEmpty())
        initButton.setTooltip (text);
}

void qsRandomizationControlStrip::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Any change message counts, whatever its cause; a key with no stored scope goes back to
    // defaultScope.
    refreshScope (true);
}

//==============================================================================
void qsRandomizationControlStrip::runOrHand (Action action)
{
    if (actionRunner)
        actionRunner (std::move (action));
    else
        action();
}

void qsRandomizationControlStrip::initializeClicked()
{
    // Read at the click, so a delayed action keeps this scope even if the selector moves on. Scope
    // 0 gives values only, 1 both, 2 modulation only.
    const int scope = selector.getScope();
    const bool values = scope != 2, modulation = scope != 0;
    // A runner may run the action later; by then the strip may be gone.
    runOrHand (
        [safe = juce::Component::SafePointer<qsRandomizationControlStrip> (this), values, modulation]
        {
            if (safe != nullptr)
                safe->runInitialize (values, modulation);
        });
}

void qsRandomizationControlStrip::randomizeClicked (float amount)
{
    const int scope = selector.getScope();
    const bool values = scope != 2, modulation = scope != 0;
    const float clamped = juce::jlimit (0.0f, 1.0f, amount);
    runOrHand (
        [safe = juce::Component::SafePointer<qsRandomizationControlStrip> (this), values, modulation, clamped]
        {
            if (safe != nullptr)
                safe->runRandomize (values, modulation, clamped);
        });
}

void qsRandomizationControlStrip::runInitialize (bool values, bool modulation)
{
    // Lives to the end of the method, so the value changes, the modulation changes and the
    // callback all fall inside it.
    qsRandomizationController::ScopedTransaction transaction (
        controller, values ? "Initialize" : "Initialize Modulation", modulation);
    if (controller != nullptr)
    {
        if (values)
            controller->initialize (groupKeys);
        if (modulation && modulationManager != nullptr)
        {
            // Cleared whatever the modRandomizable switches say.
            for (const auto& id : controller->collectParameterIds (groupKeys, false))
            {
                if (!modulationManager->hasSettings (id))
                    continue;
                // The undo manager takes ownership of the action and runs it; without one the
                // removal is made directly.
                if (controller->undoManager != nullptr)
                    controller->undoManager->perform (
                        new qs::modulation::ModulationRemoveAction (modulationManager, id));
                else
                    modulationManager->removeSettings (id);
            }
        }
    }
    // Outside the controller check: the owner hears of a value reset even when no controller is
    // set.
    if (values && onInitialised)
        onInitialised();
}

void qsRandomizationControlStrip::runRandomize (bool values, bool modulation, float amount)
{
    qsRandomizationController::ScopedTransaction transaction (
        controller, values ? "Randomize" : "Randomize Modulation", modulation);
    if (controller != nullptr)
    {
        if (values)
            controller->randomize (groupKeys, amount);
        // Passing true lets the modRandomizable switches decide which ids take part, unlike the
        // clearing in runInitialize.
        if (modulation && modulationManager != nullptr)
            for (const auto& id : controller->collectParameterIds (groupKeys, true))
                randomizeModulationFor (id, amount);
    }
    if (values && onRandomised)
        onRandomised (amount);
}

void qsRandomizationControlStrip::randomizeModulationFor (const juce::String& id, float amount)
{
    if (modulationManager == nullptr)
        return;
    // Two copies, because the undo action is given both states; starting from the old settings
    // also keeps whatever the randomizer leaves alone.
    const auto before = modulationManager->getSettings (id);
    auto after = before;
    qs::modulation::randomizeModulationSettings (after, threadRandom(), amount, 0, true);
    if (controller != nullptr && controller->undoManager != nullptr)
        controller->undoManager->perform (
            new qs::modulation::ModulationSettingsAction (modulationManager, id, before, after));
    else
        modulationManager->setSettings (id, after);
}

//==============================================================================
qsRandomizationControlStrip::Metrics qsRandomizationControlStrip::metrics() const
{
    if (laf == nullptr)
        return {24, 2, 4, barWidth > 0 ? barWidth : 40};
    // Row, gap and bar truncate while the inset rounds: at scale 1.25 the gap is 2 (from 2.5), the
    // inset 5 and the default bar 50.
    const float s = laf->uiScale;
    return {(int)(s * laf->rowHeight), (int)(2.0f * s), (int)std::nearbyint (4.0f * s),
            barWidth > 0 ? (int)((float)barWidth * s) : (int)(40.0f * s)};
}

int qsRandomizationControlStrip::getPreferredWidth() const
{
    const auto m = metrics();
    // Without a look and feel and with barWidth 0 the row form needs 2 * (24 + 2) + 40 = 92
    // pixels.
    return stacked || compact ? m.row : 2 * (m.row + m.gap) + m.barMinimum;
}

int qsRandomizationControlStrip::getPreferredHeight() const
{
    const auto m = metrics();
    return stacked ? 3 * m.row + 2 * m.gap : m.row;
}

void qsRandomizationControlStrip::resized()
{
    const auto m = metrics();
    initButton.setVisible (!compact || stacked);
    selector.setVisible (!compact || stacked);
    // The caption that fits the one square.
    const juce::String caption = compact && !stacked ? "r" : "rnd";
    if (randomizeBar.text != caption)
    {
        randomizeBar.text = caption;
        randomizeBar.repaint();
    }
    if (compact && !stacked)
    {
        randomizeBar.setBounds (m.inset, m.inset, juce::jmax (1, m.row - m.inset),
                                juce::jmax (1, m.row - m.inset));
        return;
    }
    if (stacked)
    {
        initButton.setBounds (0, 0, m.row, m.row);
        randomizeBar.setBounds (0, m.row + m.gap, m.row, m.row);
        selector.setBounds (0, 2 * (m.row + m.gap), m.row, m.row);
        return;
    }
    // The bar takes the leftover width. With the unscaled sizes, a strip 200 wide gives 200 - 48 -
    // 4 = 148: the randomize bar sits at 30 with width 144, and the selector at 24 + 4 + 148 = 176
    // ends at 200. Below 92 the bar share stays at 40 and the selector runs past the right edge.
    const int bar = juce::jmax (m.barMinimum, getWidth() - 2 * m.row - 2 * m.gap);
    initButton.setBounds (0, 0, m.row, m.row);
    randomizeBar.setBounds (m.row + m.gap + m.inset, m.inset, juce::jmax (1, bar - m.inset),
                            juce::jmax (1, m.row - m.inset));
    selector.setBounds (m.row + 2 * m.gap + bar, 0, m.row, m.row);
}
} // namespace qs
