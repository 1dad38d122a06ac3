/*
 * Estimates the tonic and scale of a live signal. prepare sizes the buffers and has to run first;
 * start then sets the atomic active flag, pushSamples feeds the FIFO while it is set, and repeated
 * calls of poll drain it. Each full frame goes through analyseFrame, which adds to chroma and to
 * the analysed time; once enough time has gathered, poll clears the flag and lets chooseKey and
 * refineScale decide. The frame, chroma and secondsAnalysed belong to the polling side.
 */
#include "processor/KeyDetector.h"

#include "dsp/voice/ScaleTables.h"

#include <cmath>

namespace qs::dsp
{
namespace
{
// Index 0 is the tonic and each further index one semitone up, so the major third at index 4
// weighs 4.38 against 2.33 for the minor third at index 3.
constexpr std::array<double, 12> majorProfile{6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                              2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr std::array<double, 12> minorProfile{6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                              2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

enum class ScaleType
{
    major,
    minor,
    // Matches neither a major nor a minor key, so such a scale cannot win refineScale's type
    // tie-break.
    neither
};

// The scale list's types, by index 1..14.
constexpr ScaleType scaleTypes[15] = {
    ScaleType::neither, ScaleType::major, ScaleType::minor, ScaleType::minor,   ScaleType::minor,
    ScaleType::minor,   ScaleType::major, ScaleType::major, ScaleType::minor,   ScaleType::major,
    ScaleType::minor,   ScaleType::minor, ScaleType::major, ScaleType::neither, ScaleType::neither};

int countBits (int mask)
{
    int n = 0;
    // Each pass clears the lowest set bit, so a mask with seven notes takes seven passes.
    for (; mask != 0; mask &= mask - 1)
        ++n;
    return n;
}
} // namespace

KeyDetector::KeyDetector() = default;

void KeyDetector::prepare (double inputSampleRate)
{
    active = false;
    const auto d = DecimationFilter::factorFor (inputSampleRate, 12000.0);
    sampleRate = inputSampleRate / d;
    decimator.prepare (inputSampleRate, d, 0.25);

    // Two seconds at the reduced rate, 24000 samples at 12 kHz. poll has to come round before that
    // fills, as pushSamples drops what does not fit.
    const auto capacity = std::max (1, (int)std::nearbyint (2.0 * sampleRate));
    fifoBuffer.assign ((size_t)capacity, 0.0f);
    fifo.setTotalSize (capacity);
    fifo.reset();

    frame.assign (frameSize, 0.0f);
    // JUCE's frequency-only transform works in place and needs twice the frame length.
    fftBuffer.assign (2 * frameSize, 0.0f);
    window.resize (frameSize);
    for (int i = 0; i < frameSize; ++i)
        window[(size_t)i] =
            (float)(0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (frameSize - 1)));
    frameFill = 0;
    chroma.fill (0.0);
    secondsAnalysed = 0.0;
}

void KeyDetector::pushSamples (const float* left, const float* right, int numSamples) noexcept
{
    if (!active.load (std::memory_order_acquire) || left == nullptr || fifoBuffer.empty())
        return;

    float block[256];
    int count = 0;
    const auto flush = [&]
    {
        int start1, size1, start2, size2;
        // A nearly full FIFO grants less than count; the rest of the block is dropped, so the
        // audio thread does not wait for the reader.
        fifo.prepareToWrite (count, start1, size1, start2, size2);
        std::copy (block, block + size1, fifoBuffer.data() + start1);
        std::copy (block + size1, block + size1 + size2, fifoBuffer.data() + start2);
        fifo.finishedWrite (size1 + size2);
        count = 0;
    };
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
        float taken;
        if (!decimator.push (x, taken))
            continue;
        block[count++] = taken;
        if (count == 256)
            flush();
    }
    // The remainder goes out before returning because block lives on the stack.
    if (count > 0)
        flush();
}

void KeyDetector::start()
{
    active = false;
    // The reader's side only: the audio thread may still be finishing a write, and resetting the
    // write position under it would hand stale samples to the next frame.
    fifo.finishedRead (fifo.getNumReady());
    frameFill = 0;
    secondsAnalysed = 0.0;
    chroma.fill (0.0);
    active = true;
}

float KeyDetector::getProgress() const noexcept
{
    return (float)juce::jlimit (0.0, 1.0, secondsAnalysed / secondsToLearn);
}

void KeyDetector::analyseFrame (float reference)
{
    double sum = 0.0;
    for (const auto v : frame)
        sum += (double)v * v;
    // Frames below about -50 dBFS RMS add neither to chroma nor to the analysed time, so progress
    // stands still through pauses.
    if (std::sqrt (sum / frameSize) < 0.003)
        return;

    for (int i = 0; i < frameSize; ++i)
        fftBuffer[(size_t)i] = window[(size_t)i] * frame[(size_t)i];
    std::fill (fftBuffer.begin() + frameSize, fftBuffer.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftBuffer.data());

    const double r = juce::jlimit (400.0, 500.0, (double)reference);
    const double b = sampleRate / frameSize;
    // At 12 kHz a bin is 2.93 Hz wide, so 55 to 2000 Hz gives bins 19 to 682. Bin 0 must stay out,
    // as the logarithm below has no finite value there.
    const int first = std::max (1, (int)std::ceil (55.0 / b));
    const int last = std::min ((int)(2000.0 / b), frameSize / 2 - 1);
    std::array<double, 12> local{};
    double total = 0.0;
    for (int k = first; k <= last; ++k)
    {
        // A fractional MIDI note number, with the reference at 69. At 12 kHz and a 440 Hz
        // reference, bin 150 lies at 439.45 Hz: m is 68.978, w is 69, the class is 9 (A) and the
        // weight factor 0.957. A bin halfway between two notes counts nothing.
        const double m = 12.0 * std::log2 (k * b / r) + 69.0;
        const double w = std::round (m);
        const int c = (((int)w % 12) + 12) % 12;
        const double weight = fftBuffer[(size_t)k] * (1.0 - 2.0 * std::abs (m - w));
        local[(size_t)c] += weight;
        total += weight;
    }
    if (total > 0.0)
    {
        // Divided by the frame's total, so that a loud frame counts no more than a quiet one.
        for (int c = 0; c < 12; ++c)
            chroma[(size_t)c] += local[(size_t)c] / total;
        // Frames overlap by half, so each adds one hop of new time: 0.171 s at 12 kHz, or 47
        // counted frames for the eight seconds.
        secondsAnalysed += hop / sampleRate;
    }
}

KeyEstimate KeyDetector::estimateKey (float referenceHz)
{
    const auto result = poll (referenceHz);
    return {result.valid, result.tonic, result.scale};
}

KeyDetectionResult KeyDetector::poll (float reference)
{
    if (!active.load() || frame.empty())
        return {};

    for (;;)
    {
        const int ready = fifo.getNumReady();
        // Running dry is not the end: frameFill, chroma and the partial frame stay, and the next
        // call resumes there.
        if (ready <= 0)
            return {};
        int start1, size1, start2, size2;
        fifo.prepareToRead (std::min (frameSize - frameFill, ready), start1, size1, start2, size2);
        std::copy (fifoBuffer.data() + start1, fifoBuffer.data() + start1 + size1, frame.data() + frameFill);
        std::copy (fifoBuffer.data() + start2, fifoBuffer.data() + start2 + size2,
                   frame.data() + frameFill + size1);
        frameFill += size1 + size2;
        if (frameFill < frameSize)
        {
            fifo.finishedRead (size1 + size2);
            continue;
        }
        analyseFrame (reference);
        // The newer half moves to the front, so after the first frame each further one needs 2048
        // new samples instead of 4096.
        std::copy (frame.begin() + hop, frame.end(), frame.begin());
        frameFill = hop;
        fifo.finishedRead (size1 + size2);
        if (secondsAnalysed >= secondsToLearn)
            break;
    }

    // The result is handed out once; later calls return an invalid one until start runs again.
    active = false;
    auto result = refineScale (chroma, chooseKey (chroma));
    result.valid = true;
    return result;
}

double KeyDetector::correlation (const std::array<double, 12>& p, const std::array<double, 12>& profile,
                                 int tonic)
{
    std::array<double, 12> q{};
    // Rotates the profile so that its index 0 falls on the tonic: with tonic 9, class 9 reads
    // index 0 and class 0 reads index 3.
    for (int c = 0; c < 12; ++c)
        q[(size_t)c] = profile[(size_t)(((c - tonic) % 12 + 12) % 12)];
    double meanP = 0.0, meanQ = 0.0;
    for (int c = 0; c < 12; ++c)
    {
        meanP += p[(size_t)c];
        meanQ += q[(size_t)c];
    }
    meanP /= 12.0;
    meanQ /= 12.0;
    double covariance = 0.0, varianceP = 0.0, varianceQ = 0.0;
    for (int c = 0; c < 12; ++c)
    {
        const auto dp = p[(size_t)c] - meanP, dq = q[(size_t)c] - meanQ;
        covariance += dp * dq;
        varianceP += dp * dp;
        varianceQ += dq * dq;
    }
    // A flat profile has no variance to divide by and counts as uncorrelated.
    if (varianceP <= 0.0 || varianceQ <= 0.0)
        return 0.0;
    return covariance / std::sqrt (varianceP * varianceQ);
}

KeyDetectionResult KeyDetector::chooseKey (const std::array<double, 12>& p)
{
    KeyDetectionResult key;
    // Below the lowest possible correlation of -1, so the first candidate is taken. Ties keep the
    // earlier one: a flat profile ends as C major with score 0.
    double best = -2.0;
    for (int t = 0; t < 12; ++t)
        for (const bool minor : {false, true})
        {
            const auto score = correlation (p, minor ? minorProfile : majorProfile, t);
            if (score > best)
            {
                best = score;
                key.tonic = t;
                key.minor = minor;
                key.score = (float)score;
            }
        }
    key.scale = key.minor ? 2 : 1;
    return key;
}

KeyDetectionResult KeyDetector::refineScale (const std::array<double, 12>& p, KeyDetectionResult key)
{
    double total = 0.0;
    for (const auto v : p)
        total += std::max (v, 0.0);
    if (total <= 0.0)
        return key;

    int bestScale = -1, bestTonic = 0, bestNotes = 13;
    bool bestTonicMatches = false, bestTypeMatches = false;
    double bestCoverage = 0.0;
    for (int s = 1; s <= 14; ++s)
    {
        const int mask = getScaleMask (s);
        const int notes = countBits (mask);
        const bool typeMatches = scaleTypes[s] == (key.minor ? ScaleType::minor : ScaleType::major);
        for (int r = 0; r < 12; ++r)
        {
            double covered = 0.0;
            for (int n = 0; n < 12; ++n)
                if ((mask >> n) & 1)
                    covered += std::max (p[(size_t)((r + n) % 12)], 0.0);
            const double coverage = covered / total;
            // With seven equally strong notes, a scale that misses one covers 6/7, or 0.857, and
            // is out.
            if (coverage < 0.9)
                continue;
            const bool tonicMatches = r == key.tonic;
            bool better = bestScale < 0;
            if (!better)
            {
                // Fewer notes win first, then the tonic found by chooseKey, then its major or
                // minor type, then coverage. The tonic decides between modes that hold the same
                // notes, such as C major and A minor.
                if (notes != bestNotes)
                    better = notes < bestNotes;
                else if (tonicMatches != bestTonicMatches)
                    better = tonicMatches;
                else if (typeMatches != bestTypeMatches)
                    better = typeMatches;
                else
                    better = coverage > bestCoverage;
            }
            if (better)
            {
                bestScale = s;
                bestTonic = r;
                bestNotes = notes;
                bestTonicMatches = tonicMatches;
                bestTypeMatches = typeMatches;
                bestCoverage = coverage;
            }
        }
    }
    // If no scale covers enough, the default from chooseKey stays. The fields minor and score keep
    // chooseKey's values either way.
    if (bestScale >= 0)
    {
        key.tonic = bestTonic;
        key.scale = bestScale;
    }
    return key;
}
} // namespace qs::dsp
