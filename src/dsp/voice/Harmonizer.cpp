/*
 * Adds up to four pitch-shifted voices to the input, steered by a pitch analysis that runs once
 * per hop. processEffect cuts each block so that no chunk runs past a hop; processChunk feeds the
 * analyser, gates the mono input, runs the active voices and mixes, and only then, at a hop, calls
 * updateVoices. That call picks the reference note and the shift of each voice, and
 * updateVoiceGains sets the ramps, so the sound follows decisions made at the hop before.
 */
#include "dsp/voice/Harmonizer.h"

#include "dsp/core/BiquadDesigns.h"
#include "dsp/voice/ScaleTables.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr std::uint32_t voiceSeeds[Harmonizer::numVoices] = {0x9E3779B9u, 0x85EBCA6Bu, 0xC2B2AE35u,
                                                             0x27D4EB2Fu};
constexpr float detuneSigns[Harmonizer::numVoices] = {1.0f, -1.0f, 1.0f, -1.0f};
constexpr float baseDelaysMs[Harmonizer::numVoices] = {15.0f, 25.0f, 35.0f, 45.0f};

std::uint32_t nonZero (std::uint32_t x) noexcept
{
    return x == 0 ? 0x6D2B79F5u : x;
}

std::uint32_t xorshift (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return nonZero (x);
}

float unit01 (std::uint32_t x) noexcept
{
    // The factor is 2^-24, so the top 24 bits map to 0 up to, but not including, 1.
    return (float)(x >> 8) * 5.9604645e-8f;
}

float unit11 (std::uint32_t x) noexcept
{
    return (float)(x >> 8) * 1.1920929e-7f - 1.0f;
}

void setRamp (LinearRamp& ramp, float value, int steps) noexcept
{
    if (steps < 1)
    {
        ramp.snapTo (value);
        return;
    }
    ramp.setLength (steps);
    ramp.setTarget (value);
}

void designHighPass (Biquad& filter, double sampleRate, double f, double q) noexcept
{
    setHighPass (filter, std::clamp (f, 10.0, 0.49 * sampleRate), q, sampleRate);
}
} // namespace

float Harmonizer::SmoothRandom::advance (float dt) noexcept
{
    phase += dt * rate;
    while (phase >= 1.0f)
    {
        phase -= 1.0f;
        state = xorshift (state);
        previous = next;
        next = unit11 (state);
    }
    // The smoothstep weight has zero slope at both ends, so the curve passes each random value
    // without a corner; a phase of 0.25 gives a weight of 0.156.
    return previous + (next - previous) * phase * phase * (3.0f - 2.0f * phase);
}

float Harmonizer::Voice::readDelay (float d) const noexcept
{
    auto at = [this] (int k) { return delayLine[(size_t)((writeIndex - k) & mask)]; };
    // The cubic needs a sample newer than i, and below one sample of delay there is none: at (-1)
    // would wrap to the oldest entry of the ring. Such short delays are read on a straight line
    // instead.
    if (d < 1.0f)
        return at (0) + (at (1) - at (0)) * d;
    const int i = (int)d;
    const float f = d - (float)i;
    const float ym = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
    return y0 + f * 0.5f * (y1 - ym) + f * f * (ym - 2.5f * y0 + 2.0f * y1 - 0.5f * y2) +
           f * f * f * (0.5f * (y2 - ym) + 1.5f * (y0 - y1));
}

Harmonizer::Harmonizer() : EffectBase ("harm")
{
    guardsNonFinite = true;
    resetsAfterSkippedBlocks = true;
    setWholeIdentifier (addValue ("tunerBaseFrequency", referencePitch), "tunerBaseFrequency");
    addEnabledSwitch();
    readUnderSharedPrefix (addChoice ("Key", key, 0, 11));
    readUnderSharedPrefix (addChoice ("Scale", scale, 0, 14));
    addChoice ("Mode", mode, 0, 1);
    rangeIndex = addChoice ("Range", range, 0, 2);
    readUnderSharedPrefix (rangeIndex);
    readUnderSharedPrefix (addChoice ("Detector", detector, 0, 1));
    addContinuous ("Correction", correction);
    addContinuous ("Glide", glide);
    addContinuous ("Humanize", humanize);
    addContinuous ("Formant", formant);
    addContinuous ("Width", width);
    addContinuous ("Dry", dry);
    addContinuous ("Wet", wet);
    glide.setRange (0.0f, 200.0f);
    width.setRange (0.0f, 1.5f);

    // In scale mode an interval counts scale steps, so 2 and 4 are a third and a fifth up in a
    // seven-note scale; otherwise it counts semitones. The last two voices start silent, with
    // level 0.
    const int intervals[numVoices] = {2, 4, -3, 7};
    const float levels[numVoices] = {0.7f, 0.6f, 0.0f, 0.0f};
    const float pans[numVoices] = {-0.4f, 0.4f, -0.7f, 0.7f};
    for (int v = 0; v < numVoices; ++v)
    {
        auto& p = voiceParameters[(size_t)v];
        p.interval = intervals[v];
        p.level.target = levels[v];
        p.pan.target = pans[v];
        p.pan.setRange (-1.0f, 1.0f);
        addChoice (getVoicePrefix (v) + "Interval", p.interval, -24, 24);
        addContinuous (getVoicePrefix (v) + "Level", p.level);
        addContinuous (getVoicePrefix (v) + "Pan", p.pan);
    }
    for (int n = 0; n < 12; ++n)
        readUnderSharedPrefix (addChoice (getScaleNoteParameterName (n), noteOverrides[(size_t)n], 0, 2));
}

Harmonizer::~Harmonizer()
{
    detachFromState();
}

juce::String Harmonizer::getVoicePrefix (int index)
{
    return "Voice" + juce::String (std::clamp (index + 1, 1, numVoices));
}

float Harmonizer::referenceHz() const noexcept
{
    const float value = referencePitch.load (std::memory_order_relaxed);
    return std::isfinite (value) ? std::clamp (value, 400.0f, 500.0f) : 440.0f;
}

void Harmonizer::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Range sets the analysis window and the shifters' period limit, so a restart is requested
    // before the base class handles the new value.
    if (parameterID == getParameterId (rangeIndex))
        enableFade.restartRequested.exchange (true);
    EffectBase::parameterChanged (parameterID, newValue);
}

float Harmonizer::readParameter (qs::core::SmoothedParameterValue& reader) noexcept
{
    return reader.applyModulation (reader.target.load (std::memory_order_relaxed));
}

int Harmonizer::stepScaleDegrees (int note, int steps, int mask) noexcept
{
    int list[12];
    int count = 0;
    for (int p = 0; p < 12; ++p)
        if ((mask >> p) & 1)
            list[count++] = p;
    const int pitchClass = pitchClassOf (note);
    int position = -1;
    for (int i = 0; i < count; ++i)
        if (list[i] == pitchClass)
            position = i;
    // With an empty scale, or a note outside it, there is no degree to count from, so the steps
    // are taken as semitones.
    if (count == 0 || position < 0)
        return note + steps;
    const int index = position + steps;
    // floor rounds down for negative steps too, where integer division would round toward zero. In
    // C major, 69 up two steps is index 7, which is one octave and entry 0, giving 72; 60 down
    // three is index -3, octave -1 and entry 4, giving 55.
    const int octaves = (int)std::floor ((double)index / count);
    const int octaveOfNote = (int)std::floor ((double)note / 12.0);
    return (octaveOfNote + octaves) * 12 + list[index - octaves * count];
}

void Harmonizer::prepare (double newSampleRate, int maximumBlockSize)
{
    EffectBase::prepare (std::max (newSampleRate, 8000.0), maximumBlockSize);
}

void Harmonizer::prepareEffect (double rate, int maximumBlockSize)
{
    // The gain and delay ramps last this many samples: 256 at both 44.1 and 48 kHz, 64 at 8 kHz.
    hopLength = 64 * std::max (1, (int)std::lround (rate / 12000.0));
    analyzer.prepare (rate);
    designHighPass (sibilanceFilter, rate, 4000.0, 0.7071);
    attackCoefficient = (float)(1.0 - std::exp (-1.0 / (0.005 * rate)));
    releaseCoefficient = (float)(1.0 - std::exp (-1.0 / (0.04 * rate)));
    const int longest = (int)std::ceil (analyzer.getSampleRate() / 40.0);
    // Room for 60 ms, more than the 49 ms updateVoiceGains can ask for, plus the interpolation
    // taps. The mask in readDelay needs the power of two: at 48 kHz, 2888 becomes 4096.
    const int length = juce::nextPowerOfTwo ((int)std::ceil (0.06 * rate) + 8);
    for (auto& voice : voices)
    {
        voice.shifter.prepare (rate, longest);
        designHighPass (voice.highPass, rate, 120.0, 0.7071);
        voice.buffer.assign ((size_t)maximumBlockSize, 0.0f);
        voice.delayLine.assign ((size_t)length, 0.0f);
        voice.mask = length - 1;
    }
    for (auto* buffer : {&monoInput, &wetLeft, &wetRight, &scratch, &monoRight})
        buffer->assign ((size_t)maximumBlockSize, 0.0f);
}

void Harmonizer::seedVoice (int index) noexcept
{
    auto& voice = voices[(size_t)index];
    const std::uint32_t seed = voiceSeeds[index];
    // Each trait takes the next number from one chain, so the order of these draws shapes the
    // voice, and every reset brings back the same voice.
    std::uint32_t m = nonZero (seed);
    voice.detuneSign = detuneSigns[index];
    m = xorshift (m);
    voice.detuneDepth = 0.6f + 0.4f * unit01 (m);
    m = xorshift (m);
    voice.formantOffset = unit11 (m);
    m = xorshift (m);
    voice.drift.rate = (0.8f + 0.4f * unit01 (m)) * 0.3f;
    m = xorshift (m);
    voice.timing.rate = (0.8f + 0.4f * unit01 (m)) * 0.2f;
    m = xorshift (m);
    voice.level.rate = (0.8f + 0.4f * unit01 (m)) * 0.15f;
    std::uint32_t salt = 1;
    for (auto* generator : {&voice.drift, &voice.timing, &voice.level})
    {
        generator->state = xorshift (nonZero (seed ^ salt++));
        generator->previous = unit11 (generator->state);
        generator->state = xorshift (generator->state);
        generator->next = unit11 (generator->state);
        generator->phase = 0.0f;
    }
    voice.scoopState = nonZero (seed ^ 4u);
    voice.scoopTime = 0.0f;
}

void Harmonizer::startVoice (Voice& voice) noexcept
{
    voice.shifter.reset();
    std::fill (voice.delayLine.begin(), voice.delayLine.end(), 0.0f);
    voice.highPass.reset();
    voice.writeIndex = 0;
}

void Harmonizer::resetEffect() noexcept
{
    analyzer.reset();
    lastReferenceNote = -1;
    sibilanceFilter.reset();
    fullEnergy = highEnergy = 0.0;
    gateOpen = previousGate = false;
    gateEnvelope = 0.0f;
    period = 0.0f;
    const int window = analyzer.getWindowSamples (std::clamp (range.load(), 0, 2));
    for (int v = 0; v < numVoices; ++v)
    {
        auto& voice = voices[(size_t)v];
        startVoice (voice);
        voice.shifter.setPeriodLimit (window);
        voice.active = voice.hasInterval = false;
        voice.interval = 0;
        voice.targetNote = -1;
        voice.smoothedShift = voice.finalShift = voice.formantShift = 0.0f;
        voice.humanizeDelay = 0.0f;
        seedVoice (v);
        voiceTargetNotes[(size_t)v] = -1;
    }
    detectedNote = -1.0f;
    referenceNote = -1;
    // Comes last because it reads the period limits and the random generators set up above;
    // snapping leaves no ramp from earlier values.
    updateVoiceGains (true);
}

void Harmonizer::processMono (float* samples, int numSamples) noexcept
{
    const int n = std::min (numSamples, (int)scratch.size());
    if (n <= 0)
    {
        EffectBase::processMono (samples, numSamples);
        return;
    }
    std::copy (samples, samples + n, monoRight.begin());
    // The voices are panned, so a single channel runs as two equal ones, and their average keeps a
    // voice on either side audible.
    EffectBase::processStereo (samples, monoRight.data(), n);
    for (int i = 0; i < n; ++i)
        samples[i] = (samples[i] + monoRight[(size_t)i]) * 0.5f;
}

void Harmonizer::processEffect (float* left, float* right, int numSamples) noexcept
{
    if (right == nullptr)
    {
        std::copy (left, left + numSamples, scratch.begin());
        right = scratch.data();
    }
    const int window = analyzer.getWindowSamples (std::clamp (range.load (std::memory_order_relaxed), 0, 2));
    for (auto& voice : voices)
        voice.shifter.setPeriodLimit (window);

    for (int p = 0; p < numSamples;)
    {
        // Ending a chunk exactly at the hop lets the new targets apply from the very next sample.
        // The loop needs samplesUntilHop() to be at least 1, or p would stand still.
        const int m = std::min ({getMaximumBlockSize(), analyzer.samplesUntilHop(), numSamples - p});
        processChunk (left + p, right + p, m);
        p += m;
    }
}

void Harmonizer::processChunk (float* left, float* right, int m) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        const float x = (left[i] + right[i]) * 0.5f;
        const float y = sibilanceFilter.process (x);
        fullEnergy += (double)x * x;
        highEnergy += (double)y * y;
        monoInput[(size_t)i] = x;
    }
    // The analyser gets the ungated channels; with gated input, a closed gate would keep itself
    // shut.
    const bool hop = analyzer.process (left, right, m);

    const float gateTarget = gateOpen ? 1.0f : 0.0f;
    const float coefficient = gateOpen ? attackCoefficient : releaseCoefficient;
    for (int i = 0; i < m; ++i)
    {
        gateEnvelope += (gateTarget - gateEnvelope) * coefficient;
        // Without this floor the decay would creep on into denormal numbers; from 1 it gets here
        // after about 0.55 s.
        if (!gateOpen && gateEnvelope < 1e-6f)
            gateEnvelope = 0.0f;
        // The gate acts ahead of the shifters, so audio already in a voice's delay line still
        // plays out.
        monoInput[(size_t)i] *= gateEnvelope;
    }

    std::fill (wetLeft.begin(), wetLeft.begin() + m, 0.0f);
    std::fill (wetRight.begin(), wetRight.begin() + m, 0.0f);
    for (auto& voice : voices)
    {
        if (!voice.active)
            continue;
        float* buffer = voice.buffer.data();
        std::copy (monoInput.begin(), monoInput.begin() + m, buffer);
        voice.shifter.formantRatio = std::clamp (std::exp2 (voice.formantShift / 12.0f), 0.5f, 2.0f);
        voice.shifter.process (buffer, buffer, m, period, std::exp2 (voice.finalShift / 12.0f));
        for (int i = 0; i < m; ++i)
        {
            voice.writeIndex = (voice.writeIndex + 1) & voice.mask;
            voice.delayLine[(size_t)voice.writeIndex] = voice.highPass.process (buffer[i]);
            const float v = voice.readDelay (voice.delay.getNextValue());
            wetLeft[(size_t)i] += v * voice.leftGain.getNextValue();
            wetRight[(size_t)i] += v * voice.rightGain.getNextValue();
        }
    }

    for (int i = 0; i < m; ++i)
    {
        const float a = dryRamp.getNextValue();
        const float b = wetRamp.getNextValue();
        left[i] = b * wetLeft[(size_t)i] + a * left[i];
        right[i] = b * wetRight[(size_t)i] + a * right[i];
    }

    if (hop)
        updateVoices();
}

void Harmonizer::updateVoices() noexcept
{
    analyzer.range = std::clamp (range.load (std::memory_order_relaxed), 0, 2);
    analyzer.detector = std::clamp (detector.load (std::memory_order_relaxed), 0, 1);
    analyzer.analyse();
    const float dt = (float)(64.0 * analyzer.getDecimation() / analyzer.getSampleRate());

    // Both sums cover the samples since the last hop. The floor keeps near-silence from counting
    // as sibilant; above it, more than half of the energy in the high-passed signal shuts the gate
    // even when a pitch was found.
    const bool sibilant = fullEnergy > 1e-10 && highEnergy > 0.5 * fullEnergy;
    fullEnergy = highEnergy = 0.0;
    previousGate = gateOpen;
    gateOpen = analyzer.voiced && analyzer.frequencyHz > 0.0f && !sibilant;

    int overrides[12];
    for (int n = 0; n < 12; ++n)
        overrides[n] = noteOverrides[(size_t)n].load (std::memory_order_relaxed);
    const int mask =
        applyNoteOverrides (getScaleMaskInKey (std::clamp (key.load (std::memory_order_relaxed), 0, 11),
                                               std::clamp (scale.load (std::memory_order_relaxed), 0, 14)),
                            overrides);
    const bool scaleMode = std::clamp (mode.load (std::memory_order_relaxed), 0, 1) == 0;

    const float h = std::clamp (readParameter (humanize), 0.0f, 1.0f);
    const float c = std::clamp (readParameter (correction), 0.0f, 1.0f);
    const float glideSeconds = std::max (readParameter (glide), 0.0f) * 0.001f;
    // A glide of 0 gives 1, an immediate jump. formantCoefficient works the other way round: it is
    // the share kept at each hop, for a 50 ms time constant.
    const float glideCoefficient = glideSeconds > 0.0f ? 1.0f - std::exp (-dt / glideSeconds) : 1.0f;
    const float formantCoefficient = std::exp (-dt / 0.05f);
    const float formantDepth = std::clamp (readParameter (formant), 0.0f, 1.0f);

    float e = 0.0f;
    if (analyzer.voiced && analyzer.frequencyHz > 0.0f)
    {
        // The reference pitch is note 69, so 220 Hz against 440 gives 57. The detected note is
        // published even when sibilance shuts the gate.
        e = 12.0f * std::log2 (analyzer.frequencyHz / referenceHz()) + 69.0f;
        detectedNote = e;
    }
    else
    {
        detectedNote = -1.0f;
    }

    float drift[numVoices];
    // Runs ahead of the gate check, so the drift keeps moving through unvoiced stretches.
    for (size_t j = 0; j < (size_t)numVoices; ++j)
        drift[j] = voices[j].drift.advance (dt);

    // The early return keeps period, shifts and target notes as they were, so the fading tail
    // stays at its last pitch.
    if (!gateOpen)
    {
        referenceNote = -1;
        updateVoiceGains (false);
        return;
    }

    period = (float)(analyzer.getSampleRate() / analyzer.frequencyHz);
    bool hold = false;
    if (scaleMode)
    {
        const int nearest = chooseScaleNote (e, mask, -1);
        // More than 0.4 semitones from the chosen scale note, the input counts as sliding between
        // notes, and the old intervals are kept instead of being worked out again at each hop. In
        // C major, 61.0 is a full semitone from either neighbour and so holds. The first open hop
        // after a reset has no intervals to keep and never holds.
        hold = nearest >= 0 && std::abs (e - (float)nearest) > 0.4f &&
               std::all_of (voices.begin(), voices.end(), [] (const Voice& v) { return v.hasInterval; });
    }
    int reference = (int)std::nearbyint (e);
    if (!hold)
    {
        const int n = chooseScaleNote (e, mask, lastReferenceNote);
        if (n >= 0)
            reference = n;
        // A hold leaves this untouched, so the next choice still starts from the last settled
        // note.
        lastReferenceNote = reference;
    }
    referenceNote = reference;

    for (size_t j = 0; j < (size_t)numVoices; ++j)
    {
        auto& voice = voices[j];
        int interval = voice.interval;
        if (!hold)
        {
            interval = voiceParameters[j].interval.load (std::memory_order_relaxed);
            if (scaleMode)
                interval = stepScaleDegrees (reference, interval, mask) - reference;
            // Folds by octaves into 13 to 24, which keeps the pitch class: 24 steps up from C in C
            // major are 41 semitones and become 13 + 28 % 12 = 17. The negative side mirrors this.
            if (interval > 24)
                interval = 13 + ((interval - 13) % 12);
            else if (interval < -24)
                interval = -13 - ((-13 - interval) % 12);
        }
        const int target = reference + interval;
        // A note also counts as new when the gate was shut at the hop before, so a repeated pitch
        // can scoop again.
        const bool newNote = !(previousGate && target == voice.targetNote);
        voice.interval = interval;
        voice.targetNote = target;
        voice.hasInterval = true;
        voiceTargetNotes[j] = target;

        // With full correction the voice lands on its note: e = 60.3, reference 60 and interval 4
        // give a shift of 3.7 and a result of 64. With none the shift stays 4 and the voice keeps
        // the input's offset of 0.3.
        float shift = (float)interval + c * ((float)reference - e);
        // Glides only between consecutive open hops; the first one after a pause takes its shift
        // at once instead of sliding from the last phrase.
        if (previousGate)
            shift = voice.smoothedShift + (shift - voice.smoothedShift) * glideCoefficient;
        voice.smoothedShift = shift;

        if (newNote)
        {
            // About half of the new notes start up to 40 cents low, scaled by humanize, and rise
            // to pitch over 80 ms.
            voice.scoopState = xorshift (voice.scoopState);
            voice.scoopTime = unit01 (voice.scoopState) < 0.5f ? 0.08f : 0.0f;
        }
        float scoop = 0.0f;
        if (voice.scoopTime > 0.0f)
        {
            scoop = -40.0f * h * voice.scoopTime / 0.08f;
            voice.scoopTime = std::max (voice.scoopTime - dt, 0.0f);
        }
        float detune = voice.detuneSign * voice.detuneDepth * 6.0f * h;
        // A unison voice keeps at least 3 cents of detune even with humanize at 0, so it does not
        // merge with the dry signal.
        if (interval == 0)
            detune = voice.detuneSign * std::max (3.0f, std::abs (detune));
        voice.finalShift = std::clamp (shift + 0.01f * (4.0f * h * drift[j] + detune + scoop), -24.0f, 24.0f);

        // At most 2 semitones either way: 0.5 from the voice's own offset and 1.5 from the
        // interval, reached at 7 semitones.
        const float formantTarget =
            (voice.formantOffset * 0.5f + std::clamp ((float)interval / 7.0f, -1.0f, 1.0f) * 1.5f) *
            formantDepth;
        voice.formantShift += (formantTarget - voice.formantShift) * (1.0f - formantCoefficient);
    }
    updateVoiceGains (false);
}

void Harmonizer::updateVoiceGains (bool snap) noexcept
{
    const double rate = getSampleRate();
    // With snap, dt is 0 and k is 1: the ramps and the delay jump to their values, and the random
    // curves are read without moving on.
    const int steps = snap ? 0 : hopLength;
    const float dt = snap ? 0.0f : (float)(hopLength / rate);
    const float k = snap ? 1.0f : 1.0f - std::exp (-dt / 0.1f);
    const float h = std::clamp (readParameter (humanize), 0.0f, 1.0f);
    const float spread = std::clamp (readParameter (width), 0.0f, 1.5f);
    setRamp (wetRamp, std::clamp (readParameter (wet), 0.0f, 1.0f), steps);
    setRamp (dryRamp, std::clamp (readParameter (dry), 0.0f, 1.0f), steps);

    for (size_t j = 0; j < (size_t)numVoices; ++j)
    {
        auto& voice = voices[j];
        auto& settings = voiceParameters[j];
        const float timing = voice.timing.advance (dt);
        const float variation = voice.level.advance (dt);
        const float gainDb = 1.5f * h * variation;
        float gain = gainDb > -100.0f ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
        gain *= std::clamp (readParameter (settings.level), 0.0f, 1.0f);
        const float pan =
            std::clamp (std::clamp (readParameter (settings.pan), -1.0f, 1.0f) * spread, -1.0f, 1.0f);
        // Constant-power pan: -1 gives gains of 1 and 0, the centre 0.71 on both sides. Width
        // scales the position beforehand, so a width of 0 puts every voice in the centre.
        const double angle = (pan + 1.0) * pi / 4.0;
        setRamp (voice.leftGain, (float)std::cos (angle) * gain, steps);
        setRamp (voice.rightGain, (float)std::sin (angle) * gain, steps);

        // Until the first open hop no interval has been worked out, so the setting itself decides.
        const bool unison = voice.hasInterval ? voice.interval == 0 : settings.interval.load() == 0;
        float delayMs = (4.0f * timing + baseDelaysMs[j]) * h;
        if (unison)
            delayMs = std::max (delayMs, 12.0f);
        // Two period limits are taken off the wanted delay, and a negative rest becomes 0. At 48
        // kHz, 15 ms is 720 samples, and a limit of 300 leaves 120. The cap of size - 4 keeps the
        // furthest tap of readDelay inside the ring.
        const float wanted = delayMs * 0.001f * (float)rate - 2.0f * (float)voice.shifter.getPeriodLimit();
        const float q =
            wanted < 0.0f ? 0.0f : std::min ((float)std::max ((int)voice.delayLine.size() - 4, 0), wanted);
        voice.humanizeDelay += (q - voice.humanizeDelay) * k;

        // Testing both the current and the target value lets a fade-out finish before the voice is
        // dropped.
        const bool audible = (voice.leftGain.getCurrent() != 0.0f || voice.leftGain.getTarget() != 0.0f ||
                              voice.rightGain.getCurrent() != 0.0f || voice.rightGain.getTarget() != 0.0f) &&
                             (wetRamp.getCurrent() != 0.0f || wetRamp.getTarget() != 0.0f);
        if (audible && !voice.active)
        {
            voice.active = true;
            startVoice (voice);
            // Jumps, because a ramp from the delay of the last active stretch would bend the pitch
            // while it moved.
            voice.delay.snapTo (voice.humanizeDelay);
        }
        else
        {
            voice.active = audible;
            setRamp (voice.delay, voice.humanizeDelay, steps);
        }
    }
}
} // namespace qs::dsp
