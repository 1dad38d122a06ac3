/*
 * Randomises registered controls, or puts them back to their defaults, by group key. Controls sit
 * as weak references in five lists, one per kind, and other code joins in through hooks that run
 * after the controls. randomize() and initialize() mark an undo action, walk the lists, run the
 * hooks and then drop dead references; inside an open ScopedTransaction their changes belong to
 * that transaction instead. Rules come from the manager, whose change messages also refresh flags
 * stored on the components. Sliders and range controls with ids are passed on to the modulation
 * registry, whichever of the two is set up first.
 */
#include "modulation/qsRandomizationController.h"

#include "modulation/FormulaFilePicking.h"
#include "modulation/ModulatableControlRegistry.h"

#include <algorithm>

namespace
{
const juce::Identifier randomizableProperty{"randomizable"};
const juce::Identifier modRandomizableProperty{"modRandomizable"};

// One shared key is enough, and the comparison is case-sensitive. An empty list on either side
// gives false, so a control without groups is left out of group actions.
bool matches (const juce::StringArray& keys, const juce::StringArray& groups)
{
    for (const auto& key : keys)
        if (groups.contains (key))
            return true;
    return false;
}

// A control without a manager or without an id counts as allowed.
bool switchAllows (const qs::RandomizableControl& control, bool modulation)
{
    const auto* shown = control.getShownManager();
    const auto id = control.getRandomizationId();
    if (shown == nullptr || id.isEmpty())
        return true;
    // The flags come from the manager that the control itself names, which need not be the
    // controller's own.
    const auto flags = shown->getFlags (id);
    return modulation ? flags.modRandomizable : flags.randomizable;
}

// Calls fn (component, control) for every live entry of the given kind, over a copy of the list.
template <typename Kind, typename Fn>
void forEachControl (std::vector<juce::WeakReference<juce::Component>> list, Fn&& fn)
{
    // Because the list is a copy, fn may register controls without upsetting the loop; those wait
    // for the next walk. Each reference is resolved only when its turn comes, so a control deleted
    // by an earlier fn is skipped.
    for (auto& ref : list)
        if (auto* component = ref.get())
            if (auto* control = dynamic_cast<Kind*> (component))
                fn (*component, *control);
}

// Also drops live components that are not of the given kind, since the cast yields null for them
// as well as for deleted ones.
template <typename Kind> void removeDead (std::vector<juce::WeakReference<juce::Component>>& list)
{
    // Runs from the back so that an erase moves only entries already visited. With an unsigned
    // index the test must come before the decrement takes effect: an empty list compares 0 > 0 and
    // stops.
    for (auto i = list.size(); i-- > 0;)
        if (dynamic_cast<Kind*> (list[i].get()) == nullptr)
            list.erase (list.begin() + (std::ptrdiff_t)i);
}

// Returns true only when the component is new to the list. Callers rely on this to pass a control
// on to the modulation registry once per registration here.
bool addOnce (std::vector<juce::WeakReference<juce::Component>>& list, juce::Component* component)
{
    if (component == nullptr)
        return false;
    for (const auto& ref : list)
        if (ref.get() == component)
            return false;
    list.emplace_back (component);
    return true;
}

// One id of the two is enough. A mid id alone does not count.
bool hasLowOrHighId (juce::Component* component)
{
    const auto* range = dynamic_cast<const qs::RandomizableRangeControl*> (component);
    return range != nullptr && (range->getLowId().isNotEmpty() || range->getHighId().isNotEmpty());
}

bool isModulatableSlider (juce::Component* component)
{
    const auto* slider = dynamic_cast<const qs::RandomizableSliderControl*> (component);
    return slider != nullptr && slider->getRandomizationId().isNotEmpty() && slider->isModulationSupported();
}

// Linear mix: amount 0 keeps the current value and 1 gives the target. Current 20, target 80 and
// amount 0.25 give 15 + 20 = 35. The amount is not clamped here.
double blend (double current, double target, float amount)
{
    return (1.0 - amount) * current + amount * target;
}
} // namespace

// The manager is held by reference and has to outlive this object, because the destructor still
// calls it to deregister.
qsRandomizationController::qsRandomizationController (qsRandomizationManager& managerToUse)
    : manager (managerToUse)
{
    manager.addChangeListener (this);
}

qsRandomizationController::~qsRandomizationController()
{
    manager.removeChangeListener (this);
}

// Hands over the controls registered so far, so the registry may be set before or after the
// controls are added. Null detaches it: later registrations are then kept in the lists here and go
// no further. The pointer is not owned and must stay valid while it is set.
void qsRandomizationController::setModulationManager (qs::modulation::ModulatableControlRegistry* newManager)
{
    modulationManager = newManager;
    if (modulationManager == nullptr)
        return;

    // The helpers return false for a null component, so references to deleted controls are not
    // handed on.
    for (auto& ref : sliders)
        if (isModulatableSlider (ref.get()))
            modulationManager->registerSlider (ref.get());
    for (auto& ref : rotarySliders)
        if (hasLowOrHighId (ref.get()))
            modulationManager->registerRotaryTwoValueSlider (ref.get());
    for (auto& ref : horizontalSliders)
        if (hasLowOrHighId (ref.get()))
            modulationManager->registerHorizontalTwoValueSlider (ref.get());
}

void qsRandomizationController::registerSlider (juce::Component* slider)
{
    // addOnce has to stand first in the condition: the control must be stored even when there is
    // no modulation registry, and the later tests would otherwise cut the call short.
    if (addOnce (sliders, slider) && modulationManager != nullptr && isModulatableSlider (slider))
        modulationManager->registerSlider (slider);
}

void qsRandomizationController::registerButton (juce::Component* button)
{
    addOnce (buttons, button);
}

void qsRandomizationController::registerComboBox (juce::Component* comboBox)
{
    addOnce (comboBoxes, comboBox);
}

void qsRandomizationController::registerTwoValueSlider (juce::Component* slider)
{
    if (addOnce (rotarySliders, slider) && modulationManager != nullptr && hasLowOrHighId (slider))
        modulationManager->registerRotaryTwoValueSlider (slider);
}

void qsRandomizationController::registerHorizontalTwoValueSlider (juce::Component* slider)
{
    if (addOnce (horizontalSliders, slider) && modulationManager != nullptr && hasLowOrHighId (slider))
        modulationManager->registerHorizontalTwoValueSlider (slider);
}

// The returned id is the handle for removeGroupHook(). Ids come from a rising counter and are not
// given out again after a removal. Any of the three functions may be empty, but a hook without
// isActive is never randomised, only initialised.
int qsRandomizationController::addGroupHook (const juce::StringArray& groups, std::function<bool()> isActive,
                                             std::function<void (float)> randomise,
                                             std::function<void()> initialise)
{
    const auto id = nextHookId++;
    customEntries.push_back (
        {id, groups, std::move (isActive), std::move (randomise), std::move (initialise)});
    return id;
}

void qsRandomizationController::removeGroupHook (int hookId)
{
    // An unknown id removes nothing. A hook taken out while hooks are running is still called in
    // that round, because the loops work on a copy.
    std::erase_if (customEntries, [hookId] (const CustomEntry& entry) { return entry.id == hookId; });
}

// Returns true only if this call began a transaction, which tells the caller whether to name it
// again at the end. With depth at 1 or more a ScopedTransaction owns the undo step, and a new
// transaction here would split it.
bool qsRandomizationController::openActionIfOutermost (const juce::String& name)
{
    if (undoManager == nullptr || depth >= 1)
        return false;
    // The boundary callback runs before the new transaction begins, so it still meets the state
    // that earlier changes left behind.
    if (onActionBoundary)
        onActionBoundary();
    undoManager->beginNewTransaction (name);
    return true;
}

// The framework's button and choice attachments begin an unnamed transaction on every change;
// the step that the boundary records is given the action's name again.
void qsRandomizationController::closeAction (const juce::String& openedName)
{
    if (undoManager == nullptr)
        return;
    if (openedName.isNotEmpty())
        undoManager->setCurrentTransactionName (openedName);
    if (onActionBoundary)
        onActionBoundary();
}

// When first-pass ids are set, their controls are written before the others are looked at, so the
// second pass reads and blends values that already reflect the first. The two filters are
// complementary, so a control whose state stays the same is handled in one pass, not both.
void qsRandomizationController::randomize (const juce::StringArray& groupKeys, float amount)
{
    const auto opened = openActionIfOutermost ("Randomize");

    if (firstPassIds.isEmpty())
    {
        runPass (groupKeys, amount, PassFilter::all);
    }
    else
    {
        runPass (groupKeys, amount, PassFilter::firstPassOnly);
        runPass (groupKeys, amount, PassFilter::othersOnly);
    }

    closeAction (opened ? "Randomize" : "");
}

// The empty id is ruled out explicitly, so a control without an id falls into the later pass.
bool qsRandomizationController::isFirstPassId (const juce::String& id) const
{
    return id.isNotEmpty() && firstPassIds.contains (id);
}

bool qsRandomizationController::passesFilter (PassFilter filter, bool firstPass) const
{
    switch (filter)
    {
    case PassFilter::firstPassOnly:
        return firstPass;
    case PassFilter::othersOnly:
        return !firstPass;
    case PassFilter::all:
        break;
    }
    return true;
}

const qs::RandomizationRule* qsRandomizationController::findRule (const juce::String& id) const
{
    return manager.findRule (id);
}

void qsRandomizationController::runPass (const juce::StringArray& groupKeys, float amount, PassFilter filter)
{
    // Each pass makes its own generator. With a fixed seed the result is repeatable as long as the
    // same controls take part in the same order, since those that are filtered out use up no
    // draws.
    juce::Random random;
    if (fixedSeed.has_value())
        random.setSeed (*fixedSeed);
    else
        random.setSeedRandomly();

    // isVisible() reads the component's own flag, so a control on a hidden parent can still take
    // part, while one hidden itself is left alone.
    const auto takesPart =
        [&] (const juce::Component& component, const qs::RandomizableControl& control, bool firstPass)
    {
        return matches (groupKeys, control.getGroupKeys()) && switchAllows (control, false) &&
               component.isVisible() && passesFilter (filter, firstPass);
    };

    // One listed end is enough to move the whole control into the first pass, because both ends
    // are drawn and applied together.
    const auto rangeIsFirstPass = [this] (const qs::RandomizableRangeControl& control)
    { return isFirstPassId (control.getLowId()) || isFirstPassId (control.getHighId()); };

    forEachControl<qs::RandomizableSliderControl> (
        sliders,
        [&] (juce::Component& component, qs::RandomizableSliderControl& slider)
        {
            const auto id = slider.getRandomizationId();
            if (!slider.isRandomizationSupported() || !takesPart (component, slider, isFirstPassId (id)))
                return;
            // A rule decides how the target is drawn; without one, the draw is an even proportion
            // handed to valueAtProportion(). Either way the slider moves towards the target by the
            // amount, so a small amount stays near the present value.
            const auto* rule = findRule (id);
            const auto target = rule != nullptr ? slider.randomValueForRule (*rule, random)
                                                : slider.valueAtProportion (random.nextDouble());
            slider.applyControlValue (blend (slider.getCurrentControlValue(), target, amount));
        });

    forEachControl<qs::RandomizableButtonControl> (
        buttons,
        [&] (juce::Component& component, qs::RandomizableButtonControl& button)
        {
            const auto id = button.getRandomizationId();
            if (!takesPart (component, button, isFirstPassId (id)))
                return;
            // A toggle cannot be blended, so the amount serves as the chance of a new draw.
            // nextFloat() lies in 0 to below 1: amount 0 never passes and 1 always does. With
            // amount 0.3, a draw of 0.42 leaves the button as it is. A draw that passes may still
            // yield the state it already had.
            if (!(amount > random.nextFloat()))
                return;
            const auto* rule = findRule (id);
            button.applyToggle (rule != nullptr ? rule->drawInteger (random) != 0 : random.nextBool());
        });

    forEachControl<qs::RandomizableChoiceControl> (
        comboBoxes,
        [&] (juce::Component& component, qs::RandomizableChoiceControl& box)
        {
            const auto id = box.getRandomizationId();
            if (!takesPart (component, box, isFirstPassId (id)))
                return;
            if (!(amount > random.nextFloat()))
                return;
            const auto count = box.getNumChoices();
            // An empty box has to leave here: the limits below would become 0 and -1, and
            // nextInt() needs a count above zero.
            if (count < 1)
                return;
            // The rule draws a zero-based index, which is clamped and then translated to an id:
            // with 4 choices, a draw of 7 becomes index 3. Without a rule the ids are taken to run
            // from 1 to count, hence the + 1.
            if (const auto* rule = findRule (id))
                box.applyChoiceId (
                    box.getChoiceIdAt (juce::jlimit (0, count - 1, rule->drawInteger (random))));
            else
                box.applyChoiceId (random.nextInt (count) + 1);
        });

    // Draws the low target, then the high one, orders them and blends them into the current pair.
    const auto drawRange = [&] (qs::RandomizableRangeControl& control)
    {
        const auto target = [&] (const juce::String& id)
        {
            if (const auto* rule = findRule (id))
                return control.randomValueForRule (*rule, random);
            return control.proportionToValue (random.nextDouble());
        };
        // Two separate statements fix the order of the draws; with a fixed seed, swapping them
        // would change the result.
        const auto lowTarget = target (control.getLowId());
        const auto highTarget = target (control.getHighId());
        // A current pair of 20 and 60 with targets 90 and 10 at amount 0.5 gives low 10 + 5 = 15
        // and high 30 + 45 = 75. The targets are sorted first so that the low end moves towards
        // the smaller one.
        const auto low = blend (control.getLowValue(), std::min (lowTarget, highTarget), amount);
        const auto high = blend (control.getHighValue(), std::max (lowTarget, highTarget), amount);
        // Sorted once more because the blend can come out reversed if the current pair was
        // reversed or the amount lies outside 0 to 1.
        return std::pair{std::min (low, high), std::max (low, high)};
    };

    forEachControl<qs::RandomizableRotaryRangeControl> (
        rotarySliders,
        [&] (juce::Component& component, qs::RandomizableRotaryRangeControl& slider)
        {
            if (!takesPart (component, slider, rangeIsFirstPass (slider)))
                return;
            // In linked mode the control does its own drawing and applying. It receives the
            // generator, the amount and a rule lookup, so it draws from the same random sequence
            // as the rest of the pass.
            if (slider.isLinkedMode())
            {
                slider.randomise (random, amount, [this] (const juce::String& id) { return findRule (id); });
                return;
            }
            const auto [low, high] = drawRange (slider);
            slider.applyLowAndHigh (low, high);
        });

    forEachControl<qs::RandomizableHorizontalRangeControl> (
        horizontalSliders,
        [&] (juce::Component& component, qs::RandomizableHorizontalRangeControl& slider)
        {
            if (!takesPart (component, slider, rangeIsFirstPass (slider)))
                return;
            const auto [low, high] = drawRange (slider);
            slider.applyValues (low, high);
        });

    // Skipping the first of two passes makes the hooks run once per randomize(), after the
    // controls have their new values.
    if (filter != PassFilter::firstPassOnly)
    {
        // A hook may add or remove hooks while it runs; looping over customEntries itself would
        // then use invalid iterators.
        const auto entries = customEntries;
        for (const auto& entry : entries)
            if (matches (groupKeys, entry.groups) && entry.isActive && entry.isActive() && entry.randomise)
                entry.randomise (amount);
    }

    // Cleaning up waits until the walks are over, and it also runs at the end of the first of two
    // passes.
    removeDeadReferences();
}

// Only the group decides here. Unlike randomize(), it ignores the randomizable switch, visibility
// and isRandomizationSupported(), so hidden or switched-off controls go back to their defaults
// too.
void qsRandomizationController::initialize (const juce::StringArray& groupKeys)
{
    const auto opened = openActionIfOutermost ("Initialize");

    const auto matching = [&] (const qs::RandomizableControl& control)
    { return matches (groupKeys, control.getGroupKeys()); };

    forEachControl<qs::RandomizableSliderControl> (sliders,
                                                   [&] (juce::Component&, auto& slider)
                                                   {
                                                       if (matching (slider))
                                                           slider.applyControlValue (
                                                               slider.getDefaultControlValue());
                                                   });
    forEachControl<qs::RandomizableButtonControl> (buttons,
                                                   [&] (juce::Component&, auto& button)
                                                   {
                                                       if (matching (button))
                                                           button.applyToggle (button.getDefaultToggle());
                                                   });
    forEachControl<qs::RandomizableChoiceControl> (comboBoxes,
                                                   [&] (juce::Component&, auto& box)
                                                   {
                                                       if (matching (box))
                                                           box.applyChoiceId (box.getDefaultChoiceId());
                                                   });
    forEachControl<qs::RandomizableRotaryRangeControl> (
        rotarySliders,
        [&] (juce::Component&, auto& slider)
        {
            if (!matching (slider))
                return;
            // The pair goes first, so both ends already hold their defaults when the mid value is
            // applied.
            slider.applyLowAndHigh (slider.getDefaultLowValue(), slider.getDefaultHighValue());
            if (slider.hasMidValue())
                slider.applyMidValue (slider.getDefaultMidValue());
        });
    forEachControl<qs::RandomizableHorizontalRangeControl> (
        horizontalSliders,
        [&] (juce::Component&, auto& slider)
        {
            if (matching (slider))
                slider.applyValues (slider.getDefaultLowValue(), slider.getDefaultHighValue());
        });

    const auto entries = customEntries;
    // isActive is not asked here, so an inactive hook is initialised although randomize() would
    // pass it over.
    for (const auto& entry : entries)
        if (matches (groupKeys, entry.groups) && entry.initialise)
            entry.initialise();

    removeDeadReferences();
    closeAction (opened ? "Initialize" : "");
}

void qsRandomizationController::removeDeadReferences()
{
    removeDead<qs::RandomizableSliderControl> (sliders);
    removeDead<qs::RandomizableButtonControl> (buttons);
    removeDead<qs::RandomizableChoiceControl> (comboBoxes);
    removeDead<qs::RandomizableRotaryRangeControl> (rotarySliders);
    removeDead<qs::RandomizableHorizontalRangeControl> (horizontalSliders);
}

// Gathers ids across groups, in list order and without duplicates, and does not look at
// visibility. Buttons and choice boxes are not walked, so their ids appear only if something else
// supplies them, such as extraParameterIds.
juce::StringArray qsRandomizationController::collectRandomizableParameterIds() const
{
    juce::StringArray ids;
    const auto add = [&ids] (const juce::String& id)
    {
        if (id.isNotEmpty())
            ids.addIfNotAlreadyThere (id);
    };
    forEachControl<const qs::RandomizableSliderControl> (
        sliders,
        [&] (const juce::Component&, const qs::RandomizableSliderControl& slider)
        {
            if (slider.isRandomizationSupported() && switchAllows (slider, false))
                add (slider.getRandomizationId());
        });
    forEachControl<const qs::RandomizableRotaryRangeControl> (
        rotarySliders,
        [&] (const juce::Component&, const qs::RandomizableRotaryRangeControl& slider)
        {
            if (switchAllows (slider, false))
                for (const auto& id : {slider.getLowId(), slider.getHighId(), slider.getMidId()})
                    add (id);
        });
    forEachControl<const qs::RandomizableHorizontalRangeControl> (
        horizontalSliders,
        [&] (const juce::Component&, const qs::RandomizableHorizontalRangeControl& slider)
        {
            if (switchAllows (slider, false))
                for (const auto& id : {slider.getLowId(), slider.getHighId()})
                    add (id);
        });
    // These ids have no control to ask, so their flag is read straight from the controller's
    // manager.
    for (const auto& id : extraParameterIds)
        if (manager.getFlags (id).randomizable)
            add (id);
    return ids;
}

// Without modulationOnly the group match alone decides. With it, the control's modRandomizable
// flag must be set as well, and a plain slider must also support modulation; range controls have
// no such extra test. Hidden controls are included, buttons and choice boxes are not.
juce::StringArray qsRandomizationController::collectParameterIds (const juce::StringArray& groupKeys,
                                                                  bool modulationOnly) const
{
    juce::StringArray ids;
    const auto add = [&ids] (const juce::String& id)
    {
        if (id.isNotEmpty())
            ids.addIfNotAlreadyThere (id);
    };
    const auto allowed = [&] (const qs::RandomizableControl& control) {
        return matches (groupKeys, control.getGroupKeys()) &&
               (!modulationOnly || switchAllows (control, true));
    };

    forEachControl<qs::RandomizableSliderControl> (
        sliders,
        [&] (juce::Component&, auto& slider)
        {
            if (allowed (slider) && (!modulationOnly || slider.isModulationSupported()))
                add (slider.getRandomizationId());
        });
    forEachControl<qs::RandomizableRotaryRangeControl> (rotarySliders,
                                                        [&] (juce::Component&, auto& slider)
                                                        {
                                                            if (!allowed (slider))
                                                                return;
                                                            add (slider.getLowId());
                                                            add (slider.getHighId());
                                                            add (slider.getMidId());
                                                        });
    forEachControl<qs::RandomizableHorizontalRangeControl> (horizontalSliders,
                                                            [&] (juce::Component&, auto& slider)
                                                            {
                                                                if (!allowed (slider))
                                                                    return;
                                                                add (slider.getLowId());
                                                                add (slider.getHighId());
                                                            });
    return ids;
}

void qsRandomizationController::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &manager)
        return;

    // Keeps the last seen flags as properties on the component and repaints only when one of them
    // differs, so a change to one parameter does not redraw the other controls.
    const auto refresh = [this] (juce::Component& component, const qs::RandomizableControl& control)
    {
        const auto flags = manager.getFlags (control.getRandomizationId());
        auto& properties = component.getProperties();
        // The contains() tests matter on the first visit: a missing property reads as false and
        // would pass for a flag that is false, leaving the properties unset.
        if (properties.contains (randomizableProperty) && properties.contains (modRandomizableProperty) &&
            (bool)properties[randomizableProperty] == flags.randomizable &&
            (bool)properties[modRandomizableProperty] == flags.modRandomizable)
            return;
        properties.set (randomizableProperty, flags.randomizable);
        properties.set (modRandomizableProperty, flags.modRandomizable);
        component.repaint();
    };

    forEachControl<qs::RandomizableSliderControl> (sliders, refresh);
    forEachControl<qs::RandomizableButtonControl> (buttons, refresh);
    forEachControl<qs::RandomizableChoiceControl> (comboBoxes, refresh);
    forEachControl<qs::RandomizableRotaryRangeControl> (rotarySliders, refresh);
    forEachControl<qs::RandomizableHorizontalRangeControl> (horizontalSliders, refresh);
}

// Scopes may nest. Depth goes 0, 1, 2 for two of them, and only the one that found 0 is outermost
// and begins the transaction. The controller may be null, but otherwise has to outlive the scope.
qsRandomizationController::ScopedTransaction::ScopedTransaction (qsRandomizationController* controllerToUse,
                                                                 const juce::String& nameToUse,
                                                                 bool includesModulation)
    : controller (controllerToUse), name (nameToUse)
{
    // Counted before the null test because the destructor ends the batch in either case; the two
    // must stay paired.
    ++qs::randomizationBatchDepth;

    if (controller == nullptr)
        return;

    const auto old = controller->depth++;
    if (old >= 1)
        return;

    outermost = true;
    // The outermost scope sets this for the whole action; the argument of a nested scope has no
    // effect.
    controller->includesModulation = includesModulation;
    if (controller->undoManager != nullptr)
    {
        if (controller->onActionBoundary)
            controller->onActionBoundary();
        controller->undoManager->beginNewTransaction (name);
    }
}

qsRandomizationController::ScopedTransaction::~ScopedTransaction()
{
    if (controller != nullptr)
    {
        --controller->depth;
        // An inner scope leaves the depth at 1 or more and closes nothing, so its changes stay in
        // the outer scope's undo step.
        if (controller->depth <= 0 && controller->undoManager != nullptr)
        {
            if (outermost && name.isNotEmpty())
                controller->undoManager->setCurrentTransactionName (name);
            // The boundary comes after the renaming, so it meets the action under its final name,
            // and before the new transaction, so the step is still the current one.
            if (controller->onActionBoundary)
                controller->onActionBoundary();
            // Starts a fresh unnamed transaction so that the next change after the scope does not
            // join this undo step.
            controller->undoManager->beginNewTransaction();
        }
    }

    // Comes last, so the batch ends only after the undo step has been closed.
    qs::endRandomizationBatch();
}
