/*
 * Feeds the same noise to one interleaved oversampler and to four two-channel JUCE ones, and
 * compares them after the way up and again after the way down. The filters keep their state from
 * block to block, so the noise runs on through blocks of uneven length instead of starting anew.
 */
#include "dsp/dynamics_eq/BandOversampler.h"
#include "support/SignalTools.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using qs::dsp::BandOversampler;

// Eight signals side by side must come out of every factor exactly as four two-channel framework
// oversamplers of the same design give them, up and, after shaping in between, down again.
TEST (BandOversampler, MatchesTheFrameworkOversamplerSampleForSampleAtEveryFactor)
{
    constexpr int lanes = BandOversampler::lanes;
    constexpr int maximumBlock = 128;
    // None exceeds maximumBlock, and their sum of 330 stays within the 400 samples of noise made
    // per lane.
    const int blocks[] = {64, 37, 128, 1, 100};
    for (int stages = 0; stages <= BandOversampler::maxStages; ++stages)
    {
        BandOversampler ours;
        ours.prepare (stages, maximumBlock);
        std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, lanes / 2> theirs;
        for (auto& o : theirs)
        {
            o = std::make_unique<juce::dsp::Oversampling<float>> (
                2, (size_t)stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
            o->initProcessing (maximumBlock);
        }
        EXPECT_FLOAT_EQ (ours.getLatencyInSamples(), theirs[0]->getLatencyInSamples()) << stages;
        EXPECT_EQ (ours.getFactor(), (int)theirs[0]->getOversamplingFactor()) << stages;

        std::vector<std::vector<float>> signals;
        // Each lane has its own seed and level, so lanes that got mixed up would show as a
        // difference.
        for (int lane = 0; lane < lanes; ++lane)
            signals.push_back (qs::test::makeNoise (400, 0.2f + 0.1f * (float)lane, (unsigned)lane + 1));
        std::vector<float> frames ((size_t)(maximumBlock * lanes));
        juce::AudioBuffer<float> planar (lanes, maximumBlock);
        int start = 0;
        float worstUp = 0.0f, worstDown = 0.0f;
        for (const int n : blocks)
        {
            for (int i = 0; i < n; ++i)
                for (int lane = 0; lane < lanes; ++lane)
                {
                    // Frames are interleaved: with 8 lanes, lane 3 of frame 2 sits at 2 * 8 + 3 =
                    // 19.
                    frames[(size_t)(i * lanes + lane)] = signals[(size_t)lane][(size_t)(start + i)];
                    planar.setSample (lane, i, signals[(size_t)lane][(size_t)(start + i)]);
                }
            float* up = ours.processUp (frames.data(), n);
            const int upCount = n * ours.getFactor();
            for (int pair = 0; pair < lanes / 2; ++pair)
            {
                float* channels[2] = {planar.getWritePointer (2 * pair),
                                      planar.getWritePointer (2 * pair + 1)};
                juce::dsp::AudioBlock<float> block (channels, 2, (size_t)n);
                auto theirUp = theirs[(size_t)pair]->processSamplesUp (block);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < upCount; ++i)
                    {
                        float& mine = up[i * lanes + 2 * pair + c];
                        float& other = theirUp.getChannelPointer ((size_t)c)[i];
                        worstUp = std::max (worstUp, std::abs (mine - other));
                        // Both sides get the shaped value of the same sample, so a difference on
                        // the way up cannot leak into the comparison on the way down. It is
                        // written in place because processDown is given no pointer to the raised
                        // signal.
                        mine = other = std::tanh (3.0f * other);
                    }
                // Writes the result back into planar, since block only points at its channels.
                theirs[(size_t)pair]->processSamplesDown (block);
            }
            ours.processDown (frames.data(), n);
            for (int i = 0; i < n; ++i)
                for (int lane = 0; lane < lanes; ++lane)
                    worstDown = std::max (worstDown, std::abs (frames[(size_t)(i * lanes + lane)] -
                                                               planar.getSample (lane, i)));
            start += n;
        }
        // The worst difference must be exactly 0, so even a last-bit change in the order of the
        // arithmetic can fail here.
        EXPECT_EQ (worstUp, 0.0f) << "stages " << stages;
        EXPECT_EQ (worstDown, 0.0f) << "stages " << stages;
    }
}
