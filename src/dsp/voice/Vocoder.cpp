/*
 * Runs the voice through one of three processors and mixes the result with the dry input. Each
 * block is cut into pieces of at most 32 samples; settings are refreshed between pieces once per
 * control period, and a finished analysis hop is taken over after the piece that completed it. The
 * analysis supplies pitch and voicing to the carrier and the shifter, while the mode decides which
 * processor fills the wet buffers. The dry signal passes through a ring so that it can be delayed
 * to match the shifter, and slow power averages of both signals steer the wet level.
 */
#include "dsp/voice/Vocoder.h"

#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
// Semitones above the root of each chord shape: Major, Minor, Sus4, 7, Maj7, Min7.
constexpr std::array<std::array<int, 4>, 6> chordShapes{
    {{0, 4, 7, -1}, {0, 3, 7, -1}, {0, 5, 7, -1}, {0, 4, 7, 10}, {0, 4, 7, 11}, {0, 3, 7, 10}}};
} // namespace

Vocoder::Vocoder() : EffectBase ("voc")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;

    // The indices kept here are the ones needed later, to recognise a change in parameterStored or
    // to rename the reference pitch; the other values are simply read at the next control update.
    referenceIndex = addValue ("tunerBaseFrequency", referencePitch);
    enabledIndex = addEnabledSwitch();
    modeIndex = addChoice ("Mode", mode);
    carrierIndex = addChoice ("Carrier", carrierChoice);
    addChoice ("Note", note);
    addChoice ("Octave", octave);
    addChoice ("Chord", chord);
    addChoice ("Bands", bands);
    addContinuous ("Release", release, 5.0f, 200.0f);
    addContinuous ("Formant", formant, -1.0f, 1.0f);
    addContinuous ("Unvoiced", unvoiced, 0.0f, 1.0f);
    addContinuous ("Sibilance", sibilance, 0.0f, 1.0f);
    addContinuous ("Detune", detune, 0.0f, 30.0f);
    addContinuous ("Mix", mix, 0.0f, 1.0f);
    rangeIndex = addChoice ("Range", range);
    readUnderSharedPrefix (rangeIndex);
    readUnderSharedPrefix (addChoice ("Detector", detector));
    setWholeIdentifier (referenceIndex, "tunerBaseFrequency");
}

Vocoder::~Vocoder()
{
    // Detaches while the registered values still exist; the members are destroyed before the base
    // class destructor runs.
    detachFromState();
}

void Vocoder::setReferencePitchId (const juce::String& identifier)
{
    setWholeIdentifier (referenceIndex, identifier);
}

int Vocoder::getLatencySamples (int forMode, int forRange) const noexcept
{
    // Must agree with dryDelay in updateControl, which delays the dry signal by the same two
    // windows.
    return forMode == robotMode ? 2 * analysis.getWindowSamples (forRange) : 0;
}

int Vocoder::getCurrentLatencySamples() const noexcept
{
    return isEnabled() ? getLatencySamples (std::clamp (mode.load (std::memory_order_relaxed), 0, 2),
                                            range.load (std::memory_order_relaxed))
                       : 0;
}

void Vocoder::parameterStored (int index, float)
{
    if (isAttaching())
        return;
    // These changes make the output jump: a new mode clears the filters, a new carrier swaps the
    // sound, and a new range moves the dry delay. The range matters here only in robot mode,
    // because the other modes have no delay.
    if (index == modeIndex || index == carrierIndex ||
        (index == rangeIndex && mode.load (std::memory_order_relaxed) == robotMode))
        enableFade.restartRequested.store (true);
    if (index == modeIndex || index == rangeIndex || index == enabledIndex)
        updateLatency();
}

double Vocoder::referenceHz() const noexcept
{
    return std::clamp ((double)referencePitch.load (std::memory_order_relaxed), 400.0, 500.0);
}

void Vocoder::prepareEffect (double newRate, int maximumBlockSize)
{
    fs = std::max (newRate, 8000.0);
    analysis.prepare (fs);
    // The window of range 1 sizes both the shifter and the dry rings below.
    shifter.prepare (fs, analysis.getWindowSamples (1));

    // The length is a power of two strictly above two windows, so positions wrap with a mask. A
    // window of 1024 gives 4096, not 2048: in a ring of 2048, a delay of 2048 would land on the
    // sample just written.
    std::uint32_t length = 1;
    while (length <= (std::uint32_t) (2 * analysis.getWindowSamples (1)))
        length <<= 1;
    for (auto& ring : dryRings)
        ring.assign (length, 0.0f);
    dryMask = length - 1;

    bank.prepare (fs);
    talkbox.prepare (fs);
    sibilanceFilter.prepare (fs);
    carrier.prepare (fs);
    // Power is averaged over a much longer time than the gain takes to move, so the level match
    // follows loudness and not single syllables.
    powerCoefficient = onePoleCoefficient (0.3, fs);
    gainCoefficient = (float)onePoleCoefficient (0.05, fs);
    mono.prepare (maximumBlockSize);
}

void Vocoder::resetModeState() noexcept
{
    // Covers only the processors a mode switches between. Analysis, carrier and dry rings keep
    // running, so a mode change loses neither the tracked pitch nor the dry signal.
    bank.reset();
    talkbox.reset();
    sibilanceFilter.reset();
    shifter.reset();
}

void Vocoder::resetEffect() noexcept
{
    resetModeState();
    // No mode equals -1, so the next control update takes the mode up as new. The zero counter
    // makes that update happen before the first sample is processed.
    currentMode = -1;
    controlCounter = 0;
    analysis.reset();
    detectedPitch = 0.0;
    detectedPeriod = 0.0f;
    carrier.reset();
    for (auto& ring : dryRings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    dryWrite = 0;
    dryPower = wetPower = 0.0;
    levelGain = levelGainTarget = 1.0f;
    wetLeft.fill (0.0f);
    wetRight.fill (0.0f);
    sibilanceSignal.fill (0.0f);
    for (auto& level : bandLevels)
        level = 0.0f;
    voiceNote = -1.0f;
}

void Vocoder::processEffect (float* left, float* right, int numSamples) noexcept
{
    int n = numSamples;
    float* r = mono.rightFor (left, right, n);
    processSamples (left, r, n);
}

void Vocoder::updateControl() noexcept
{
    const int m = std::clamp (mode.load (std::memory_order_relaxed), 0, 2);
    // The mode is taken over only here, so it stays constant within a piece even if the parameter
    // changes meanwhile.
    if (m != currentMode)
    {
        resetModeState();
        currentMode = m;
    }
    carrier.source = std::clamp (carrierChoice.load (std::memory_order_relaxed), 0, 3);

    // Each smoothed value is advanced by a whole period at once, as this runs once per period. Mix
    // is the exception and moves per sample in processSamples.
    const float releaseMs = std::max (release.skip (controlPeriod), 1.0f);
    const float formantOctaves = std::clamp (formant.skip (controlPeriod), -1.0f, 1.0f);
    unvoicedAmount = std::clamp (unvoiced.skip (controlPeriod), 0.0f, 1.0f);
    sibilanceAmount = std::clamp (sibilance.skip (controlPeriod), 0.0f, 1.0f);
    carrier.unvoicedAmount = unvoicedAmount;
    // Cents to a frequency ratio: 12 cents give 2^0.01, about 1.007.
    carrier.detuneRatio = std::exp2 (std::clamp (detune.skip (controlPeriod), 0.0f, 100.0f) / 1200.0);
    bank.setReleaseCoefficient ((float)onePoleDecay (releaseMs * 0.001, fs));

    const int numBands = std::clamp (bands.load (std::memory_order_relaxed), VocoderFilterBank::minBands,
                                     VocoderFilterBank::maxBands);
    // The filters are designed only when they will be heard; entering vocoder mode resets the
    // bank, which makes this call build it afresh.
    if (currentMode == vocoderMode)
        bank.update (numBands, formantOctaves);
    bandCount = numBands;
    for (int i = 0; i < VocoderFilterBank::maxBands; ++i)
        bandLevels[(size_t)i] =
            currentMode == vocoderMode && i < bank.getBuiltCount() ? bank.getEnvelope (i) : 0.0f;

    const double reference = referenceHz();
    // The added 12 makes note 9 in octave 4 come out as 9 + 48 + 12 = 69, the MIDI note that
    // sounds at the reference pitch.
    const int rootNote = std::clamp (note.load (std::memory_order_relaxed), 0, 11) +
                         12 * std::clamp (octave.load (std::memory_order_relaxed), 0, 8) + 12;
    const auto frequencyOf = [reference] (int midiNote)
    { return std::exp2 ((midiNote - 69) / 12.0) * reference; };
    carrier.noteFrequency = robotFrequency = frequencyOf (rootNote);
    const auto& shape = chordShapes[(size_t)std::clamp (chord.load (std::memory_order_relaxed), 0, 5)];
    // A negative fourth entry marks a triad, so it never reaches the frequency calculation.
    carrier.chordCount = shape[3] < 0 ? 3 : 4;
    for (int j = 0; j < carrier.chordCount; ++j)
        carrier.chordFrequencies[(size_t)j] = frequencyOf (rootNote + shape[(size_t)j]);

    // Display value only; -1 means that there is no note to show. A followed voice is converted
    // back from log2 of the frequency: 880 Hz against 440 Hz gives 12 * 1 + 69 = 81.
    if (currentMode == robotMode)
        carrierNote = (float)rootNote;
    else if (carrier.source == VocoderCarrier::noise)
        carrierNote = -1.0f;
    else if (carrier.source == VocoderCarrier::voice && carrier.pitchKnown)
        carrierNote = (float)(12.0 * (carrier.glidePosition - std::log2 (reference)) + 69.0);
    else
        carrierNote = (float)rootNote;

    const int window = analysis.getWindowSamples (range.load (std::memory_order_relaxed));
    shifter.setPeriodLimit (window);
    // Limited to the mask because a longer delay would wrap round to newer samples.
    dryDelay = currentMode == robotMode ? std::min ((int)dryMask, 2 * window) : 0;

    // Below these floors the last target is held, so a pause in the voice doesn't drive the gain
    // to an extreme. Powers of 0.04 dry and 0.0004 wet give sqrt(100) = 10.
    if (dryPower > 1.0e-6 && wetPower > 1.0e-20)
        levelGainTarget = (float)std::clamp (std::sqrt (dryPower / wetPower), 0.01, 100.0);
}

void Vocoder::takeAnalysis() noexcept
{
    analysis.range = std::clamp (range.load (std::memory_order_relaxed), 0, 2);
    analysis.detector = std::clamp (detector.load (std::memory_order_relaxed), 0, 1);
    analysis.analyse();
    if (analysis.voiced)
    {
        detectedPitch = analysis.frequencyHz;
        detectedPeriod = (float)(analysis.getSampleRate() / detectedPitch);
        carrier.glideTarget = std::log2 (detectedPitch);
        // The first pitch found is taken at once; later ones are approached by the carrier's glide
        // from the previous pitch.
        if (!carrier.pitchKnown)
            carrier.glidePosition = carrier.glideTarget;
        carrier.pitchKnown = true;
        voiceNote = (float)(12.0 * std::log2 (detectedPitch / referenceHz()) + 69.0);
    }
    else if (analysis.unvoicedCount > 4)
    {
        detectedPeriod = 0.0f;
        voiceNote = -1.0f;
    }
    carrier.voicedOrRecent = analysis.voiced || analysis.unvoicedCount < 2;
}

void Vocoder::processSamples (float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        if (controlCounter == 0)
            updateControl();
        // A piece ends at the nearest of the control update, the block end and the analysis hop.
        // With 100 samples, the counter at 0 and a single hop 20 samples away, the pieces are 20,
        // 12, 32, 32 and 4. The control limit also keeps n within the fixed wet buffers.
        int n = std::min ({controlPeriod - controlCounter, numSamples - done, analysis.samplesUntilHop()});
        if (currentMode == talkboxMode)
            n = std::min (n, talkbox.getSamplesUntilHop());
        float* inL = left + done;
        float* inR = right + done;
        // Has to see the input before the mixing loop overwrites it in place.
        const bool hop = analysis.process (inL, inR, n);

        if (currentMode == robotMode)
        {
            // The shifter works in place, so it gets copies; the untouched input is still needed
            // for the dry ring.
            std::copy (inL, inL + n, wetLeft.begin());
            std::copy (inR, inR + n, wetRight.begin());
            std::fill (sibilanceSignal.begin(), sibilanceSignal.begin() + n, 0.0f);
            // Without a known pitch the ratio stays 1. Otherwise a target of 110 Hz and a voice at
            // 220 Hz give 0.5.
            const bool known = carrier.pitchKnown && detectedPitch > 0.0;
            shifter.process (wetLeft.data(), wetRight.data(), n, detectedPeriod,
                             known ? (float)(robotFrequency / detectedPitch) : 1.0f);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const float m = (inL[i] + inR[i]) * 0.5f;
                float wet;
                if (currentMode == talkboxMode)
                {
                    talkbox.pushModulator (m);
                    const float x = carrier.nextNoise();
                    wet = talkbox.synthesise (carrier.next (x));
                }
                else
                {
                    // One noise sample per step serves both the carrier's unvoiced blend and the
                    // bank's noise-driven bands.
                    const float x = carrier.nextNoise();
                    const float e = bank.preEmphasise (m);
                    wet = bank.process (e, carrier.next (x), x);
                }
                wetLeft[(size_t)i] = wetRight[(size_t)i] = wet;
                sibilanceSignal[(size_t)i] = sibilanceFilter.process (m);
            }
        }

        for (int i = 0; i < n; ++i)
        {
            // Written before reading, so that a delay of 0 returns the current sample. The
            // unsigned subtraction may wrap below zero; the mask still yields the right position.
            dryRings[0][dryWrite] = inL[i];
            dryRings[1][dryWrite] = inR[i];
            const auto readAt = (dryWrite - (std::uint32_t)dryDelay) & dryMask;
            const float dryL = dryRings[0][readAt], dryR = dryRings[1][readAt];
            dryWrite = (dryWrite + 1u) & dryMask;

            const float wl = wetLeft[(size_t)i], wr = wetRight[(size_t)i];
            const double dryMid = (dryL + dryR) * 0.5, wetMid = (wl + wr) * 0.5;
            // The wet power is measured before levelGain and without the sibilance, so the gain
            // doesn't feed back into its own measurement.
            dryPower += (dryMid * dryMid - dryPower) * powerCoefficient;
            wetPower += (wetMid * wetMid - wetPower) * powerCoefficient;
            levelGain += (levelGainTarget - levelGain) * gainCoefficient;
            const float w = std::clamp (mix.getNextValue(), 0.0f, 1.0f);
            const float sib = sibilanceSignal[(size_t)i] * sibilanceAmount;
            // Sibilance is added after the level match and so follows the input level directly,
            // but it still fades with the mix.
            inL[i] = (wl * levelGain + sib) * w + (1.0f - w) * dryL;
            inR[i] = (wr * levelGain + sib) * w + (1.0f - w) * dryR;
        }

        controlCounter += n;
        if (controlCounter >= controlPeriod)
            controlCounter = 0;
        if (currentMode == talkboxMode)
            talkbox.advance (n);
        // Taken over after the piece is mixed, so new pitch and voicing values first act on the
        // next one.
        if (hop)
            takeAnalysis();
        done += n;
    }
}
} // namespace qs::dsp
