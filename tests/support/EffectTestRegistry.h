#pragma once

#include "dsp/core/EffectBase.h"
#include "support/ParameterTreeHolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qs::test
{
// One effect, bound to a parameter tree and switched on, as the generic effect checks drive it.
class EffectHarness
{
public:
    virtual ~EffectHarness() = default;
    virtual void prepare (double sampleRate, int maximumBlockSize) = 0;
    virtual void process (float* left, float* right, int numSamples) = 0; // right null: mono
    virtual void reset() = 0;
};

using EffectFactory = std::function<std::unique_ptr<EffectHarness>()>;
using LayoutFactory = std::function<juce::AudioProcessorValueTreeState::ParameterLayout()>;

struct RegisteredEffect
{
    std::string name;
    EffectFactory make;
};

std::vector<RegisteredEffect>& effectRegistry();
bool registerEffect (std::string name, EffectFactory make);

// The product's whole parameter layout.
juce::AudioProcessorValueTreeState::ParameterLayout productLayout();

// An EffectBase effect with its own tree (from the layout), bound with the prefix, switched on and
// metering.
template <typename Effect>
class BoundEffectHarness : public EffectHarness
{
public:
    BoundEffectHarness (const LayoutFactory& layout, const juce::String& prefix)
        : holder (layout()), effect (std::make_unique<Effect>())
    {
        effect->setState (&holder.tree(), prefix);
        if (auto* enabled = holder.tree().getParameter (prefix + "Enabled"))
            enabled->setValueNotifyingHost (1.0f);
        effect->enableFade.enabled = true;
        effect->meteringEnabled = true;
    }

    void prepare (double sampleRate, int maximumBlockSize) override { effect->prepare (sampleRate, maximumBlockSize); }
    void process (float* left, float* right, int numSamples) override
    {
        if (right == nullptr)
            effect->processMono (left, numSamples);
        else
            effect->processStereo (left, right, numSamples);
    }
    void reset() override { effect->reset(); }

    ParameterTreeHolder holder;
    std::unique_ptr<Effect> effect;
};

template <typename Effect>
EffectFactory boundEffect (LayoutFactory layout, juce::String prefix)
{
    return [layout, prefix] { return std::make_unique<BoundEffectHarness<Effect>> (layout, prefix); };
}

template <typename Effect>
EffectFactory boundEffect (juce::String prefix)
{
    return boundEffect<Effect> (productLayout, prefix);
}
} // namespace qs::test

// Adds an effect to the generic checks (silence, NaN recovery, rates and block sizes, denormals,
// allocation), e.g. QS_REGISTER_EFFECT_TEST (Wah, qs::test::boundEffect<qs::dsp::Wah> ("wah"));
#define QS_REGISTER_EFFECT_TEST(name, factory) \
    static const bool qsEffectTestRegistered_##name = qs::test::registerEffect (#name, factory)
