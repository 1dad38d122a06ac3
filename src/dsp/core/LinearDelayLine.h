#pragma once

#include <algorithm>
#include <vector>

namespace qs::dsp
{
// One channel of a linearly interpolated delay line, with the arithmetic and positions of
// juce::dsp::DelayLine<float, Linear> (a ring of maximum delay + 1 samples, at least 4, whose
// read and write positions step backwards), kept inline and without divisions because the
// feedback effects run it per sample. Sized once by setMaximumDelayInSamples.
class LinearDelayLine
{
public:
    void setMaximumDelayInSamples (int maximumDelay)
    {
        totalSize = std::max (4, maximumDelay + 1);
        buffer.assign ((size_t)totalSize, 0.0f);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }
    float getDelay() const noexcept { return delay; }

    void reset() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        readPos = writePos = 0;
    }

    void setDelay (float newDelay) noexcept
    {
        // Within the limits the integer part is the floor; a NaN counts as 0.
        delay = newDelay > 0.0f ? std::min (newDelay, (float)(totalSize - 1)) : 0.0f;
        delayInt = (int)delay;
        delayFrac = delay - (float)delayInt;
    }

    // A delay that is already an integer part and fraction of a value within the limits.
    void setSplitDelay (float newDelay, int whole, float fraction) noexcept
    {
        delay = newDelay;
        delayInt = whole;
        delayFrac = fraction;
    }

    float popSample() noexcept
    {
        const float result = interpolate();
        readPos = readPos == 0 ? totalSize - 1 : readPos - 1;
        return result;
    }

    // Sets the delay first when it is not negative; moves the read position only when asked.
    float popSample (float newDelay, bool updateReadPointer) noexcept
    {
        if (newDelay >= 0.0f)
            setDelay (newDelay);
        const float result = interpolate();
        if (updateReadPointer)
            readPos = readPos == 0 ? totalSize - 1 : readPos - 1;
        return result;
    }

    void pushSample (float x) noexcept
    {
        buffer[(size_t)writePos] = x;
        writePos = writePos == 0 ? totalSize - 1 : writePos - 1;
    }

private:
    float interpolate() const noexcept
    {
        int index1 = readPos + delayInt;
        if (index1 >= totalSize)
            index1 -= totalSize;
        const int index2 = index1 + 1 < totalSize ? index1 + 1 : index1 + 1 - totalSize;
        const float value1 = buffer[(size_t)index1];
        const float value2 = buffer[(size_t)index2];
        return value1 + delayFrac * (value2 - value1);
    }

    std::vector<float> buffer;
    int totalSize = 4;
    int readPos = 0, writePos = 0;
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;
};
} // namespace qs::dsp
