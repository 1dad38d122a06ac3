/*
 * Turns the input signal into tuner readings in two stages that meet at a lock-free ring. The
 * audio side decimates and stores samples; analyse copies the newest ones into scratch memory and
 * runs either the mono or the poly path, as the stored mode says. analysisLock keeps prepare from
 * resizing buffers under a running analysis, while readingLock covers just the exchange of
 * finished readings. The tuning settings pass through the property set and are limited when they
 * are read back.
 */
#include "processor/Tuner.h"

#include <cmath>

namespace qs::core
{
Tuner::Tuner (LockedPropertySet& propertySet) : properties (propertySet) {}

void Tuner::prepare (double newSampleRate)
{
    const juce::ScopedLock sl (analysisLock);
    const auto d = qs::dsp::DecimationFilter::factorFor (newSampleRate, 46000.0);
    decimator.prepare (newSampleRate, d, 0.25);
    analysisRate = newSampleRate / d;
    const auto rate = analysisRate;
    ring.assign (ringLength, 0.0f);
    monoScratch.assign (frameSize, 0.0f);
    yin.prepare (rate, frameSize);
    polyScratch.assign (ringLength, 0.0f);
    polyStringAnalyzer.prepare (rate, ringLength);
    ringWriteIndex.store (0, std::memory_order_release);
    smoother.clear();
}

void Tuner::feed (const float* samples, int n) noexcept
{
    auto w = ringWriteIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        float kept;
        if (!decimator.push (samples[i], kept))
            continue;
        std::atomic_ref<float> (ring[(size_t)w]).store (kept, std::memory_order_relaxed);
        if (++w == ringLength)
            w = 0;
    }
    // Published once per block with release order, so a reader that acquires this index also sees
    // the samples stored before it.
    ringWriteIndex.store (w, std::memory_order_release);
}

double Tuner::copyNewest (std::vector<float>& destination, int count) const
{
    const auto w = ringWriteIndex.load (std::memory_order_acquire);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        // With w = 100 and count = 4096 the copy starts at index 12388 (-3996 + 16384). The count
        // must be above zero, since the mean divides by it.
        auto* cell =
            const_cast<float*> (&ring[(size_t)(((w - count + i) % ringLength + ringLength) % ringLength)]);
        const auto v = std::atomic_ref<float> (*cell).load (std::memory_order_relaxed);
        destination[(size_t)i] = v;
        sum += (double)v * v;
    }
    return std::sqrt (sum / count);
}

void Tuner::analyse (const std::atomic<float>* referenceValue)
{
    const juce::ScopedLock sl (analysisLock);
    if (referenceValue != nullptr)
    {
        const auto value = referenceValue->load();
        // A value outside the range, or a NaN, leaves the previous reference in force.
        if (value >= 400.0f && value <= 500.0f)
            reference = value;
    }
    if ((int)ring.size() < frameSize)
        return;
    if (isPolyphonic())
        analysePoly();
    else
        analyseMono();
}

void Tuner::analyseMono()
{
    // A frame this quiet blanks the reading and empties the smoother, so the next note is not
    // averaged with the one that has faded.
    if (copyNewest (monoScratch, frameSize) < 0.005)
    {
        smoother.clear();
        const juce::SpinLock::ScopedLockType lock (readingLock);
        reading = {};
        return;
    }
    const auto f = qs::dsp::detectPitchYin (yin, monoScratch.data(), frameSize);
    // A loud enough frame without a detected pitch keeps the last reading instead of blanking it.
    if (f <= 0.0f)
        return;
    const auto c = yin.confidence;
    // The work is done before the spin lock is taken, which then covers a single assignment.
    const auto next = qs::dsp::describeTunerPitch (smoothFrequency (f), c, reference);
    const juce::SpinLock::ScopedLockType lock (readingLock);
    reading = next;
}

void Tuner::analysePoly()
{
    const auto notes = qs::dsp::getTuningNotes (getSettings());
    const auto rate = analysisRate;
    bool low = false;
    // One string under 70 Hz is enough to choose the long window. At 440 Hz, note 40 is 82.4 Hz
    // and keeps the short one, while note 35 is 61.7 Hz and needs the long one.
    for (const auto note : notes)
        low = low || std::pow (2.0, (note - 69) / 12.0) * reference < 70.0;
    // At an analysis rate of 44100 Hz this gives 14994 or 7497 samples; the next line holds the
    // result between frameSize and ringLength.
    auto window = (int)std::nearbyint ((low ? 0.34 : 0.17) * rate);
    window = window < frameSize ? frameSize : std::min (window, ringLength);

    qs::dsp::PolyTunerReading next;
    next.stringCount = std::min ((int)notes.size(), 8);
    for (int s = 0; s < next.stringCount; ++s)
        next.strings[(size_t)s].note = notes[(size_t)s];
    // When the input is too quiet, next is published with just the string count and notes filled
    // in above, which replaces any earlier detection.
    if ((int)polyScratch.size() >= window && copyNewest (polyScratch, window) >= 0.005)
        next = polyStringAnalyzer.analyse (polyScratch.data(), window, reference, notes.data(),
                                           (int)notes.size());

    const juce::SpinLock::ScopedLockType lock (readingLock);
    polyReading = next;
}

qs::dsp::TunerReading Tuner::getReading() const
{
    const juce::SpinLock::ScopedLockType lock (readingLock);
    return reading;
}

qs::dsp::PolyTunerReading Tuner::getPolyReading() const
{
    const juce::SpinLock::ScopedLockType lock (readingLock);
    return polyReading;
}

namespace
{
const juce::Identifier tableVersionKey{"tunerTuningTable"};
}

void Tuner::setSettings (const qs::dsp::TunerSettings& settings)
{
    // The version first: a state saved in between never holds a new index without it.
    properties.set (tableVersionKey, qs::dsp::tuningTableVersion);
    properties.set ("tunerTuning", settings.tuning);
    properties.set ("tunerCapo", settings.capo);
    properties.set ("tunerCustomStrings", settings.customStringCount);
    for (int i = 0; i < 8; ++i)
        properties.set (juce::Identifier (customNoteKey (i)), settings.customNotes[(size_t)i]);
}

qs::dsp::TunerSettings Tuner::getSettings() const
{
    qs::dsp::TunerSettings s;
    const auto tableSize = (int)qs::dsp::getTuningTable().size();
    // Stored values may be missing or out of range: a missing one takes the default of a fresh
    // TunerSettings, the others are clamped. The upper bound is the table size itself, so an index
    // one past the last row is kept.
    s.tuning = juce::jlimit (0, tableSize, properties.getInt ("tunerTuning", s.tuning));
    s.capo = juce::jlimit (0, 12, properties.getInt ("tunerCapo", s.capo));
    s.customStringCount = juce::jlimit (4, 8, properties.getInt ("tunerCustomStrings", s.customStringCount));
    for (int i = 0; i < 8; ++i)
        s.customNotes[(size_t)i] = juce::jlimit (
            0, 127, properties.getInt (juce::Identifier (customNoteKey (i)), s.customNotes[(size_t)i]));
    return s;
}

void Tuner::upgradeStoredTuning (juce::NamedValueSet& values)
{
    // The version key marks values that are already converted. It is written below together with
    // the new index, so a second call changes nothing.
    if (!values.contains ("tunerTuning") || values.contains (tableVersionKey))
        return;
    const auto read = [&values] (const juce::Identifier& key, int fallback)
    { return values.contains (key) ? (int)values[key] : fallback; };
    qs::dsp::TunerSettings stored;
    stored.tuning = read ("tunerTuning", stored.tuning);
    stored.customStringCount = read ("tunerCustomStrings", stored.customStringCount);
    for (int i = 0; i < 8; ++i)
        stored.customNotes[(size_t)i] = read (customNoteKey (i), stored.customNotes[(size_t)i]);

    const auto upgraded = qs::dsp::fromFirstTuningTable (stored);
    values.set ("tunerTuning", upgraded.tuning);
    values.set (tableVersionKey, qs::dsp::tuningTableVersion);
    // The custom string keys are written only if the conversion changed them; otherwise the stored
    // values, or their absence, stay as they were.
    if (upgraded.customStringCount == stored.customStringCount && upgraded.customNotes == stored.customNotes)
        return;
    values.set ("tunerCustomStrings", upgraded.customStringCount);
    for (int i = 0; i < 8; ++i)
        values.set (customNoteKey (i), upgraded.customNotes[(size_t)i]);
}
} // namespace qs::core
