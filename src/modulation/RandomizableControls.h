#pragma once

#include "modulation/RandomizationRule.h"

#include <juce_core/juce_core.h>

#include <functional>

class qsRandomizationManager;

namespace qs
{
// What the randomisation controller reads and changes on a randomizable control. The GUI's
// controls derive from a juce::Component and from one of the kinds below; the controller keeps
// them as components and finds their kind by a dynamic type check.
class RandomizableControl
{
public:
    virtual ~RandomizableControl() = default;

    // The identifier whose switches govern the control (a two-value slider's own id).
    virtual juce::String getRandomizationId() const = 0;
    virtual juce::StringArray getGroupKeys() const = 0;
    // The manager whose switches the control shows; may be null.
    virtual const qsRandomizationManager* getShownManager() const = 0;
};

class RandomizableSliderControl : public RandomizableControl
{
public:
    virtual bool isRandomizationSupported() const = 0;
    virtual bool isModulationSupported() const = 0;
    virtual double getDefaultControlValue() const = 0;
    virtual double getCurrentControlValue() const = 0;
    // The value at a proportion (0..1) of the control's length.
    virtual double valueAtProportion (double proportion) = 0;
    // The rule's draw along the control's own travel, limited to its range.
    virtual double randomValueForRule (const RandomizationRule& rule, juce::Random& random) = 0;
    // Sets the value with synchronous notification.
    virtual void applyControlValue (double value) = 0;
};

class RandomizableButtonControl : public RandomizableControl
{
public:
    virtual bool getDefaultToggle() const = 0;
    // Sets the toggle state with notification.
    virtual void applyToggle (bool state) = 0;
};

class RandomizableChoiceControl : public RandomizableControl
{
public:
    virtual int getDefaultChoiceId() const = 0;
    virtual int getNumChoices() const = 0;
    // The item id at an index; 0 when there is no item there.
    virtual int getChoiceIdAt (int index) const = 0;
    // Selects an item by id with synchronous notification.
    virtual void applyChoiceId (int itemId) = 0;
};

// The controls that hold a low and a high value, each with its own parameter.
class RandomizableRangeControl : public RandomizableControl
{
public:
    virtual juce::String getLowId() const = 0;
    virtual juce::String getHighId() const = 0;
    virtual double getLowValue() const = 0;
    virtual double getHighValue() const = 0;
    virtual double getDefaultLowValue() const = 0;
    virtual double getDefaultHighValue() const = 0;
    // The value at a proportion (limited to 0..1) through the skew onto the range.
    virtual double proportionToValue (double proportion) = 0;
    virtual double randomValueForRule (const RandomizationRule& rule, juce::Random& random) = 0;
};

using RuleFinder = std::function<const RandomizationRule*(const juce::String& id)>;

class RandomizableRotaryRangeControl : public RandomizableRangeControl
{
public:
    virtual juce::String getMidId() const = 0;
    virtual bool isLinkedMode() const = 0;
    virtual bool hasMidValue() const = 0;
    virtual double getDefaultMidValue() const = 0;
    // Low then high, with asynchronous notification.
    virtual void applyLowAndHigh (double low, double high) = 0;
    virtual void applyMidValue (double value) = 0;
    // Draws low, high and middle (linked mode) and blends them by the amount.
    virtual void randomise (juce::Random& random, float amount, const RuleFinder& findRule) = 0;
};

class RandomizableHorizontalRangeControl : public RandomizableRangeControl
{
public:
    // Clamped, snapped and ordered by the control.
    virtual void applyValues (double low, double high) = 0;
};
} // namespace qs
