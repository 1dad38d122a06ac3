/*
 * Runs audio through a series of second-order filters, one pair per band for left and right,
 * followed by an output gain. Parameter changes only mark bands dirty; processBands later
 * redesigns a band when it is dirty or when its smoothed values differ from those of its last
 * design. The design path, limitDesignInputs followed by designInto, is shared by the audio
 * filters and the response curve. The curve builds its own coefficients from the parameter targets
 * and leaves the running filters alone.
 */
#include "dsp/dynamics_eq/ParametricEQ.h"

#include "core/LevelConversions.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
using Design = juce::dsp::IIR::ArrayCoefficients<float>;

// Reorders b0, b1, a0, a1 into b0, b1, b2, a0, a1, a2 with b2 and a2 at zero, so a first-order
// design fits a filter whose state is sized for second order.
std::array<float, 6> secondOrderForm (const std::array<float, 4>& c) noexcept
{
    return {c[0], c[1], 0.0f, c[2], c[3], 0.0f};
}

// The block only wraps the caller's pointer, so the filter reads and writes the samples in place.
void processChannel (juce::dsp::IIR::Filter<float>& filter, float* samples, int numSamples) noexcept
{
    float* channels[] = {samples};
    juce::dsp::AudioBlock<float> block (channels, 1, (size_t)numSamples);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace

ParametricEQ::ParametricEQ()
{
    guardsNonFinite = true;
    meteringEnabled.store (true);

    // The order of the add calls sets the entry numbers: six shared entries, 0 to 5, and then five
    // per band in the order Type, Freq, Gain, Q, Active. parameterStored takes an index apart by
    // this layout, so adding or moving an entry means changing firstBandEntry or entriesPerBand as
    // well.
    addChoice ("NumBands", bandCount, 0, maxBands);
    addContinuous ("Output", output);
    useSlotPrefix (addEnabledSwitch());
    useSlotPrefix (addChoice ("FFTMode", analyserMode));
    globalQEntry = addContinuous ("GlobalQ", globalQ);
    globalGainEntry = addContinuous ("GlobalGain", globalGain);
    for (int n = 0; n < maxBands; ++n)
    {
        auto& band = bands[(size_t)n];
        const juce::String number (n);
        addChoice ("Type" + number, band.type);
        addContinuous ("Freq" + number, band.freq);
        addContinuous ("Gain" + number, band.gain);
        addContinuous ("Q" + number, band.q);
        addSwitch ("Active" + number, band.active);

        // Six values that pass the signal unchanged. They must be in place before the reset,
        // because the filter sizes its state by the order of its coefficients.
        for (auto& filter : band.filters)
        {
            *filter.coefficients = std::array<float, 6>{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
            filter.reset(); // sizes the state for second order here, not on the audio thread
        }
    }
}

ParametricEQ::~ParametricEQ() = default;

// Keeps the frequency below half the sample rate, where the tangent used by the designs grows
// without bound: at 48000 Hz the upper limit is 23520 Hz. The gain factor is the decibel value as
// an amplitude, so 6 dB gives 10^0.3, about 1.995.
ParametricEQ::DesignInputs ParametricEQ::limitDesignInputs (float frequency, float q, float gainDb,
                                                            double sampleRate) noexcept
{
    DesignInputs in{};
    in.frequency = frequency < 20.0f ? 20.0f : std::min (frequency, (float)(0.49 * sampleRate));
    in.q = q < 0.1f ? 0.1f : std::min (q, 18.0f);
    in.gainDb = std::clamp (gainDb, -48.0f, 48.0f);
    in.gainFactor = std::max (std::pow (10.0f, 0.05f * in.gainDb), 1.0e-5f);
    // NaN readers land on the lower limits.
    if (!(in.frequency >= 20.0f))
        in.frequency = 20.0f;
    // Written as a negated comparison because every ordered comparison with NaN is false, so NaN
    // passes through the limits above and is caught here.
    if (!(in.q >= 0.1f))
        in.q = 0.1f;
    if (!(in.gainDb >= -48.0f))
    {
        // The factor was computed from the NaN gain, so it has to be computed again along with it.
        in.gainDb = -48.0f;
        in.gainFactor = std::pow (10.0f, 0.05f * in.gainDb);
    }
    return in;
}

// The return value tells callers whether the two zero taps are padding: updateBandFilters uses it
// to notice a change of order, getBandCoefficients to drop the padding.
bool ParametricEQ::designInto (std::array<float, 6>& c, int type, const DesignInputs& in, double fs) noexcept
{
    const float f = in.frequency, q = in.q, g = in.gainFactor;
    switch (type)
    {
    case highPass:
        c = Design::makeHighPass (fs, f, q);
        return false;
    case highPass6dB:
        c = secondOrderForm (Design::makeFirstOrderHighPass (fs, f));
        return true;
    case lowShelf:
        c = Design::makeLowShelf (fs, f, q, g);
        return false;
    case bandPass:
        c = Design::makeBandPass (fs, f, q);
        return false;
    case allPass6dB:
    {
        // First-order all-pass by the bilinear transform, with the numerator mirroring the
        // denominator. At f = fs / 4 the tangent is 1 and the values are 0, 2, 0, 2, 0, 0, which
        // is a delay of one sample.
        const auto n = (float)std::tan (juce::MathConstants<double>::pi * f / fs);
        c = {n - 1.0f, n + 1.0f, 0.0f, n + 1.0f, n - 1.0f, 0.0f};
        return true;
    }
    case notch:
        c = Design::makeNotch (fs, f, q);
        return false;
    case peak:
        // Below 0.01 dB the band keeps a magnitude of 1 at all frequencies, but the all-pass still
        // turns the phase around f.
        if (std::abs (in.gainDb) < 0.01f)
            c = Design::makeAllPass (fs, f, q);
        else
            c = Design::makePeakFilter (fs, f, q, g);
        return false;
    case highShelf:
        c = Design::makeHighShelf (fs, f, q, g);
        return false;
    case lowPass6dB:
        c = secondOrderForm (Design::makeFirstOrderLowPass (fs, f));
        return true;
    case lowPass:
        c = Design::makeLowPass (fs, f, q);
        return false;
    default:
        c = Design::makeAllPass (fs, f, q);
        return false; // "Off", "AP" and unknown types
    }
}

void ParametricEQ::parameterStored (int index, float)
{
    // Both global values are factors in the design of every band, so one change makes all designs
    // stale.
    if (index == globalQEntry || index == globalGainEntry)
    {
        markAllDirty();
        return;
    }
    if (index < firstBandEntry)
        return;
    // Index 13, for example, gives band 7 / 5 = 1 and field 7 % 5 = 2, the gain of band 1. Active
    // needs no redesign because processBands reads it directly for each chunk.
    const int band = (index - firstBandEntry) / entriesPerBand;
    const int field = (index - firstBandEntry) % entriesPerBand;
    if (band < maxBands && field < 4) // Type, Freq, Gain, Q; not Active
        bands[(size_t)band].dirty.store (true);
}

void ParametricEQ::markAllDirty() noexcept
{
    for (auto& band : bands)
        band.dirty.store (true);
}

// Gives both channels the same design. The caller records the frequency, Q and gain it passed in;
// only the order is recorded here.
void ParametricEQ::updateBandFilters (Band& band, float frequency, float q, float gainDb) noexcept
{
    const double fs = getSampleRate();
    std::array<float, 6> design{};
    const bool firstOrder =
        designInto (design, band.type.load(), limitDesignInputs (frequency, q, gainDb, fs), fs);
    for (auto& filter : band.filters)
    {
        *filter.coefficients = design;
        // A change between first and second order starts from a clear state.
        if (firstOrder != band.designedFirstOrder)
            filter.reset();
    }
    band.designedFirstOrder = firstOrder;
}

void ParametricEQ::prepareEffect (double, int)
{
    const float qG = globalQ.applyModulation (globalQ.target);
    const float gG = globalGain.applyModulation (globalGain.target);
    // Designs all bands, not just those within bandCount, so a band that comes into use later
    // already has coefficients. The values come from the targets, without smoothing.
    for (auto& band : bands)
    {
        for (auto& filter : band.filters)
            filter.reset();
        const float f = band.freq.applyModulation (band.freq.target);
        const float q = band.q.applyModulation (band.q.target) * qG;
        const float g = band.gain.applyModulation (band.gain.target) * gG;
        updateBandFilters (band, f, q, g);
        band.designedFrequency = f;
        band.designedQ = q;
        band.designedGainDb = g;
    }
}

void ParametricEQ::resetEffect() noexcept
{
    for (auto& band : bands)
        for (auto& filter : band.filters)
            filter.reset();
    analyser.reset();
}

bool ParametricEQ::anythingMoving() const noexcept
{
    if (globalQ.isMoving() || globalGain.isMoving() || output.isMoving())
        return true;
    // Bands past the count are not rendered, so their movement must not force the short chunks.
    const int count = std::clamp (bandCount.load(), 0, maxBands);
    for (int b = 0; b < count; ++b)
    {
        const auto& band = bands[(size_t)b];
        if (band.freq.isMoving() || band.gain.isMoving() || band.q.isMoving())
            return true;
    }
    return false;
}

void ParametricEQ::processEffect (float* left, float* right, int numSamples) noexcept
{
    // Decided once per block, so a mode change during processing can't separate the input push
    // from its output push. The analyser sees the left channel only.
    const bool analysing = analyserMode.load() > 0 && analyser.displayCount.load() > 0;
    if (analysing)
        analyser.pushInput (left, numSamples);
    processBands (left, right, numSamples);
    if (analysing)
        analyser.pushOutput (left, numSamples);
}

void ParametricEQ::processBands (float* left, float* right, int numSamples) noexcept
{
    // Coefficients stay fixed within a chunk, so moving parameters are followed in steps of 32
    // samples: a block of 100 becomes 32, 32, 32 and 4. With nothing moving, the whole block is
    // one chunk.
    const int chunk = anythingMoving() ? chunkWhileMoving : numSamples;
    const int count = std::clamp (bandCount.load(), 0, maxBands);

    for (int start = 0; start < numSamples; start += chunk)
    {
        const int m = std::min (chunk, numSamples - start);
        float* l = left + start;
        float* r = right != nullptr ? right + start : nullptr;

        // The global values advance once per chunk, ahead of the band loop; advancing them per
        // band would make their speed depend on the number of bands.
        const float qG = globalQ.skip (m);
        const float gG = globalGain.skip (m);
        for (int b = 0; b < count; ++b)
        {
            auto& band = bands[(size_t)b];
            // A skipped band keeps its dirty flag, so a change made while it was off is designed
            // in the first chunk after it returns.
            if (!band.active.load() || band.type.load() == off)
                continue;
            const float frequency = band.freq.skip (m);
            // The band's gain is scaled by the global factor to get decibels: 0.25 with a factor
            // of 24 gives 6 dB.
            const float gainDb = band.gain.skip (m) * gG;
            const float q = band.q.skip (m) * qG;
            // Reading and clearing in one atomic step means a change stored after this point stays
            // flagged for the next chunk. The flag is also what reveals a new type, which the
            // three comparisons below can't see.
            const bool wasDirty = band.dirty.exchange (false);
            if (wasDirty || frequency != band.designedFrequency || gainDb != band.designedGainDb ||
                q != band.designedQ)
            {
                updateBandFilters (band, frequency, q, gainDb);
                band.designedFrequency = frequency;
                band.designedGainDb = gainDb;
                band.designedQ = q;
            }
            processChannel (band.filters[0], l, m);
            if (r != nullptr)
                processChannel (band.filters[1], r, m);
        }

        // Asked for each chunk, since a ramp can end within the block. A moving gain is converted
        // from decibels per sample to avoid steps; a settled one needs a single conversion.
        if (output.isMoving())
        {
            for (int i = 0; i < m; ++i)
            {
                const float gain = decibelsToGain (output.getNextValue());
                l[i] *= gain;
                if (r != nullptr)
                    r[i] *= gain;
            }
        }
        else
        {
            const float gain = decibelsToGain (output.skip (m));
            juce::FloatVectorOperations::multiply (l, gain, m);
            if (r != nullptr)
                juce::FloatVectorOperations::multiply (r, gain, m);
        }
    }
}

// Returns a newly allocated object, or null for an index out of range. Frequency, Q and gain
// include the global factors and the same limits as the audio path.
juce::dsp::IIR::Coefficients<float>::Ptr ParametricEQ::getBandCoefficients (int index)
{
    if (index < 0 || index >= maxBands)
        return nullptr;
    auto& band = bands[(size_t)index];
    const double fs = getSampleRate();
    const auto in =
        limitDesignInputs (band.freq.applyModulation (band.freq.target),
                           band.q.applyModulation (band.q.target) * globalQ.applyModulation (globalQ.target),
                           getBandGain (index), fs);
    std::array<float, 6> design{};
    // Leaves out the zero taps at positions 2 and 5, so the result is a true first-order set.
    if (designInto (design, band.type.load(), in, fs))
        return new juce::dsp::IIR::Coefficients<float> (design[0], design[1], design[3], design[4]);
    return new juce::dsp::IIR::Coefficients<float> (design);
}

void ParametricEQ::computeMagnitudeResponse (const double* frequencies, double* magnitudes, int count)
{
    // Bands run in series, so their magnitudes multiply, starting from 1: factors of 2.0 and 0.5
    // cancel out. The output gain is not included.
    std::fill (magnitudes, magnitudes + std::max (0, count), 1.0);
    const int used = std::clamp (bandCount.load(), 0, maxBands);
    for (int b = 0; b < used; ++b)
    {
        if (!bands[(size_t)b].active.load() || bands[(size_t)b].type.load() == off)
            continue;
        const auto coefficients = getBandCoefficients (b);
        for (int i = 0; i < count; ++i)
            magnitudes[i] *= coefficients->getMagnitudeForFrequency (frequencies[i], getSampleRate());
    }
}

// Gain in decibels after the global factor, as the design uses it; getBandGainValue gives the
// band's own value without that factor.
float ParametricEQ::getBandGain (int index)
{
    if (index < 0 || index >= maxBands)
        return 0.0f;
    auto& gain = bands[(size_t)index].gain;
    return gain.applyModulation (gain.target) * globalGain.applyModulation (globalGain.target);
}

float ParametricEQ::getBandFreq (int index)
{
    if (index < 0 || index >= maxBands)
        return 1000.0f;
    auto& r = bands[(size_t)index].freq;
    return r.applyModulation (r.target);
}

float ParametricEQ::getBandGainValue (int index)
{
    if (index < 0 || index >= maxBands)
        return 0.0f;
    auto& r = bands[(size_t)index].gain;
    return r.applyModulation (r.target);
}

float ParametricEQ::getBandQ (int index)
{
    if (index < 0 || index >= maxBands)
        return 0.707f;
    auto& r = bands[(size_t)index].q;
    return r.applyModulation (r.target);
}

int ParametricEQ::getBandType (int index) const
{
    return index < 0 || index >= maxBands ? (int)peak : bands[(size_t)index].type.load();
}

bool ParametricEQ::isBandActive (int index) const
{
    return index >= 0 && index < maxBands && bands[(size_t)index].active.load();
}

void ParametricEQ::removeBand (int index)
{
    const int count = std::clamp (bandCount.load(), 0, maxBands);
    if (index < 0 || index >= count)
        return;
    // Moves each later band down one slot. Removing band 1 of 4 copies 2 to 1 and 3 to 2, then
    // resets slot 3 and sets the count to 3.
    for (int i = index; i < count - 1; ++i)
    {
        auto& to = bands[(size_t)i];
        auto& from = bands[(size_t)i + 1];
        to.type.store (from.type.load());
        to.freq.target = from.freq.applyModulation (from.freq.target);
        to.gain.target = from.gain.applyModulation (from.gain.target);
        to.q.target = from.q.applyModulation (from.q.target);
        to.active.store (from.active.load());
        // Set after the other fields, so a chunk that takes the flag finds the new type already
        // stored.
        to.dirty.store (true);
    }
    // The freed slot returns to the values a new band starts with, so raising the count again
    // brings up a peak with no gain.
    auto& last = bands[(size_t)count - 1];
    last.type.store (peak);
    last.freq.target = 1000.0f;
    last.gain.target = 0.0f;
    last.q.target = 0.5f;
    last.active.store (true);
    last.dirty.store (true);
    bandCount.store (count - 1);
}
} // namespace qs::dsp
