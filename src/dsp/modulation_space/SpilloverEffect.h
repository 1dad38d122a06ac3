#pragma once

#include "dsp/core/EffectBase.h"
#include "dsp/modulation_space/VoiceToneFilters.h"

#include <array>
#include <vector>

namespace qs::dsp
{
// The voice protocol that lets an effect's tail ring on across snapshot switches: seven complete
// voices, one of which is active and hears the input; the voice of a snapshot that was left keeps
// ringing with that snapshot's settings into the tail buffers, which reach the output through the
// chain's tail bus. SpilloverManager decides which voice becomes active. Derived effects supply
// what a voice contains and how it sounds.
class SpilloverEffect : public EffectBase
{
public:
    static constexpr int voiceCount = 7;
    static constexpr float silenceThreshold = 0.001f;

    enum SpilloverState
    {
        steady = 0,
        resumed = 1,
        fresh = 2,
        clearing = 3
    };

    ~SpilloverEffect() override;

    // The snapshot ramp of the next block (per-sample gains, or null while no transition runs);
    // the next process call takes it.
    void setRampGains (const float* ramp) noexcept { rampGains = ramp; }

    // Makes a voice slot the active one; with resume, the voice's stored settings come back.
    void activateVoice (int slot, bool resume) noexcept;
    // Adds this block's tails into the tail bus; right null or equal to left: one destination.
    void processTails (float* left, float* right, int numSamples) const noexcept;
    // Every voice silent and not ringing; state steady.
    void resetVoices() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept override;

    bool tailsInUse() const noexcept { return tailsUsed; }
    // The tail bus took this block's tails; they are not offered again.
    void releaseTails() noexcept { tailsUsed = false; }
    int getActiveVoice() const noexcept { return activeVoice; }
    bool isVoiceRinging (int voice) const noexcept { return status[(size_t)voice].ringing; }
    float getVoicePeak (int voice) const noexcept { return status[(size_t)voice].peak; }
    float getLastWetGain (int voice) const noexcept { return status[(size_t)voice].lastWetGain; }
    int getSpilloverState() const noexcept { return state; }
    float getClearingGain() const noexcept { return clearingGain; }
    const float* getTailBuffer (int channel) const noexcept
    {
        return channel == 0 ? tailLeft.data() : tailRight.data();
    }

    std::atomic<bool> spillover{true};
    // The tone filter of the voices' wet signal.
    qs::core::SmoothedParameterValue hpfFreq{20.0f}, lpfFreq{20000.0f}, filterQ{0.707f};

protected:
    SpilloverEffect();

    static constexpr int storedValueCount = 7;
    using StoredReaders = std::array<qs::core::SmoothedParameterValue*, storedValueCount>;

    struct VoiceStatus
    {
        bool ringing = false;
        float peak = 0.0f;
        int silentSamples = 0;
        float lastWetGain = 0.0f;
        // The targets of storedReaders when the voice stopped being active.
        std::array<float, storedValueCount> stored{};
    };

    // The readers whose targets a voice keeps for its snapshot; the last three are the tone filter's.
    virtual StoredReaders storedReaders() noexcept = 0;
    virtual VoiceToneFilters& toneFilters (int voice) noexcept = 0;
    // Run at every activation, after the values are settled.
    virtual void restartTrackers() noexcept {}
    // A ringing voice taken back: its processing returns to its stored values.
    virtual void resumeVoice (int voice) noexcept = 0;
    // Clears a voice's processing state (lines, engines, filters).
    virtual void clearVoice (int voice) noexcept = 0;
    // Renders n samples of the voice's tail without input into renderLeft (and renderRight for two
    // tail channels), at the voice's last wet gain; returns the peak the silence rule measures.
    virtual float renderVoice (int voice, int tailChannels, int numSamples) noexcept = 0;
    // Channels the tails have for a block: the delay keeps two, the reverb follows the block.
    virtual int tailChannelsFor (bool stereoBlock) const noexcept = 0;
    // Before the ringing voices render.
    virtual void beforeVoices() noexcept {}
    // A switched-on block of the active voice, including the ramp split and the end-of-block rule.
    virtual void processActive (float* left, float* right, int numSamples, const float* ramp) noexcept = 0;

    void prepareSpillover (int maximumBlockSize);
    // The modulated tone filter targets reach the active voice's filters.
    void updateFilters() noexcept;
    // A resumed voice's filters take its stored targets.
    void resumeToneFilters (int voice) noexcept;
    void resetEffect() noexcept override { resetVoices(); }
    void processEffect (float*, float*, int) noexcept override {}

    // Clears the tail buffers once per block before their first write.
    void useTails (int numSamples) noexcept;
    void resetVoice (int voice) noexcept;

    struct Shares
    {
        float tail, main;
    };
    // Tail and main shares of the wet signal at ramp gain g outside the clearing state; g >= 1
    // ends the transition.
    Shares rampShares (float g, bool spilloverOn) noexcept;
    // Adds the active voice's rendered tail into the tail buffers along the clearing gain
    // (clearing) or 1 - ramp (resumed).
    void addActiveTail (const float* ramp, int tailChannels, int numSamples) noexcept;
    // Clears the active voice once a clearing fade is done, or once the fade-out has reached
    // silence with spill-over off.
    void endOfBlock (const float* ramp, int numSamples) noexcept;

    std::array<VoiceStatus, voiceCount> status;
    int activeVoice = 0;
    int state = steady;
    float clearingGain = 0.0f;
    bool tailsUsed = false;
    bool monoTails = false;
    std::vector<float> tailLeft, tailRight, renderLeft, renderRight;

private:
    void storeVoiceValues (int voice) noexcept;
    void restoreVoiceValues (int voice) noexcept;
    void processSpilloverBlock (float* left, float* right, int numSamples, const float* ramp) noexcept;
    void renderRingingVoices (int tailChannels, int numSamples) noexcept;
    bool tailsNonFinite (int numSamples) const noexcept;
    void ring (int voice) noexcept;

    const float* rampGains = nullptr;
};
} // namespace qs::dsp
