#pragma once

#include "core/LevelConversions.h"
#include "dsp/core/EffectBase.h"

namespace qs::core
{
// One runnable place of the chain. A stage runner only walks its order word and calls the place at
// each value; a place whose effect is missing is null and passes its audio unchanged.
class ChainSlot
{
public:
    virtual ~ChainSlot() = default;

    // Works in place on the first numChannels channels (the chain passes 0, 1 or 2).
    virtual void process (float* const* channels, int numChannels, int numSamples) = 0;

    virtual int getLatencySamples() const { return 0; }
    virtual bool isOn() const { return false; }
    virtual void requestMetering() {}
    virtual float getOutputPeak() const { return 0.0f; }
    virtual float getOutputLevelDb() const { return qs::dsp::gainToDecibels (getOutputPeak()); }
};

// How an effect takes a one-channel stream.
enum class MonoRoute
{
    own,               // its mono operation
    sharedChannel,     // its stereo operation with channel 0 as both left and right
    copyToRight,       // stereo with a scratch copy of channel 0 as right (one scratch-long piece)
    copyToRightChunked // the same, in scratch-sized pieces until every sample is processed
};

// The place of one effect of the chain: two channels go to its stereo operation, one channel by
// its mono route.
class EffectSlot final : public ChainSlot
{
public:
    EffectSlot (qs::dsp::EffectBase& e, MonoRoute route, float* scratchData, int scratchSize)
        : effect (e), monoRoute (route), scratch (scratchData), size (scratchSize)
    {
    }

    void process (float* const* ch, int c, int n) override;

    int getLatencySamples() const override { return effect.getLatencySamples(); }
    bool isOn() const override { return effect.isEnabled(); }
    void requestMetering() override { effect.requestMetering(); }
    float getOutputPeak() const override { return effect.outputPeak; }
    float getOutputLevelDb() const override { return effect.getOutputLevelDb(); }
    qs::dsp::EffectBase& getEffect() const noexcept { return effect; }

private:
    qs::dsp::EffectBase& effect;
    MonoRoute monoRoute;
    float* scratch;
    int size;
};
} // namespace qs::core
