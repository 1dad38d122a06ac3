/*
 * Pulls the input towards notes of a scale or held MIDI keys. In mono mode the analyzer gathers
 * hops, updateCorrection turns each result into shiftSemitones and periodSamples, and
 * processEngine has one of four engines apply them from the next samples on. In poly mode the
 * settings are copied to the poly corrector, which does the whole job, mix included. A mode change
 * runs both paths side by side until a crossfade has finished. prepareEffect must come first,
 * since it sizes the buffers that both paths write.
 */
#include "dsp/voice/PitchCorrection.h"

#include "dsp/voice/ScaleTables.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
PitchCorrection::PitchCorrection() : EffectBase ("atune")
{
    enabledIndex = addEnabledSwitch();
    readUnderSharedPrefix (addChoice ("Key", key));
    readUnderSharedPrefix (addChoice ("Scale", scale));
    rangeIndex = addChoice ("Range", range);
    readUnderSharedPrefix (rangeIndex);
    engineIndex = addChoice ("Engine", engine);
    readUnderSharedPrefix (addChoice ("Detector", detector));
    addChoice ("Midi", midiMode);
    addContinuous ("Speed", speed, 0.0f, 400.0f);
    addContinuous ("Amount", amount, 0.0f, 1.0f);
    addContinuous ("Tolerance", tolerance, 0.0f, 50.0f);
    addContinuous ("Hold", hold, 0.0f, 1.0f);
    addChoice ("Transpose", transpose);
    addContinuous ("Formant", formant, 0.0f, 1.0f);
    addContinuous ("Natural", natural, 0.0f, 1.0f);
    addContinuous ("VibRate", vibRate, 0.5f, 10.0f);
    addContinuous ("VibDepth", vibDepth, 0.0f, 100.0f);
    addContinuous ("VibOnset", vibOnset, 0.0f, 1000.0f);
    voiceIndex = addChoice ("Voice", voiceMode);
    addContinuous ("Mix", mix, 0.0f, 1.0f);
    addChoice ("PolyHarmonics", polyHarmonics);
    addContinuous ("PolyLowLimit", polyLowLimit, 20.0f, 1000.0f);
    addContinuous ("CaptureFlat", captureFlat, -50.0f, 0.0f);
    addContinuous ("CaptureSharp", captureSharp, 0.0f, 50.0f);
    for (int n = 0; n < 12; ++n)
        readUnderSharedPrefix (addChoice (getScaleNoteParameterName (n), noteOverrides[(size_t)n]));
    referenceIndex = addValue ("tunerBaseFrequency", referencePitch);
    setWholeIdentifier (referenceIndex, "tunerBaseFrequency");

    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;
    peaks.onLatencyChanged = [this] { updateLatency(); };
}

PitchCorrection::~PitchCorrection()
{
    // The callback captures this, so it is removed before the members it reaches are destroyed.
    peaks.onLatencyChanged = nullptr;
}

void PitchCorrection::parameterStored (int index, float)
{
    // processEngine swaps engines at once, without a crossfade of its own, so the enable fade is
    // restarted around the swap.
    if (index == engineIndex && !isAttaching())
        enableFade.restartRequested.store (true);
    // These are the settings that getLatencySamples depends on; a change of the peaks engine's own
    // latency arrives through the callback set in the constructor.
    if ((index == enabledIndex || index == engineIndex || index == voiceIndex || index == rangeIndex) &&
        !isAttaching())
        updateLatency();
}

// The PSOLA engine waits two analysis windows, the resampler one window plus 2.7 ms but at least
// 32 samples, which is 130 extra samples at 48 kHz. The other two engines give their own figures.
int PitchCorrection::getEngineLatencySamples (int forEngine, int forRange) const noexcept
{
    switch (forEngine)
    {
    case psolaEngine:
        return 2 * analyzer.getWindowSamples (forRange);
    case resampleEngine:
        return analyzer.getWindowSamples (forRange) + std::max (32, (int)std::nearbyint (fs * 0.0027));
    case smoothEngine:
        return stretch.getLatencySamples();
    default:
        return peaks.latencySamples.load();
    }
}

int PitchCorrection::modeLatency (int mode) const noexcept
{
    return mode == poly ? polyCorrector.getLatencySamples()
                        : getEngineLatencySamples (clampedEngine(), clampedRange());
}

int PitchCorrection::getLatencySamples() const noexcept
{
    return isEnabled() ? modeLatency (clampedMode()) : 0;
}

void PitchCorrection::prepareEffect (double rate, int maximumBlockSize)
{
    fs = std::max (rate, 8000.0);
    blockSize = std::max (1, maximumBlockSize);
    analyzer.prepare (fs);

    // Just the voice at index 2 sounds, at full level. The engine's dry level is 0 because
    // processMode does the dry mix itself, for all engines alike.
    for (int i = 0; i < pitchshift::PeaksShifter::numVoices; ++i)
        peaks.levels[(size_t)i] = i == 2 ? 1.0f : 0.0f;
    peaks.dryLevel = 0.0f;
    peaks.delayDry = false;
    peaks.prepare (fs, blockSize);
    peaks.snapDry();

    stretch.prepare (fs, blockSize);
    for (int i = 0; i < pitchshift::OctaveStretchProcessor::numOctaves; ++i)
        stretch.octaveLevels[(size_t)i] = i == 2 ? 1.0f : 0.0f;
    stretch.dryLevel = 0.0f;
    stretch.delayDry = false;
    stretch.setFormantFactor (1.0f);
    stretch.setFormantCompensate (false);
    stretch.setTransposeSemitones (0.0f);
    // These mirror the values just sent to the stretch engine, so that processEngine passes on
    // later changes only.
    lastSentSemitones = 0.0f;
    lastFormantFlag = false;

    // The longest period provided for is that of 40 Hz, 1200 samples at 48 kHz.
    const int lowWindow = (int)std::ceil (fs / 40.0);
    psola.prepare (fs, lowWindow);
    resampler.prepare (fs, lowWindow);

    int longest = 0;
    // The dry line is sized for the longest delay of any engine and range, so switching either
    // while running needs no allocation. The analyzer, peaks and stretch must be prepared before
    // this, as they supply the latencies.
    for (int e = 0; e < 4; ++e)
        for (int r = 0; r < VoiceAnalyzer::numRanges; ++r)
            longest = std::max (longest, getEngineLatencySamples (e, r));
    dryLine.prepare (2, longest, blockSize);
    monoRight.prepare (blockSize);
    for (auto* v : {&dryScratch, &mixGains, &tempLeft, &tempRight})
        v->assign ((size_t)blockSize, 0.0f);

    storePolySettings(); // the corrector's mix ramp starts from the present mix
    polyCorrector.prepare (fs, blockSize);
    switchLength = std::max (1, (int)std::nearbyint (fs * 0.02));
    // No engine has this index, so the next processEngine call resets whichever engine is
    // selected.
    currentEngine = -1;
}

void PitchCorrection::resetEffect() noexcept
{
    peaks.reset();
    psola.reset();
    resampler.reset();
    stretch.reset();
    resetTracking();
    currentEngine = -1;
    dryLine.reset();
    mix.snapToTarget();
    polyCorrector.reset();
    // A reset takes up the selected mode at once and drops a crossfade in progress.
    currentMode = clampedMode();
    switching = false;
}

void PitchCorrection::resetTracking() noexcept
{
    analyzer.reset();
    targetNote = -1;
    noteTime = 0.0f;
    correction = 0.0f;
    smoothedNote = -1.0f;
    vibratoPhase = 0.0;
    periodSamples = 0.0f;
    // Until the first hop has been analysed the transposition alone is applied, without any
    // correction.
    shiftSemitones = (float)transpose.load (std::memory_order_relaxed);
    peaks.semitones.store (shiftSemitones, std::memory_order_relaxed);
    detectedNoteDisplay.store (-1.0f, std::memory_order_relaxed);
    targetNoteDisplay.store (-1, std::memory_order_relaxed);
}

int PitchCorrection::getActiveScaleMask (bool useMidi) const noexcept
{
    int mask;
    const auto held = (int)heldNotes.heldPitchClassMask;
    // Held notes replace the scale in MIDI mode 1, and only while at least one key is down; with
    // none held the key and scale apply again.
    if (useMidi && midiMode.load (std::memory_order_relaxed) == 1 && held != 0)
        mask = held;
    else
        mask = getScaleMaskInKey (std::clamp (key.load (std::memory_order_relaxed), 0, 11),
                                  std::clamp (scale.load (std::memory_order_relaxed), 0, 14));
    int overrides[12];
    for (int n = 0; n < 12; ++n)
        overrides[n] = noteOverrides[(size_t)n].load (std::memory_order_relaxed);
    // The per-note overrides act on the held-note mask as well as on the scale.
    return applyNoteOverrides (mask, overrides);
}

void PitchCorrection::processEffect (float* left, float* right, int numSamples) noexcept
{
    right = monoRight.rightFor (left, right, numSamples);
    const int m = clampedMode();
    // A further mode change during a switch waits: when the crossfade ends, the mode is compared
    // again and a new switch starts if it still differs.
    if (!switching && m != currentMode)
    {
        switching = true;
        targetMode = m;
        prepareModeSwitch (m);
        // The new path first has to fill its delay, so the fade starts only after that many
        // samples. Until then the old path is heard alone.
        switchCountdown = modeLatency (m);
        switchCount = 0;
    }
    if (switching)
        processModeCrossfade (left, right, numSamples);
    else
        processMode (currentMode, left, right, numSamples);
}

// Clears only the path being entered, because the other one still has to play through the
// crossfade. For mono, the invalid engine index makes processEngine reset the engine itself.
void PitchCorrection::prepareModeSwitch (int mode) noexcept
{
    if (mode == poly)
    {
        polyCorrector.reset();
        return;
    }
    resetTracking();
    currentEngine = -1;
    dryLine.reset();
    mix.snapToTarget();
}

void PitchCorrection::processModeCrossfade (float* left, float* right, int c) noexcept
{
    // Both paths work in place, so the new one gets a copy before the old one overwrites the
    // input. The copies hold blockSize samples, which c must not exceed.
    std::copy (left, left + c, tempLeft.begin());
    std::copy (right, right + c, tempRight.begin());
    processMode (targetMode, tempLeft.data(), tempRight.data(), c);
    processMode (currentMode, left, right, c);
    for (int i = 0; i < c; ++i)
    {
        if (switchCountdown > 0)
        {
            --switchCountdown;
            continue;
        }
        // At 48 kHz the fade takes 960 samples, with g rising from 1/960 to 1. After a latency of
        // 1000 samples the switch is thus complete at sample 1960, and the rest of the block comes
        // from the new path alone.
        if (switchCount < switchLength)
        {
            ++switchCount;
            const float g = (float)switchCount / (float)switchLength;
            left[i] += (tempLeft[(size_t)i] - left[i]) * g;
            right[i] += (tempRight[(size_t)i] - right[i]) * g;
        }
        else
        {
            left[i] = tempLeft[(size_t)i];
            right[i] = tempRight[(size_t)i];
        }
    }
    if (switchCountdown == 0 && switchCount >= switchLength)
    {
        switching = false;
        const int left_ = currentMode;
        currentMode = targetMode;
        // After leaving mono, updateCorrection no longer runs, so the displayed notes would
        // otherwise stay at their last values.
        if (left_ == mono)
            resetTracking();
    }
}

void PitchCorrection::storePolySettings() noexcept
{
    polyCorrector.amount.store (modulated (amount), std::memory_order_relaxed);
    polyCorrector.speedMs.store (modulated (speed), std::memory_order_relaxed);
    polyCorrector.toleranceCents.store (modulated (tolerance), std::memory_order_relaxed);
    polyCorrector.captureSharpCents.store (modulated (captureSharp), std::memory_order_relaxed);
    polyCorrector.captureFlatCents.store (modulated (captureFlat), std::memory_order_relaxed);
    polyCorrector.lowLimitHz.store (modulated (polyLowLimit), std::memory_order_relaxed);
    polyCorrector.mix.store (modulated (mix), std::memory_order_relaxed);
    polyCorrector.harmonics.store (std::clamp (polyHarmonics.load (std::memory_order_relaxed), 1, 16),
                                   std::memory_order_relaxed);
    polyCorrector.referenceHz.store (
        std::clamp (referencePitch.load (std::memory_order_relaxed), 400.0f, 500.0f),
        std::memory_order_relaxed);
    // The poly corrector follows the key, scale and overrides but not the held MIDI notes.
    const int mask = getActiveScaleMask (false);
    activeScaleMask.store (mask, std::memory_order_relaxed);
    polyCorrector.pitchClassMask.store (mask & 0xFFF, std::memory_order_relaxed);
}

void PitchCorrection::processMode (int mode, float* left, float* right, int c) noexcept
{
    if (mode == poly)
    {
        storePolySettings();
        float* channels[2] = {left, right};
        polyCorrector.process (channels, c);
        return;
    }

    // The input is stored before processEngine overwrites it in place.
    dryLine.write (0, left, c);
    dryLine.write (1, right, c);
    processEngine (left, right, c);
    // The dry signal is skipped only when the mix has settled at full wet. Target and current
    // value are both checked, so a ramp towards or away from 1 still gets blended.
    if (!(mix.isSteady() && modulated (mix) >= 1.0f && mix.getCurrentValue() >= 1.0f))
    {
        // processEngine has just set engineLatency, so the dry signal is delayed as much as the
        // engine delays the wet one. Undelayed, the two would comb-filter when mixed.
        const int d = std::min (dryLine.getMaximumDelay(), std::max (0, engineLatency));
        // The gains are drawn once per sample and shared by both channels; drawing them per
        // channel would run the ramp twice as fast and give left and right different mixes.
        for (int j = 0; j < c; ++j)
            mixGains[(size_t)j] = std::clamp (mix.getNextValue(), 0.0f, 1.0f);
        float* channels[2] = {left, right};
        for (int ch = 0; ch < 2; ++ch)
        {
            dryLine.read (ch, dryScratch.data(), c, d);
            for (int j = 0; j < c; ++j)
            {
                const float dry = dryScratch[(size_t)j];
                channels[ch][j] = dry + (channels[ch][j] - dry) * mixGains[(size_t)j];
            }
        }
    }
    // The line moves on even when it was not read, so its history is ready as soon as the mix
    // drops below 1.
    dryLine.advance (c);
}

void PitchCorrection::processEngine (float* left, float* right, int c) noexcept
{
    const int e = clampedEngine();
    // An engine is cleared when it is selected, so it does not replay audio left from the last
    // time it ran.
    if (e != currentEngine)
    {
        switch (e)
        {
        case psolaEngine:
            psola.reset();
            break;
        case resampleEngine:
            resampler.reset();
            break;
        case smoothEngine:
            stretch.reset();
            break;
        default:
            peaks.reset();
            break;
        }
        currentEngine = e;
    }
    const int r = clampedRange();
    const int window = analyzer.getWindowSamples (r);
    engineLatency = getEngineLatencySamples (e, r);
    psola.setPeriodLimit (window);
    resampler.setPeriodLimit (window);

    const float f = std::clamp (modulated (formant), 0.0f, 1.0f);
    peaks.timbre.store (f, std::memory_order_relaxed);
    // The peaks engine takes the formant setting as a continuous value, while the stretch engine
    // knows only on and off, switching at 0.5.
    if (e == smoothEngine && (f >= 0.5f) != lastFormantFlag)
    {
        lastFormantFlag = f >= 0.5f;
        stretch.setFormantCompensate (lastFormantFlag);
    }

    // The block is cut at hop boundaries, so a new shift takes effect right after the hop it came
    // from, whatever the block size. If a hop spans 256 samples and 100 are left of it, 512
    // samples are handled as 100, 256 and 156.
    for (int done = 0; done < c;)
    {
        const int n = std::min ({analyzer.samplesUntilHop(), c - done, blockSize});
        float* l = left + done;
        float* rt = right + done;
        // The analyzer has to see the input before the engine overwrites the same buffers.
        const bool hop = analyzer.process (l, rt, n);
        const float ratio = std::exp2 (shiftSemitones / 12.0f);
        switch (e)
        {
        case psolaEngine:
            psola.process (l, rt, n, periodSamples, ratio);
            break;
        case resampleEngine:
            resampler.process (l, rt, n, periodSamples, ratio);
            break;
        case smoothEngine:
            if (std::abs (shiftSemitones - lastSentSemitones) > 1e-4f)
            {
                lastSentSemitones = shiftSemitones;
                stretch.setTransposeSemitones (shiftSemitones);
            }
            stretch.process (l, rt, n);
            break;
        default:
            peaks.process (l, rt, n);
            break;
        }
        // Comes after the engine call, so the samples of this part still use the shift and period
        // of the previous analysis.
        if (hop)
            updateCorrection();
        done += n;
    }
}

void PitchCorrection::updateCorrection() noexcept
{
    analyzer.range = clampedRange();
    analyzer.detector = std::clamp (detector.load (std::memory_order_relaxed), 0, 1);
    analyzer.analyse();

    // The time between two analyses in seconds, the step for every smoother and timer below. The
    // hop is counted in decimated samples, hence the factor.
    const float v = (float)(VoiceAnalyzer::hopSize * analyzer.getDecimation() / analyzer.getSampleRate());
    const float speedMs = modulated (speed), amountValue = modulated (amount),
                toleranceCents = modulated (tolerance);
    const float flat = modulated (captureFlat), sharp = modulated (captureSharp),
                holdValue = modulated (hold);
    const int midi = midiMode.load (std::memory_order_relaxed);
    const int mask = getActiveScaleMask (true);
    activeScaleMask.store (mask, std::memory_order_relaxed);

    float vibrato = 0.0f;
    if (analyzer.voiced && analyzer.frequencyHz > 0.0f)
    {
        const float f = analyzer.frequencyHz;
        const float reference = std::clamp (referencePitch.load (std::memory_order_relaxed), 400.0f, 500.0f);
        // A fractional MIDI note number: with a reference of 440 Hz, 440 Hz gives 69 and 880 Hz
        // gives 81.
        const float detected = 12.0f * std::log2 (f / reference) + 69.0f;
        periodSamples = (float)(analyzer.getSampleRate() / f);
        // A jump of more than a semitone, or the first voiced hop, is taken over at once as a new
        // note. Smaller movements are followed with a 60 ms time constant.
        if (smoothedNote < 0.0f || std::abs (detected - smoothedNote) > 1.0f)
            smoothedNote = detected;
        else
            smoothedNote += (detected - smoothedNote) * (1.0f - std::exp (-v / 0.06f));
        // Natural moves the pitch to be corrected from the momentary one to the smoothed one,
        // which leaves the singer's own vibrato in. With 60.4 detected, 60.1 smoothed and target
        // 60, a setting of 1 shifts by -0.1 and keeps 60.3, while 0 shifts by -0.4.
        const float g = detected - (detected - smoothedNote) * std::clamp (modulated (natural), 0.0f, 1.0f);

        const int held = heldNotes.latestHeldNote;
        int target;
        // MIDI mode 2 moves the held note by whole octaves to the one nearest the voice: with 72
        // held and 59.6 sung, round(-1.03) is -1 and the target is 60.
        if (midi == 2 && held >= 0)
            target = held + 12 * (int)std::round ((g - (float)held) / 12.0f);
        else
            target = chooseScaleNote (g, mask, targetNote);
        // noteTime measures how long the target has stayed the same; hold and vibrato onset both
        // count from it, so a new target restarts them.
        if (target == targetNote)
            noteTime += v;
        else
        {
            noteTime = 0.0f;
            vibratoPhase = 0.0;
        }
        targetNote = target;

        float desired = 0.0f;
        if (target >= 0)
        {
            float shift = (float)target - g;
            // Positive when sung sharp, in cents. Outside the capture range the note is left
            // alone: with flat at -30, a note 40 cents below its target gets no correction. A
            // limit at -50 or 50 counts as no limit.
            const float deviation = (g - (float)target) * 100.0f;
            const bool captured =
                (flat <= -50.0f || deviation >= flat) && (sharp >= 50.0f || deviation <= sharp);
            if (captured)
            {
                // Deviations up to the tolerance are ignored and full correction is reached at
                // twice the tolerance. With 10 cents tolerance, a shift of 0.15 is scaled by 0.5
                // to 0.075.
                if (toleranceCents > 0.0f)
                    shift *= std::clamp ((std::abs (shift) * 100.0f - toleranceCents) / toleranceCents, 0.0f,
                                         1.0f);
                desired = std::clamp (amountValue, 0.0f, 1.0f) * shift;
            }
        }

        float tau = std::max (speedMs, 0.0f) * 0.001f;
        const float h = std::clamp (holdValue, 0.0f, 1.0f);
        // Hold slows the correction on sustained notes, starting 150 ms into the note and complete
        // at 400 ms. With a speed of 20 ms and full hold, tau grows from 0.02 to 0.2 s.
        if (h > 0.0f)
        {
            const float ramp = std::clamp ((noteTime - 0.15f) * 4.0f, 0.0f, 1.0f);
            tau += (std::max (0.06f, 10.0f * tau) - tau) * h * ramp;
        }
        // A speed of 0 jumps straight to the desired shift, which also avoids dividing by zero.
        const float a = tau <= 0.0f ? 1.0f : 1.0f - std::exp (-v / tau);
        correction += (desired - correction) * a;

        const float depth = std::clamp (modulated (vibDepth), 0.0f, 100.0f) * 0.01f;
        if (depth > 0.0f && target >= 0)
        {
            // The vibrato starts after the onset time and fades in over 200 ms: an onset of 300 ms
            // gives full depth 500 ms into the note. Depth is in cents, scaled to at most one
            // semitone.
            const float onset =
                std::clamp ((noteTime - std::max (modulated (vibOnset), 0.0f) * 0.001f) / 0.2f, 0.0f, 1.0f);
            const double rate = std::clamp ((double)modulated (vibRate), 0.1, 20.0);
            vibratoPhase += juce::MathConstants<double>::twoPi * rate * v;
            // One subtraction is enough as long as a hop is shorter than a vibrato cycle.
            if (vibratoPhase > juce::MathConstants<double>::twoPi)
                vibratoPhase -= juce::MathConstants<double>::twoPi;
            vibrato = (float)std::sin (vibratoPhase) * onset * depth;
        }
        detectedNoteDisplay.store (detected, std::memory_order_relaxed);
        targetNoteDisplay.store (target, std::memory_order_relaxed);
    }
    else if (analyzer.unvoicedCount > 4)
    {
        // Reached only once the unvoiced count exceeds 4, so a brief gap keeps the target, the
        // note time and the correction. After that the correction fades out with a 30 ms time
        // constant instead of dropping at once.
        targetNote = -1;
        noteTime = 0.0f;
        smoothedNote = -1.0f;
        periodSamples = 0.0f;
        correction *= std::exp (-v / 0.03f);
        detectedNoteDisplay.store (-1.0f, std::memory_order_relaxed);
        targetNoteDisplay.store (-1, std::memory_order_relaxed);
    }

    // Only the correction is limited to an octave; vibrato and transposition are added on top, so
    // the total shift can be larger.
    correction = std::clamp (correction, -12.0f, 12.0f);
    shiftSemitones = vibrato + correction + (float)transpose.load (std::memory_order_relaxed);
    peaks.semitones.store (shiftSemitones, std::memory_order_relaxed);
}

bool PitchCorrection::readPolyNotes (PolyNoteSnapshot& snapshot) const noexcept
{
    // Outside poly mode an empty snapshot counts as a successful read, which clears notes shown
    // earlier.
    if (clampedMode() != poly)
    {
        snapshot = PolyNoteSnapshot{};
        return true;
    }
    int count = 0;
    std::array<PolyNote, PolyPitchCorrection::maxNotes> notes{};
    // The notes are read into locals first, so a failed read returns false and leaves the caller's
    // snapshot as it was.
    if (!polyCorrector.readNotes (count, notes))
        return false;
    snapshot.count = count;
    snapshot.notes = notes;
    return true;
}
} // namespace qs::dsp
