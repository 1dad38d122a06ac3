#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

namespace qs::core
{
// One runnable place of the chain. The chain reaches each of its effects through one of these,
// so that a stage runner only walks its order word; a place whose effect is missing is null and
// passes its audio unchanged.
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
};

// Forwards the optional effect getters that the chain's latency and level readings use.
template <typename Effect> class EffectSlotBase : public ChainSlot
{
public:
    explicit EffectSlotBase (Effect& e) : effect (e) {}

    int getLatencySamples() const override
    {
        if constexpr (requires { effect.getCurrentLatencySamples(); })
            return effect.getCurrentLatencySamples();
        else if constexpr (requires { effect.getLatencySamples(); })
            return effect.getLatencySamples();
        else
            return 0;
    }

    bool isOn() const override
    {
        if constexpr (requires { effect.isEnabled(); })
            return effect.isEnabled();
        else
            return false;
    }

    void requestMetering() override
    {
        if constexpr (requires { effect.meteringWanted; })
            effect.meteringWanted = true;
    }

    float getOutputPeak() const override
    {
        if constexpr (requires { effect.outputPeak; })
            return effect.outputPeak;
        else
            return 0.0f;
    }

protected:
    Effect& effect;
};

// Two channels go to processStereo, one to processMono; with monoThroughStereo set, one channel
// goes to processStereo as both left and right.
template <typename Effect, bool monoThroughStereo = false> class StereoMonoSlot final : public EffectSlotBase<Effect>
{
public:
    using EffectSlotBase<Effect>::EffectSlotBase;

    void process (float* const* ch, int c, int n) override
    {
        if (c >= 2)
            this->effect.processStereo (ch[0], ch[1], n);
        else if (c == 1)
        {
            if constexpr (monoThroughStereo)
                this->effect.processStereo (ch[0], ch[0], n);
            else
                this->effect.processMono (ch[0], n);
        }
    }
};

// Effects whose stereo operation takes the same channel twice for a mono stream.
template <typename Effect> using SharedChannelStereoSlot = StereoMonoSlot<Effect, true>;

// Stereo-only effects: a mono stream passes as left with a copy of itself as right. With chunked
// set, a mono block longer than the scratch is processed in scratch-sized pieces.
template <typename Effect, bool chunked = false> class StereoOnlySlot final : public EffectSlotBase<Effect>
{
public:
    StereoOnlySlot (Effect& e, float* scratchData, int scratchSize)
        : EffectSlotBase<Effect> (e), scratch (scratchData), size (scratchSize)
    {
    }

    void process (float* const* ch, int c, int n) override
    {
        if (c >= 2)
        {
            this->effect.processStereo (ch[0], ch[1], n);
            return;
        }
        if (c != 1 || size <= 0)
            return;

        for (int start = 0; start < n;)
        {
            const auto m = std::min (n - start, size);
            std::memcpy (scratch, ch[0] + start, sizeof (float) * (size_t)m);
            this->effect.processStereo (ch[0] + start, scratch, m);
            if (!chunked)
                break;
            start += m;
        }
    }

private:
    float* scratch;
    int size;
};
} // namespace qs::core
