#pragma once

#include "dsp/core/EffectBase.h"
#include "processor/DSPChain.h"
#include "support/ParameterTreeHolder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
    virtual int getLatencySamples() const { return 0; }
    // Sets a parameter in its own units while the effect runs (a button press, for instance).
    virtual void setParameter (const juce::String& /*id*/, float /*value*/) {}
};

using EffectFactory = std::function<std::unique_ptr<EffectHarness>()>;
using LayoutFactory = std::function<juce::AudioProcessorValueTreeState::ParameterLayout()>;

// What an effect's settings must do to a test signal, so that an inert or silent effect fails.
struct Expectation
{
    enum Kind
    {
        reduces,        // a sine at `level` comes out quieter by minDropDb..maxDropDb
        cutsHighs,      // white noise loses its highs (above 6 kHz) and keeps its lows (below 300 Hz)
        cutsLows,       // white noise loses its lows and keeps its highs
        liftsHighs,     // the highs rise by at least minDropDb (read as a lift) and the lows are kept
        delays,         // the output is the input delayed by the reported latency, at least minDropDb samples
        changes,        // what the effect adds or removes (output minus input) lies minDropDb..maxDropDb
                        // below the input
        quietensBreath, // a sung phrase, then a breath 20 dB below it: the breath comes out quieter
                        // by minDropDb..maxDropDb
        echoes,         // white noise comes out echoSamples later (cross-correlation), within 6 dB
        alters,         // a sine comes out clearly altered (what was added or taken is within 12 dB of
                        // it) and not silent
        distorts,       // a 440 Hz sine at `level` gains a third harmonic within 30 dB of its fundamental,
                        // which drops by no more than maxDropDb
        replays,        // a sine recorded between the two presses comes back at `level` over silence
        shiftsPitch     // a sine at `frequency` comes out with its strongest peak at frequency x
                        // frequencyRatio
    };
    Kind kind = reduces;
    float level = 0.5f;
    double minDropDb = 3.0;
    double maxDropDb = 60.0;
    double frequency = 440.0; // of the sine a reduction is measured on
    int echoSamples = 0;
    const char* recordPress = nullptr; // replays: the trigger that starts recording
    const char* playPress = nullptr;   // replays: the trigger that ends it and plays the loop
    double frequencyRatio = 1.0;
};

struct RegisteredEffect
{
    std::string name;
    EffectFactory make;
    std::optional<Expectation> expectation;
};

std::vector<RegisteredEffect>& effectRegistry();
bool registerEffect (std::string name, EffectFactory make);

// The product's whole parameter layout.
juce::AudioProcessorValueTreeState::ParameterLayout productLayout();

using EffectSetup = std::function<void (qs::dsp::EffectBase&)>;

// One case of a chain place's effect: the parameters set (in their own units) after it is bound
// and switched on, what they must do to the sound, and any state that is no parameter (a file).
struct ChainEffectCase
{
    std::string name;
    std::string place;
    std::vector<std::pair<juce::String, float>> settings;
    Expectation expectation;
    EffectSetup setup = {};
};

// At least one case for every place of the chain that has an effect.
const std::vector<ChainEffectCase>& chainEffectCases();

// The effect of a chain place, taken from a chain of its own and bound to the product layout with
// the place's prefix (or its fixed identifiers), switched on and metering.
class ChainPlaceHarness : public EffectHarness
{
public:
    ChainPlaceHarness (const qs::core::ChainPlace& place,
                       const std::vector<std::pair<juce::String, float>>& settings = {},
                       const EffectSetup& setup = {});

    void prepare (double sampleRate, int maximumBlockSize) override
    {
        effect->prepare (sampleRate, maximumBlockSize);
    }
    void process (float* left, float* right, int numSamples) override;
    void reset() override { effect->reset(); }
    int getLatencySamples() const override { return effect->getLatencySamples(); }
    void setParameter (const juce::String& id, float value) override { holder.setValue (id, value); }

    ParameterTreeHolder holder;
    std::unique_ptr<qs::core::DSPChain> chain;
    qs::dsp::EffectBase* effect = nullptr;
};

// A test-only EffectBase effect with its own tree (from the layout), bound with the prefix,
// switched on and metering.
template <typename Effect> class BoundEffectHarness : public EffectHarness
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

    void prepare (double sampleRate, int maximumBlockSize) override
    {
        effect->prepare (sampleRate, maximumBlockSize);
    }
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

template <typename Effect> EffectFactory boundEffect (LayoutFactory layout, juce::String prefix)
{
    return [layout, prefix] { return std::make_unique<BoundEffectHarness<Effect>> (layout, prefix); };
}
} // namespace qs::test

// Adds a test-only effect to the generic checks (silence, NaN recovery, rates and block sizes,
// denormals, allocation). The chain's effects are in the checks through their places.
#define QS_REGISTER_EFFECT_TEST(name, factory)                                                               \
    static const bool qsEffectTestRegistered_##name = qs::test::registerEffect (#name, factory)
