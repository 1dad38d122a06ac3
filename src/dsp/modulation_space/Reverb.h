#pragma once

#include "dsp/modulation_space/SpilloverEffect.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace qs::dsp
{
// Algorithmic room reverb on the JUCE reverb, with a tone filter on its wet signal and an
// equal-power dry/wet mix. Each of its seven voices is a whole engine with its own filters, so
// that a snapshot's tail rings on across snapshot switches.
class Reverb : public SpilloverEffect
{
public:
    Reverb();
    ~Reverb() override;

    // Engine parameters of the active voice from the modulated targets; once per block.
    void updateReverbParameters() noexcept;

    const juce::Reverb::Parameters& getEngineParameters() const noexcept { return engineParameters; }

    qs::core::SmoothedParameterValue roomSize{0.5f}, damping{0.5f}, mix{0.3f}, width{1.0f};

private:
    struct Voice
    {
        // Made at the first preparation, since it sizes and clears its delay lines when made;
        // until then it only keeps the settings the engine starts with.
        std::unique_ptr<juce::Reverb> engine;
        juce::Reverb::Parameters settings;
        VoiceToneFilters filters; // on the wet signal, a block at a time

        void setSettings (const juce::Reverb::Parameters& newSettings) noexcept;
    };

    void stateAttached() override;
    void prepareEffect (double sampleRate, int maximumBlockSize) override;

    StoredReaders storedReaders() noexcept override;
    VoiceToneFilters& toneFilters (int voice) noexcept override { return voices[(size_t)voice].filters; }
    void resumeVoice (int voice) noexcept override;
    void clearVoice (int voice) noexcept override;
    float renderVoice (int voice, int tailChannels, int numSamples) noexcept override;
    int tailChannelsFor (bool stereoBlock) const noexcept override { return stereoBlock ? 2 : 1; }
    void beforeVoices() noexcept override;
    void processActive (float* left, float* right, int numSamples, const float* ramp) noexcept override;

    static juce::Reverb::Parameters engineSettings (float room, float damp, float stereoWidth) noexcept;
    // The voice's engine and then its filters, in place; right null for one channel.
    static void runVoice (Voice& voice, float* left, float* right, int numSamples) noexcept;

    std::array<Voice, voiceCount> voices;
    juce::Reverb::Parameters engineParameters;
    std::vector<float> dryLeft, dryRight;
};
} // namespace qs::dsp
