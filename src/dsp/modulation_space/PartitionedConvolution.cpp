/*
 * Convolves two channels in place with a mono or stereo response and adds no delay: the first 64
 * taps run directly, the rest as spectra in blocks of up to four growing sizes. The work of the
 * larger blocks is cut into small steps spread over a 64-sample grid, and finished blocks are
 * added to an output ring ahead of the read position. SwitchedConvolution conditions a response,
 * builds a convolver from it outside the audio callback and hands it over through an atomic
 * pointer. The audio side crossfades to it and parks the old one in a slot, so that it is deleted
 * elsewhere.
 */
#include "dsp/modulation_space/PartitionedConvolution.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qs::dsp
{
namespace
{
// The head must span one grid step, since the first block size can contribute from 64 samples on
// and no earlier.
constexpr int headTaps = PartitionedConvolution::gridStep;
constexpr int levelCount = 4;
// With these offsets the first three sizes need at most 7, 6 and 14 partitions: (512 - 64) / 64,
// (2048 - 512) / 256 and (16384 - 2048) / 1024. The last size takes all that remains. The blocks
// are powers of two, which the ring's index mask relies on.
constexpr int levelBlocks[levelCount] = {64, 256, 1024, 8192};
// Where each size starts: the first right after the head (its block is transformed in the step that
// completes it), the others at twice their block, so that their work can take a whole block.
constexpr int levelOffsets[levelCount] = {64, 512, 2048, 16384};
// Also the least block the input history is sized for, whatever the response's length.
constexpr int largestBlock = 8192;

// sum (+)= x * h over bins 1..n-1 of split spectra; bin 0 holds DC and Nyquist apart.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) &&                   \
    !defined(__SANITIZE_THREAD__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void multiplySpectra (const float* __restrict xr, const float* __restrict xi, const float* __restrict hr,
                      const float* __restrict hi, float* __restrict sr, float* __restrict si, int n,
                      bool accumulate) noexcept
{
    if (accumulate)
    {
        // DC and Nyquist are both real for a real signal, so bin 0 is multiplied part by part; a
        // complex product would mix the two.
        sr[0] += xr[0] * hr[0];
        si[0] += xi[0] * hi[0];
        for (int k = 1; k < n; ++k)
        {
            sr[k] += xr[k] * hr[k] - xi[k] * hi[k];
            si[k] += xr[k] * hi[k] + xi[k] * hr[k];
        }
    }
    else
    {
        // Overwrites what the previous period left in the sums, so they need no clearing.
        sr[0] = xr[0] * hr[0];
        si[0] = xi[0] * hi[0];
        for (int k = 1; k < n; ++k)
        {
            sr[k] = xr[k] * hr[k] - xi[k] * hi[k];
            si[k] = xr[k] * hi[k] + xi[k] * hr[k];
        }
    }
}

// acc[i] = sum over k of head[k] x[i - k], with window[i + 63] = x[i]; the taps in order, whatever n is.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) &&                   \
    !defined(__SANITIZE_THREAD__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void runHead (const float* __restrict head, const float* __restrict window, float* __restrict acc, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        acc[i] = 0.0f;
    for (int k = 0; k < headTaps; ++k)
    {
        const float tap = head[k];
        // Tap 0 reads from window + 63, which is x[i], and tap 63 from window + 0, which is x[i -
        // 63]. The window must therefore hold 63 samples before the first one.
        const float* source = window + (headTaps - 1 - k);
        for (int i = 0; i < n; ++i)
            acc[i] += tap * source[i];
    }
}

// Leading and trailing samples below -80 dB on every channel go; a silent response keeps one sample.
juce::AudioBuffer<float> trimmed (const juce::AudioBuffer<float>& buffer)
{
    const float threshold = juce::Decibels::decibelsToGain (-80.0f);
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    int begin = n, endGap = n;
    for (int c = 0; c < channels; ++c)
    {
        const float* x = buffer.getReadPointer (c);
        int first = 0;
        while (first < n && std::abs (x[first]) < threshold)
            ++first;
        int last = 0;
        while (last < n && std::abs (x[n - 1 - last]) < threshold)
            ++last;
        // The smallest gap of all channels counts, so the channels stay aligned: with leading gaps
        // of 100 and 120 samples, both lose 100.
        begin = std::min (begin, first);
        endGap = std::min (endGap, last);
    }
    // begin stays at n when no channel has a sample at or above the threshold.
    if (begin == n)
    {
        juce::AudioBuffer<float> silent (channels, 1);
        silent.clear();
        return silent;
    }
    juce::AudioBuffer<float> kept (channels, std::max (1, n - (begin + endGap)));
    for (int c = 0; c < channels; ++c)
        kept.copyFrom (c, 0, buffer.getReadPointer (c, begin), kept.getNumSamples());
    return kept;
}

juce::AudioBuffer<float> resampled (const juce::AudioBuffer<float>& buffer, double from, double to)
{
    if (from == to)
        return buffer;
    // Source samples per output sample: from 96000 to 48000 Hz the ratio is 2, and 1000 samples
    // become 500.
    const auto ratio = from / to;
    // The memory source refers to this buffer without copying it and takes it as non-const, so it
    // gets a copy that outlives it.
    juce::AudioBuffer<float> original = buffer;
    juce::MemoryAudioSource memory (original, false);
    juce::ResamplingAudioSource resampler (&memory, false, buffer.getNumChannels());
    const auto finalSize = juce::roundToInt (std::max (1.0, buffer.getNumSamples() / ratio));
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (finalSize, from);
    juce::AudioBuffer<float> result (buffer.getNumChannels(), finalSize);
    resampler.getNextAudioBlock ({&result, 0, result.getNumSamples()});
    return result;
}

// Float sums as the framework's convolution makes them; in double only when those pass the float
// range (samples of 1e19 or more), which would make the response silent.
void normalise (juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    // One factor serves all channels, taken from the one with the most energy, so the balance
    // between them is kept.
    float largest = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* x = buffer.getReadPointer (c);
        largest = std::max (
            largest, std::accumulate (x, x + n, 0.0f, [] (float sum, float v) { return sum + v * v; }));
    }
    if (std::isfinite (largest))
    {
        // Afterwards the strongest channel has a root of summed squares of 0.125: a sum of 4 gives
        // 0.125 / 2 = 0.0625. A nearly silent response is left as it is, which also avoids a
        // division by zero.
        const float factor = largest < 1e-8f ? 1.0f : 0.125f / std::sqrt (largest);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), factor, n);
        return;
    }
    double wide = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* x = buffer.getReadPointer (c);
        wide = std::max (wide,
                         std::accumulate (x, x + n, 0.0,
                                          [] (double sum, float v) { return sum + (double)v * (double)v; }));
    }
    const double factor = 0.125 / std::sqrt (wide);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* x = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            x[i] = (float)((double)x[i] * factor);
    }
}

} // namespace

// Cuts the response into the head and the partitions of each block size, and allocates all that
// process needs, so that the audio thread does not allocate here. Channels beyond the second are
// ignored, and a response without channels or samples acts as one sample of silence.
PartitionedConvolution::PartitionedConvolution (const juce::AudioBuffer<float>& response)
{
    const int responseChannels = std::clamp (response.getNumChannels(), 1, 2);
    length = std::max (1, response.getNumChannels() > 0 ? response.getNumSamples() : 0);
    const auto sample = [&] (int c, int i) {
        return response.getNumChannels() > 0 && i < response.getNumSamples() ? response.getSample (c, i)
                                                                             : 0.0f;
    };

    for (int c = 0; c < responseChannels; ++c)
    {
        // Padded with zeros to the full 64 taps, because runHead runs them all even for a shorter
        // response.
        head[(size_t)c].assign ((size_t)headTaps, 0.0f);
        for (int k = 0; k < std::min (headTaps, length); ++k)
            head[(size_t)c][(size_t)k] = sample (c, k);
    }

    for (int l = 0; l < levelCount; ++l)
    {
        const int block = levelBlocks[l], offset = levelOffsets[l];
        // The offsets rise, so no later size is needed either.
        if (length <= offset)
            break;
        const int end = l + 1 < levelCount ? std::min (length, levelOffsets[l + 1]) : length;
        Level level;
        level.block = block;
        level.offset = offset;
        // Rounded up, with the last partition padded by zeros. A response of 300 samples uses the
        // first size alone: (300 - 64 + 63) / 64 = 4 partitions, covering taps 64 to 319.
        level.partitions = (end - offset + block - 1) / block;
        level.ticks = block / gridStep;

        PackedRealFft transform;
        transform.setSize (2 * block);
        level.transformSteps = transform.getStepCount();
        // One period's work in order: the forward steps, one product per partition, the inverse
        // steps, and one last quantum that adds the result to the ring.
        level.quanta = 2 * level.transformSteps + level.partitions + 1;

        // The transforms are unscaled: a round trip tells the factor the response absorbs.
        std::vector<float> time ((size_t)(2 * block), 0.0f);
        std::vector<std::complex<float>> spectrum ((size_t)block);
        time[0] = 1.0f;
        transform.forward (time.data(), spectrum.data());
        transform.inverse (spectrum.data(), time.data());
        // Multiplying the taps by this undoes the gain of a forward and inverse pair, so the audio
        // thread never has to scale.
        const float scale = 1.0f / time[0];

        for (int c = 0; c < responseChannels; ++c)
        {
            auto& re = level.responseRe[(size_t)c];
            auto& im = level.responseIm[(size_t)c];
            re.assign ((size_t)(level.partitions * block), 0.0f);
            im.assign ((size_t)(level.partitions * block), 0.0f);
            for (int p = 0; p < level.partitions; ++p)
            {
                std::fill (time.begin(), time.end(), 0.0f);
                const int first = offset + p * block;
                // The taps fill the first half and the second stays zero. Together with two blocks
                // of input, this makes the second half of each inverse transform free of wrapped
                // samples.
                for (int i = 0; i < block && first + i < end; ++i)
                    time[(size_t)i] = sample (c, first + i) * scale;
                transform.forward (time.data(), spectrum.data());
                for (int k = 0; k < block; ++k)
                {
                    re[(size_t)(p * block + k)] = spectrum[(size_t)k].real();
                    im[(size_t)(p * block + k)] = spectrum[(size_t)k].imag();
                }
            }
        }
        levels.push_back (std::move (level));
    }

    const int longest = levels.empty() ? gridStep : levels.back().block;
    // A power of two, so that positions wrap with a mask: 2 * 8192 + 128 = 16512 becomes 32768.
    historySize = juce::nextPowerOfTwo (2 * std::max (longest, largestBlock) + 2 * gridStep);
    // A result is added at most two blocks ahead of the clock, so two of the longest blocks keep
    // unread output from being overlapped.
    ringSize = 2 * std::max (longest, gridStep);
    for (int c = 0; c < 2; ++c)
    {
        auto& channel = channels[(size_t)c];
        // A mono response serves both outputs.
        channel.responseChannel = std::min (c, responseChannels - 1);
        // Twice the size, because each sample is stored a second time historySize further on; a
        // window that crosses the end can then be read in one piece.
        channel.history.assign ((size_t)(2 * historySize), 0.0f);
        channel.ring.assign ((size_t)ringSize, 0.0f);
        channel.levels.resize (levels.size());
        for (size_t l = 0; l < levels.size(); ++l)
        {
            const auto& level = levels[l];
            auto& state = channel.levels[l];
            state.transform.setSize (2 * level.block);
            state.spectrum.assign ((size_t)level.block, {});
            state.inputRe.assign ((size_t)(level.partitions * level.block), 0.0f);
            state.inputIm.assign ((size_t)(level.partitions * level.block), 0.0f);
            state.sumRe.assign ((size_t)level.block, 0.0f);
            state.sumIm.assign ((size_t)level.block, 0.0f);
            state.time.assign ((size_t)(2 * level.block), 0.0f);
        }
    }
    reset();
}

void PartitionedConvolution::reset() noexcept
{
    // The input spectra stay: periods are counted from here, and those before it are left out of
    // the sums as silence.
    clock = 0;
    for (auto& channel : channels)
    {
        std::fill (channel.history.begin(), channel.history.end(), 0.0f);
        std::fill (channel.ring.begin(), channel.ring.end(), 0.0f);
        for (size_t l = 0; l < channel.levels.size(); ++l)
        {
            auto& state = channel.levels[l];
            state.period = 0;
            // tick therefore skips this size until its first whole block after the reset is
            // complete.
            state.done = levels[l].quanta; // nothing under way
        }
    }
}

// Splits the input at grid boundaries, so that tick runs at the same clock positions whatever
// block size the host uses. With the clock at 40 and 100 samples to do, the chunks are 24, 64 and
// 12.
void PartitionedConvolution::process (float* left, float* right, int n) noexcept
{
    for (int start = 0; start < n;)
    {
        const int count = std::min (n - start, gridStep - (int)(clock % gridStep));
        runChunk (channels[0], left + start, count);
        runChunk (channels[1], right + start, count);
        // Advanced after both channels have run, because runChunk takes its positions from the
        // clock, and before tick, which treats the clock as the next sample to be played.
        clock += count;
        start += count;
        if (clock % gridStep == 0)
            tick();
    }
}

// Takes at most gridStep samples, the size of acc, and must not cross a grid boundary: the next 64
// ring samples are complete only after the tick before them.
void PartitionedConvolution::runChunk (Channel& channel, float* samples, int n) noexcept
{
    const auto historyMask = (std::int64_t)historySize - 1, ringMask = (std::int64_t)ringSize - 1;
    for (int i = 0; i < n; ++i)
    {
        const auto at = (size_t)((clock + i) & historyMask);
        channel.history[at] = samples[i];
        channel.history[at + (size_t)historySize] = samples[i];
    }
    float acc[gridStep];
    // Below clock 63 the difference is negative, and the mask wraps it to the end of the history:
    // clock 0 gives 32705 for a history of 32768. The 63 older samples are read there and the new
    // ones from the second copy.
    const auto windowStart = (size_t)((clock - (headTaps - 1)) & historyMask);
    runHead (head[(size_t)channel.responseChannel].data(), channel.history.data() + windowStart, acc, n);
    for (int i = 0; i < n; ++i)
    {
        auto& later = channel.ring[(size_t)((clock + i) & ringMask)];
        samples[i] = acc[i] + later;
        // Each slot is cleared once played, because later blocks add to it instead of overwriting.
        later = 0.0f;
    }
}

// Runs a share of each size's pending work at every grid step, so that the cost of a large block
// does not fall on one callback. Both channels keep the same pace.
void PartitionedConvolution::tick() noexcept
{
    for (size_t l = 0; l < levels.size(); ++l)
    {
        const auto& level = levels[l];
        const auto phase = (int)(clock % level.block);
        const int index = phase / gridStep;
        // The share due by now, rounded up, so the last step before the next period reaches all
        // quanta. With 30 quanta over 4 steps the targets are 8, 15, 23 and 30. The 64-sample size
        // has one step and does everything at once.
        const int target = ((index + 1) * level.quanta + level.ticks - 1) / level.ticks;
        for (auto& channel : channels)
        {
            auto& state = channel.levels[l];
            if (phase == 0)
            {
                // The block that has just been completed: at clock 512 with blocks of 256 it is
                // period 1, samples 256 to 511.
                state.period = clock / level.block - 1;
                state.done = 0;
            }
            for (; state.done < target; ++state.done)
                runQuantum (level, state, channel, state.done);
        }
    }
}

// Does one step of a period's work, chosen by the running number. The steps must run in ascending
// order, since each stage reads what the one before left in the state.
void PartitionedConvolution::runQuantum (const Level& level, LevelState& state, Channel& channel,
                                         int quantum) noexcept
{
    const int block = level.block, steps = level.transformSteps;
    const auto slotOf = [&] (std::int64_t period)
    {
        const auto slot = period % level.partitions;
        return (size_t)(slot < 0 ? slot + level.partitions : slot) * (size_t)block;
    };

    if (quantum < steps)
    {
        // The two blocks before the period's start, taken at its first grid step.
        const auto start = (size_t)((clock - 2 * block) & ((std::int64_t)historySize - 1));
        state.transform.forwardStep (quantum, channel.history.data() + start, state.spectrum.data());
        if (quantum == steps - 1)
        {
            // The spectra form a ring with one slot per partition, so this replaces the oldest
            // one, which no partition needs any more.
            const auto slot = slotOf (state.period);
            for (int k = 0; k < block; ++k)
            {
                state.inputRe[slot + (size_t)k] = state.spectrum[(size_t)k].real();
                state.inputIm[slot + (size_t)k] = state.spectrum[(size_t)k].imag();
            }
        }
        return;
    }
    quantum -= steps;
    if (quantum < level.partitions)
    {
        // Periods before the reset are silence. The newest (quantum 0) never is: it starts the sum.
        if (state.period - quantum < 0)
            return;
        // Partition q meets the input from q periods ago: in period 5 with 7 partitions, quantum 2
        // uses the spectrum in slot 3.
        const auto slot = slotOf (state.period - quantum);
        const auto part = (size_t)(quantum * block);
        const auto c = (size_t)channel.responseChannel;
        multiplySpectra (state.inputRe.data() + slot, state.inputIm.data() + slot,
                         level.responseRe[c].data() + part, level.responseIm[c].data() + part,
                         state.sumRe.data(), state.sumIm.data(), block, quantum > 0);
        return;
    }
    quantum -= level.partitions;
    if (quantum < steps)
    {
        if (quantum == 0)
            for (int k = 0; k < block; ++k)
                state.spectrum[(size_t)k] = {state.sumRe[(size_t)k], state.sumIm[(size_t)k]};
        state.transform.inverseStep (quantum, state.spectrum.data(), state.time.data());
        return;
    }
    // The second half is the period's block convolved with this size's partitions.
    const auto ringMask = (std::int64_t)ringSize - 1;
    // For period 3 with blocks of 256 and an offset of 512, the result starts at 3 * 256 + 512 =
    // 1280. The work began at clock 1024 and its last step runs at 1216, so it arrives in time.
    const auto first = state.period * block + level.offset;
    for (int i = 0; i < block; ++i)
        channel.ring[(size_t)((first + i) & ringMask)] += state.time[(size_t)(block + i)];
}

//==============================================================================
SwitchedConvolution::SwitchedConvolution() = default;

SwitchedConvolution::~SwitchedConvolution()
{
    freeRetired();
    delete pending.exchange (nullptr);
    delete previous;
    delete current;
}

// Starts from the stored response at its own rate, so a new sample rate does not resample an
// already resampled one. Normalising comes last because resampling changes the number of samples
// and with it the summed energy.
std::unique_ptr<PartitionedConvolution> SwitchedConvolution::build() const
{
    auto atRate = resampled (response, responseRate, rate);
    normalise (atRate);
    return std::make_unique<PartitionedConvolution> (atRate);
}

// Deletes the convolvers that process uses, so the two must not run at the same time. The stored
// response is built right here and starts without a fade.
void SwitchedConvolution::prepare (double sampleRate, int maximumBlockSize)
{
    freeRetired();
    delete pending.exchange (nullptr);
    delete previous;
    previous = nullptr;
    delete current;
    current = nullptr;
    fading = false;
    rate = sampleRate;
    prepared = true;
    // 50 ms, which is 2400 samples at 48000 Hz.
    fade.reset (sampleRate, 0.05);
    fade.setCurrentAndTargetValue (1.0f);
    // At least one sample, because process advances by this size during a fade and would never
    // finish with zero.
    fadeScratch.setSize (2, std::max (1, maximumBlockSize), false, false, true);
    if (haveResponse)
        current = build().release();
    currentSize.store (current != nullptr ? current->getResponseLength() : 0);
}

void SwitchedConvolution::storeImpulseResponse (juce::AudioBuffer<float>&& newResponse, double newRate)
{
    // An empty response is replaced by a single unit sample, which convolves to the input itself
    // before the level is normalised.
    if (newResponse.getNumChannels() == 0 || newResponse.getNumSamples() == 0)
    {
        newResponse.setSize (1, 1);
        newResponse.setSample (0, 0, 1.0f);
    }
    response = trimmed (newResponse);
    responseRate = newRate;
    haveResponse = true;
}

void SwitchedConvolution::loadImpulseResponse (juce::AudioBuffer<float>&& newResponse, double newRate)
{
    storeImpulseResponse (std::move (newResponse), newRate);
    freeRetired();
    // Before prepare there is no rate to build for; the response is just stored and prepare builds
    // it.
    if (prepared)
        handOver (build());
}

// Drops the stored response and one still waiting, but not the convolver in use, which goes on
// until stopRunning or prepare.
void SwitchedConvolution::forgetImpulseResponse()
{
    response.setSize (0, 0);
    responseRate = 0.0;
    haveResponse = false;
    freeRetired();
    delete pending.exchange (nullptr);
}

void SwitchedConvolution::handOver (std::unique_ptr<PartitionedConvolution> built)
{
    // One the audio thread has not taken yet is replaced.
    delete pending.exchange (built.release());
}

// Parks a convolver without deleting it, so the audio thread frees no memory. On success the
// caller's pointer becomes null; with every slot taken it is left as it was, and the caller still
// owns the object and has to try again.
void SwitchedConvolution::retire (PartitionedConvolution*& done) noexcept
{
    for (auto& slot : retired)
    {
        PartitionedConvolution* empty = nullptr;
        if (slot.compare_exchange_strong (empty, done))
        {
            done = nullptr;
            freeing.trigger();
            return;
        }
    }
}

void SwitchedConvolution::freeRetired()
{
    // The exchange takes the pointer out and empties the slot in one operation, so no object can
    // be deleted twice while the audio thread fills slots.
    for (auto& slot : retired)
        delete slot.exchange (nullptr);
}

// Cuts a running fade short: the newer convolver continues alone with an empty history. One that
// is waiting in pending stays there for the next process call.
void SwitchedConvolution::reset() noexcept
{
    fade.setCurrentAndTargetValue (1.0f);
    fading = false;
    if (current != nullptr)
        current->reset();
    if (previous != nullptr)
        retire (previous);
}

void SwitchedConvolution::stopRunning() noexcept
{
    fade.setCurrentAndTargetValue (1.0f);
    fading = false;
    if (previous != nullptr)
        retire (previous);
    // Once current is retired, process outputs silence until another convolver is handed over.
    if (current != nullptr)
        retire (current);
    if (current != nullptr)
        current->reset(); // no free slot: kept, without its history
    currentSize.store (current != nullptr ? current->getResponseLength() : 0);
}

void SwitchedConvolution::process (float* left, float* right, int n) noexcept
{
    if (previous != nullptr && !fading)
        retire (previous); // had no free slot when its fade ended
    // A new convolver is taken only when no fade runs and the previous one is gone, so at most two
    // run at once. Later ones wait in pending, where the newest replaces the others.
    auto* next = previous == nullptr && !fading ? pending.exchange (nullptr) : nullptr;
    if (next != nullptr)
    {
        previous = current;
        current = next;
        currentSize.store (current->getResponseLength());
        fading = true;
        // The fade value is the share of the old sound and falls from 1 to 0.
        fade.setCurrentAndTargetValue (1.0f);
        fade.setTargetValue (0.0f);
    }
    // Without a response the output is silent; the input is not passed through.
    if (current == nullptr)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }

    for (int start = 0; start < n;)
    {
        // During a fade the scratch buffer limits the chunk, so a block longer than the prepared
        // maximum is done in several passes.
        const int count = fading ? std::min (n - start, fadeScratch.getNumSamples()) : n - start;
        float* l = left + start;
        float* r = right + start;
        if (fading)
        {
            // Without a response before, the fade starts from silence.
            float* oldLeft = fadeScratch.getWritePointer (0);
            float* oldRight = fadeScratch.getWritePointer (1);
            if (previous != nullptr)
            {
                // Copied first, because the new convolver overwrites the input in place and the
                // old one needs the same input.
                std::copy (l, l + count, oldLeft);
                std::copy (r, r + count, oldRight);
                previous->process (oldLeft, oldRight, count);
            }
            else
            {
                std::fill (oldLeft, oldLeft + count, 0.0f);
                std::fill (oldRight, oldRight + count, 0.0f);
            }
            current->process (l, r, count);
            for (int i = 0; i < count; ++i)
            {
                const float share = fade.getNextValue();
                // The two shares add up to 1: at 0.25 the output is three quarters new and one
                // quarter old. If the fade ends within a chunk, the share stays 0 for the rest of
                // it.
                l[i] = l[i] * (1.0f - share) + oldLeft[i] * share;
                r[i] = r[i] * (1.0f - share) + oldRight[i] * share;
            }
            if (!fade.isSmoothing())
            {
                fading = false;
                // If no slot is free, previous stays set; the next call tries again and takes no
                // new convolver until it succeeds.
                if (previous != nullptr)
                    retire (previous);
            }
        }
        else
        {
            current->process (l, r, count);
        }
        start += count;
    }
}
} // namespace qs::dsp
