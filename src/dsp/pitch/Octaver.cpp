/*
 * Mixes a high-passed stereo signal with octave copies of itself. process filters the channels in
 * place, keeps a copy, renders the voices from that copy into their own buffers and writes the
 * ramped sum back. The levels are atomics read at the start of a block, while buffers, filters and
 * ramps are set up by prepare, which has to run before process.
 */
#include "dsp/pitch/Octaver.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp::pitchshift
{
void Octaver::prepare (double sampleRate, int maximumBlockSize)
{
    const auto block = (size_t)std::max (1, maximumBlockSize);
    for (auto& channel : dryCopy)
        channel.assign (block, 0.0f);
    for (auto& voice : voiceBuffers)
        for (auto& channel : voice)
            channel.assign (block, 0.0f);

    // 5 ms in whole samples: 240 at 48 kHz, 220 at 44.1 kHz.
    const int rampLength = (int)(sampleRate * 5.0 / 1000.0);
    baseRamp.setLength (rampLength);
    // Snapping makes playback start at the current level instead of gliding from an old one.
    baseRamp.snapTo (baseLevel.load());
    for (size_t v = 0; v < voiceRamps.size(); ++v)
    {
        voiceRamps[v].setLength (rampLength);
        voiceRamps[v].snapTo (levels[v].load());
    }

    for (size_t c = 0; c < 2; ++c)
    {
        // The factors 2 and 4 match the powers passed to processSample in process. The lowest band
        // listens at about 82 Hz for one octave up and about 52 Hz for two.
        upOne[c].design (2, 5.0, 4.5, sampleRate);
        upTwo[c].design (4, 6.0, 2.75, sampleRate);
        downOne[c].prepare (sampleRate);
        downTwo[c].prepare (sampleRate);
        downOne[c].setRate (0.5);
        downTwo[c].setRate (0.25);
        downOne[c].reset();
        downTwo[c].reset();
    }

    // Second-order Butterworth high-pass at 20 Hz by the bilinear transform. The numerator c, -2c,
    // c sums to zero, so a constant offset is removed completely.
    const double n = std::tan (3.141592653589793 * 20.0 / sampleRate);
    const double root2 = std::sqrt (2.0);
    const double c = 1.0 / (1.0 + root2 * n + n * n);
    for (auto& filter : highPass)
    {
        filter.b0 = (float)c;
        filter.b1 = (float)(-2.0 * c);
        filter.b2 = (float)c;
        filter.a1 = (float)(2.0 * c * (n * n - 1.0));
        filter.a2 = (float)(c * (1.0 - root2 * n + n * n));
        filter.reset();
    }
}

void Octaver::reset() noexcept
{
    // Clears filter and voice memory only; levels, ramps and coefficients stay.
    for (size_t c = 0; c < 2; ++c)
    {
        upOne[c].clearState();
        upTwo[c].clearState();
        downOne[c].reset();
        downTwo[c].reset();
        highPass[c].reset();
    }
}

void Octaver::process (float* left, float* right, int numSamples) noexcept
{
    // Samples beyond the prepared size are left untouched, and before prepare the buffers are
    // empty, so n is 0.
    const int n = std::min (numSamples, (int)dryCopy[0].size());
    float* channels[2] = {left, right};
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            channels[c][i] = highPass[c].process (channels[c][i]);
    for (auto& filter : highPass)
        filter.dropTinyState();

    // Targets are set before the activity test below, so a voice that is switched on already runs
    // in this block.
    baseRamp.setTarget (baseLevel.load (std::memory_order_relaxed));
    for (size_t v = 0; v < voiceRamps.size(); ++v)
        voiceRamps[v].setTarget (levels[v].load (std::memory_order_relaxed));

    // The mix overwrites the channels, so the voices and the base signal read from this copy.
    for (size_t c = 0; c < 2; ++c)
        std::copy (channels[c], channels[c] + n, dryCopy[c].begin());

    for (size_t v = 0; v < 4; ++v)
    {
        // A voice turned down to 0 keeps running until its ramp has ended; stopping at once would
        // cut the fade-out short with a click.
        const bool active = voiceRamps[v].getTarget() > activeLevel || voiceRamps[v].isRamping();
        voiceActive[v] = active;
        for (size_t c = 0; c < 2; ++c)
        {
            auto& out = voiceBuffers[v][c];
            const float* in = dryCopy[c].data();
            if (!active)
            {
                // The mix loop adds the four buffers unconditionally, so old audio in an idle
                // voice's buffer would be heard again during a later ramp.
                std::fill (out.begin(), out.begin() + n, 0.0f);
                continue;
            }
            switch (v)
            {
            case minus2:
                for (int i = 0; i < n; ++i)
                    out[(size_t)i] = downTwo[c].processSample (in[i]) * 1.1981192f;
                break;
            case minus1:
                for (int i = 0; i < n; ++i)
                    out[(size_t)i] = downOne[c].processSample (in[i]) * 1.1926143f;
                break;
            case plus1:
                for (int i = 0; i < n; ++i)
                    out[(size_t)i] = upOne[c].processSample (in[i], 2);
                break;
            default:
                for (int i = 0; i < n; ++i)
                    out[(size_t)i] = upTwo[c].processSample (in[i], 4);
                break;
            }
        }
    }

    for (int i = 0; i < n; ++i)
    {
        const auto s = (size_t)i;
        // Ramps advance once per sample, outside the channel loop: both channels get equal gains
        // and the fade keeps its 5 ms.
        const float base = baseRamp.getNextValue();
        float gains[4];
        for (size_t v = 0; v < 4; ++v)
            gains[v] = voiceRamps[v].getNextValue();
        for (size_t c = 0; c < 2; ++c)
        {
            float sum = base * dryCopy[c][s];
            for (size_t v = 0; v < 4; ++v)
                sum += gains[v] * voiceBuffers[v][c][s];
            channels[c][i] = sum;
        }
    }
}
} // namespace qs::dsp::pitchshift
