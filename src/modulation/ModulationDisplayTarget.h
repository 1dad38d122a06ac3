#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

// The modulation side of a control registered with the modulation manager (its parameters come
// from its randomizable-control kind): the two gestures and, for two-value controls, one ring per
// value (low, high, middle). A rotary two-value control repaints itself when a ring changed.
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

    virtual void setModulationGestures (OpenModulatorCallback openModulator,
                                        QuickModulationCallback quick) = 0;
    virtual void setModulationRing (int, const RingValues&) {}
    virtual RingValues getModulationRing (int) const { return {}; }
};

// An enclosing effect panel whose enable switch decides whether its controls show modulation.
class EffectEnableView
{
public:
    virtual ~EffectEnableView() = default;
    virtual bool isEffectEnabled() const = 0;
};
} // namespace qs::modulation
