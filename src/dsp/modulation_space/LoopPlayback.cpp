/*
 * Records a loop, joins its end to its start and plays it at varying speed in either direction. A
 * ring keeps the latest input, a snapshot of it is taken when recording starts, and that earlier
 * input is crossfaded into the loop's end so the wrap is continuous. During a block the audio code
 * works on plain copies of the atomics: beginBlock loads them, the per-sample calls change them
 * and endBlock stores them back. State changes also publish at once. Overview scans run beside
 * this without a lock and use a generation count to detect samples rewritten under them.
 */
#include "dsp/modulation_space/LoopPlayback.h"

#include "dsp/core/BlockPeaks.h"
#include "dsp/core/CubicInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::dsp
{
int loopFadeLength (double sampleRate) noexcept
{
    // 48000 Hz gives 432 samples. From 384000 Hz up the result stays at 3456, the size of the
    // ring, snapshot and seam arrays.
    return std::clamp ((int)std::lround (0.009 * sampleRate), 1, seamCapacity);
}

double loopSpeedFactor (int speedIndex) noexcept
{
    switch (speedIndex)
    {
    case 0:
        return 0.25;
    case 1:
        return 0.5;
    case 3:
        return 2.0;
    case 4:
        return 4.0;
    // Index 2, which empty() and changeState store as the normal speed, lands here together with
    // out-of-range values.
    default:
        return 1.0;
    }
}

void PreRollRing::reset (int newCapacity) noexcept
{
    // At least 1, because the block write and capturePreRoll take remainders by it. Old samples
    // are not cleared; a fill of 0 keeps them from being read.
    capacity = std::clamp (newCapacity, 1, seamCapacity);
    writePosition = 0;
    fill = 0;
}

void PreRollRing::write (float left, float right) noexcept
{
    data[0][writePosition] = left;
    data[1][writePosition] = right;
    if (++writePosition >= capacity)
        writePosition = 0;
    fill = std::min (fill + 1, capacity);
}

void PreRollRing::write (const float* left, const float* right, int n) noexcept
{
    if (n <= 0)
        return;
    const float* sources[2] = {left, right != nullptr ? right : left};
    // Only the last capacity samples stay, each where the single writes would put it.
    const auto skip = std::max (0, n - capacity);
    // With capacity 4, writePosition 1 and n 6, skip is 2 and the copy starts at slot 3: one
    // sample goes there, three go to slots 0 to 2, and the next write position is 3, as after six
    // single writes. The sum is widened so that it cannot overflow an int.
    auto position = (int)(((long long)writePosition + skip) % capacity);
    for (int offset = skip; offset < n;)
    {
        const auto run = std::min (n - offset, capacity - position);
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (data[ch] + position, sources[ch] + offset, sizeof (float) * (size_t)run);
        offset += run;
        position += run;
        if (position >= capacity)
            position = 0;
    }
    writePosition = position;
    fill = (int)std::min ((long long)fill + n, (long long)capacity);
}

void capturePreRoll (const PreRollRing& ring, PreRollSnapshot& snapshot) noexcept
{
    const auto n = ring.fill;
    // A full ring has its oldest sample in the slot that the next write replaces. Before that,
    // writing has only run up from slot 0 since the reset.
    const auto oldest = n >= ring.capacity ? ring.writePosition : 0;
    for (int k = 0; k < n; ++k)
    {
        const auto from = (oldest + k) % ring.capacity;
        snapshot.data[0][seamCapacity - n + k] = ring.data[0][from];
        snapshot.data[1][seamCapacity - n + k] = ring.data[1][from];
    }
    snapshot.count = n;
}

// The gains keep out² + in² + 2·r·out·in at 1, where r is the measured correlation, so the level
// holds steady through the fade. Halfway (t = 0) both gains are 0.5 for r = 1 and about 0.707 for
// r = 0.
void crossfadeLoopSeam (const float* fadingOut, const float* fadingIn, float* out, int n) noexcept
{
    if (n <= 0)
        return;
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int j = 0; j < n; ++j)
    {
        ab += (double)fadingOut[j] * fadingIn[j];
        aa += (double)fadingOut[j] * fadingOut[j];
        bb += (double)fadingIn[j] * fadingIn[j];
    }
    const auto root = std::sqrt (aa * bb);
    // Silence on either side would divide by zero, so it counts as uncorrelated. Opposed signals
    // (negative r) are treated the same way by the clamp, which also keeps the divisor 2 + 2r at 2
    // or more.
    auto r = root > 1.0e-20 ? ab / root : 0.0;
    r = std::clamp (r, 0.0, 1.0);

    for (int j = 0; j < n; ++j)
    {
        // The last sample keeps these values and is purely the incoming signal, so whatever
        // follows it joins without a remnant of the old one.
        double outGain = 0.0, inGain = 1.0;
        if (j < n - 1)
        {
            const auto t = (double)(j + 1) / n - 0.5;
            const auto h = std::max (0.0, (1.0 - (2.0 - 2.0 * r) * t * t) / (2.0 + 2.0 * r));
            const auto s = std::sqrt (h);
            outGain = std::max (0.0, s - t);
            inGain = s + t;
        }
        out[j] = (float)(outGain * fadingOut[j] + inGain * fadingIn[j]);
    }
}

int bakeLoopSeam (juce::AudioBuffer<float>& buffer, int loopLength, const PreRollSnapshot& snapshot,
                  int fadeLength) noexcept
{
    const auto length = std::min (buffer.getNumSamples(), loopLength);
    // At most half the loop is faded, so its first half always stays as recorded.
    auto n = std::min (length / 2, fadeLength);
    if (n <= 0)
        return 0;
    // Too little captured input shortens the fade, but not below 48 samples. With a wanted fade of
    // 432, 100 captured samples give a fade of 100 and 30 give none; a 40-sample loop wants only
    // 20, so 30 are enough there.
    if (snapshot.count < n)
    {
        if (snapshot.count < 48)
            return 0;
        n = snapshot.count;
    }
    for (int k = 0; k < std::min (buffer.getNumChannels(), 2); ++k)
    {
        auto* tail = buffer.getWritePointer (k) + length - n;
        // The newest n snapshot samples line up with the loop's last n. The final loop sample
        // becomes the one heard just before the recording's first, so wrapping to the start
        // continues the original signal.
        crossfadeLoopSeam (tail, snapshot.data[k] + seamCapacity - n, tail, n);
    }
    return n;
}

bool isSeamDiscontinuous (const float* x, int s, int e) noexcept
{
    const auto length = e - s;
    if (length < 8)
        return true;
    // Second difference of three neighbouring samples: zero on a straight line, large at a step or
    // a kink.
    const auto curvature = [] (float a, float b, float c) { return std::abs (a - 2.0f * b + c); };
    const auto across = std::max (curvature (x[s + 1], x[s], x[e - 1]), curvature (x[s], x[e - 1], x[e - 2]));
    // Looks up to 16 samples in from each edge. Loops under 34 samples use less, so that neither
    // side reads past the middle region: a length of 8 gives b = 3.
    const auto b = length / 2 < 17 ? length / 2 - 1 : 16;
    float inside = 0.0f;
    for (int i = 1; i < b; ++i)
        inside = std::max ({inside, curvature (x[s + i + 1], x[s + i], x[s + i - 1]),
                            curvature (x[e - i], x[e - i - 1], x[e - i - 2])});
    // The small constant keeps near-silent material, whose inner curvature is almost zero, from
    // being flagged for tiny differences.
    return across > 4.0f * inside + 1.0e-4f;
}

void LoopTrack::configure (const juce::AudioBuffer<float>& buffer, int available, int newStart, int newEnd,
                           int loopLength, int bakedLength, const PreRollSnapshot& snapshot, int fadeLength,
                           bool stereo, int version) noexcept
{
    // Sample contents are not compared. A change to the buffer or snapshot is noticed through
    // version, which the loop raises when a recording starts or ends and when it is emptied.
    const int newKey[8] = {available,   newStart,   newEnd,         loopLength,
                           bakedLength, fadeLength, stereo ? 1 : 0, version};
    if (configured && std::equal (std::begin (newKey), std::end (newKey), std::begin (key)))
        return;
    configured = true;
    std::copy (std::begin (newKey), std::end (newKey), std::begin (key));
    start = newStart;
    end = newEnd;
    length = end - start;
    mode = plain;
    fade = 0;
    seamStart = end;

    const auto channels = buffer.getNumChannels();
    // A region covering the whole baked loop already has its crossfade in the buffer, so it plays
    // plain; a second fade would be applied on top of the first.
    if (length < 1 || channels < 1 || (bakedLength > 0 && start == 0 && end == loopLength))
        return;

    const auto h = length / 2;
    auto n = std::min (h, fadeLength);
    if (n > 0)
    {
        // Input before the region comes from the buffer itself and, before sample 0, from the
        // snapshot. A start of 100 with 200 captured samples gives 300, so a wanted fade of 432
        // shrinks to 300.
        const auto material = start + snapshot.count;
        if (material < n && material >= 48)
            n = material;
        if (material >= n)
        {
            for (int k = 0; k < 2; ++k)
            {
                const auto* source = buffer.getReadPointer (std::min (k, channels - 1));
                for (int i = 0; i < n; ++i)
                {
                    const auto position = start + i - n;
                    // Position -1 is the newest snapshot sample, at the array's last index.
                    pre[i] = position >= 0 ? source[position] : snapshot.data[k][seamCapacity + position];
                }
                // The crossfade goes to a separate buffer that stands in for the region's last n
                // samples. The recording stays untouched, so the region can be moved again.
                crossfadeLoopSeam (source + end - n, pre, seam[k], n);
            }
            mode = seamBuffer;
            seamStart = end - n;
            fade = n;
            return;
        }
    }

    const auto* first = buffer.getReadPointer (0);
    // Without enough earlier material, edge fades are used only where the jump would be heard as a
    // break; a smooth join stays plain.
    if (isSeamDiscontinuous (first, start, end) ||
        (stereo && channels >= 2 && isSeamDiscontinuous (buffer.getReadPointer (1), start, end)))
    {
        mode = edgeFades;
        fade = std::max (1, std::min (h, 48));
    }
}

float LoopTrack::readSample (int channel, const float* samples, long long index) const noexcept
{
    if (length <= 0)
        return 0.0f;
    if (index < start || index >= end)
    {
        // Wraps any index into the region. For 100..200, index 201 reads 101 and index 99 reads
        // 199. The common case, within one length of the region, avoids the 64-bit remainder.
        index -= start;
        index = start + (index >= -length && index < 2 * (long long)length
                             ? (index < 0 ? index + length : index - length)
                             : (index % length + length) % length);
    }
    // Outside seamBuffer mode seamStart equals end, so the seam array, which may be unwritten, is
    // never reached.
    if (index < seamStart)
        return samples[index];
    return seam[channel & 1][index - seamStart];
}

// Four-point cubic (Catmull-Rom) through the neighbours. They are fetched by readSample, so
// interpolation at the edges runs across the seam. A whole-numbered position returns the stored
// sample unchanged.
float LoopTrack::readInterpolated (int channel, const float* samples, double position) const noexcept
{
    if (samples == nullptr || length <= 0)
        return 0.0f;
    const auto i = (long long)std::floor (position);
    const auto t = (float)(position - (double)i);
    const auto y0 = readSample (channel, samples, i);
    if (t == 0.0f)
        return y0;
    const auto ym = readSample (channel, samples, i - 1);
    const auto y1 = readSample (channel, samples, i + 1);
    const auto y2 = readSample (channel, samples, i + 2);
    return (((ym - 2.5f * y0 + 2.0f * y1 - 0.5f * y2) + (1.5f * (y0 - y1) + 0.5f * (y2 - ym)) * t) * t +
            0.5f * (y1 - ym)) *
               t +
           y0;
}

float LoopTrack::getEdgeFadeGain (double x, bool wrapped) const noexcept
{
    if (mode != edgeFades || fade <= 0)
        return 1.0f;
    const auto f = (double)fade;
    double g = 1.0;
    // The fade-out covers the last f samples of every pass, the fade-in only passes after a wrap,
    // since the first has its own declick ramp. With length 1000 and f = 48, offset 999 gives 0.5
    // / 48, about 0.01, and so does offset 0 after a wrap.
    if (f >= length - x)
        g = (length - x - 0.5) / f;
    else if (wrapped && x < f)
        g = (x + 0.5) / f;
    return (float)std::clamp (g, 0.0, 1.0);
}

void Loop::takeShared() noexcept
{
    now.state = state.load (std::memory_order_relaxed);
    now.recordCount = recordCount.load (std::memory_order_relaxed);
    now.loopLength = loopLength.load (std::memory_order_relaxed);
    // Acquire pairs with the release store of this count, so the samples below it are visible
    // here.
    now.available = available.load (std::memory_order_acquire);
    now.playPosition = playPosition.load (std::memory_order_relaxed);
    availableChanged = false;
}

void Loop::publish() noexcept
{
    state.store (now.state, std::memory_order_relaxed);
    recordCount.store (now.recordCount, std::memory_order_relaxed);
    loopLength.store (now.loopLength, std::memory_order_relaxed);
    playPosition.store (now.playPosition, std::memory_order_relaxed);
    // Only when this thread changed it: a file loader raises it meanwhile. Release: the samples
    // below it are written.
    if (availableChanged)
        available.store (now.available, std::memory_order_release);
    availableChanged = false;
}

void Loop::beginRewrite() noexcept
{
    // A scan that read the count before this sees the new count after its last sample.
    contentGeneration.fetch_add (1); // ordered with the outdated mark's stores (see keepOverview)
    std::atomic_thread_fence (std::memory_order_release);
}

void Loop::setAvailable (int count) noexcept
{
    now.available = count;
    availableChanged = true;
}

void Loop::beginBlock() noexcept
{
    takeShared();
    inBlock = true;
    speed = loopSpeedFactor (speedIndex.load (std::memory_order_relaxed));
    // Makes the block's first played sample read the region again; later region edits wait for the
    // next block.
    mainReady = false;
}

void Loop::endBlock() noexcept
{
    publish();
    inBlock = false;
}

void Loop::changeState (int newState, const PreRollRing& ring, int fadeLength, const Rules& rules) noexcept
{
    // Inside a block the copies are newer than the shared values, and reloading would undo the
    // block's progress. Outside one they are stale.
    if (!inBlock)
        takeShared();
    const auto old = now.state;
    if (newState == old)
        return;
    now.state = newState;
    mainReady = false;

    const auto wasPlaying = old == playing || old == playingBackwards;
    // The tail must take the old position and length before the steps below reset them.
    if (wasPlaying && (newState == stopped || newState == recording) && now.loopLength > 0)
    {
        tailCount = loopDeclickSamples;
        tailPosition = now.playPosition;
        tailDirection = old;
        tailLength = now.loopLength;
    }

    if (newState == recording)
    {
        beginRewrite();
        now.recordCount = 0;
        now.loopLength = 0;
        setAvailable (0);
        capturePreRoll (ring, snapshot);
        bakedLength = 0;
        ++version;
        if (!rules.resetRegionAndSpeedWhenRecordingEnds)
        {
            regionStart = 0.0f;
            regionEnd = 1.0f;
            overviewOutdated = true;
        }
    }

    if (newState == playing || newState == playingBackwards)
    {
        now.playPosition = std::trunc ((double)now.loopLength * regionStart.load (std::memory_order_relaxed));
        declickCount = loopDeclickSamples;
        wrapped = false;
    }

    if (old == recording)
    {
        setAvailable (now.loopLength);
        // Raised before baking, which overwrites end samples that an overview scan may be reading.
        beginRewrite();
        bakedLength = bakeLoopSeam (buffer, now.loopLength, snapshot, fadeLength);
        ++version;
        overviewOutdated = true;
        if (rules.resetRegionAndSpeedWhenRecordingEnds)
        {
            regionStart = 0.0f;
            regionEnd = 1.0f;
            speedIndex = 2;
            speed = 1.0; // the rest of a block plays at it
        }
    }
    publish();
}

// Writes the shared values and not the block's copies, so it belongs between blocks: an endBlock
// after it would publish the old copies again.
void Loop::empty() noexcept
{
    beginRewrite();
    state = stopped;
    recordCount = 0;
    loopLength = 0;
    available.store (0, std::memory_order_release);
    playPosition = 0.0;
    speedIndex = 2;
    regionStart = 0.0f;
    regionEnd = 1.0f;
    declickCount = 0;
    wrapped = false;
    tailCount = 0;
    snapshot.count = 0;
    bakedLength = 0;
    ++version;
    track.invalidate();
    overviewOutdated = true;
    mainReady = false;
}

bool Loop::record (float left, const float* right, int limit) noexcept
{
    limit = std::min (limit, buffer.getNumSamples());
    if (now.recordCount >= limit)
        return false;
    buffer.getWritePointer (0)[now.recordCount] = left;
    if (right != nullptr && buffer.getNumChannels() >= 2)
        buffer.getWritePointer (1)[now.recordCount] = *right;
    ++now.recordCount;
    now.loopLength = now.recordCount;
    // Other threads see the new count only at the next publish, after the sample itself was
    // written.
    setAvailable (now.recordCount);
    return true;
}

void Loop::addTail (float& left, float& right, float gain, const Rules& rules) noexcept
{
    if (tailCount <= 0 || buffer.getNumChannels() < 1)
        return;
    const auto lt = tailLength;
    const auto e = (int)std::trunc ((double)lt * regionStart.load (std::memory_order_relaxed));
    const auto f = (int)std::trunc ((double)lt * regionEnd.load (std::memory_order_relaxed));
    const auto intoRegion = [e, f] (double p)
    {
        if (f - e <= 0)
            return p;
        // Past the end wraps round, before the start moves to the start: in 100..200, 205 becomes
        // 105 and 70 becomes 100.
        if (p >= f)
            return e + std::fmod (p - e, (double)(f - e));
        return p < e ? (double)e : p;
    };
    if (rules.bringTailIntoRegionBeforeRead)
        tailPosition = intoRegion (tailPosition);
    auto p = tailPosition;
    if (tailDirection == playingBackwards)
        p = f - 1 - (p - e);
    const auto count = std::min ({buffer.getNumSamples(), lt, now.available});
    // Falls linearly from full gain to 1/512, so a tail lasts 512 calls at any speed.
    const auto weight = gain * (float)tailCount / (float)loopDeclickSamples;
    const auto* l = buffer.getReadPointer (0);
    const auto* r = buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1));
    left += interpolateCubic (l, count, p) * weight;
    right += interpolateCubic (r, count, p) * weight;
    --tailCount;
    tailPosition = intoRegion (tailPosition + speed);
}

bool Loop::prepareMain (bool stereo, int fadeLength) noexcept
{
    // Set even when preparation fails, so an empty region is not retried for each sample of the
    // block.
    mainReady = true;
    mainPlayable = false;
    const auto a = std::min (now.available, now.loopLength);
    if (a <= 0 || buffer.getNumChannels() < 1)
        return false;
    auto s = (int)std::trunc ((double)now.loopLength * regionStart.load (std::memory_order_relaxed));
    // A loop still being loaded may end before the region starts. With length 1000, start 500 and
    // 300 samples available, the region becomes the single sample 299.
    if (s >= a)
        s = std::max (a - 1, 0);
    const auto e =
        std::min (a, (int)std::trunc ((double)now.loopLength * regionEnd.load (std::memory_order_relaxed)));
    if (e - s <= 0)
        return false;
    track.configure (buffer, a, s, e, now.loopLength, bakedLength, snapshot, fadeLength, stereo, version);
    mainStart = s;
    mainEnd = e;
    if (now.playPosition < s || now.playPosition >= e)
        now.playPosition = s;
    mainPlayable = true;
    return true;
}

bool Loop::nextSample (float& left, float& right, float gain, bool stereo, int fadeLength) noexcept
{
    left = right = 0.0f;
    if (now.state != playing && now.state != playingBackwards)
        return false;
    if (!mainReady)
        prepareMain (stereo, fadeLength);
    if (!mainPlayable)
        return false;

    auto& position = now.playPosition;
    const auto x = position - mainStart;
    // Backwards playback mirrors the offset: in 100..200, offset 0 reads sample 199.
    const auto readPosition = now.state == playingBackwards ? mainEnd - 1 - x : position;
    const auto edge = track.getEdgeFadeGain (x, wrapped);
    const auto* l = buffer.getReadPointer (0);
    const auto* r = buffer.getReadPointer (std::min (1, buffer.getNumChannels() - 1));
    left = track.readInterpolated (0, l, readPosition) * edge;
    right = track.readInterpolated (1, r, readPosition) * edge;
    if (declickCount > 0)
    {
        const auto g = 1.0f - (float)declickCount / (float)loopDeclickSamples;
        left *= g;
        right *= g;
        --declickCount;
    }
    left *= gain;
    right *= gain;

    position += speed;
    if (position >= mainEnd)
    {
        // The remainder handles steps longer than the region: in 100..103 at speed 4, position 102
        // goes to 106 and wraps to 100.
        position = mainStart + std::fmod (position - mainEnd, (double)(mainEnd - mainStart));
        wrapped = true;
        return true;
    }
    return false;
}

void Loop::jumpTo (double position) noexcept
{
    // The old position goes to the tail before it is replaced, so the fading tail and the new
    // fade-in overlap for 512 samples.
    tailCount = loopDeclickSamples;
    tailLength = now.loopLength;
    tailPosition = now.playPosition;
    tailDirection = now.state;
    now.playPosition = position;
    declickCount = loopDeclickSamples;
    wrapped = false;
}

void Loop::scanOverview (int columns, OverviewScan& scan) const
{
    // Read before any sample, so a rewrite that starts later leaves a different count for
    // keepOverview to find.
    scan.generation = contentGeneration.load (std::memory_order_acquire);
    scan.available = available.load (std::memory_order_acquire);
    scan.length = loopLength.load (std::memory_order_relaxed);
    scan.columns = columns;
    if (columns <= 0 || scan.length == 0 || scan.available == 0 || buffer.getNumChannels() < 1)
    {
        scan.minima.clear();
        scan.maxima.clear();
        scan.columns = 0;
        return;
    }
    columnPeaks (buffer.getReadPointer (0), scan.length, std::min (scan.available, buffer.getNumSamples()),
                 columns, scan.minima, scan.maxima);
}

bool Loop::keepOverview (OverviewScan& scan)
{
    std::atomic_thread_fence (std::memory_order_acquire); // after the scan's last sample
    if (contentGeneration.load (std::memory_order_relaxed) != scan.generation)
    {
        overviewOutdated = true; // the next tick scans the new samples
        return false;
    }
    // Swapping hands the previous vectors back to the scan, so their storage can be reused.
    std::swap (overviewMin, scan.minima);
    std::swap (overviewMax, scan.maxima);
    overviewColumns = scan.columns;
    // Peaks of a partly loaded loop are shown but stay marked, so that a later scan completes
    // them.
    overviewOutdated = scan.available < scan.length;
    // A rewrite that marked the overview outdated just before the store above is seen here.
    if (contentGeneration.load() != scan.generation)
        overviewOutdated = true;
    return true;
}

void Loop::buildOverview (int columns)
{
    if (columns <= 0)
        return;
    scanOverview (columns, scratch);
    keepOverview (scratch);
}

float Loop::getPositionFraction (int capacity) const noexcept
{
    const auto shownState = state.load (std::memory_order_relaxed);
    const auto length = loopLength.load (std::memory_order_relaxed);
    if (length == 0 && shownState != recording)
        return 0.0f;
    if (shownState == recording)
        return capacity > 0 ? (float)recordCount.load (std::memory_order_relaxed) / (float)capacity : 0.0f;
    const auto s = (int)std::trunc ((double)length * regionStart.load (std::memory_order_relaxed));
    const auto e = (int)std::trunc ((double)length * regionEnd.load (std::memory_order_relaxed));
    if (e - s <= 0)
        return 0.0f;
    auto x = playPosition.load (std::memory_order_relaxed) - s;
    // A position before the region start wraps from its end: in 100..200, position 70 gives -30,
    // then 70, shown as 0.7.
    if (x < 0.0)
        x = std::fmod (x, (double)(e - s)) + (e - s);
    return (float)(x / (e - s));
}
} // namespace qs::dsp
