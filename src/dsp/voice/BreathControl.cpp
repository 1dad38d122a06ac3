/*
 * Scores the mono sum for breaths once per analysis hop and fades a decibel reduction in and out
 * on both channels. processEffect cuts the block at hop boundaries: processSamples sums the
 * energies of a run while applying the present gain, then analyseFrame turns the sums into a
 * breath score and steps a four-state detector. The detector steers the audio through two shared
 * values, reductionTarget for the depth and gateWeight for the share of it in force. The audio is
 * not delayed, so a decision acts on the samples after its hop.
 */
#include "dsp/voice/BreathControl.h"

#include "dsp/core/BiquadDesigns.h"
#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;

// Expects x within 0 to 1, which the callers ensure by clamping first; 0.25 gives 0.0625 * 2.5 =
// 0.156.
float smoothstep (float x) noexcept
{
    return x * x * (3.0f - 2.0f * x);
}

// 10 log10 of a mean power, floored at -120 dB.
float meanPowerDb (double sum, double count) noexcept
{
    if (count < 1.0)
        return -120.0f;
    const double mean = sum / count;
    // The comparison keeps zero away from the logarithm, and a NaN mean fails it too, so both come
    // out as -120.
    return mean > 1.0e-12 ? std::max (-120.0f, (float)(10.0 * std::log10 (mean))) : -120.0f;
}
} // namespace

BreathControl::BreathControl() : EffectBase ("breath")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;

    addEnabledSwitch();
    addChoice ("Mode", mode, 0, 1);
    toneIndex = addChoice ("Tone", tone, 0, 1);
    listenIndex = addChoice ("Listen", listen, 0, 2);
    addContinuous ("Reduction", reductionDb, -40.0f, 0.0f);
    addContinuous ("Target", targetDb, -50.0f, -10.0f);
    addContinuous ("Sensitivity", sensitivity, 0.0f, 1.0f);
    addValue ("Boundary", boundary);
    addValue ("MinLength", minLengthMs);
    addValue ("Hold", holdMs);
    addValue ("FadeIn", fadeInMs);
    addValue ("FadeOut", fadeOutMs);
    addValue ("Adapt", adapt);
    readUnderSharedPrefix (addChoice ("Range", range, 0, 2));
    readUnderSharedPrefix (addChoice ("Detector", detector, 0, 1));
}

BreathControl::~BreathControl()
{
    // Has to happen here, because the parameter members are destroyed before the base destructor
    // runs.
    detachFromState();
}

void BreathControl::parameterStored (int index, float)
{
    // Switching what is heard happens inside a dip to dry and back.
    if ((index == toneIndex || index == listenIndex) && !isAttaching())
        enableFade.restartRequested.store (true);
}

void BreathControl::prepareEffect (double newRate, int maximumBlockSize)
{
    // The floor also keeps 0.45 * fs at 3600 or more, so the clamp in setBoundary has its limits
    // in order.
    fs = std::max (newRate, 8000.0);
    analysis.prepare (fs);

    // Six equal ratios of about 1.73 lead from 300 Hz to 8000 Hz, and q (about 1.8) makes
    // neighbouring bands meet at their edges. At low rates the upper centres are held at 0.45 *
    // fs.
    const double r = std::pow (80.0 / 3.0, 1.0 / 6.0);
    const double q = std::sqrt (r) / (r - 1.0);
    for (int j = 0; j < numBands; ++j)
    {
        const double centre = std::min (0.45 * fs, 300.0 * std::pow (r, (double)j));
        bandCentres[(size_t)j] = (float)centre;
        setBandPass (bandFilters[(size_t)j], std::clamp (centre, 10.0, 0.45 * fs), q, fs);
    }
    const double hop = 64.0 * analysis.getDecimation() / analysis.getSampleRate();
    // As many hops as fit about 20 ms: a 5 ms hop gives 4 slots. The upper limit is the fixed size
    // of the ring.
    ringLength = std::clamp ((int)std::nearbyint (0.02 / hop), 1, maxRingFrames);
    smoothingCoefficient = (float)onePoleCoefficient (0.01, fs);
    toneCoefficient = (float)(1.0 - std::exp (-2.0 * pi * 2000.0 / fs));
    // A negative value forces a new design, as the old coefficients belong to the previous rate
    // even if the boundary has not moved.
    designedBoundary = -1.0f;
    setBoundary();
    mono.prepare (maximumBlockSize);
}

void BreathControl::resetEffect() noexcept
{
    analysis.reset();
    for (auto& f : boundaryHighPass)
        f.reset();
    for (auto& f : bandFilters)
        f.reset();
    frame = {};
    ring.fill (FrameSums{});
    ringIndex = 0;
    voiceLevel = noiseFloor = breathReference = -120.0f;
    // Counts as no recent voice, so a breath right after a reset is not held to the doubled
    // minimum length in analyseFrame.
    timeSinceVoice = 1000.0f;
    previousVoiced = false;
    detectorState = idle;
    stateTimer = releaseTimer = 0.0f;
    reductionTarget = smoothedReduction = 0.0f;
    gateWeight = rampStart = rampTarget = 0.0f;
    rampLength = rampProgress = 0;
    learnedShape.fill (0.0f);
    learnedCount = 0;
    toneState.fill (0.0f);
    reductionMeterDb = blockDeepest = 0.0f;
}

void BreathControl::setBoundary() noexcept
{
    const float f = std::clamp (boundary.load (std::memory_order_relaxed), 1000.0f, (float)(0.45 * fs));
    // This runs at every hop, so changes under half a hertz are not worth a redesign.
    if (designedBoundary >= 0.0f && std::abs (f - designedBoundary) < 0.5f)
        return;
    for (auto& section : boundaryHighPass)
        setHighPass (section, f, 0.7071, fs);
    designedBoundary = f;
}

int BreathControl::samplesFor (float milliseconds) const noexcept
{
    return std::max (0, (int)std::nearbyint (milliseconds * 0.001 * fs));
}

void BreathControl::rampTo (float value, int lengthSamples) noexcept
{
    // Also taken when the gate already sits at the value; clearing the ramp stops an older one
    // from carrying it away again.
    if (lengthSamples <= 0 || gateWeight == value)
    {
        gateWeight = rampStart = rampTarget = value;
        rampLength = rampProgress = 0;
        return;
    }
    // Starting from the present weight lets a fade be reversed halfway without a jump.
    rampStart = gateWeight;
    rampTarget = value;
    rampLength = lengthSamples;
    rampProgress = 0;
}

void BreathControl::processEffect (float* left, float* right, int numSamples) noexcept
{
    int n = numSamples;
    right = mono.rightFor (left, right, n);
    blockDeepest = 0.0f;
    for (int done = 0; done < n;)
    {
        const int run = std::min (n - done, analysis.samplesUntilHop());
        // The analysis must read the run before processSamples overwrites it in place, or the
        // detector would hear its own reduction.
        const bool hop = analysis.process (left + done, right + done, run);
        processSamples (left, right, done, run);
        if (hop)
            analyseFrame();
        done += run;
    }
    reductionMeterDb = blockDeepest;
}

void BreathControl::processSamples (float* left, float* right, int start, int numSamples) noexcept
{
    const bool highOnly = tone.load (std::memory_order_relaxed) == 1;
    const int listenMode = listen.load (std::memory_order_relaxed);
    float* channels[2] = {left, right};

    for (int i = start; i < start + numSamples; ++i)
    {
        const float m = (left[i] + right[i]) * 0.5f;
        frame.total += (double)m * m;
        const float h = boundaryHighPass[1].process (boundaryHighPass[0].process (m));
        frame.high += (double)h * h;
        for (int j = 0; j < numBands; ++j)
        {
            const float b = bandFilters[(size_t)j].process (m);
            frame.bands[(size_t)j] += (double)b * b;
        }
        ++frame.count;

        if (rampProgress < rampLength)
        {
            // The last step assigns the target itself, so no rounding is left over; before that a
            // raised cosine is followed, which is halfway at half the length.
            if (++rampProgress == rampLength)
                gateWeight = rampTarget;
            else
                gateWeight = rampStart + (rampTarget - rampStart) * 0.5f *
                                             (1.0f - (float)std::cos (pi * rampProgress / rampLength));
        }

        smoothedReduction += (reductionTarget - smoothedReduction) * smoothingCoefficient;
        // The weight scales decibels, not gain: a reduction of -12 dB at a weight of 1/3 applies
        // -4 dB.
        const float applied = smoothedReduction * gateWeight;
        blockDeepest = std::min (blockDeepest, applied);
        const float g =
            applied >= 0.0f ? 1.0f : (applied > -200.0f ? std::pow (10.0f, applied / 20.0f) : 0.0f);

        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = channels[ch][i];
            auto& lp = toneState[(size_t)ch];
            // Runs in both tone modes, so the low-pass state is current when the tone is switched.
            lp += (x - lp) * toneCoefficient;
            // With highOnly this equals lp + g * (x - lp): the part below roughly 2 kHz passes and
            // the rest is reduced.
            const float y = highOnly ? g * x + (1.0f - g) * lp : g * x;
            channels[ch][i] = listenMode == 1 ? gateWeight * x : (listenMode == 2 ? x - y : y);
        }
    }
}

void BreathControl::analyseFrame() noexcept
{
    const float hop = (float)(64.0 * analysis.getDecimation() / analysis.getSampleRate());
    analysis.range = std::clamp (range.load (std::memory_order_relaxed), 0, 2);
    analysis.detector = std::clamp (detector.load (std::memory_order_relaxed), 0, 1);
    analysis.analyse();
    const bool voiced = analysis.voiced;
    setBoundary();

    // w covers this hop alone and reacts fast, whereas v below averages the whole ring and is
    // steadier.
    const float w = meanPowerDb (frame.total, frame.count);
    ring[(size_t)ringIndex] = frame;
    ringIndex = (ringIndex + 1) % ringLength;
    frame = {};

    FrameSums all;
    // Summing afresh keeps rounding errors from building up. Slots still empty after a reset add
    // neither energy nor count, so they don't dilute the mean.
    for (int k = 0; k < ringLength; ++k)
    {
        const auto& slot = ring[(size_t)k];
        all.total += slot.total;
        all.high += slot.high;
        for (int j = 0; j < numBands; ++j)
            all.bands[(size_t)j] += slot.bands[(size_t)j];
        all.count += slot.count;
    }
    const auto count = (double)all.count;
    const float v = meanPowerDb (all.total, count);

    float unvoicedness = 1.0f;
    if (voiced)
    {
        // Follows a louder voice at once and sinks by 3 dB a second, so the reference survives the
        // pauses in which breaths occur.
        voiceLevel = std::max (v, std::max (voiceLevel - 3.0f * hop, -120.0f));
        unvoicedness = 1.0f - std::clamp (analysis.clarity, 0.0f, 1.0f);
    }
    else
    {
        voiceLevel = std::max (voiceLevel - 3.0f * hop, -120.0f);
        // Moves in unvoiced frames only, falling by up to 30 dB a second but rising by 2, so a
        // short breath hardly lifts the floor.
        noiseFloor =
            noiseFloor > v ? std::max (v, noiseFloor - 30.0f * hop) : std::min (v, noiseFloor + 2.0f * hop);
    }

    const bool audible = count >= 1.0 && all.total / count > 1.0e-12;
    const float highRatio = audible ? std::clamp ((float)(all.high / all.total), 0.0f, 1.0f) : 0.0f;

    std::array<double, numBands> spectrum{};
    std::array<float, numBands> shape{};
    double meanDb = 0.0, meanLog = 0.0, mean = 0.0;
    for (int j = 0; j < numBands; ++j)
    {
        const double power = count >= 1.0 ? all.bands[(size_t)j] / count : 0.0;
        // Band width grows with the centre, so the division gives a density in which white noise
        // is flat. The tiny offset keeps the logarithms finite in silence.
        spectrum[(size_t)j] = power / bandCentres[(size_t)j] + 1.0e-20;
        meanDb += 10.0 * std::log10 (spectrum[(size_t)j]);
        meanLog += std::log (spectrum[(size_t)j]);
        mean += spectrum[(size_t)j];
    }
    meanDb /= numBands;
    meanLog /= numBands;
    mean /= numBands;
    for (int j = 0; j < numBands; ++j)
        shape[(size_t)j] = (float)(10.0 * std::log10 (spectrum[(size_t)j]) - meanDb);

    // The geometric over the arithmetic mean is 1 for a flat spectrum. Ratios from 0.25 to 0.5 are
    // stretched to 0 to 1, so 0.4 gives 0.6.
    const float flatness = std::clamp ((float)((std::exp (meanLog) / mean - 0.25) * 4.0), 0.0f, 1.0f);
    float likeness = smoothstep (flatness);
    if (learnedCount > 0)
    {
        const float dot = std::inner_product (shape.begin(), shape.end(), learnedShape.begin(), 0.0f);
        const float a2 = std::inner_product (shape.begin(), shape.end(), shape.begin(), 0.0f);
        const float b2 =
            std::inner_product (learnedShape.begin(), learnedShape.end(), learnedShape.begin(), 0.0f);
        const float similarity = (a2 <= 1.0e-9f || b2 <= 1.0e-9f) ? 0.0f : dot / std::sqrt (a2 * b2);
        // A similarity of 0.5 changes nothing; with adapt at 0.3 a perfect match adds 0.3 and no
        // match takes 0.3 away. The influence grows over the first 40 learned frames.
        likeness = std::clamp (likeness + (2.0f * std::clamp (similarity, 0.0f, 1.0f) - 1.0f) *
                                              std::min ((float)learnedCount / 40.0f, 1.0f) *
                                              std::clamp (adapt.load (std::memory_order_relaxed), 0.0f, 1.0f),
                               0.0f, 1.0f);
    }

    const float s = std::clamp (sensitivity.applyModulation (sensitivity.target), 0.0f, 1.0f);
    // Zero up to 6 dB below the voice, one from 15 dB below.
    const float belowVoice = smoothstep (std::clamp ((voiceLevel - v - 6.0f) / 9.0f, 0.0f, 1.0f));
    const float aboveFloor = v > noiseFloor + 6.0f ? 1.0f : 0.0f;
    // Rises from a high share of 0.45 to 0.70 and lowers the score, which keeps sibilants from
    // passing as breaths.
    const float bright = smoothstep (std::clamp ((highRatio - 0.45f) * 4.0f, 0.0f, 1.0f));
    // As a product, one failed condition vetoes the breath. Sensitivity caps the score: at 0.25 it
    // can't exceed 0.5, short of the 0.6 needed to start.
    const float p = std::clamp (
        2.0f * s * belowVoice * aboveFloor * unvoicedness * likeness * (1.0f - bright), 0.0f, 1.0f);

    // Voicing counts only at its start, so previousVoiced must still hold the last frame here.
    const bool abort = detectorState != idle && ((voiced && !previousVoiced) || w > breathReference + 12.0f);
    const int fadeIn = samplesFor (fadeInMs.load (std::memory_order_relaxed));
    const int fadeOut = samplesFor (fadeOutMs.load (std::memory_order_relaxed));
    const auto enter = [this] (int state)
    {
        detectorState = state;
        stateTimer = releaseTimer = 0.0f;
    };

    if (detectorState != idle)
        stateTimer += hop;
    switch (detectorState)
    {
    case idle:
        if (p > 0.6f)
        {
            minimumLength = std::max (minLengthMs.load (std::memory_order_relaxed), 0.0f) * 0.001f;
            // Close after the voice a longer proof is asked for: 60 ms becomes 120 ms.
            if (timeSinceVoice <= 0.08f)
                minimumLength *= 2.0f;
            enter (onset);
            breathReference = v;
            // A third of the reduction fades in while the breath is still unconfirmed, which
            // leaves less to do on confirmation and little to undo on a false start.
            rampTo (1.0f / 3.0f, std::max (1, (int)std::nearbyint (minimumLength * fs)));
        }
        break;
    case onset:
        // Starting needs more than 0.6 but staying only 0.4, so a score wavering between them
        // doesn't toggle the state.
        if (abort || p < 0.4f)
        {
            enter (idle);
            rampTo (0.0f, fadeOut);
        }
        else if (stateTimer >= minimumLength)
        {
            enter (breath);
            rampTo (1.0f, fadeIn);
        }
        break;
    case breath:
        if (abort)
        {
            enter (idle);
            rampTo (0.0f, fadeOut);
        }
        else if (p < 0.4f)
        {
            // The score must stay low for 15 ms in a row; one better frame clears the timer.
            releaseTimer += hop;
            if (releaseTimer >= 0.015f)
                enter (release);
        }
        else
        {
            releaseTimer = 0.0f;
        }
        break;
    // In release the gate keeps its course through the hold time, and a score above 0.6 returns to
    // breath.
    default:
        if (abort)
        {
            enter (idle);
            rampTo (0.0f, fadeOut);
        }
        else if (p > 0.6f)
        {
            enter (breath);
            rampTo (1.0f, fadeIn);
        }
        else if (stateTimer >= std::max (holdMs.load (std::memory_order_relaxed), 0.0f) * 0.001f)
        {
            enter (idle);
            rampTo (0.0f, fadeOut);
        }
        break;
    }

    if (detectorState != idle)
        breathReference += (w - breathReference) * (1.0f - std::exp (-hop / 0.05f));

    // In the relative mode a voice at -20, a breath at -35 and a target of -30 give -30 - 20 + 35
    // = -15 dB. Once idle the last value stays, so the fade-out doesn't change depth midway.
    if (mode.load (std::memory_order_relaxed) == 1)
        reductionTarget = std::min (reductionDb.applyModulation (reductionDb.target), 0.0f);
    else if (detectorState != idle)
        reductionTarget = std::clamp (
            targetDb.applyModulation (targetDb.target) + voiceLevel - breathReference, -60.0f, 0.0f);

    if (detectorState == breath && p > 0.6f)
    {
        // A plain running mean up to 400 frames; from then on each new frame weighs 1/400, so the
        // shape can still drift.
        learnedCount = std::min (learnedCount + 1, 400);
        for (int j = 0; j < numBands; ++j)
            learnedShape[(size_t)j] += (shape[(size_t)j] - learnedShape[(size_t)j]) / (float)learnedCount;
    }

    // Updated after the switch, which compares the time up to the previous frame.
    timeSinceVoice = voiced ? 0.0f : std::min (timeSinceVoice + hop, 1000.0f);
    previousVoiced = voiced;
}
} // namespace qs::dsp
