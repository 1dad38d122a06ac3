#pragma once

#include "dsp/core/Biquad.h"
#include "dsp/core/LinearRamp.h"
#include "dsp/pitch/OctaveDownVoice.h"
#include "dsp/pitch/OctaveUpFilterBank.h"

#include <array>
#include <atomic>
#include <vector>

namespace qs::dsp::pitchshift
{
// Five voices of a stereo signal: the signal itself (high-passed at 20 Hz) and copies two and one
// octaves down and one and two octaves up, each at its own 5 ms-ramped level. A voice whose level
// is off is not computed. No latency of its own.
class Octaver
{
public:
    static constexpr float activeLevel = 0.001f;

    void prepare (double sampleRate, int maximumBlockSize);
    void reset() noexcept;
    // Replaces both channels by the mix; numSamples <= the prepared block size.
    void process (float* left, float* right, int numSamples) noexcept;

    // Written by the owner once per block: -2, -1, +1, +2 octaves; the unshifted voice.
    std::array<std::atomic<float>, 4> levels{0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<float> baseLevel{0.5f};

    // Whether the voice (0..3 as in levels) ran in the last block.
    bool isVoiceActive (int voice) const noexcept { return voiceActive[(size_t)voice]; }

private:
    enum Voice
    {
        minus2,
        minus1,
        plus1,
        plus2
    };

    std::array<Biquad, 2> highPass;
    std::array<LinearRamp, 4> voiceRamps;
    LinearRamp baseRamp;
    std::array<std::vector<float>, 2> dryCopy;
    std::array<std::array<std::vector<float>, 2>, 4> voiceBuffers;
    std::array<OctaveUpFilterBank, 2> upOne, upTwo;
    std::array<OctaveDownVoice, 2> downOne, downTwo;
    std::array<bool, 4> voiceActive{};
};
} // namespace qs::dsp::pitchshift
