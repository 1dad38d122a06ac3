/*
 * Turns down sibilants with one gain for both channels, computed from a side chain above the split
 * frequency. processEffect divides the block so that updateControl runs every controlPeriod
 * samples and the voice analysis at its hops. updateControl refreshes the filter designs, the
 * tracked voice level and the sibilance decision; processSamples turns these into a smoothed
 * reduction and applies it to audio read back from a delay ring. Detection sees the undelayed
 * input, so with lookahead the gain starts to fall before the sibilant leaves the ring.
 * prepareEffect must have sized the rings before audio is processed.
 */
#include "dsp/voice/DeEsser.h"

#include "core/SampleGuards.h"
#include "dsp/core/BiquadDesigns.h"
#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double butterworthQ = 0.7071067811865476;

inline bool finite (float v) noexcept
{
    return !isNonFinite (v);
}
} // namespace

DeEsser::DeEsser() : EffectBase ("deess")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;

    enabledIndex = addEnabledSwitch();
    addChoice ("Mode", mode, 0, 2);
    addChoice ("Reduction", reduction, 0, 3);
    addChoice ("Listen", listen, 0, 2);
    addContinuous ("Frequency", frequency, 2000.0f, 16000.0f);
    addContinuous ("HighCut", highCut, 4000.0f, 20000.0f);
    addContinuous ("Threshold", threshold, -60.0f, 20.0f);
    addContinuous ("Ratio", ratio, 1.5f, 20.0f);
    addValue ("Knee", knee);
    addContinuous ("Range", range, 0.0f, 24.0f);
    addValue ("Attack", attack);
    addValue ("Hold", hold);
    addValue ("Release", release);
    lookaheadIndex = addValue ("Lookahead", lookahead);
    addContinuous ("Sensitivity", sensitivity, 0.0f, 1.0f);
    addContinuous ("Mix", mix, 0.0f, 1.0f);
}

DeEsser::~DeEsser()
{
    // Done in this destructor because the parameter members are gone by the time the base
    // destructor runs.
    detachFromState();
}

int DeEsser::lookaheadSamples() const noexcept
{
    const float ms = lookahead.load (std::memory_order_relaxed);
    // A non-finite setting counts as no lookahead. 5 ms at 48 kHz gives 240 samples, and the 10 ms
    // limit must match the ring size set in prepareEffect.
    return (int)std::nearbyint (std::clamp (finite (ms) ? (double)ms : 0.0, 0.0, 10.0) * 0.001 * fs);
}

int DeEsser::getLatencySamples() const noexcept
{
    return isEnabled() ? lookaheadSamples() : 0;
}

void DeEsser::parameterStored (int index, float)
{
    // The two parameters that getLatencySamples depends on; other stores leave the latency alone.
    if ((index == enabledIndex || index == lookaheadIndex) && !isAttaching())
        updateLatency();
}

void DeEsser::prepareEffect (double newRate, int maximumBlockSize)
{
    fs = std::max (newRate, 8000.0);
    analysis.prepare (fs);
    analysis.range = 2;
    analysis.detector = 0;

    envelopeAttack = (float)onePoleCoefficient (0.0001, fs);
    envelopeRelease = (float)onePoleCoefficient (0.02, fs);
    powerCoefficient = (float)onePoleCoefficient (0.015, fs);
    // The tracker and its counters advance once per updateControl, so their times are converted at
    // this lower rate and not at fs.
    const double controlRate = fs / controlPeriod;
    trackingCoefficient = (float)onePoleCoefficient (1.0, controlRate);
    maxHoldBlocks = std::max (1, (int)std::nearbyint (0.05 * controlRate));
    dropBlocks = std::max (1, (int)std::nearbyint (2.0 * controlRate));
    minimumOnBlocks = std::max (1, (int)std::nearbyint (0.015 * controlRate));

    // The extra slot lets the full 10 ms delay be read without landing on the sample just written:
    // 480 samples of delay at 48 kHz need 481 slots.
    const auto ringLength = (size_t)std::nearbyint (0.01 * fs) + 1;
    for (auto& ring : rings)
        ring.assign (ringLength, 0.0f);
    fadeLength = std::max (32, (int)std::nearbyint (0.01 * fs));
    mono.prepare (maximumBlockSize);
}

void DeEsser::resetEffect() noexcept
{
    for (auto& d : detection)
        for (auto* f : {&d.highPass1, &d.highPass2, &d.lowPass1, &d.lowPass2, &d.highCut})
            f->reset();
    for (auto& o : output)
    {
        for (auto* f : {&o.lowPass1, &o.lowPass2, &o.highPass1, &o.highPass2})
            f->reset();
        o.bell.reset();
        o.shelf.reset();
    }
    // No clamped frequency equals -1, so the next updateControl designs the filters again,
    // including after a change of rate.
    designedFrequency = designedHighCut = -1.0f;
    analysis.reset();
    lastClarity = 0.0f;
    lastLevelAudible = false;
    trackerActive = false;
    maxHoldCountdown = dropCounter = 0;
    sibilant = false;
    sibilantBlocks = 0;
    sibilanceWeight = 0.0f;
    envelope = highPower = lowPower = 0.0f;
    reductionState = blockMaximum = 0.0f;
    holdCountdown = 0;
    // Equal ends mean that the mix doesn't ramp in from an old value.
    previousMix = currentMix = std::clamp (mix.applyModulation (mix.target), 0.0f, 1.0f);
    countdown = periodPosition = 0;
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    // Takes the settings over directly, with no crossfade, since the ring holds nothing but
    // silence.
    currentDelay = previousDelay = lookaheadSamples();
    delayFade = 0;
    activeReduction = previousReduction = std::clamp (reduction.load (std::memory_order_relaxed), 0, 3);
    activeListen = previousListen = std::clamp (listen.load (std::memory_order_relaxed), 0, 2);
    modeFade = 0;
    reductionMeterDb = 0.0f;
}

void DeEsser::designFilters (float newFrequency, float newHighCut) noexcept
{
    const float f = std::clamp (newFrequency, 20.0f, (float)(0.45 * fs));
    // An exact comparison is enough: once the smoothed values have settled they repeat, and the
    // tangents are not computed again.
    if (f == designedFrequency && newHighCut == designedHighCut)
        return;
    const auto corner = [this] (double hz) { return std::clamp (hz, 10.0, 0.49 * fs); };
    if (f != designedFrequency)
    {
        designedFrequency = f;
        // Two Butterworth sections in series on each side form a fourth-order crossover. Each half
        // is 6 dB down at the corner and their sum has a flat level, which the split mode in
        // outputFor relies on.
        setHighPass (highPassDesign, corner (f), butterworthQ, fs);
        lowPassDesign.setLowPass (corner (f), butterworthQ, fs);
        shelfDesign = StateVariableCoefficients::make (std::tan (pi * corner (f) / fs), 1.4142135);
        for (auto& d : detection)
        {
            for (auto* h : {&d.highPass1, &d.highPass2})
                copyCoefficients (*h, highPassDesign);
            for (auto* l : {&d.lowPass1, &d.lowPass2})
                copyCoefficients (*l, lowPassDesign);
        }
        for (auto& o : output)
        {
            for (auto* h : {&o.highPass1, &o.highPass2})
                copyCoefficients (*h, highPassDesign);
            for (auto* l : {&o.lowPass1, &o.lowPass2})
                copyCoefficients (*l, lowPassDesign);
        }
    }

    designedHighCut = newHighCut;
    double centre = f * 1.4142135;
    // Settings close to the 20 kHz maximum, or too near the Nyquist limit, count as no cut at all.
    if (newHighCut < 19900.0f && newHighCut < 0.45 * fs)
    {
        // The filter stood still while switched off, so its stale state is cleared before it runs
        // again.
        if (!highCutOn)
            for (auto& d : detection)
                d.highCut.reset();
        highCutOn = true;
        // The cut can't fall below the split frequency, which would leave no band to detect.
        const double top = std::max (newHighCut, f);
        highCutDesign.setLowPass (corner (top), butterworthQ, fs);
        for (auto& d : detection)
            copyCoefficients (d.highCut, highCutDesign);
        // The geometric middle of the band: 6000 and 12000 Hz give 8485 Hz, the same as the
        // default above, which assumes one octave.
        centre = std::sqrt (top * f);
    }
    else
    {
        highCutOn = false;
    }
    bellDesign =
        StateVariableCoefficients::make (std::tan (pi * corner (std::min (centre, 0.45 * fs)) / fs), 0.5);
}

void DeEsser::updateControl() noexcept
{
    designFilters (frequency.skip (controlPeriod), highCut.skip (controlPeriod));
    thresholdDb = threshold.skip (controlPeriod);
    ratioValue = ratio.skip (controlPeriod);
    rangeDb = std::max (range.skip (controlPeriod), 0.0f);
    halfKnee = std::clamp (knee.load (std::memory_order_relaxed), 0.0f, 12.0f) * 0.5f;
    // The old end becomes the new start, so the per-sample ramp in processSamples is continuous
    // across periods.
    previousMix = currentMix;
    currentMix = std::clamp (mix.skip (controlPeriod), 0.0f, 1.0f);
    const float s = std::clamp (sensitivity.skip (controlPeriod), 0.0f, 1.0f);

    const auto ms = [] (const std::atomic<float>& v, float lo, float hi)
    { return (double)std::clamp (v.load (std::memory_order_relaxed), lo, hi) * 0.001; };
    attackCoefficient = (float)onePoleCoefficient (ms (attack, 0.02f, 10.0f), fs);
    releaseCoefficient = (float)onePoleCoefficient (ms (release, 10.0f, 300.0f), fs);
    holdLength = (int)std::nearbyint (ms (hold, 0.0f, 50.0f) * fs);
    thresholdMode = std::clamp (mode.load (std::memory_order_relaxed), 0, 2);

    // The voice level the relative threshold follows.
    const float x = 10.0f * std::log10 (std::max (lowPower, 1.0e-12f));
    if (!trackerActive)
    {
        // The tracker waits for a low band above -60 dB, so silence before the first word doesn't
        // set the reference.
        if (x > -60.0f)
        {
            trackerActive = true;
            trackedLevel = x;
            maxHoldCountdown = maxHoldBlocks;
            dropCounter = 0;
        }
    }
    else
    {
        // For about 50 ms after a start the level jumps up to any higher reading, because the slow
        // follower would take around a second to reach the voice.
        if (maxHoldCountdown > 0)
        {
            --maxHoldCountdown;
            trackedLevel = std::max (trackedLevel, x);
        }
        // With a tracked level of -40, a reading of -10 is taken over at once, while one of -20 is
        // approached with a time constant of one second.
        if (x > trackedLevel + 24.0f)
        {
            trackedLevel = x;
            dropCounter = 0;
        }
        else if (x >= trackedLevel - 24.0f)
        {
            trackedLevel += (x - trackedLevel) * trackingCoefficient;
            // Between 24 and 36 dB below, the level is frozen, so short pauses and soft tails
            // don't drag the threshold down.
            dropCounter = 0;
        }
        else if (x >= trackedLevel - 36.0f)
        {
            // Further down, blocks are counted, and any louder reading clears the count. After
            // about two seconds in a row the tracker starts over at the new level, or switches off
            // if that is -60 dB or less.
            dropCounter = 0;
        }
        else if (++dropCounter > dropBlocks)
        {
            dropCounter = 0;
            if (x > -60.0f)
            {
                trackedLevel = x;
                maxHoldCountdown = maxHoldBlocks;
            }
            else
            {
                trackerActive = false;
            }
        }
    }
    referenceLevel = trackerActive ? trackedLevel : x;

    // How likely the block is a sibilant.
    const float total = lowPower + highPower;
    const float h = total > 1.0e-12f ? highPower / total : 0.0f;
    // Without an audible analysis frame the clarity counts as 1, so missing pitch information
    // isn't taken for a sign of sibilance.
    const float c = lastLevelAudible ? lastClarity : 1.0f;
    float p = 0.0f;
    if (envelope > 0.001f)
    {
        // At a sensitivity of 0.5 the offset is 6. A clarity of 0.2 and a high share of 0.6 give
        // 4.8 + 7.2 - 6 = 6, so p is about 0.998; full clarity with a share of 0.5 gives 0 and p =
        // 0.5.
        const float z = 6.0f * (1.0f - std::clamp (c, 0.0f, 1.0f)) + 12.0f * std::clamp (h, 0.0f, 1.0f) -
                        (8.0f * (0.5f - s) + 6.0f);
        p = 1.0f / (1.0f + std::exp (-z));
    }
    if (sibilant)
    {
        ++sibilantBlocks;
        // Switching on takes more than 0.6 and switching off less than 0.4 after at least 15 ms,
        // which stops the decision from chattering.
        if (p < 0.4f && sibilantBlocks >= minimumOnBlocks)
        {
            sibilant = false;
            sibilanceWeight = p;
        }
        else
        {
            sibilanceWeight = 1.0f;
        }
    }
    else if (p > 0.6f)
    {
        sibilant = true;
        sibilantBlocks = 0;
        sibilanceWeight = 1.0f;
    }
    else
    {
        sibilanceWeight = p;
    }

    // A new delay waits until the running crossfade has ended, as there is room for only one
    // earlier delay. The setting is read again at later control updates, so the latest value is
    // not lost. The mode fade below works the same way.
    if (delayFade == 0)
    {
        const int d = lookaheadSamples();
        if (d != currentDelay)
        {
            previousDelay = currentDelay;
            currentDelay = d;
            delayFade = fadeLength;
        }
    }
    if (modeFade == 0)
    {
        const int r = std::clamp (reduction.load (std::memory_order_relaxed), 0, 3);
        const int l = std::clamp (listen.load (std::memory_order_relaxed), 0, 2);
        if (r != activeReduction || l != activeListen)
        {
            previousReduction = activeReduction;
            previousListen = activeListen;
            activeReduction = r;
            activeListen = l;
            modeFade = fadeLength;
        }
    }
    periodPosition = 0;
}

float DeEsser::outputFor (const Bands& b, int reductionMode, int listenMode, float gain,
                          float mixNow) noexcept
{
    if (listenMode == 1)
        return b.sidechain;
    float base = b.x, band = b.x;
    switch (reductionMode)
    {
    // Rebuilds the signal from the two crossover halves, so that scaling the high half leaves the
    // low one untouched. The other modes correct the unsplit signal, and the default one scales
    // all of it.
    case 0:
        base = b.high + b.low;
        band = b.high;
        break;
    case 2:
        band = b.bell;
        break;
    case 3:
        band = b.shelf;
        break;
    default:
        break;
    }
    // Listening to the difference returns base minus the normal output. With a gain of 0.5 and a
    // mix of 0.5, the normal path takes a quarter of the band away and this one plays that
    // quarter.
    return listenMode == 2 ? (1.0f - gain) * mixNow * band : base + (gain - 1.0f) * mixNow * band;
}

void DeEsser::processSamples (float* left, float* right, int start, int numSamples) noexcept
{
    float* channels[2] = {left, right};
    const auto ringLength = (int)rings[0].size();
    // The share of the overshoot to remove: a ratio of 4 gives 0.75.
    const float slope = 1.0f - 1.0f / std::max (ratioValue, 1.0f);

    for (int i = start; i < start + numSamples; ++i)
    {
        float sidechain[2];
        float peak = 0.0f, highSquare = 0.0f, lowSquare = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& d = detection[(size_t)ch];
            const float in = channels[ch][i];
            float sc = d.highPass2.process (d.highPass1.process (in));
            if (highCutOn)
                sc = d.highCut.process (sc);
            const float low = d.lowPass2.process (d.lowPass1.process (in));
            sidechain[ch] = sc;
            // The louder channel decides for both, so the common gain doesn't shift the stereo
            // image.
            peak = std::max (peak, std::abs (sc));
            highSquare = std::max (highSquare, sc * sc);
            lowSquare = std::max (lowSquare, low * low);
        }
        envelope += (peak - envelope) * (peak > envelope ? envelopeAttack : envelopeRelease);
        highPower += (highSquare - highPower) * powerCoefficient;
        lowPower += (lowSquare - lowPower) * powerCoefficient;

        float target = 0.0f;
        // Below about -60 dB nothing is reduced, and the logarithm further down never sees zero.
        if (envelope > 0.001f)
        {
            if (thresholdMode == 2)
            {
                // In this mode the sibilance decision alone applies the full range, whatever the
                // level.
                target = sibilant ? rangeDb : 0.0f;
            }
            else
            {
                // An envelope of 0.1 is -20 dB; with a reference of -30 and a threshold of 0 it
                // lies 10 dB over, which a ratio of 4 turns into a 7.5 dB reduction.
                float o = 20.0f * std::log10 (envelope) - thresholdDb -
                          (thresholdMode == 0 ? referenceLevel : 0.0f);
                // Doubtful blocks face a higher threshold: a weight of 0.5 raises it by 12 dB.
                o -= (1.0f - sibilanceWeight) * 24.0f;
                float r = 0.0f;
                // The quadratic knee meets both straight parts: it is 0 at -halfKnee and slope *
                // halfKnee at +halfKnee.
                if (halfKnee > 0.0f && o > -halfKnee && o < halfKnee)
                    r = slope * (o + halfKnee) * (o + halfKnee) / (4.0f * halfKnee);
                else if (o > 0.0f)
                    r = slope * o;
                target = std::min (rangeDb, r);
            }
        }
        if (target > reductionState)
        {
            // Rearmed on every rise, so the hold time runs from the last sample that called for
            // more reduction.
            holdCountdown = holdLength;
            reductionState += (target - reductionState) * attackCoefficient;
        }
        else if (holdCountdown > 0)
        {
            --holdCountdown;
        }
        else
        {
            reductionState += (target - reductionState) * releaseCoefficient;
            // Ends the exponential tail, so the gain returns to exactly 1.
            if (reductionState < 1.0e-5f)
                reductionState = 0.0f;
        }
        blockMaximum = std::max (blockMaximum, reductionState);

        // The constant is ln(10) / 20, so 6 dB of reduction gives a gain of about 0.501.
        const float gain = reductionState == 0.0f ? 1.0f : std::exp (-reductionState * 0.115129255f);
        // periodPosition reaches controlPeriod on the last sample before the next updateControl,
        // where the ramp arrives at currentMix.
        const float mixNow =
            previousMix + (currentMix - previousMix) / (float)controlPeriod * (float)++periodPosition;

        for (int ch = 0; ch < 2; ++ch)
        {
            auto& ring = rings[(size_t)ch];
            // The input must be stored before the output overwrites it below; with a delay of 0
            // the same sample is read straight back.
            ring[(size_t)writeIndex] = channels[ch][i];
            const auto tap = [&] (int delay)
            { return ring[(size_t)((writeIndex - delay + ringLength) % ringLength)]; };
            float x = tap (currentDelay);
            if (delayFade > 0)
            {
                const float before = tap (previousDelay);
                // delayFade counts down from fadeLength, so the first sample is still entirely the
                // old delay.
                x = before + (x - before) * (1.0f - (float)delayFade / (float)fadeLength);
            }
            auto& o = output[(size_t)ch];
            Bands b;
            b.x = x;
            // All output filters run in every mode, so their states are current when the mode
            // changes and both sides of the crossfade are valid.
            b.low = o.lowPass2.process (o.lowPass1.process (x));
            b.high = o.highPass2.process (o.highPass1.process (x));
            // The factor equals the damping in bellDesign and brings the peak of the band output
            // to unity, so a full reduction can't overshoot into a phase reversal.
            b.bell = 0.5f * o.bell.process (bellDesign, x).band;
            b.shelf = o.shelf.process (shelfDesign, x).high;
            b.sidechain = sidechain[ch];
            float y = outputFor (b, activeReduction, activeListen, gain, mixNow);
            if (modeFade > 0)
            {
                const float before = outputFor (b, previousReduction, previousListen, gain, mixNow);
                y = before + (y - before) * (1.0f - (float)modeFade / (float)fadeLength);
            }
            channels[ch][i] = y;
        }
        // The index and the fades advance after both channels are done, which keeps the two
        // aligned.
        if (++writeIndex == ringLength)
            writeIndex = 0;
        if (delayFade > 0)
            --delayFade;
        if (modeFade > 0)
            --modeFade;
    }
}

bool DeEsser::stateIsFinite() const noexcept
{
    float sum = 0.0f;
    // A NaN or infinity in any of the states makes the sum non-finite, so one test covers them
    // all.
    for (const auto& d : detection)
        sum += d.highPass2.s1 + d.lowPass2.s1 + d.highCut.s1;
    return finite (envelope) && finite (highPower) && finite (lowPower) && finite (reductionState) &&
           finite (trackedLevel) && finite (sum);
}

void DeEsser::processEffect (float* left, float* right, int numSamples) noexcept
{
    int n = numSamples;
    right = mono.rightFor (left, right, n);
    // One bad sample would stay in the recursive filters, so the input is cleaned before anything
    // reads it.
    zeroNonFinite (left, n);
    zeroNonFinite (right, n);

    blockMaximum = 0.0f;
    for (int done = 0; done < n;)
    {
        // countdown survives the end of the block, so control updates keep their spacing whatever
        // block sizes the host uses.
        if (countdown == 0)
        {
            updateControl();
            countdown = controlPeriod;
        }
        const int chunk = std::min ({n - done, countdown, analysis.samplesUntilHop()});
        // The analysis comes first because processSamples writes its output over the same buffer.
        const bool hop = analysis.process (left + done, right + done, chunk);
        processSamples (left, right, done, chunk);
        if (hop)
        {
            analysis.analyse();
            // The new clarity comes into play at the next updateControl; the samples of this chunk
            // are already done.
            lastClarity = analysis.clarity;
            lastLevelAudible = analysis.levelDb > -50.0f;
        }
        countdown -= chunk;
        done += chunk;
    }

    const bool leftBad = zeroNonFinite (left, n);
    const bool rightBad = zeroNonFinite (right, n);
    // A state that has gone bad would spoil later blocks too, so everything starts afresh. The
    // reset clears blockMaximum as well, and the meter then reads 0 for this block.
    if (leftBad || rightBad || !stateIsFinite())
        resetEffect();
    reductionMeterDb = blockMaximum;
}
} // namespace qs::dsp
