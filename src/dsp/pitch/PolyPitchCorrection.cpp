/*
 * Corrects the pitch of several simultaneous notes in a stereo signal. process copies the atomic
 * parameters into settings, feeds the engine in chunks with this object as its client, and blends
 * in a dry signal delayed by the engine's latency. Per spectral frame, processFrame measures peak
 * pitches, analyseNotes groups them into notes, and each peak gets a wanted correction that glides
 * per band before the voice shifts it. The results leave through publish and are picked up by
 * readNotes, which may run on another thread. prepare must come first: until the engine is
 * configured, process and reset return at once.
 */
#include "dsp/pitch/PolyPitchCorrection.h"

#include "core/SampleGuards.h"
#include "dsp/core/OnePoleCoefficient.h"

#include <algorithm>
#include <cmath>

namespace qs::dsp
{
namespace
{
// In octaves: a semitone is 1/12, so this is 1/48 octave or 25 cents, the widest miss
// harmonicMatch accepts on either side.
constexpr float quarterSemitone = 1.0f / 48.0f;
} // namespace

void PolyPitchCorrection::prepare (double newSampleRate, int maximumBlockSize)
{
    const int newChunk = std::max (1, maximumBlockSize);
    // With unchanged rate and chunk, the buffers and the harmonic table stay valid, so the mix
    // jumps to its current value and only the running state is cleared.
    if (engine.isConfigured() && newSampleRate == sampleRate && newChunk == chunk)
    {
        mixRamp.snapTo (std::clamp (mix.load(), 0.0f, 1.0f));
        reset();
        return;
    }
    sampleRate = newSampleRate;
    chunk = newChunk;
    spectral::SpectralEngine::Settings engineSettings;
    engineSettings.latencyMs = 10.0f;
    engine.configure (2, sampleRate, engineSettings);
    engine.iterations = 2;
    peakAnalysis.smoothingPercent = 1.0f;
    peakAnalysis.prepare (engine);
    voice.prepare (engine);

    const auto bands = (size_t)engine.numBands;
    // -100 lies far below any log2 that processFrame computes (at least 0), so the first frame
    // takes its measured value directly instead of gliding up to it.
    smoothedLog2.assign (bands, -100.0f);
    applied.assign (bands, 0.0f);
    peakLog2.assign (bands, 0.0f);
    peakWanted.assign (bands, 0.0f);
    peakShift.assign (bands, 0.0f);
    candidateOrder.assign (bands, 0);
    // Allocated at full size here because buildHarmonicTable fills it from process, where nothing
    // may allocate.
    harmonicTable.assign ((size_t)maxTableSize, 0.0f);
    tableSize = 0;
    // A masked setting is never negative, so -1 forces the next process call to rebuild the table,
    // which also depends on the sample rate.
    tableMask = -1;
    for (int h = 1; h <= 16; ++h)
        log2Table[(size_t)h] = std::log2 ((float)h);

    dry.prepare (2, engine.latencySamples, chunk);
    dryScratch.assign ((size_t)chunk, 0.0f);
    mixRamp.setLength ((int)std::floor (sampleRate * 0.02));
    // Snapping avoids a fade from the previous mix when playback starts; later changes ramp over
    // 20 ms, or 960 samples at 48 kHz.
    mixRamp.snapTo (std::clamp (mix.load(), 0.0f, 1.0f));
    reset();
}

// Drops the glide and the pitch history together, so that a new sound does not start with the
// correction left over from the last one.
void PolyPitchCorrection::clearCorrection() noexcept
{
    std::fill (applied.begin(), applied.end(), 0.0f);
    std::fill (smoothedLog2.begin(), smoothedLog2.end(), -100.0f);
    numNotes = 0;
}

void PolyPitchCorrection::reset() noexcept
{
    if (!engine.isConfigured())
        return;
    engine.resetToIdle();
    voice.reset (engine);
    clearCorrection();
    dry.reset();
    publishEmpty();
}

// Clears the voice, the correction and the published notes but, unlike reset, leaves the engine
// and the dry delay alone.
bool PolyPitchCorrection::keepAwake (spectral::SpectralEngine& e) noexcept
{
    voice.reset (e);
    clearCorrection();
    publishEmpty();
    return false;
}

void PolyPitchCorrection::process (float* const* channels, int numSamples) noexcept
{
    if (!engine.isConfigured() || numSamples <= 0)
        return;

    // One snapshot per call: every frame processed within it sees the same values, even if another
    // thread changes a parameter meanwhile. The clamps also keep the logarithms and array indices
    // below in range.
    auto& s = settings;
    s.amount = std::clamp (amount.load (std::memory_order_relaxed), 0.0f, 1.0f);
    s.speedMs = std::max (0.0f, speedMs.load (std::memory_order_relaxed));
    s.tolerance = std::max (0.0f, toleranceCents.load (std::memory_order_relaxed));
    s.captureFlat = std::min (0.0f, captureFlatCents.load (std::memory_order_relaxed));
    s.captureSharp = std::max (0.0f, captureSharpCents.load (std::memory_order_relaxed));
    s.lowLimit = std::max (0.0f, lowLimitHz.load (std::memory_order_relaxed));
    s.mix = std::clamp (mix.load (std::memory_order_relaxed), 0.0f, 1.0f);
    s.reference = std::clamp (referenceHz.load (std::memory_order_relaxed), 300.0f, 600.0f);
    s.harmonics = std::clamp (harmonics.load (std::memory_order_relaxed), 1, 16);
    s.mask = pitchClassMask.load (std::memory_order_relaxed) & 0xFFF;
    // The floor of 1 Hz keeps the logarithm finite: a limit of 0 becomes 0 octaves.
    s.lowLimitOctaves = std::log2 (std::max (s.lowLimit, 1.0f));
    s.referenceOctaves = std::log2 (s.reference);

    if (s.mask != tableMask || s.harmonics != tableHarmonics || s.reference != tableReference)
        buildHarmonicTable();

    // Non-finite input is zeroed before it can enter the engine or the dry delay, where it would
    // outlast this block.
    zeroNonFinite (channels[0], numSamples);
    zeroNonFinite (channels[1], numSamples);
    mixRamp.setTarget (s.mix);

    // Blocks longer than the prepared size are split, because dryScratch holds just one chunk.
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int c = std::min (chunk, numSamples - start);
        float* io[2] = {channels[0] + start, channels[1] + start};
        // The engine works in place, so the dry signal has to be stored before it runs. This
        // happens even when fully wet, so the history is ready once the mix is lowered.
        dry.write (0, io[0], c);
        dry.write (1, io[1], c);
        engine.process (io, io, c, *this);
        if (mixRamp.isRamping() || mixRamp.getTarget() < 1.0f)
        {
            // Both channels need the same gain curve. Each starts from this copy, so after the
            // loop the ramp has moved on by c samples, not by 2c.
            const LinearRamp from = mixRamp;
            for (int ch = 0; ch < 2; ++ch)
            {
                mixRamp = from;
                dry.read (ch, dryScratch.data(), c, engine.latencySamples);
                for (int j = 0; j < c; ++j)
                {
                    const float g = mixRamp.getNextValue();
                    io[ch][j] = (1.0f - g) * dryScratch[(size_t)j] + g * io[ch][j];
                }
            }
        }
        dry.advance (c);
    }

    // Two separate calls, since joining them with || would skip cleaning the second channel
    // whenever the first was bad. Bad output also means bad internal state, hence the reset.
    const bool bad0 = zeroNonFinite (channels[0], numSamples);
    const bool bad1 = zeroNonFinite (channels[1], numSamples);
    if (bad0 || bad1)
        reset();
}

// Lists, as fractional note numbers, the harmonics of every allowed note up to half the sample
// rate. An empty mask leaves the table empty, and processFrame then requests no correction.
void PolyPitchCorrection::buildHarmonicTable() noexcept
{
    tableMask = settings.mask;
    tableHarmonics = settings.harmonics;
    tableReference = settings.reference;
    tableSize = 0;
    // Half the sample rate as a note number: 48 kHz with a 440 Hz reference gives 12 * log2(24000
    // / 440) + 69, about 138.2.
    const float top = 12.0f * std::log2 ((float)(sampleRate / 2.0) / settings.reference) + 69.0f;
    for (int j = 0; (float)j <= top; ++j)
    {
        if ((settings.mask & (1 << (j % 12))) == 0)
            continue;
        for (int h = 1; h <= settings.harmonics; ++h)
        {
            // Harmonic 3 of note 45 lands at 45 + 19.02 = 64.02. Values rise with h, so the first
            // one above top ends this note.
            const float v = (float)j + 12.0f * log2Table[(size_t)h];
            if (v > top || tableSize == maxTableSize)
                break;
            harmonicTable[(size_t)tableSize++] = v;
        }
    }
    // processFrame searches the table by bisection and needs it ascending.
    std::sort (harmonicTable.begin(), harmonicTable.begin() + tableSize);
}

// Searches outward from the nearest integer, trying the side p lies on first, so the closer note
// wins. With mask 0xAB5, 61.3 rounds to 61, which is not allowed, and gives 62; 60.8 also rounds
// to 61 but gives 60.
float PolyPitchCorrection::nearestScaleNote (float p, int mask) noexcept
{
    mask &= 0xFFF;
    if (mask == 0)
        return p;
    const int r = (int)std::floor (p + 0.5f);
    const bool up = p >= (float)r;
    // The double modulo keeps negative notes in 0..11: -1 maps to 11.
    const auto allowed = [mask] (int n) { return (mask & (1 << (((n % 12) + 12) % 12))) != 0; };
    // Six steps each way cover all twelve pitch classes, so a non-empty mask always yields a note.
    for (int d = 0; d <= 6; ++d)
    {
        const int first = up ? r + d : r - d;
        if (allowed (first))
            return (float)first;
        if (d > 0)
        {
            const int second = up ? r - d : r + d;
            if (allowed (second))
                return (float)second;
        }
    }
    return p;
}

// Turns the distance to the target, in semitones, into the correction to apply. A deviation
// outside the capture range gives 0.
float PolyPitchCorrection::correctionAmount (float wanted) const noexcept
{
    // The sign flips: d is how far the pitch lies from the target in cents, positive when sharp.
    // Limits of -50 and +50 or beyond switch their test off, so with a sparse scale even notes
    // further away are still pulled.
    const float d = -wanted * 100.0f;
    if ((settings.captureFlat > -50.0f && d < settings.captureFlat) ||
        (settings.captureSharp < 50.0f && d > settings.captureSharp))
        return 0.0f;
    // Nothing happens up to the tolerance, and the pull reaches full strength at twice that. With
    // a tolerance of 10 cents, a deviation of 15 is scaled by 0.5 and one of 20 is corrected
    // fully.
    if (settings.tolerance > 0.0f)
        wanted *=
            std::clamp ((std::abs (wanted) * 100.0f - settings.tolerance) / settings.tolerance, 0.0f, 1.0f);
    return wanted * settings.amount;
}

// Returns the index in candidates, not the peak index, of the closest unclaimed candidate within a
// quarter semitone, or -1. The bisection relies on candidates being sorted by frequency.
int PolyPitchCorrection::harmonicMatch (float target) const noexcept
{
    const auto* begin = candidates.data();
    const auto* end = begin + numCandidates;
    const auto* it = std::lower_bound (begin, end, target - quarterSemitone,
                                       [] (const Candidate& c, float v) { return c.log2Frequency < v; });
    int best = -1;
    float bestDistance = 0.0f;
    for (; it != end && it->log2Frequency <= target + quarterSemitone; ++it)
    {
        if (it->note >= 0)
            continue;
        const float distance = std::abs (it->log2Frequency - target);
        if (best < 0 || distance <= bestDistance)
        {
            best = (int)(it - begin);
            bestDistance = distance;
        }
    }
    return best;
}

void PolyPitchCorrection::analyseNotes() noexcept
{
    numNotes = 0;
    numCandidates = 0;
    const auto& power = peakAnalysis.power;
    float strongest = 0.0f;
    for (int i = 0; i < peakAnalysis.numPeaks; ++i)
        strongest = std::max (strongest, peakAnalysis.peaks[(size_t)i].power);

    int found = 0;
    // 10^0.3, about 2: a peak must carry roughly 3 dB more power than the stronger of its two edge
    // bands, which rejects flat bumps.
    const float edgeRatio = std::pow (std::pow (10.0f, 0.15f), 2.0f);
    for (int i = 0; i < peakAnalysis.numPeaks; ++i)
    {
        const auto& peak = peakAnalysis.peaks[(size_t)i];
        const float edge = std::max (power[(size_t)peak.startBand], power[(size_t)peak.endBand - 1]);
        // Also drops peaks 60 dB or more below the strongest one, and those without a usable
        // pitch.
        if (peak.power > strongest * 1e-6f && peak.power > 1e-24f && peak.frequency > 20.0f &&
            peak.frequency < (float)(sampleRate / 2.0) && std::isfinite (peakLog2[(size_t)i]) &&
            power[(size_t)peak.maxBand] >= edgeRatio * edge)
            candidateOrder[(size_t)found++] = i;
    }
    if (found > maxCandidates)
    {
        // Keeps the strongest maxCandidates without a full sort; their order does not matter yet,
        // as they are sorted by frequency below.
        std::nth_element (
            candidateOrder.begin(), candidateOrder.begin() + maxCandidates, candidateOrder.begin() + found,
            [this] (int a, int b)
            { return peakAnalysis.peaks[(size_t)a].power > peakAnalysis.peaks[(size_t)b].power; });
        found = maxCandidates;
    }
    float loudest = 0.0f;
    for (int k = 0; k < found; ++k)
    {
        const int i = candidateOrder[(size_t)k];
        const float amplitude = std::sqrt (peakAnalysis.peaks[(size_t)i].power);
        candidates[(size_t)k] = {i, peakLog2[(size_t)i], amplitude, -1, 0};
        loudest = std::max (loudest, amplitude);
    }
    numCandidates = found;
    std::sort (candidates.begin(), candidates.begin() + found,
               [] (const Candidate& a, const Candidate& b) { return a.log2Frequency < b.log2Frequency; });

    const int h = settings.harmonics;
    // Greedy: each round claims the best-scoring fundamental with its harmonics, and later rounds
    // see just what is left.
    for (int noteIndex = 0; noteIndex < maxNotes; ++noteIndex)
    {
        int winner = -1;
        float bestScore = 0.0f;
        for (int k = 0; k < numCandidates; ++k)
        {
            const auto& c = candidates[(size_t)k];
            if (c.note >= 0)
                continue;
            // The score sums the amplitudes of all matched harmonics. For partials at 110, 220,
            // 330 and 440 Hz, 110 collects all four while 220 gets itself and 440, so the true
            // fundamental wins.
            float score = c.amplitude;
            int matches = 1;
            for (int harmonic = 2; harmonic <= h; ++harmonic)
            {
                const int m = harmonicMatch (c.log2Frequency + log2Table[(size_t)harmonic]);
                if (m >= 0)
                {
                    score += candidates[(size_t)m].amplitude;
                    ++matches;
                }
            }
            // A fundamental without any matching harmonic must be three times as loud as one with
            // support. On equal scores the lower frequency stays the winner.
            const bool eligible =
                c.amplitude >= 0.1f * loudest && (matches >= 2 || c.amplitude >= 0.3f * loudest);
            if (eligible && (winner < 0 || score > bestScore))
            {
                winner = k;
                bestScore = score;
            }
        }
        if (winner < 0)
            break;

        auto& w = candidates[(size_t)winner];
        w.note = noteIndex;
        w.harmonic = 1;
        int count = 0;
        medianScratch[(size_t)count++] = w.log2Frequency;
        for (int harmonic = 2; harmonic <= h; ++harmonic)
        {
            const int m = harmonicMatch (w.log2Frequency + log2Table[(size_t)harmonic]);
            if (m < 0)
                continue;
            candidates[(size_t)m].note = noteIndex;
            candidates[(size_t)m].harmonic = harmonic;
            // Each harmonic is folded back to the fundamental it implies: 330 Hz as harmonic 3
            // votes for 110 Hz. The median keeps one stray partial from pulling the pitch.
            medianScratch[(size_t)count++] =
                candidates[(size_t)m].log2Frequency - log2Table[(size_t)harmonic];
        }
        std::sort (medianScratch.begin(), medianScratch.begin() + count);
        const float fundamental =
            (count % 2 == 1)
                ? medianScratch[(size_t)count / 2]
                : 0.5f * (medianScratch[(size_t)count / 2 - 1] + medianScratch[(size_t)count / 2]);
        auto& note = notes[(size_t)noteIndex];
        note.pitch = noteOf (fundamental);
        note.peak = w.peak;
        // The note is still reported, but uncorrected and without a target.
        if (fundamental < settings.lowLimitOctaves || settings.mask == 0)
        {
            note.correction = 0.0f;
            note.target = -1;
        }
        else
        {
            const float t = nearestScaleNote (note.pitch, settings.mask);
            note.correction = correctionAmount (t - note.pitch);
            const float d = (note.pitch - t) * 100.0f;
            // Same capture test as in correctionAmount. A captured note keeps its target even if
            // tolerance or amount reduces its correction to 0.
            const bool captured = !((settings.captureFlat > -50.0f && d < settings.captureFlat) ||
                                    (settings.captureSharp < 50.0f && d > settings.captureSharp));
            note.target = captured ? (int)t : -1;
        }
        numNotes = noteIndex + 1;
    }
}

// The order matters: analyseNotes needs peakLog2, the note corrections overwrite the per-peak
// ones, and the glide must run before publish and the shift read applied.
void PolyPitchCorrection::processFrame (spectral::SpectralEngine& e) noexcept
{
    peakAnalysis.analyse (e);
    const auto& frequency = peakAnalysis.frequency;
    const auto& power = peakAnalysis.power;
    const int bands = peakAnalysis.numBands;
    const float keep = (float)onePoleDecay (0.02, e.frameRate);
    for (int b = 0; b < bands; ++b)
    {
        const float f = std::log2 (std::max (1.0f, frequency[(size_t)b]));
        float& s = smoothedLog2[(size_t)b];
        // A jump of more than 1/24 octave, half a semitone, counts as a new pitch and is taken at
        // once; smaller movements are smoothed over 20 ms.
        if (std::abs (f - s) > 1.0f / 24.0f)
            s = f;
        else
            s += (f - s) * (1.0f - keep);
    }
    const int numPeaks = peakAnalysis.numPeaks;
    for (int i = 0; i < numPeaks; ++i)
    {
        const auto& peak = peakAnalysis.peaks[(size_t)i];
        float sum = 0.0f, weighted = 0.0f;
        // Power-weighted mean over the strongest band and its neighbours, clipped to the peak's
        // own range so that an adjacent peak cannot leak in.
        for (int b = std::max (peak.startBand, peak.maxBand - 1);
             b < std::min (peak.maxBand + 2, peak.endBand); ++b)
        {
            sum += power[(size_t)b];
            weighted += power[(size_t)b] * smoothedLog2[(size_t)b];
        }
        peakLog2[(size_t)i] = weighted / (sum + 1e-30f);
    }

    analyseNotes();

    for (int i = 0; i < numPeaks; ++i)
    {
        const float l = peakLog2[(size_t)i];
        float wanted = 0.0f;
        // First assume each peak stands alone and aim for the nearest table entry; halfway between
        // two entries the lower one wins.
        if (l >= settings.lowLimitOctaves && tableSize > 0)
        {
            const float n = noteOf (l);
            const float* begin = harmonicTable.data();
            const float* end = begin + tableSize;
            const float* it = std::lower_bound (begin, end, n);
            float entry;
            if (it == end)
                entry = *(end - 1);
            else if (it == begin)
                entry = *it;
            else
                entry = (*it - n) < (n - *(it - 1)) ? *it : *(it - 1);
            wanted = correctionAmount (entry - n);
        }
        peakWanted[(size_t)i] = wanted;
    }
    // Peaks that belong to a note take the note's correction instead, so its partials move by the
    // same interval and stay harmonic.
    for (int k = 0; k < numCandidates; ++k)
    {
        const auto& c = candidates[(size_t)k];
        if (c.note >= 0)
            peakWanted[(size_t)c.peak] =
                c.log2Frequency >= settings.lowLimitOctaves ? notes[(size_t)c.note].correction : 0.0f;
    }

    // A speed of 0 gives a coefficient of 1, so the correction is reached within one frame.
    const float a =
        settings.speedMs > 0.0f ? (float)onePoleCoefficient (settings.speedMs * 0.001, e.frameRate) : 1.0f;
    for (int i = 0; i < numPeaks; ++i)
    {
        const auto& peak = peakAnalysis.peaks[(size_t)i];
        // The glide is stored per band because peak indices can change from frame to frame.
        for (int b = peak.startBand; b < peak.endBand; ++b)
            applied[(size_t)b] += (peakWanted[(size_t)i] - applied[(size_t)b]) * a;
        float semis = applied[(size_t)peak.maxBand];
        if (!std::isfinite (semis))
            semis = 0.0f;
        // Converts semitones to an offset in Hz: +1 semitone on a 440 Hz peak is 0.0595 * 440,
        // about 26.2 Hz.
        peakShift[(size_t)i] = (std::exp2 (semis / 12.0f) - 1.0f) * peak.frequency;
    }

    publish();

    voice.shiftPeaks (e, peakAnalysis, peakShift.data());
    voice.writeBothOutputs (e, 1.0f);
}

// Must not run on two threads at once, since the sequence is read and rewritten in separate steps.
// Reading the peaks is valid only while notes come from the current analysis; publishEmpty clears
// numNotes first for that reason.
void PolyPitchCorrection::publish() noexcept
{
    std::array<PolyNote, maxNotes> records{};
    int count = 0;
    for (int i = 0; i < numNotes; ++i)
    {
        const auto& note = notes[(size_t)i];
        if (!std::isfinite (note.pitch))
            continue;
        const int band = peakAnalysis.peaks[(size_t)note.peak].maxBand;
        float cents = applied[(size_t)band] * 100.0f;
        if (!std::isfinite (cents))
            cents = 0.0f;
        PolyNote record{note.pitch, note.target, cents};
        int j = count++;
        // Insertion sort, so readers get the notes in ascending pitch.
        for (; j > 0 && records[(size_t)j - 1].pitch > record.pitch; --j)
            records[(size_t)j] = records[(size_t)j - 1];
        records[(size_t)j] = record;
    }

    const unsigned s = sequence.load (std::memory_order_relaxed);
    // An odd sequence marks a write in progress. The fence keeps the new values from becoming
    // visible ahead of it, and the final release store makes the number even again.
    sequence.store (s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    publishedCount.store (count, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        publishedPitch[(size_t)i].store (records[(size_t)i].pitch, std::memory_order_relaxed);
        publishedTarget[(size_t)i].store (records[(size_t)i].targetNote, std::memory_order_relaxed);
        publishedCents[(size_t)i].store (records[(size_t)i].correctionCents, std::memory_order_relaxed);
    }
    sequence.store (s + 2, std::memory_order_release);
}

void PolyPitchCorrection::publishEmpty() noexcept
{
    numNotes = 0;
    publish();
}

// Retries up to 64 times instead of waiting on a lock, so a reader never holds up the audio
// thread.
bool PolyPitchCorrection::readNotes (int& count, std::array<PolyNote, maxNotes>& destination) const noexcept
{
    std::array<PolyNote, maxNotes> copy{};
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const unsigned before = sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        const int n = std::clamp (publishedCount.load (std::memory_order_relaxed), 0, maxNotes);
        for (int i = 0; i < n; ++i)
            copy[(size_t)i] = {publishedPitch[(size_t)i].load (std::memory_order_relaxed),
                               publishedTarget[(size_t)i].load (std::memory_order_relaxed),
                               publishedCents[(size_t)i].load (std::memory_order_relaxed)};
        std::atomic_thread_fence (std::memory_order_acquire);
        // An unchanged even number means no write overlapped the copy. Only then are the outputs
        // touched, and unused entries are reset to defaults.
        if (sequence.load (std::memory_order_relaxed) == before)
        {
            count = n;
            for (int i = 0; i < maxNotes; ++i)
                destination[(size_t)i] = i < n ? copy[(size_t)i] : PolyNote{};
            return true;
        }
    }
    return false;
}
} // namespace qs::dsp
