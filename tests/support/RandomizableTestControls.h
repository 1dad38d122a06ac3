/*
 * Supplies a slider, a button, a combo box and two range controls that answer the randomisation
 * interfaces from public fields a test can read and set. For the first three, attachTo ties the
 * control to the parameter named by its id and takes over that parameter's default. Their apply
 * methods go through the framework control, so its listeners and any attachment hear of a change;
 * the range controls just store and record what they are given.
 */
#pragma once

#include "modulation/RandomizableControls.h"
#include "modulation/qsRandomizationManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qs::test
{
// Stand-ins for the editor's randomizable controls: framework controls with the randomisation
// side the controller reads, optionally bound to a parameter tree through the framework's
// parameter attachments. Bound with the tree's undo manager (as the tree's own attachments do),
// every button or choice change begins an unnamed transaction; bound without it, changes are
// recorded only when the tree is flushed.
struct ControlIdentity
{
    // Also the parameter that attachTo looks up, which must exist in the tree by then.
    juce::String id;
    juce::StringArray groups;
    // Not owned; getShownManager hands it back as it is, null included.
    const qsRandomizationManager* shown = nullptr;
};

class TestSlider : public juce::Slider, public RandomizableSliderControl
{
public:
    TestSlider (ControlIdentity identity, double initialDefault = 0.0)
        : who (std::move (identity)), defaultValue (initialDefault)
    {
        // Holds while the slider is unbound; an attachment replaces it with the parameter's range.
        setRange (0.0, 1.0);
        setVisible (true);
    }

    void attachTo (juce::AudioProcessorValueTreeState& tree, bool undoAware = true)
    {
        // Making the attachment also sets the slider to the parameter's present value. This does
        // not pass through applyControlValue, so changes stays as it was.
        attachment = std::make_unique<juce::SliderParameterAttachment> (
            *tree.getParameter (who.id), *this, undoAware ? tree.undoManager : nullptr);
        // The parameter reports its default normalised, while defaultValue is in the slider's
        // units: 0.5 in a linear range from 20 to 220 becomes 120.
        defaultValue =
            tree.getParameterRange (who.id).convertFrom0to1 (tree.getParameter (who.id)->getDefaultValue());
    }

    juce::String getRandomizationId() const override { return who.id; }
    juce::StringArray getGroupKeys() const override { return who.groups; }
    const qsRandomizationManager* getShownManager() const override { return who.shown; }
    bool isRandomizationSupported() const override { return randomizationSupported; }
    bool isModulationSupported() const override { return modulationSupported; }
    double getDefaultControlValue() const override { return defaultValue; }
    double getCurrentControlValue() const override { return getValue(); }
    double valueAtProportion (double proportion) override { return proportionOfLengthToValue (proportion); }

    double randomValueForRule (const RandomizationRule& rule, juce::Random& random) override
    {
        // Gives the rule the slider's own conversions, so that a skewed range is respected. A
        // proportion of 1.2 is cut to 1 before it is converted, and the drawn value is held within
        // the slider's limits as well.
        RandomizationRule::ValueMapping mapping;
        mapping.toProportion = [this] (double v) { return valueToProportionOfLength (v); };
        mapping.fromProportion = [this] (double p)
        { return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, p)); };
        return juce::jlimit (getMinimum(), getMaximum(), rule.draw (random, mapping));
    }

    void applyControlValue (double value) override
    {
        // Counts calls, not differences: applying the same value twice adds 2, although the slider
        // notifies its listeners only when the value differs.
        ++changes;
        // Synchronous, so a bound parameter has the new value when this returns.
        setValue (value, juce::sendNotificationSync);
    }

    ControlIdentity who;
    double defaultValue;
    bool randomizationSupported = true;
    bool modulationSupported = true;
    int changes = 0;

private:
    // Destroyed before the slider base, so it can still remove itself from the slider's listeners.
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};

class TestButton : public juce::ToggleButton, public RandomizableButtonControl
{
public:
    explicit TestButton (ControlIdentity identity, bool initialDefault = false)
        : who (std::move (identity)), defaultState (initialDefault)
    {
        setVisible (true);
    }

    void attachTo (juce::AudioProcessorValueTreeState& tree, bool undoAware = true)
    {
        attachment = std::make_unique<juce::ButtonParameterAttachment> (
            *tree.getParameter (who.id), *this, undoAware ? tree.undoManager : nullptr);
        // A normalised default of 0.5 or more counts as on.
        defaultState = tree.getParameter (who.id)->getDefaultValue() >= 0.5f;
    }

    juce::String getRandomizationId() const override { return who.id; }
    juce::StringArray getGroupKeys() const override { return who.groups; }
    const qsRandomizationManager* getShownManager() const override { return who.shown; }
    bool getDefaultToggle() const override { return defaultState; }

    void applyToggle (bool state) override
    {
        ++changes;
        // The attachment listens for clicks, and setToggleState sends one only when asked to
        // notify and when the state differs.
        setToggleState (state, juce::sendNotification);
    }

    ControlIdentity who;
    bool defaultState;
    int changes = 0;

private:
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;
};

class TestComboBox : public juce::ComboBox, public RandomizableChoiceControl
{
public:
    TestComboBox (ControlIdentity identity, const juce::StringArray& items, int initialDefault = 1)
        : who (std::move (identity)), defaultId (initialDefault)
    {
        // Item ids start at 1, because juce::ComboBox uses 0 for no selection. The default id of 1
        // is thus the first item.
        addItemList (items, 1);
        setVisible (true);
    }

    void attachTo (juce::AudioProcessorValueTreeState& tree, bool undoAware = true)
    {
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (
            *tree.getParameter (who.id), *this, undoAware ? tree.undoManager : nullptr);
        const auto* parameter = tree.getParameter (who.id);
        // Turns the normalised default into an item id: with 5 items, 0.5 * 4 = 2 gives id 3. The
        // items must match the parameter's choices in number and order, or the id names another
        // choice.
        defaultId = 1 + juce::roundToInt (parameter->getDefaultValue() * (float)(getNumItems() - 1));
    }

    juce::String getRandomizationId() const override { return who.id; }
    juce::StringArray getGroupKeys() const override { return who.groups; }
    const qsRandomizationManager* getShownManager() const override { return who.shown; }
    int getDefaultChoiceId() const override { return defaultId; }
    int getNumChoices() const override { return getNumItems(); }
    // The index counts from 0 and the id from 1, so index 0 gives id 1.
    int getChoiceIdAt (int index) const override { return getItemId (index); }

    void applyChoiceId (int itemId) override
    {
        ++changes;
        setSelectedId (itemId, juce::sendNotificationSync);
    }

    ControlIdentity who;
    int defaultId;
    int changes = 0;

private:
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
};

// A two-value control over 0..1 without a skew, recording what it was given.
template <typename Kind> class TestRangeControl : public juce::Component, public Kind
{
public:
    TestRangeControl (ControlIdentity identity, juce::String lowIdToUse, juce::String highIdToUse)
        : who (std::move (identity)), lowId (std::move (lowIdToUse)), highId (std::move (highIdToUse))
    {
        setVisible (true);
    }

    juce::String getRandomizationId() const override { return who.id; }
    juce::StringArray getGroupKeys() const override { return who.groups; }
    const qsRandomizationManager* getShownManager() const override { return who.shown; }
    juce::String getLowId() const override { return lowId; }
    juce::String getHighId() const override { return highId; }
    double getLowValue() const override { return low; }
    double getHighValue() const override { return high; }
    double getDefaultLowValue() const override { return defaultLow; }
    double getDefaultHighValue() const override { return defaultHigh; }
    // Over 0 to 1 without a skew a proportion is already the value, so clamping is all that is
    // left to do.
    double proportionToValue (double proportion) override { return juce::jlimit (0.0, 1.0, proportion); }

    double randomValueForRule (const RandomizationRule& rule, juce::Random& random) override
    {
        // Drawn without a mapping, unlike the slider, since value and proportion are the same
        // here.
        return juce::jlimit (0.0, 1.0, rule.draw (random));
    }

    ControlIdentity who;
    juce::String lowId, highId;
    // The present values differ from the defaults, so a return to the defaults can be seen.
    double low = 0.4, high = 0.6, defaultLow = 0.1, defaultHigh = 0.9;
    // One low and high pair for each apply call, in call order, repeats included.
    std::vector<std::pair<double, double>> given;
};

class TestRotaryRange : public TestRangeControl<RandomizableRotaryRangeControl>
{
public:
    using TestRangeControl::TestRangeControl;

    juce::String getMidId() const override { return midId; }
    bool isLinkedMode() const override { return linked; }
    // There is no middle value until a test sets midId.
    bool hasMidValue() const override { return midId.isNotEmpty(); }
    double getDefaultMidValue() const override { return defaultMid; }

    void applyLowAndHigh (double newLow, double newHigh) override
    {
        // Stored as given, neither sorted nor clamped, so a test sees exactly what the caller
        // passed.
        low = newLow;
        high = newHigh;
        given.emplace_back (newLow, newHigh);
    }

    // Leaves no entry in given, which holds low and high pairs only.
    void applyMidValue (double value) override { mid = value; }

    void randomise (juce::Random&, float amount, const RuleFinder& findRule) override
    {
        // Draws nothing and leaves the values alone. Amounts pile up over the calls, while
        // sawLowRule tells only whether the latest call's finder had a rule for lowId.
        linkedAmounts.push_back (amount);
        sawLowRule = findRule (lowId) != nullptr;
    }

    juce::String midId;
    bool linked = false;
    double mid = 0.5, defaultMid = 0.25;
    std::vector<float> linkedAmounts;
    bool sawLowRule = false;
};

class TestHorizontalRange : public TestRangeControl<RandomizableHorizontalRangeControl>
{
public:
    using TestRangeControl::TestRangeControl;

    void applyValues (double newLow, double newHigh) override
    {
        // Keeps the pair as the present values and in the record, again without sorting or
        // clamping.
        low = newLow;
        high = newHigh;
        given.emplace_back (newLow, newHigh);
    }
};
} // namespace qs::test
