/*
 * Runs one or two channels through a cascade of peaking sections designed from an editable curve.
 * Edits change bandCount, bandFrequencies and bandGains and end in publish, which copies them and
 * raises a version number. At a block start processEffect takes a newer copy into active,
 * redesigns the sections if the curve, strength or Q changed, and then filters. Response queries
 * and impulse matching read the edited curve instead, through the same designPeak formula.
 */
#include "dsp/dynamics_eq/GraphicEQ.h"

#include "core/AudioFileChecks.h"
#include "core/LevelConversions.h"
#include "core/SizedBase64.h"
#include "dsp/dynamics_eq/GraphicEqLayouts.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qs::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586;
// getBandSeeds writes 4 + 4 x count bytes, at most 488 for the 121-band layout, so a length of
// 1024 tells the two formats apart.
constexpr int olderSeedBytes = 1024; // 256 floats, no count
constexpr int olderSeedPoints = 256;

// Seeds are kept finite and within -1..1, whatever a state or a caller hands in.
float sanitiseSeed (float value) noexcept
{
    // The finite test has to come first because std::clamp lets NaN through. NaN and infinity give
    // 0, while 1.7 gives 1.
    return std::isfinite (value) ? std::clamp (value, -1.0f, 1.0f) : 0.0f;
}

// The curve of n values read at a position, linearly between neighbours, the last value beyond.
float readCurve (const float* values, int n, float position) noexcept
{
    // Needs n of at least 1 and a position that is not negative. Position 2.25 gives i = 2 and t =
    // 0.25: 0.75 of value 2 plus 0.25 of value 3.
    const int i = (int)position;
    if (i < n - 1)
    {
        const float t = position - (float)i;
        return (1.0f - t) * values[i] + t * values[i + 1];
    }
    return values[n - 1];
}

// Resamples n values onto m places: place j reads position j (n - 1) / (m - 1).
void resampleCurve (const float* from, int n, float* to, int m) noexcept
{
    for (int j = 0; j < m; ++j)
    {
        // Both ends are kept: from 31 values to 10, place 1 reads 30 / 9 = 3.33 and place 9 reads
        // 30. A single place reads position 0, which avoids a division by zero. The spacing
        // follows the band index, not the frequency.
        const float position = m > 1 ? (float)j * (float)(n - 1) / (float)(m - 1) : 0.0f;
        to[j] = readCurve (from, n, position);
    }
}
} // namespace

GraphicEQ::GraphicEQ()
{
    guardsNonFinite = true;
    meteringEnabled.store (true);

    addContinuous ("Strength", strength);
    addContinuous ("Q", q);
    addContinuous ("Output", output);
    useSlotPrefix (addEnabledSwitch());
    useSlotPrefix (addChoice ("FFTMode", analyserMode));

    bandFrequencies.fill (20.0f);
    loadLayout (31);
    publish (false);
    takePublishedCurve();
}

GraphicEQ::~GraphicEQ() = default;

void GraphicEQ::loadLayout (int count)
{
    bandCount = count;
    // The pointer is null for an unsupported count, so callers snap or test the count first. Seeds
    // are untouched here: the caller fills them and then publishes.
    const float* frequencies = graphicEqCentreFrequencies (count);
    std::copy (frequencies, frequencies + count, bandFrequencies.begin());
    layoutChanged = true;
}

//==============================================================================
void GraphicEQ::publish (bool withReset)
{
    {
        // The reset counter changes under the same lock as the curve, so a new layout and the
        // reset it needs are taken together.
        const juce::SpinLock::ScopedLockType hold (publishLock);
        published.count = bandCount;
        published.frequencies = bandFrequencies;
        published.seeds = bandGains;
        if (withReset)
            ++resetRequests;
    }
    publishedVersion.fetch_add (1, std::memory_order_acq_rel);
}

void GraphicEQ::updateBandGains()
{
    publish (false);
}

void GraphicEQ::takePublishedCurve() noexcept
{
    // Read before the copy: if another edit lands in between, the newer curve is stored under the
    // older number and is taken once more at the next block. Reading it after the lock is released
    // could mark an edit as taken that was not copied.
    const auto version = publishedVersion.load (std::memory_order_acquire);
    if (version == takenVersion)
        return;
    const juce::SpinLock::ScopedTryLockType hold (publishLock);
    if (!hold.isLocked())
        return; // an edit is being published: take it at the next block
    active = published;
    takenVersion = version;
    sectionsStale = true;
    if (resetRequests != takenResets)
    {
        takenResets = resetRequests;
        // Memories are stored by band index. After a layout change the same index means another
        // frequency, so the old history is dropped.
        clearMemories();
        analyser.reset();
    }
}

//==============================================================================
GraphicEQ::Section GraphicEQ::designPeak (double frequency, double gainDb, double q,
                                          double sampleRate) noexcept
{
    // A band at or above half the rate would turn the section unstable.
    const double f = std::min (frequency, 0.49 * sampleRate);
    // The gain is shared between numerator and denominator, so the response at the centre is A
    // squared. For 12 dB, A is 1.995 and its square 3.98, which is 12 dB. At 0 dB both halves are
    // equal and the section passes the signal unchanged.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w = twoPi * f / sampleRate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double d = 1.0 + alpha / A;
    Section s;
    s.b0 = (1.0 + alpha * A) / d;
    s.b1 = s.a1 = -2.0 * std::cos (w) / d;
    s.b2 = (1.0 - alpha * A) / d;
    s.a2 = (1.0 - alpha / A) / d;
    return s;
}

// Evaluates the section on the unit circle at w radians per sample. The floor of 1.0e-10 keeps the
// logarithm finite, so the lowest result is -200 dB.
double GraphicEQ::magnitudeDb (const Section& s, double w) noexcept
{
    const double c1 = std::cos (w), c2 = std::cos (2.0 * w), s1 = std::sin (w), s2 = std::sin (2.0 * w);
    const double nIm = -s.b1 * s1 - s.b2 * s2, nRe = s.b0 + s.b1 * c1 + s.b2 * c2;
    const double dIm = -s.a1 * s1 - s.a2 * s2, dRe = 1.0 + s.a1 * c1 + s.a2 * c2;
    const double magnitude = std::sqrt ((nIm * nIm + nRe * nRe) / (dIm * dIm + dRe * dRe));
    return 20.0 * std::log10 (std::max (magnitude, 1.0e-10));
}

void GraphicEQ::updateSections (bool force) noexcept
{
    // Targets are used, not smoothed values, so a change reaches the sections in one step at a
    // block start. The test below does not look at the sample rate, which is why prepareEffect
    // forces a design.
    const float s = strength.applyModulation (strength.target);
    const float width = q.applyModulation (q.target);
    if (!force && !sectionsStale && s == designedStrength && width == designedQ)
        return;

    bool anyGain = false;
    for (int i = 0; i < active.count; ++i)
    {
        // Strength 12 with seed -0.5 gives -6 dB. One band with a gain switches the cascade on;
        // strength 0 or a flat curve switches it off.
        const double g = (double)s * active.seeds[(size_t)i];
        anyGain = anyGain || !(g == 0.0);
        sections[(size_t)i] = designPeak (active.frequencies[(size_t)i], g, width, getSampleRate());
    }
    bandFade.enabled.store (anyGain);
    designedStrength = s;
    designedQ = width;
    sectionsStale = false;
}

//==============================================================================
void GraphicEQ::prepareEffect (double, int maximumBlockSize)
{
    // The chain's reset may prepare on the audio thread: an edit being published is then taken
    // at the next block instead.
    {
        const juce::SpinLock::ScopedTryLockType hold (publishLock);
        if (hold.isLocked())
        {
            active = published;
            takenVersion = publishedVersion.load();
            takenResets = resetRequests;
        }
    }
    updateSections (true);
    bandFade.prepare (maximumBlockSize);
    // processBands fills n values per channel here, so a block must not exceed maximumBlockSize.
    for (auto& w : work)
        w.assign ((size_t)maximumBlockSize, 0.0);
}

void GraphicEQ::clearMemories() noexcept
{
    for (auto& channel : memories)
        channel.fill (Memory{});
    for (auto& last : lastSamples)
        last.fill (0.0);
}

void GraphicEQ::resetEffect() noexcept
{
    clearMemories();
    analyser.reset();
}

void GraphicEQ::processEffect (float* left, float* right, int numSamples) noexcept
{
    takePublishedCurve();

    // Decided once, so that a mode change during the block cannot separate the input push from its
    // output push. Both use the left channel alone.
    const bool analysing = analyserMode.load() > 0 && analyser.displayCount.load() > 0;
    if (analysing)
        analyser.pushInput (left, numSamples);

    updateSections (false);
    const float gain = decibelsToGain (output.skip (numSamples));
    processBands (left, right, numSamples);
    juce::FloatVectorOperations::multiply (left, gain, numSamples);
    if (right != nullptr)
        juce::FloatVectorOperations::multiply (right, gain, numSamples);

    if (analysing)
        analyser.pushOutput (left, numSamples);
}

void GraphicEQ::processBands (float* left, float* right, int n) noexcept
{
    const int numChannels = right != nullptr ? 2 : 1;
    float* channels[] = {left, right};
    const bool wasActive = bandFade.active;

    if (bandFade.beginBlock (left, n, right))
    {
        const int count = active.count;
        if (!wasActive)
        {
            // Warm start: the cascade begins as if it had been passing the signal.
            for (int c = 0; c < numChannels; ++c)
                for (int b = 0; b < count; ++b)
                {
                    // Each section gets the same two samples as input and output history, which is
                    // the state of a section without gain. Zeros would start it with a jump.
                    auto& m = memories[(size_t)c][(size_t)b];
                    m.x1 = m.y1 = lastSamples[(size_t)c][0];
                    m.x2 = m.y2 = lastSamples[(size_t)c][1];
                }
        }

        for (int c = 0; c < numChannels; ++c)
        {
            // Band by band over the block in double precision: the same arithmetic as passing
            // each sample through the whole cascade.
            double* x = work[(size_t)c].data();
            const float* in = channels[c];
            for (int i = 0; i < n; ++i)
                x[i] = in[i];
            for (int b = 0; b < count; ++b)
            {
                // The output of one band overwrites x and feeds the next. Both channels share the
                // sections, but each has its own memories.
                const auto& s = sections[(size_t)b];
                auto& m = memories[(size_t)c][(size_t)b];
                double x1 = m.x1, x2 = m.x2, y1 = m.y1, y2 = m.y2;
                for (int i = 0; i < n; ++i)
                {
                    const double xi = x[i];
                    const double y = s.b0 * xi + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
                    x2 = x1;
                    x1 = xi;
                    y2 = y1;
                    y1 = y;
                    x[i] = y;
                }
                // Memories of a signal that has died away are flushed before they turn subnormal.
                constexpr double tiny = 1.0e-30;
                m.x1 = std::abs (x1) < tiny ? 0.0 : x1;
                m.x2 = std::abs (x2) < tiny ? 0.0 : x2;
                m.y1 = std::abs (y1) < tiny ? 0.0 : y1;
                m.y2 = std::abs (y2) < tiny ? 0.0 : y2;
            }
            float* out = channels[c];
            for (int i = 0; i < n; ++i)
                out[i] = (float)x[i];
        }
        bandFade.endBlock (left, n, right);
    }

    // Also runs while the cascade is off, because the warm start needs the two newest samples. A
    // one-sample block shifts the older value down; an empty block changes nothing.
    for (int c = 0; c < numChannels; ++c)
    {
        auto& last = lastSamples[(size_t)c];
        const float* ch = channels[c];
        if (n >= 2)
        {
            last[0] = ch[n - 1];
            last[1] = ch[n - 2];
        }
        else if (n == 1)
        {
            last[1] = last[0];
            last[0] = ch[0];
        }
    }
}

//==============================================================================
void GraphicEQ::setBandCount (int requested)
{
    const int count = snapGraphicEqBandCount (requested);
    if (count == bandCount)
        return;
    // Copied by value, because resampleCurve writes into bandGains while it still reads the old
    // curve.
    const auto old = bandGains;
    const int oldCount = bandCount;
    loadLayout (count);
    resampleCurve (old.data(), oldCount, bandGains.data(), count);
    publish (true);
}

juce::String GraphicEQ::getBandSeeds() const
{
    juce::MemoryOutputStream out;
    out.writeInt (bandCount); // little-endian
    for (int i = 0; i < bandCount; ++i)
        out.writeFloat (bandGains[(size_t)i]);
    return out.getMemoryBlock().toBase64Encoding();
}

void GraphicEQ::setBandSeeds (const juce::String& text)
{
    juce::MemoryBlock block;
    // Text that is empty or cannot be decoded flattens the curve but keeps the current band count.
    if (text.isEmpty() || !qs::core::decodeSizedBase64 (text, block) || block.getSize() < 4)
    {
        resetBandSeeds();
        return;
    }

    juce::MemoryInputStream in (block, false);
    std::array<float, maxBands> loaded{};
    if (block.getSize() == (size_t)olderSeedBytes)
    {
        for (int i = 0; i < olderSeedPoints; ++i)
            loaded[(size_t)i] = sanitiseSeed (in.readFloat());
        resampleCurve (loaded.data(), olderSeedPoints, bandGains.data(), bandCount);
        layoutChanged = true;
        publish (false);
        return;
    }

    const int count = in.readInt();
    // The range test comes first, so the length is computed for 4 to 256 only. The exact length
    // keeps the reads below inside the block.
    if (count < 4 || count > maxBands || block.getSize() != (size_t)(4 + 4 * count))
    {
        resetBandSeeds();
        return;
    }
    for (int i = 0; i < count; ++i)
        loaded[(size_t)i] = sanitiseSeed (in.readFloat());

    // A supported count switches the layout and its seeds are copied one to one. A count such as
    // 40 has no frequency table, so its values are resampled onto the present bands.
    if (graphicEqCentreFrequencies (count) != nullptr && count != bandCount)
        loadLayout (count);
    if (count == bandCount)
        std::copy (loaded.begin(), loaded.begin() + count, bandGains.begin());
    else
        resampleCurve (loaded.data(), count, bandGains.data(), bandCount);
    layoutChanged = true;
    publish (true);
}

void GraphicEQ::resetBandSeeds()
{
    std::fill (bandGains.begin(), bandGains.begin() + bandCount, 0.0f);
    publish (false);
}

void GraphicEQ::randomiseBandSeeds (float amount)
{
    const float a = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f;
    if (a < 0.001f)
        return;
    thread_local juce::Random random; // seeded randomly on first use
    for (int i = 0; i < bandCount; ++i)
    {
        auto& seed = bandGains[(size_t)i];
        const float r = random.nextFloat();
        // Blends the seed with a random value in -1..1. Seed 0.5, amount 0.25 and r = 0.8 give
        // 0.375 + 0.15 = 0.525; amount 1 replaces the seed.
        seed = std::clamp ((1.0f - a) * seed + (2.0f * r - 1.0f) * a, -1.0f, 1.0f);
    }
    publish (false);
}

void GraphicEQ::setBandSeedNearFrequency (float frequency, float value)
{
    int nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < bandCount; ++i)
    {
        // Distance is measured in octaves. With 10 bands, 720 Hz is 0.53 octaves from 500 and 0.47
        // from 1000, so 1000 wins although 500 is nearer in Hz. For a frequency of 0 or below no
        // distance beats infinity and band 0 is changed.
        const float distance = std::abs (std::log2 (frequency) - std::log2 (bandFrequencies[(size_t)i]));
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    bandGains[(size_t)nearest] = sanitiseSeed (value);
    publish (false);
}

void GraphicEQ::copyBandSeedsFrom (const float* values, int length)
{
    const int n = std::min (length, bandCount);
    for (int i = 0; i < n; ++i)
        bandGains[(size_t)i] = sanitiseSeed (values[i]);
    publish (false);
}

void GraphicEQ::copyBandSeedsTo (float* destination, int length) const
{
    const int n = std::min (length, bandCount);
    if (n > 0)
        std::copy (bandGains.begin(), bandGains.begin() + n, destination);
}

//==============================================================================
float GraphicEQ::getResponseDbAt (float frequency)
{
    // Uses the edited curve, which can be ahead of the audio thread's copy, and leaves the output
    // level out.
    const double s = strength.applyModulation (strength.target);
    std::array<float, maxBands> gains{};
    for (int i = 0; i < bandCount; ++i)
        gains[(size_t)i] = (float)(s * bandGains[(size_t)i]);
    return getResponseDbForGains (frequency, q.applyModulation (q.target), gains.data());
}

float GraphicEQ::getResponseDbForGains (float frequency, float width, const float* gainsDb) const
{
    const double fs = getSampleRate();
    const double w = twoPi * frequency / fs;
    double sum = 0.0;
    for (int i = 0; i < bandCount; ++i)
    {
        const double g = gainsDb[i];
        // The negated comparison skips NaN as well as tiny gains. The remaining bands are in
        // series, so their decibels add up.
        if (!(std::abs (g) >= 0.001))
            continue;
        sum += magnitudeDb (designPeak (bandFrequencies[(size_t)i], g, width, fs), w);
    }
    return (float)sum;
}

//==============================================================================
float GraphicEQ::magnitudeDbAt (const float* spectrum, int transformSize, float frequency, double fileRate)
{
    if (frequency >= fileRate / 2.0)
        return -60.0f;
    const double p = (double)transformSize * frequency / fileRate;
    const int k = (int)p;
    const int top = transformSize / 2 - 1;
    // With size 4096 at 48000 Hz, 1000 Hz lies at p = 85.33: bins 85 and 86 are mixed with weights
    // 0.67 and 0.33. Both indices stop at the last bin below half the rate.
    const int k0 = std::min (top, k), k1 = std::min (top, k + 1);
    const auto bin = [spectrum] (int i)
    {
        return std::sqrt ((double)spectrum[2 * i] * spectrum[2 * i] +
                          (double)spectrum[2 * i + 1] * spectrum[2 * i + 1]);
    };
    const double m = bin (k0) + (bin (k1) - bin (k0)) * (p - k);
    return (float)(20.0 * std::log10 (std::max (m, 1.0e-6)));
}

float GraphicEQ::matchImpulseResponseFile (const juce::String& path, float width)
{
    if (path.isEmpty())
        return 0.0f;
    core::CheckedAudioFile opened;
    if (core::openCheckedAudioFile (juce::File (path), opened).failed())
        return 0.0f;
    auto& reader = opened.reader;
    if (reader->lengthInSamples <= 0 || !(reader->sampleRate > 0.0))
        return 0.0f;

    // The transform uses at most the first 65536 samples; the rest only adds to the energy.
    constexpr int kept = 1 << 16;
    const auto total = reader->lengthInSamples;
    const int head = (int)std::min<juce::int64> (total, kept);
    juce::AudioBuffer<float> buffer (1, head);
    if (!reader->read (&buffer, 0, head, 0, true, false))
        return 0.0f;

    double energy = 0.0;
    for (int i = 0; i < head; ++i)
        energy += (double)buffer.getSample (0, i) * buffer.getSample (0, i);

    juce::AudioBuffer<float> chunk (1, kept);
    // Reading in pieces keeps the memory fixed however long the file is. A failed read returns
    // before the curve or the suggestions have changed.
    for (juce::int64 start = head; start < total; start += kept)
    {
        const int n = (int)std::min<juce::int64> (kept, total - start);
        if (!reader->read (&chunk, 0, n, start, true, false))
            return 0.0f;
        for (int i = 0; i < n; ++i)
            energy += (double)chunk.getSample (0, i) * chunk.getSample (0, i);
    }

    return matchSpectrum (buffer.getReadPointer (0), head, total, energy, reader->sampleRate, width);
}

float GraphicEQ::matchImpulseResponse (const float* samples, int count, double fileRate, float width)
{
    if (samples == nullptr || count <= 0 || !(fileRate > 0.0))
        return 0.0f;
    double energy = 0.0;
    for (int i = 0; i < count; ++i)
        energy += (double)samples[i] * samples[i];
    return matchSpectrum (samples, std::min (count, 1 << 16), count, energy, fileRate, width);
}

float GraphicEQ::matchSpectrum (const float* samples, int keptSamples, std::int64_t totalSamples,
                                double energy, double fileRate, float width)
{
    int order = 12;
    // The transform has 4096 to 65536 points. A response of 5000 samples takes order 13, which is
    // 8192 points, and zeros fill the rest.
    while (order < 16 && ((std::int64_t)1 << order) < totalSamples)
        ++order;
    const int n = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> spectrum ((size_t)(2 * n), 0.0f);
    std::copy (samples, samples + std::min (n, keptSamples), spectrum.begin());
    fft.performRealOnlyForwardTransform (spectrum.data(), false);

    const int count = bandCount;
    std::array<double, maxBands> deviation{};
    double mean = 0.0;
    for (int i = 0; i < count; ++i)
    {
        deviation[(size_t)i] = magnitudeDbAt (spectrum.data(), n, bandFrequencies[(size_t)i], fileRate);
        mean += deviation[(size_t)i];
    }
    // Removing the mean leaves the shape without the level. If the peak deviation is 20 dB, a band
    // 10 dB below the mean gets seed -0.5, and the suggested strength is 0.63 x 20 = 12.6.
    mean /= count;
    double peakDeviation = 0.0;
    for (int i = 0; i < count; ++i)
    {
        deviation[(size_t)i] -= mean;
        peakDeviation = std::max (peakDeviation, std::abs (deviation[(size_t)i]));
    }
    // For a flat response the division would only magnify rounding errors, so the seeds become 0.
    // The suggested strength is then 4, its lower limit.
    for (int i = 0; i < count; ++i)
        bandGains[(size_t)i] = peakDeviation > 0.001 ? (float)(deviation[(size_t)i] / peakDeviation) : 0.0f;

    const float suggested = std::clamp ((float)(0.63 * peakDeviation), 4.0f, 48.0f);

    const double level = std::sqrt (energy);
    // Energy 0.25 is a level of 0.5 and gives a factor of 0.25. A silent response keeps 1.0
    // instead of dividing by zero.
    const double toReference = level > 1.0e-9 ? 0.125 / level : 1.0;
    std::array<float, maxBands> gains{};
    for (int i = 0; i < count; ++i)
        gains[(size_t)i] = suggested * bandGains[(size_t)i];

    const double lowest = std::log (70.0);
    const double top = std::log (std::min (0.99 * fileRate / 2.0, 7000.0));
    double fileEnergy = 0.0, curveEnergy = 0.0;
    for (int m = 0; m < 220; ++m)
    {
        // The points rise by a constant ratio, so each octave weighs the same. At 48000 Hz they
        // run from 70 to 7000 Hz; at 8000 Hz they end at 3960 Hz.
        const auto u = (float)std::exp (lowest + m * (top - lowest) / 219.0);
        const double a =
            std::pow (10.0, magnitudeDbAt (spectrum.data(), n, u, fileRate) / 20.0) * toReference;
        fileEnergy += a * a;
        const double b = std::pow (10.0, getResponseDbForGains (u, width, gains.data()) / 20.0);
        curveEnergy += b * b;
    }
    const double ratio = curveEnergy > 1.0e-12 ? std::sqrt (fileEnergy / curveEnergy) : 1.0;
    // A ratio of 0.5 is -6.02 dB and leads to a suggested output of 6.98 dB. A ratio of 0 has no
    // logarithm, so it counts as -100 dB and the output ends at -48.
    const double levelDb = ratio > 0.0 ? std::max (20.0 * std::log10 (ratio), -100.0) : -100.0;

    // The strength and output parameters are left for the caller to set, while the new seeds are
    // published at once.
    suggestedStrength = suggested;
    suggestedOutput = (float)std::clamp (levelDb + 13.0, -48.0, 48.0);
    publish (false);
    return suggested;
}
} // namespace qs::dsp
