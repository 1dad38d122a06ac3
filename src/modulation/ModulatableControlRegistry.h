#pragma once

namespace juce
{
class Component;
}

namespace qs::modulation
{
// Where modulatable controls are registered so that their modulation rings are drawn.
class ModulatableControlRegistry
{
public:
    virtual ~ModulatableControlRegistry() = default;

    virtual void registerSlider (juce::Component* slider) = 0;
    virtual void registerRotaryTwoValueSlider (juce::Component* slider) = 0;
    virtual void registerHorizontalTwoValueSlider (juce::Component* slider) = 0;
};
} // namespace qs::modulation
