#pragma once

#include <array>
#include <cstddef>
#include <limits>

namespace qs::dsp
{
// Fourth-order high-pass, fourth-order low-pass (two state-variable sections each, sharing one
// resonance) and a peaking band, for up to two channels.
class ToneFilterSections
{
public:
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void reset();

    // Cutoffs are limited to 0.49 of the sample rate so the sections stay stable at low rates.
    // Both setters return at once when their inputs equal the previous call's.
    void setHighLow (float highPassHz, float lowPassHz, float q);
    void setMidPeak (float frequencyHz, float q, float gainDb);

    // Runs the high-pass, low-pass and peak stages over a chunk of every channel, then flushes
    // tiny section states.
    void processChunk (float* const* channels, int numChannels, int numSamples);
    // One sample of channel 0, without flushing.
    float processSample (float x) noexcept
    {
        x = hp2.process (0, hp1.process (0, x, true), true);
        x = lp2.process (0, lp1.process (0, x, false), false);
        return peakSample (0, x);
    }

    struct PeakCoefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };
    const PeakCoefficients& getPeakCoefficients() const { return peak; }
    float getHighPassCutoff() const { return hp1.cutoff; }
    float getLowPassCutoff() const { return lp1.cutoff; }

private:
    // Topology-preserving state-variable section (the same arithmetic as JUCE's
    // StateVariableTPTFilter, kept inline because it runs per sample).
    struct Section
    {
        void set (float cutoffHz, float resonance, double sampleRate) noexcept;
        void reset() noexcept;
        void flushTinyStates() noexcept;
        inline float process (int channel, float x, bool highPass) noexcept
        {
            auto& a = s1[(std::size_t)channel];
            auto& b = s2[(std::size_t)channel];
            const float yHP = h * (x - a * (g + r2) - b);
            const float yBP = yHP * g + a;
            a = yHP * g + yBP;
            const float yLP = yBP * g + b;
            b = yBP * g + yLP;
            return highPass ? yHP : yLP;
        }

        float g = 0.0f, r2 = 1.0f, h = 1.0f, cutoff = 1000.0f;
        std::array<float, maxChannels> s1{}, s2{};
    };

    float limitCutoff (float hz) const;
    float peakSample (int ch, float x) noexcept
    {
        const float y = peak.b0 * x + z1[(std::size_t)ch];
        z1[(std::size_t)ch] = peak.b1 * x - peak.a1 * y + z2[(std::size_t)ch];
        z2[(std::size_t)ch] = peak.b2 * x - peak.a2 * y;
        return y;
    }

    Section hp1, hp2, lp1, lp2;
    PeakCoefficients peak;
    // Inputs of the last design; NaN (never equal) forces the next one.
    static constexpr float unset = std::numeric_limits<float>::quiet_NaN();
    std::array<float, 3> highLowInputs{unset, unset, unset}, midPeakInputs{unset, unset, unset};
    std::array<float, maxChannels> z1{}, z2{};
    double sampleRate = 44100.0;

public:
    // Channel 0 run one sample at a time (processSample's arithmetic) with coefficients and states
    // held in locals, for loops that write memory the compiler cannot tell apart from the states;
    // store() puts the states back. The design must not change while it runs.
    class Channel0Run
    {
    public:
        explicit Channel0Run (ToneFilterSections& s) noexcept
            : owner (s), hp1 (s.hp1), hp2 (s.hp2), lp1 (s.lp1), lp2 (s.lp2), peak (s.peak), z1 (s.z1[0]),
              z2 (s.z2[0])
        {
        }

        float process (float x) noexcept
        {
            x = hp2.process (hp1.process (x, true), true);
            x = lp2.process (lp1.process (x, false), false);
            const float y = peak.b0 * x + z1;
            z1 = peak.b1 * x - peak.a1 * y + z2;
            z2 = peak.b2 * x - peak.a2 * y;
            return y;
        }

        void store() noexcept
        {
            hp1.store (owner.hp1);
            hp2.store (owner.hp2);
            lp1.store (owner.lp1);
            lp2.store (owner.lp2);
            owner.z1[0] = z1;
            owner.z2[0] = z2;
        }

    private:
        struct Local
        {
            explicit Local (const Section& s) noexcept
                : g (s.g), gr (s.g + s.r2), h (s.h), a (s.s1[0]), b (s.s2[0])
            {
            }
            float process (float x, bool highPass) noexcept
            {
                const float yHP = h * (x - a * gr - b);
                const float yBP = yHP * g + a;
                a = yHP * g + yBP;
                const float yLP = yBP * g + b;
                b = yBP * g + yLP;
                return highPass ? yHP : yLP;
            }
            void store (Section& s) const noexcept
            {
                s.s1[0] = a;
                s.s2[0] = b;
            }
            float g, gr, h, a, b;
        };

        ToneFilterSections& owner;
        Local hp1, hp2, lp1, lp2;
        PeakCoefficients peak;
        float z1, z2;
    };

    // Channel 0 of two filters (a left and a right one) side by side in the lanes of one vector,
    // lane by lane the arithmetic of Channel0Run; store() puts both filters' states back.
    class PairRun
    {
    public:
        using Lanes = float __attribute__ ((vector_size (16)));

        PairRun (ToneFilterSections& l, ToneFilterSections& r) noexcept
            : left (l), right (r), hp1 (l.hp1, r.hp1), hp2 (l.hp2, r.hp2), lp1 (l.lp1, r.lp1),
              lp2 (l.lp2, r.lp2), b0 (lanes (l.peak.b0, r.peak.b0)), b1 (lanes (l.peak.b1, r.peak.b1)),
              b2 (lanes (l.peak.b2, r.peak.b2)), a1 (lanes (l.peak.a1, r.peak.a1)),
              a2 (lanes (l.peak.a2, r.peak.a2)), z1 (lanes (l.z1[0], r.z1[0])), z2 (lanes (l.z2[0], r.z2[0]))
        {
        }

        // Both lanes filtered; their inputs must be finite.
        Lanes process (Lanes x) noexcept
        {
            x = hp2.process (hp1.process (x, true), true);
            x = lp2.process (lp1.process (x, false), false);
            const Lanes y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }

        void store() noexcept
        {
            hp1.store (left.hp1, right.hp1);
            hp2.store (left.hp2, right.hp2);
            lp1.store (left.lp1, right.lp1);
            lp2.store (left.lp2, right.lp2);
            left.z1[0] = z1[0];
            right.z1[0] = z1[1];
            left.z2[0] = z2[0];
            right.z2[0] = z2[1];
        }

        // Takes the states back from both filters after they ran on their own.
        void reload() noexcept
        {
            hp1.load (left.hp1, right.hp1);
            hp2.load (left.hp2, right.hp2);
            lp1.load (left.lp1, right.lp1);
            lp2.load (left.lp2, right.lp2);
            z1 = lanes (left.z1[0], right.z1[0]);
            z2 = lanes (left.z2[0], right.z2[0]);
        }

        static Lanes lanes (float l, float r) noexcept { return Lanes{l, r, 0.0f, 0.0f}; }

    private:
        struct Local
        {
            Local (const Section& l, const Section& r) noexcept
                : g (lanes (l.g, r.g)), gr (lanes (l.g + l.r2, r.g + r.r2)), h (lanes (l.h, r.h)),
                  a (lanes (l.s1[0], r.s1[0])), b (lanes (l.s2[0], r.s2[0]))
            {
            }
            Lanes process (Lanes x, bool highPass) noexcept
            {
                const Lanes yHP = h * (x - a * gr - b);
                const Lanes yBP = yHP * g + a;
                a = yHP * g + yBP;
                const Lanes yLP = yBP * g + b;
                b = yBP * g + yLP;
                return highPass ? yHP : yLP;
            }
            void load (const Section& l, const Section& r) noexcept
            {
                a = lanes (l.s1[0], r.s1[0]);
                b = lanes (l.s2[0], r.s2[0]);
            }
            void store (Section& l, Section& r) const noexcept
            {
                l.s1[0] = a[0];
                r.s1[0] = a[1];
                l.s2[0] = b[0];
                r.s2[0] = b[1];
            }
            Lanes g, gr, h, a, b;
        };

        ToneFilterSections &left, &right;
        Local hp1, hp2, lp1, lp2;
        Lanes b0, b1, b2, a1, a2, z1, z2;
    };
};
} // namespace qs::dsp
