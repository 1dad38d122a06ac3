#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class qsRandomizationManager;

namespace qs::modulation
{
// What a control shows of one parameter's modulation, normalised to the parameter's range.
struct RingValues
{
    bool hasModulation = false;
    float modulated = 0.0f;
    float reachLow = 0.0f;
    float reachHigh = 0.0f;

    bool operator== (const RingValues&) const = default;
};

// Opens the modulator window: parameter identifier, the control's name, its screen bounds.
using OpenModulatorCallback = std::function<void (juce::String, juce::String, juce::Rectangle<int>)>;
// Switches a random modulation of the parameter on or off.
using QuickModulationCallback = std::function<void (juce::String)>;

// A control that stands for one or more parameters and shows their modulation rings. A plain slider
// has one value; a rotary two-value control has low, high and middle; a horizontal one low and high.
class ModulationDisplayTarget
{
public:
    enum Value
    {
        low = 0,
        high = 1,
        middle = 2
    };

    virtual ~ModulationDisplayTarget() = default;

    virtual juce::Component& getTargetComponent() = 0;
    virtual int getNumModulatedValues() const = 0;
    virtual juce::String getModulatedParameterId (int value) const = 0;
    virtual void setModulationGestures (OpenModulatorCallback openModulator,
                                        QuickModulationCallback quick) = 0;

    // Two-value controls keep one ring per value; a rotary one repaints itself when it changed.
    virtual void setModulationRing (int, const RingValues&) {}
    virtual RingValues getModulationRing (int) const { return {}; }

    // What randomisation may do with the control.
    virtual bool isModulationSupported() const { return true; }
    virtual bool isRandomizationSupported() const { return true; }
    virtual qsRandomizationManager* getRandomizationManager() const { return nullptr; }
    // The identifier whose randomisation switch governs a two-value control (empty: none).
    virtual juce::String getRandomizationFlagId() const { return {}; }
};

// An enclosing effect panel whose enable switch decides whether its controls show modulation.
class EffectEnableView
{
public:
    virtual ~EffectEnableView() = default;
    virtual bool isEffectEnabled() const = 0;
};
} // namespace qs::modulation
