/*
 * Filters a mono or stereo block in place through a chain of second-order sections, then scales it
 * by a smoothed volume. The parameter readers hold the settings; designAll turns them into
 * coefficients, and processEffect runs the audio through the sections straight afterwards, chunk
 * by chunk. A section's coefficients are shared by its channels, while each channel keeps its own
 * filter history. The cascade choices take another path: parameterStored turns them into atomic
 * stage counts, which processEffect loads once per block.
 */
#include "dsp/modulation_space/CabSimulator2.h"

#include "core/LevelConversions.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
using Design = juce::dsp::IIR::ArrayCoefficients<float>;

constexpr std::array<float, CabSimulator2::numPeaks> peakFrequencies{200,  350,  700,   1200, 2200,
                                                                     3500, 6000, 10000, 14000};
// In decibels. The last two bands start at 0 dB, a factor of 1, where a peak filter's numerator
// equals its denominator and the signal passes unchanged.
constexpr std::array<float, CabSimulator2::numPeaks> peakGains{4, -2, -4, -6, 5, 4, 3, 0, 0};
constexpr std::array<float, CabSimulator2::numPeaks> peakQs{0.5f, 2, 3, 3, 3, 2.5f, 1.5f, 1, 1};

// Numerator b0, b1, b2, then denominator a0, a1, a2: with b0 = a0 = 1 the output equals the input.
constexpr std::array<float, 6> identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

// A positive count moves the reader along its ramp, so each reader must be read just once per
// design; a second read would advance it twice. Zero bypasses the ramp.
float readSection (qs::core::SmoothedParameterValue& r, int smoothingSamples) noexcept
{
    return smoothingSamples > 0 ? r.skip (smoothingSamples) : r.applyModulation (r.target);
}

// The block only wraps the caller's pointers, so the stage overwrites the audio itself. With one
// channel the second pointer is never read and may be null.
void runStage (CabSimulator2::Duplicator& stage, float* const* channels, int numChannels,
               int numSamples) noexcept
{
    juce::dsp::AudioBlock<float> block (channels, (size_t)numChannels, (size_t)numSamples);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace

CabSimulator2::CabSimulator2()
{
    guardsNonFinite = true;
    meteringEnabled.store (true);

    for (int i = 0; i < numPeaks; ++i)
    {
        // These readers have no initial values in the header, unlike the shelves, so their
        // defaults are set here.
        peaks[(size_t)i].freq.target = peakFrequencies[(size_t)i];
        peaks[(size_t)i].gain.target = peakGains[(size_t)i];
        peaks[(size_t)i].q.target = peakQs[(size_t)i];
    }

    addSwitch ("cabEnabled", enableFade.enabled);
    addContinuous ("cabHPFreq", hpFreq);
    addContinuous ("cabHPQ", hpQ);
    // The returned index is how parameterStored recognises this choice later.
    highPassCascadeEntry = addChoice ("cabHPCascade", highPassChoice, 0, 3);
    addContinuous ("cabLowShelfFreq", lowShelf.freq);
    addContinuous ("cabLowShelfGain", lowShelf.gain);
    addContinuous ("cabLowShelfQ", lowShelf.q);
    for (int i = 0; i < numPeaks; ++i)
    {
        const auto id = "cabPeak" + juce::String (i + 1);
        addContinuous (id + "Freq", peaks[(size_t)i].freq);
        addContinuous (id + "Gain", peaks[(size_t)i].gain);
        addContinuous (id + "Q", peaks[(size_t)i].q);
    }
    addContinuous ("cabHighShelfFreq", highShelf.freq);
    addContinuous ("cabHighShelfGain", highShelf.gain);
    addContinuous ("cabHighShelfQ", highShelf.q);
    addContinuous ("cabLPFreq", lpFreq);
    addContinuous ("cabLPQ", lpQ);
    lowPassCascadeEntry = addChoice ("cabLPCascade", lowPassChoice, 0, 3);
    addContinuous ("cabVolume", volume);

    // Second order from the start, so the filters size their state once, in prepare.
    for (auto* d : {&lowShelfFilter, &highShelfFilter})
        assign (*d, identity);
    for (auto& d : highPasses)
        assign (d, identity);
    for (auto& d : peakFilters)
        assign (d, identity);
    for (auto& d : lowPasses)
        assign (d, identity);

    transition.setAudioThreadAction ([this] { resetEffect(); });
}

CabSimulator2::~CabSimulator2() = default;

int CabSimulator2::stagesForChoice (float value) noexcept
{
    // Limited before the cast, since converting NaN or an out-of-range double to int is undefined.
    // 2.7 truncates to 2 and gives 1 << 2 = 4 stages; NaN counts as 0 and gives 1.
    const double truncated = std::isfinite (value) ? std::trunc ((double)value) : 0.0;
    return 1 << (int)std::clamp (truncated, 0.0, 3.0);
}

void CabSimulator2::parameterStored (int index, float value)
{
    if (index == highPassCascadeEntry)
        highPassStages.store (stagesForChoice (value));
    else if (index == lowPassCascadeEntry)
        lowPassStages.store (stagesForChoice (value));
}

void CabSimulator2::stateAttached()
{
    designAll (0);
}

void CabSimulator2::assign (Duplicator& d, const std::array<float, 6>& c) noexcept
{
    *d.state = c;
}

// Bilinear design with the corner prewarped by the tangent. The numerator n, -2n, n sums to zero,
// so DC is removed. For 100 Hz at 48 kHz and q = 0.6, K is about 0.00655 and n about 0.989. The
// work is in double because K * K is tiny beside 1 at low corners; q divides, so it must not be
// zero.
void CabSimulator2::designHighPass (float f, float q) noexcept
{
    const double fs = getSampleRate();
    const double K = std::tan (juce::MathConstants<double>::pi * std::min ((double)f, 0.49 * fs) / fs);
    const double n = 1.0 / (1.0 + K / q + K * K);
    const std::array<float, 6> c{(float)n,
                                 (float)(-2.0 * n),
                                 (float)n,
                                 1.0f,
                                 (float)(2.0 * n * (K * K - 1.0)),
                                 (float)(n * (1.0 - K / q + K * K))};
    // All stages are designed, whatever the count in use, so one that joins later already has
    // current coefficients.
    for (auto& stage : highPasses)
        assign (stage, c);
}

void CabSimulator2::designLowPass (float f, float q) noexcept
{
    const double fs = getSampleRate();
    // K is the reciprocal of the high-pass one, which turns the response round: the numerator n,
    // 2n, n now sums to 4n, as does the denominator, so DC passes at gain 1.
    const double K = 1.0 / std::tan (juce::MathConstants<double>::pi * std::min ((double)f, 0.49 * fs) / fs);
    const double n = 1.0 / (1.0 + K / q + K * K);
    const std::array<float, 6> c{(float)n,
                                 (float)(2.0 * n),
                                 (float)n,
                                 1.0f,
                                 (float)(2.0 * n * (1.0 - K * K)),
                                 (float)(n * (1.0 - K / q + K * K))};
    for (auto& stage : lowPasses)
        assign (stage, c);
}

// Recomputes every section: with smoothingSamples > 0 each reader advances by that many samples
// first; with 0 the targets (with modulation) are taken as they are.
void CabSimulator2::designAll (int m) noexcept
{
    const double fs = getSampleRate();
    // Without a sample rate the sections keep the coefficients they have. The negated test also
    // turns NaN away.
    if (!(fs > 0.0))
        return;
    // Keeps corners below half the sample rate: at 16 kHz the limit is 7840 Hz, so the 10000 and
    // 14000 Hz bands both sit there.
    const auto limited = [fs] (float f) { return std::min (f, (float)(0.49 * fs)); };

    {
        const float f = readSection (hpFreq, m);
        designHighPass (f, readSection (hpQ, m));
    }
    {
        const float f = readSection (lowShelf.freq, m), q = readSection (lowShelf.q, m),
                    g = readSection (lowShelf.gain, m);
        // The design takes a linear factor, not decibels: 6 dB becomes about 2.
        assign (lowShelfFilter, Design::makeLowShelf (fs, limited (f), q, decibelsToGain (g)));
    }
    for (int i = 0; i < numPeaks; ++i)
    {
        auto& p = peaks[(size_t)i];
        const float f = readSection (p.freq, m), q = readSection (p.q, m), g = readSection (p.gain, m);
        assign (peakFilters[(size_t)i], Design::makePeakFilter (fs, limited (f), q, decibelsToGain (g)));
    }
    {
        const float f = readSection (highShelf.freq, m), q = readSection (highShelf.q, m),
                    g = readSection (highShelf.gain, m);
        assign (highShelfFilter, Design::makeHighShelf (fs, limited (f), q, decibelsToGain (g)));
    }
    {
        const float f = readSection (lpFreq, m);
        designLowPass (f, readSection (lpQ, m));
    }
}

void CabSimulator2::prepareEffect (double rate, int maximumBlockSize)
{
    const juce::dsp::ProcessSpec spec{rate, (juce::uint32)maximumBlockSize, 2};
    for (auto* d : {&lowShelfFilter, &highShelfFilter})
        d->prepare (spec);
    for (auto& d : highPasses)
        d.prepare (spec);
    for (auto& d : peakFilters)
        d.prepare (spec);
    for (auto& d : lowPasses)
        d.prepare (spec);
    // designAll reads getSampleRate(), not rate, so the base must already hold the new rate here.
    designAll (0);
}

// Clears the filters' histories but leaves their coefficients, so old audio no longer rings on
// while the tuning stays.
void CabSimulator2::resetEffect() noexcept
{
    for (auto* d : {&lowShelfFilter, &highShelfFilter})
        d->reset();
    for (auto& d : highPasses)
        d.reset();
    for (auto& d : peakFilters)
        d.reset();
    for (auto& d : lowPasses)
        d.reset();
}

// Volume is left out: it is smoothed per sample in processEffect and needs no new coefficients.
bool CabSimulator2::anyFilterReaderMoving() const noexcept
{
    if (hpFreq.isMoving() || hpQ.isMoving() || lpFreq.isMoving() || lpQ.isMoving())
        return true;
    for (const auto* s : {&lowShelf, &highShelf})
        if (s->freq.isMoving() || s->gain.isMoving() || s->q.isMoving())
            return true;
    for (const auto& p : peaks)
        if (p.freq.isMoving() || p.gain.isMoving() || p.q.isMoving())
            return true;
    return false;
}

void CabSimulator2::processEffect (float* left, float* right, int n) noexcept
{
    const int numChannels = right != nullptr ? 2 : 1;
    // While a reader moves, coefficients are renewed every 32 samples: a block of 100 runs as 32,
    // 32, 32 and 4. Otherwise one design serves the whole block.
    const int chunk = anyFilterReaderMoving() ? chunkWhileMoving : n;
    // The counts are public atomics, so they are limited to the array size; 0 skips the cascade.
    const int hpStages = std::clamp (highPassStages.load(), 0, maxStages);
    const int lpStages = std::clamp (lowPassStages.load(), 0, maxStages);

    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        designAll (m);
        float* channels[] = {left + start, right != nullptr ? right + start : nullptr};
        for (int s = 0; s < hpStages; ++s)
            runStage (highPasses[(size_t)s], channels, numChannels, m);
        runStage (lowShelfFilter, channels, numChannels, m);
        for (auto& p : peakFilters)
            runStage (p, channels, numChannels, m);
        runStage (highShelfFilter, channels, numChannels, m);
        for (int s = 0; s < lpStages; ++s)
            runStage (lowPasses[(size_t)s], channels, numChannels, m);
    }

    for (int i = 0; i < n; ++i)
    {
        // Read once per sample and used for both channels, since a second read would advance the
        // ramp again and part left from right.
        const float gain = decibelsToGain (volume.getNextValue());
        left[i] *= gain;
        if (right != nullptr)
            right[i] *= gain;
    }
}

void CabSimulator2::blockFinished (float* left, float* right, int numSamples) noexcept
{
    // The fade gets the whole block at once, however processEffect divided it.
    transition.process (left, numSamples, right);
}
} // namespace qs::dsp
