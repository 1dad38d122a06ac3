/*
 * Turns a sample's level into a gain in one chain: feedback blend, peak/RMS blend, attack/release
 * envelope, gain curve in dB, then hold. The envelope, the RMS ring, the held values and the
 * previous gain carry over between samples, so samples must come in order. prepare has to run when
 * the sample rate changes, since the window length and the time constants depend on it.
 */
#include "dsp/dynamics_eq/CompressorDetector.h"

#include "core/LevelConversions.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
// 10^(dB/20) by exp, exactly 0 at or below -100 dB.
float expDecibelsToGain (float dB)
{
    // The factor is ln(10) / 20, so -20 dB gives exp (-2.3026), about 0.1.
    return dB > -100.0f ? std::exp (dB * 0.11512925f) : 0.0f;
}
} // namespace

void CompressorDetector::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // A 3 ms window: 132 samples at 44100 Hz, while 192000 Hz would need 576 and is held to the
    // ring's 512.
    rmsLength = std::clamp ((int)(sampleRate * 0.003), 1, maxRmsWindow);
    // No real time is negative, so -1 forces both coefficients to be computed again for the new
    // rate.
    lastAttackMs = lastReleaseMs = -1.0f;
    reset();
}

void CompressorDetector::reset()
{
    envelope = 0.0f;
    previousLevel = 0.0f;
    holdCounter = 0;
    heldGain = 1.0f;
    heldEnvelope = 0.0f;
    releaseWeight = 0.0f;
    previousGain = 1.0f;
    rmsRing.fill (0.0f);
    rmsPosition = 0;
    rmsSum = 0.0f;
}

float CompressorDetector::timeConstant (double rate, float timeMs)
{
    if (timeMs < 0.001f)
        return 0.0f;
    // The distance to the target shrinks by exp (-2 pi), to about 0.2 %, within timeMs. 10 ms at
    // 48000 Hz gives about 0.987 per sample.
    return (float)std::exp (-2.0 * 3.141592653589793 * 1000.0 / (rate * (double)timeMs));
}

float CompressorDetector::gainReductionDb (float x, float threshold, float ratio, float knee)
{
    // With threshold -20, ratio 4 and knee 6 the slope is 0.75: a level of -10 is reduced by 7.5
    // dB and one of -20 by 9 / 12 * 0.75 = 0.5625 dB. At the knee's upper edge, -17, both formulas
    // give 2.25, so the curve has no step.
    const float slope = 1.0f - 1.0f / ratio;
    if (knee > 0.0f)
    {
        const float lo = threshold - knee * 0.5f;
        if (x < lo)
            return 0.0f;
        if (x <= threshold + knee * 0.5f)
            return (x - lo) * (x - lo) / (2.0f * knee) * slope;
        return slope * (x - threshold);
    }
    return x <= threshold ? 0.0f : slope * (x - threshold);
}

float CompressorDetector::autoMakeupDb (float threshold, float ratio, float knee)
{
    // Threshold -20, ratio 4 and knee 6 give 0.75 + 2.25 * 0.75 = 2.4375 dB.
    const float s = 1.0f - 1.0f / ratio;
    const float makeup =
        std::abs (threshold) * s * 0.05f + s * 6.0f * 0.5f * (1.0f - std::clamp (knee / 24.0f, 0.0f, 1.0f));
    return std::clamp (makeup, 0.0f, 24.0f);
}

float CompressorDetector::rmsStep (float d)
{
    const float squared = d * d;
    // The slot about to be overwritten holds the oldest square of the window, so the sum is
    // updated without a loop.
    rmsSum = rmsSum - rmsRing[(size_t)rmsPosition] + squared;
    rmsRing[(size_t)rmsPosition] = squared;
    if (++rmsPosition >= rmsLength)
    {
        // Recompute from the ring once per window so float drift cannot leave a false floor.
        rmsPosition = 0;
        float exact = 0.0f;
        for (int i = 0; i < rmsLength; ++i)
            exact += rmsRing[(size_t)i];
        rmsSum = exact;
    }
    return std::sqrt (std::max (rmsSum, 0.0f) / (float)rmsLength);
}

void CompressorDetector::updateConstants (float attackMs, float releaseMs)
{
    // Attack and release may move per sample (program release, auto attack); the exponentials
    // are only recomputed when a time actually changed.
    if (attackMs != lastAttackMs)
    {
        lastAttackMs = attackMs;
        attackCoef = timeConstant (sampleRate, attackMs);
    }
    if (releaseMs != lastReleaseMs)
    {
        lastReleaseMs = releaseMs;
        releaseCoef = timeConstant (sampleRate, releaseMs);
    }
}

float CompressorDetector::applyHold (float gain, float env, int holdSamples)
{
    // An equal or deeper reduction restarts the hold.
    if (gain <= heldGain)
    {
        holdCounter = holdSamples;
        heldGain = gain;
        heldEnvelope = env;
        return gain;
    }
    if (holdCounter > 0)
    {
        // The envelope is put back while holding, so the release later starts from the held level
        // and not from one that decayed unseen.
        envelope = heldEnvelope;
        --holdCounter;
        return heldGain;
    }
    heldGain = gain;
    heldEnvelope = env;
    return gain;
}

float CompressorDetector::processSample (float x, float thresholdDb, float ratio, float kneeDb,
                                         const CompressorDetectorSettings& s)
{
    const float a = s.feedbackBlend;
    // Feedback uses the gain of the sample before: with a blend of 1, x = 0.5 and a previous gain
    // of 0.5 the detector sees 0.25.
    const float d = std::abs (x * previousGain * a + (1.0f - a) * x);
    const float rms = rmsStep (d);
    const float e = s.rmsBlend * rms + (1.0f - s.rmsBlend) * d;

    float release = s.releaseMs;
    if (s.programRelease)
    {
        if (!(thresholdDb == programThresholdDb))
        {
            programThresholdDb = thresholdDb;
            programThresholdGain = expDecibelsToGain (thresholdDb);
        }
        const float thresholdGain = programThresholdGain;
        const float fs = (float)sampleRate;
        // The weight needs one second above the threshold to reach 1 and two seconds below it to
        // return to 0. At 0.5 a release of 100 ms becomes 50 + 250 = 300 ms.
        releaseWeight = e > thresholdGain ? std::min (1.0f, releaseWeight + 1.0f / fs)
                                          : std::max (0.0f, releaseWeight - 0.5f / fs);
        release = (1.0f - releaseWeight) * s.releaseMs + 5.0f * s.releaseMs * releaseWeight;
    }

    float attack = s.attackMs;
    if (s.autoAttack && e - previousLevel > 0.01f)
        attack = 0.3f * s.attackMs;
    previousLevel = e;

    updateConstants (attack, release);
    const float coef = e > envelope ? attackCoef : releaseCoef;
    envelope = e + coef * (envelope - e);

    // The bias of -100 dB keeps the logarithm away from zero during silence.
    const float biased = envelope + 0.00001f;
    const float levelDb = gainToDecibels (biased);

    const float reduction = gainReductionDb (levelDb, thresholdDb, ratio, kneeDb);
    float gain = reduction > 0.0f ? expDecibelsToGain (-reduction) : 1.0f;
    gain = applyHold (gain, envelope, s.holdSamples);
    // Stored after the hold, so feedback sees the gain that is really applied.
    previousGain = gain;
    return gain;
}
} // namespace qs::dsp
