#pragma once

#include "core/SampleGuards.h"
#include "dsp/core/EffectBase.h"
#include "dsp/dynamics_eq/ToneFilterSections.h"

#include <utility>

namespace qs::dsp
{
// Tone filter: 24 dB/octave high-pass and low-pass and one peaking band sharing one resonance.
// The chain's filter slots bind it to the tree; the delay and the reverb embed it unbound, write
// the reader targets themselves and switch it on through enableFade.enabled.
class HpLpFilter : public EffectBase
{
public:
    static constexpr int chunkWhileMoving = 32;

    HpLpFilter();
    ~HpLpFilter() override;

    using EffectBase::prepare;
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    // One sample of channel 0 without the on/off crossfade, for a feedback path.
    float processSample (float x) noexcept;
    // For a feedback path run sample by sample: true when no reader moves during the coming block;
    // the sections then hold the readers' design and processSteadySample may stand in for
    // processSample for the whole block.
    bool beginSteadyRun() noexcept;
    float processSteadySample (float x) noexcept
    {
        if (!enableFade.enabled.load (std::memory_order_relaxed))
            return x;
        if (isNonFinite (x))
            return 0.0f;
        return sections.processSample (x);
    }

    // processSteadySample over a run of samples after beginSteadyRun answered true, with the
    // on/off switch read once and the filter's states in locals; finish() stores them back.
    class SteadyRun
    {
    public:
        explicit SteadyRun (HpLpFilter& f) noexcept
            : on (f.enableFade.enabled.load (std::memory_order_relaxed)), run (f.sections)
        {
        }
        float process (float x) noexcept
        {
            if (!on)
                return x;
            if (isNonFinite (x))
                return 0.0f;
            return run.process (x);
        }
        void finish() noexcept { run.store(); }

    private:
        bool on;
        ToneFilterSections::Channel0Run run;
    };

    // A left and a right filter's SteadyRun in one, both on: the two channels side by side.
    class SteadyPairRun
    {
    public:
        SteadyPairRun (HpLpFilter& l, HpLpFilter& r) noexcept
            : left (l), right (r), run (l.sections, r.sections)
        {
        }
        static bool bothOn (const HpLpFilter& l, const HpLpFilter& r) noexcept
        {
            return l.enableFade.enabled.load (std::memory_order_relaxed) &&
                   r.enableFade.enabled.load (std::memory_order_relaxed);
        }
        std::pair<float, float> process (float l, float r) noexcept
        {
            if (isNonFinite (l) || isNonFinite (r))
            {
                // A non-finite input gives 0 and leaves its channel's states alone.
                run.store();
                const float yl = isNonFinite (l) ? 0.0f : left.sections.processSample (l);
                const float yr = isNonFinite (r) ? 0.0f : right.sections.processSample (r);
                run.reload();
                return {yl, yr};
            }
            const auto y = run.process (ToneFilterSections::PairRun::lanes (l, r));
            return {y[0], y[1]};
        }
        void finish() noexcept { run.store(); }

    private:
        HpLpFilter &left, &right;
        ToneFilterSections::PairRun run;
    };

    qs::core::SmoothedParameterValue hpfFreq{20.0f}, lpfFreq{20000.0f}, filterQ{0.707f}, midFreq{1000.0f},
        midGain{0.0f};

private:
    void prepareEffect (double sampleRate, int maximumBlockSize) override;
    void resetEffect() noexcept override;
    void processEffect (float* left, float* right, int numSamples) noexcept override;
    bool anyReaderMoving() const noexcept;

    ToneFilterSections sections;
    int channelCount = 2;
};
} // namespace qs::dsp
