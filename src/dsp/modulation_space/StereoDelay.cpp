/*
 * Runs the echo loop of the active voice and of the voices left ringing. Parameter and tempo
 * changes only move reader targets; processActive picks them up at the next block, decides per
 * side between gliding and crossfading, and then reads, filters, feeds back and mixes sample by
 * sample. At the end of a block it stores the wet gain and feedback last used, and renderVoice
 * continues a tail from exactly those values. Voices have their own lines and filters, while the
 * readers and the two time jumps are shared and follow the active voice.
 */
#include "dsp/modulation_space/StereoDelay.h"

#include "dsp/modulation_space/BlockReader.h"
#include "dsp/modulation_space/LfoClock.h"
#include "dsp/modulation_space/LfoShapes.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
StereoDelay::StereoDelay()
{
    // The order of registration must match the Index enum, because parameterStored and
    // readTimeParameters address parameters by these positions.
    addContinuous ("LeftTime", leftTime);
    addContinuous ("RightTime", rightTime);
    addContinuous ("Feedback", feedback);
    addContinuous ("Mix", mix);
    addContinuous ("HPFFreq", hpfFreq);
    addContinuous ("LPFFreq", lpfFreq);
    addContinuous ("FilterQ", filterQ);
    addEnabledSwitch();
    addSwitch ("Spillover", spillover);
    addSwitch ("TempoSync", tempoSync);
    addChoice ("LeftNoteValue", leftNoteValue, 0, noteValueCount - 1);
    addChoice ("RightNoteValue", rightNoteValue, 0, noteValueCount - 1);

    // Note values become milliseconds here, the unit of the time readers.
    tempo.returnsPeriod = 1;
}

StereoDelay::~StereoDelay() = default;

SpilloverEffect::StoredReaders StereoDelay::storedReaders() noexcept
{
    // Positions matter: resumeVoice takes stored[0] and stored[1] as the left and right times.
    return {&leftTime, &rightTime, &feedback, &mix, &hpfFreq, &lpfFreq, &filterQ};
}

void StereoDelay::updateTempo (double bpm) noexcept
{
    // A tempo that is zero, negative or NaN leaves the last valid one in place.
    if (bpm > 0.0)
        tempo.bpm.store (bpm, std::memory_order_relaxed);
    if (tempoSync.load())
        updateSyncedTimes();
}

void StereoDelay::updateSyncedTimes() noexcept
{
    if (!(tempo.bpm.load (std::memory_order_relaxed) > 0.0))
        return;
    // Slow notes can exceed the line, so they are cut to its five seconds: at 30 bpm a factor of
    // 0.0625 asks for 32000 ms and gets 5000.
    leftTime.target = std::clamp (tempoSyncedRate (tempo, leftNoteValue.load()), 0.0f, 5000.0f);
    rightTime.target = std::clamp (tempoSyncedRate (tempo, rightNoteValue.load()), 0.0f, 5000.0f);
}

void StereoDelay::readTimeParameters()
{
    // Synced times overwrite the reader targets, so the user's own times have to be fetched from
    // the tree when sync is switched off.
    reloadTarget (getTree(), getParameterId (leftTimeIndex), leftTime);
    reloadTarget (getTree(), getParameterId (rightTimeIndex), rightTime);
}

void StereoDelay::parameterStored (int index, float)
{
    switch (index)
    {
    case leftTimeIndex:
    case rightTimeIndex:
    case leftNoteIndex:
    case rightNoteIndex:
        // While synced the times come from the note values and the tempo.
        if (tempoSync.load())
            updateSyncedTimes();
        break;
    case tempoSyncIndex:
        if (tempoSync.load())
            updateSyncedTimes();
        else
            readTimeParameters();
        break;
    default:
        break;
    }
}

void StereoDelay::stateAttached()
{
    if (tempoSync.load())
        updateSyncedTimes();
}

float StereoDelay::delayInSamples (float ms, const Line& line) const noexcept
{
    // 500 ms at 48000 Hz gives 24000 samples; the limit keeps a modulated time inside the line.
    const float samples = (float)((double)ms * 0.001 * getSampleRate());
    return std::clamp (samples, 0.0f, (float)line.getMaximumDelayInSamples());
}

float StereoDelay::getLineDelay (int voice, int side) const noexcept
{
    const auto& v = voices[(size_t)voice];
    return (side == 0 ? v.left : v.right).getDelay();
}

int StereoDelay::getLineCapacity() const noexcept
{
    return voices[0].left.getMaximumDelayInSamples();
}

void StereoDelay::prepareEffect (double rate, int maximumBlockSize)
{
    prepareSpillover (maximumBlockSize);
    tempo.returnsPeriod = 1;
    // A fresh TimeJump has a negative lastTarget, which keeps the first block from being taken for
    // a jump.
    leftJump = {};
    rightJump = {};

    const int capacity = maxDelaySamples (rate);
    for (auto& v : voices)
    {
        for (auto* line : {&v.left, &v.right})
            line->setMaximumDelayInSamples (capacity);
        v.filters.setTargets (hpfFreq.applyModulation (hpfFreq.target),
                              lpfFreq.applyModulation (lpfFreq.target),
                              filterQ.applyModulation (filterQ.target));
        v.filters.prepare (rate, maximumBlockSize, 1);
    }

    auto& first = voices[0];
    first.left.setDelay (delayInSamples (leftTime.applyModulation (leftTime.target), first.left));
    first.right.setDelay (delayInSamples (rightTime.applyModulation (rightTime.target), first.right));
    // Voice 0 gets stored values up front, as if it had been left with the present settings.
    const auto readers = storedReaders();
    for (size_t i = 0; i < readers.size(); ++i)
        status[0].stored[i] = readers[i]->applyModulation (readers[i]->target);
    updateFilters();
}

void StereoDelay::restartTrackers() noexcept
{
    // A change of snapshot never starts a time crossfade.
    leftJump.remaining = 0;
    // Taking the present target as the last one makes the next checkTimeJump see no change,
    // however far apart the two snapshots' times are.
    leftJump.lastTarget = leftTime.applyModulation (leftTime.target);
    rightJump.remaining = 0;
    rightJump.lastTarget = rightTime.applyModulation (rightTime.target);
}

void StereoDelay::resumeVoice (int voice) noexcept
{
    auto& v = voices[(size_t)voice];
    // The times come from the stored values and not from the readers, which may hold another
    // snapshot's settings.
    v.left.setDelay (delayInSamples (status[(size_t)voice].stored[0], v.left));
    v.right.setDelay (delayInSamples (status[(size_t)voice].stored[1], v.right));
    resumeToneFilters (voice);
}

void StereoDelay::clearVoice (int voice) noexcept
{
    auto& v = voices[(size_t)voice];
    v.left.reset();
    v.right.reset();
    v.filters.reset();
}

namespace
{
// Runs a voice's loop with the cheapest form of its two tone filters that the settings allow.
template <typename RunSamples>
void runWithToneFilters (VoiceToneFilters& filters, bool leftSteady, bool rightSteady,
                         RunSamples& runSamples) noexcept
{
    // Three forms of the same loop: a joint run when both filters are steady and on, separate runs
    // when both are steady, and otherwise a choice per side and sample, so that one moving filter
    // does not cost the other its cheap path. The run objects are finished only after the whole
    // loop.
    if (leftSteady && rightSteady && HpLpFilter::SteadyPairRun::bothOn (filters.left, filters.right))
    {
        HpLpFilter::SteadyPairRun pair (filters.left, filters.right);
        runSamples ([&] (float l, float r) noexcept { return pair.process (l, r); });
        pair.finish();
    }
    else if (leftSteady && rightSteady)
    {
        HpLpFilter::SteadyRun filterLeft (filters.left), filterRight (filters.right);
        runSamples (
            [&] (float l, float r) noexcept {
                return std::pair{filterLeft.process (l), filterRight.process (r)};
            });
        filterLeft.finish();
        filterRight.finish();
    }
    else
    {
        const auto one = [] (HpLpFilter& filter, bool steady, float x) noexcept
        { return steady ? filter.processSteadySample (x) : filter.processSample (x); };
        runSamples (
            [&] (float l, float r) noexcept {
                return std::pair{one (filters.left, leftSteady, l), one (filters.right, rightSteady, r)};
            });
    }
}
} // namespace

float StereoDelay::renderVoice (int voice, int, int n) noexcept
{
    auto& v = voices[(size_t)voice];
    // Gain and feedback are frozen at the voice's last active sample, so turning the controls
    // afterwards does not change a tail.
    const float gain = status[(size_t)voice].lastWetGain;
    const float fb = v.lastFeedback;
    const bool leftSteady = v.filters.left.beginSteadyRun();
    const bool rightSteady = v.filters.right.beginSteadyRun();
    float peak = 0.0f;
    auto runSamples = [&] (auto&& filters) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float readL = v.left.popSample();
            const float readR = v.right.popSample();
            const auto [l, r] = filters (readL, readR);
            // The feedback takes the filtered signal before the wet gain, so the mix sets how loud
            // the tail is but not how fast it decays.
            v.left.pushSample (flushTiny (softLimitAbove4Inline (l * fb)));
            v.right.pushSample (flushTiny (softLimitAbove4Inline (r * fb)));
            renderLeft[(size_t)i] = gain * l;
            renderRight[(size_t)i] = gain * r;
            // The peak is measured after the wet gain: a voice left with a wet gain of 0 reports 0
            // even while its lines still hold sound.
            peak = std::max ({peak, std::abs (gain * l), std::abs (gain * r)});
        }
    };
    runWithToneFilters (v.filters, leftSteady, rightSteady, runSamples);
    return peak;
}

void StereoDelay::checkTimeJump (TimeJump& jump, qs::core::SmoothedParameterValue& reader) noexcept
{
    const float a = reader.applyModulation (reader.target);
    const float change = std::abs (a - jump.lastTarget);
    // A jump needs a change of more than 20 ms and of more than a tenth of the last target. From
    // 500 ms, 530 glides and 600 crossfades; from 100 ms, 115 glides. The comparison is with the
    // previous check only, so a slow sweep made of small steps never triggers it.
    if (jump.lastTarget >= 0.0f && change > 20.0f && change > 0.1f * jump.lastTarget)
    {
        // The fade starts from the time that sounded last: a step of the reader would already be
        // the new time when the control smoothing is off.
        jump.start = reader.limit (reader.baseCurrent + reader.offsetCurrent);
        jump.remaining = std::max (1, (int)(getSampleRate() * 0.03));
        // The new echo position must be at its final time during the fade; without the snap it
        // would also glide.
        reader.snapToTarget();
    }
    jump.lastTarget = a;
}

float StereoDelay::crossfadeRead (Line& line, TimeJump& jump, float newDelay, float maxDelay) noexcept
{
    const float oldDelay = std::clamp ((float)((double)jump.start * 0.001 * getSampleRate()), 0.0f, maxDelay);
    // At 48000 Hz the fade has 1440 samples: r = 1440 gives p = 0 and only the old echo, r = 720
    // gives p = 0.5 with both at about 0.707, and r = 1 ends just short of the new echo alone.
    const int r = jump.remaining--;
    int length = (int)(getSampleRate() * 0.03);
    if (length < 2)
        length = 1;
    const float p = 1.0f - (float)r / (float)length;
    // Both reads belong to the same sample. Only the second passes true, as the single read
    // outside a fade does, so each sample makes one such read.
    const float old = line.popSample (oldDelay, false);
    const float current = line.popSample (newDelay, true);
    const float angle = p * juce::MathConstants<float>::halfPi;
    // Sine and cosine gains keep the sum of their squares at 1, which suits two echoes that are
    // largely unrelated.
    return std::sin (angle) * current + std::cos (angle) * old;
}

void StereoDelay::processActive (float* left, float* right, int n, const float* ramp) noexcept
{
    // While clearing, the active voice still sounds with its old settings, so the new filter
    // targets must wait.
    if (state != clearing)
        updateFilters();
    if (ramp == nullptr)
    {
        state = steady;
        clearingGain = 0.0f;
    }
    else
    {
        // Has to come before both paths below, since they add to the tail buffers instead of
        // overwriting them.
        useTails (n);
    }

    if (state == clearing)
    {
        // The active voice is an old tail fading out; only the dry signal reaches the output.
        addActiveTail (ramp, 2, n);
        BlockReader mixReader (mix);
        for (int k = 0; k < n; ++k)
        {
            const float dry = std::sqrt (1.0f - mixReader.next());
            left[k] *= dry;
            if (right != nullptr)
                right[k] *= dry;
        }
        endOfBlock (ramp, n);
        return;
    }

    // Must run before the BlockReaders are made, because a jump snaps the time reader to its
    // target.
    checkTimeJump (leftJump, leftTime);
    checkTimeJump (rightJump, rightTime);

    auto& v = voices[(size_t)activeVoice];
    const float maxLeft = (float)v.left.getMaximumDelayInSamples();
    const float maxRight = (float)v.right.getMaximumDelayInSamples();
    const bool spill = spillover.load (std::memory_order_relaxed);
    float wet = status[(size_t)activeVoice].lastWetGain;
    float fb = v.lastFeedback;

    // Steady readers and filters skip their per-sample steps; the result is the same.
    BlockReader leftReader (leftTime), rightReader (rightTime), feedbackReader (feedback), mixReader (mix);
    const bool leftSteady = v.filters.left.beginSteadyRun();
    const bool rightSteady = v.filters.right.beginSteadyRun();
    // A steady mix needs its square roots only once: m = 0.25 gives a wet gain of 0.5 and a dry
    // gain of about 0.866. The roots require m to lie between 0 and 1.
    float m = mixReader.isSteady() ? mixReader.next() : 0.0f;
    float dry = std::sqrt (1.0f - m);
    wet = mixReader.isSteady() ? std::sqrt (m) : wet;

    auto runSamples = [&] (auto&& filters) noexcept
    {
        for (int k = 0; k < n; ++k)
        {
            const float dL = delayInSamples (leftReader.next(), v.left);
            const float dR = delayInSamples (rightReader.next(), v.right);
            const float readL = readWithCrossfade (v.left, leftJump, dL, maxLeft);
            const float readR = readWithCrossfade (v.right, rightJump, dR, maxRight);
            // The filtered echo is both heard and written back, so each repeat passes the filters
            // once more.
            const auto [wL, wR] = filters (readL, readR);

            fb = feedbackReader.next();
            const float inL = left[k];
            // A mono block feeds the same input to both lines, which may still run at different
            // times.
            const float inR = right != nullptr ? right[k] : inL;
            v.left.pushSample (flushTiny (softLimitAbove4Inline (fb * wL + inL)));
            v.right.pushSample (flushTiny (softLimitAbove4Inline (fb * wR + inR)));

            if (!mixReader.isSteady())
            {
                m = mixReader.next();
                wet = std::sqrt (m);
                dry = std::sqrt (1.0f - m);
            }

            float main = 1.0f;
            if (ramp != nullptr)
            {
                // The ramp splits only the wet signal between the tail bus and the output; the dry
                // signal passes at its full mix gain.
                const auto shares = rampShares (ramp[k], spill);
                tailLeft[(size_t)k] += shares.tail * wet * wL;
                tailRight[(size_t)k] += shares.tail * wet * wR;
                main = shares.main;
            }
            const float outL = dry * inL + main * wet * wL;
            const float outR = dry * inR + main * wet * wR;
            // The dry parts are equal in mono, so the average keeps their level and blends the two
            // echoes.
            if (right == nullptr)
                left[k] = (outL + outR) * 0.5f;
            else
            {
                left[k] = outL;
                right[k] = outR;
            }
        }
    };
    runWithToneFilters (v.filters, leftSteady, rightSteady, runSamples);

    // An empty block has played nothing, so the gain computed above must not replace the one that
    // last sounded.
    if (n > 0)
    {
        status[(size_t)activeVoice].lastWetGain = wet;
        v.lastFeedback = fb;
    }
    // Comes last because it may clear the voice that has just run.
    endOfBlock (ramp, n);
}
} // namespace qs::dsp
