#include "dsp/modulation_space/IRLoader.h"

#include "core/AudioFileChecks.h"
#include "core/BoundedRead.h"
#include "core/LevelConversions.h"
#include "core/SampleGuards.h"
#include "dsp/modulation_space/BlockReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace qs::dsp
{
namespace
{
bool isRegularFile (const juce::String& path)
{
    return path.isNotEmpty() && core::checkRegularFile (juce::File (path)).wasOk();
}

struct OpenedFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::Result result = juce::Result::ok();
};

// The checks of core::openCheckedAudioFile, then those of a response.
OpenedFile openImpulseResponse (const juce::String& path)
{
    OpenedFile opened;
    const auto fail = [&opened] (const juce::String& message)
    {
        opened.reader.reset();
        opened.result = juce::Result::fail (message);
        return std::move (opened);
    };
    const auto file = path.isNotEmpty() ? juce::File (path) : juce::File();
    core::CheckedAudioFile checked;
    const auto checks = core::openCheckedAudioFile (file, checked, true, IRLoader::maximumSeconds);
    if (checked.notOpened)
        return fail ("No impulse-response file at \"" + path + "\"" +
                     (checks.getErrorMessage() != "it does not exist" ? ": " + checks.getErrorMessage()
                                                                      : juce::String()) +
                     ".");
    const auto name = file.getFileName();
    if (checked.noFormat)
        return fail ("\"" + name + "\" is not an audio file that can be read.");
    if (checked.tooLong)
        return fail ("\"" + name +
                     "\" is longer than 20 seconds; impulse responses are limited to 20 seconds.");
    if (checks.failed())
        return fail ("\"" + name + "\" cannot be read: " + checks.getErrorMessage() + ".");
    opened.reader = std::move (checked.reader);
    if (!(opened.reader->sampleRate > 0.0) || opened.reader->lengthInSamples < 1)
        return fail ("\"" + name + "\" holds no samples.");
    if ((double)opened.reader->lengthInSamples > IRLoader::maximumSeconds * opened.reader->sampleRate ||
        opened.reader->lengthInSamples > std::numeric_limits<int>::max())
        return fail ("\"" + name +
                     "\" is longer than 20 seconds; impulse responses are limited to 20 seconds.");
    return opened;
}
} // namespace

IRLoader::IRLoader()
{
    keepsPeaksAcrossPrepare = true;
    meteringEnabled.store (true);
    addSwitch ("irEnabled", enabled);
    addContinuous ("irMix", mix);
    addContinuous ("irOutputGain", outputGain);
}

IRLoader::~IRLoader() = default;

juce::Result IRLoader::readAndHandOver (const juce::String& file, bool build)
{
    auto opened = openImpulseResponse (file);
    if (opened.result.failed())
        return opened.result;

    auto& reader = *opened.reader;
    const int channels = juce::jlimit (1, 2, (int)reader.numChannels);
    const int length = (int)reader.lengthInSamples;
    juce::AudioBuffer<float> buffer (channels, length);
    if (!reader.read (&buffer, 0, length, 0, true, channels > 1))
        return juce::Result::fail ("\"" + juce::File (file).getFileName() + "\" could not be read.");
    for (int c = 0; c < channels; ++c)
        zeroNonFinite (buffer.getWritePointer (c), length);

    if (build)
        convolution.loadImpulseResponse (std::move (buffer), reader.sampleRate);
    else
        convolution.storeImpulseResponse (std::move (buffer), reader.sampleRate);
    return juce::Result::ok();
}

int IRLoader::getCurrentIrSize() const
{
    return convolution.getCurrentIrSize();
}

juce::Result IRLoader::loadIrFile (const juce::String& newPath)
{
    if (!prepared.load())
    {
        // Checked now, loaded by prepare.
        const auto opened = openImpulseResponse (newPath);
        if (opened.result.failed())
            return opened.result;
        const juce::ScopedLock hold (pathLock);
        path = newPath;
        return juce::Result::ok();
    }

    const auto result = readAndHandOver (newPath, true);
    if (result.failed())
        return result;
    {
        const juce::ScopedLock hold (pathLock);
        path = newPath;
    }
    loaded.store (true);
    return result;
}

juce::Result IRLoader::checkIrFile (const juce::String& file)
{
    return openImpulseResponse (file).result;
}

juce::Result IRLoader::reloadIrFile()
{
    const auto stored = getIrFilePath();
    if (!isRegularFile (stored))
    {
        loaded.store (false);
        return stored.isEmpty() ? juce::Result::ok()
                                : juce::Result::fail ("No impulse-response file at \"" + stored + "\".");
    }
    if (!prepared.load())
        return juce::Result::ok();
    const auto result = readAndHandOver (stored, true);
    loaded.store (result.wasOk());
    return result;
}

void IRLoader::clearIr()
{
    {
        const juce::ScopedLock hold (pathLock);
        path.clear();
    }
    loaded.store (false);
    convolution.clearImpulseResponse();
}

void IRLoader::keepUnloadedPath (const juce::String& newPath)
{
    {
        const juce::ScopedLock hold (pathLock);
        path = newPath;
    }
    loaded.store (false);
    convolution.clearImpulseResponse();
}

juce::String IRLoader::getIrFilePath() const
{
    const juce::ScopedLock hold (pathLock);
    return path;
}

juce::String IRLoader::getExistingIrFilePath() const
{
    const juce::ScopedLock hold (pathLock);
    return isRegularFile (path) ? path : juce::String();
}

void IRLoader::prepareEffect (double rate, int maximumBlockSize)
{
    onOff.reset (rate, 0.01);
    onOff.setCurrentAndTargetValue (enabled.load() ? 1.0f : 0.0f);

    // The chain's reset prepares again at the same rate and size, possibly on the audio thread:
    // then nothing is read, built or allocated.
    if (prepared.load() && rate == preparedRate && maximumBlockSize == preparedBlock)
        return;

    // The stored path is read first and only stored, so that preparing the convolution builds it
    // once, at the new rate. Without it, a response kept from before is not built again.
    const auto stored = getIrFilePath();
    const bool haveFile = isRegularFile (stored) && readAndHandOver (stored, false).wasOk();
    if (!haveFile)
        convolution.clearImpulseResponse();
    preparedRate = rate;
    preparedBlock = maximumBlockSize;
    convolution.prepare (rate, maximumBlockSize);
    scratch.setSize (2, maximumBlockSize, false, false, true);
    loaded.store (haveFile);
    prepared.store (true);
}

void IRLoader::resetEffect() noexcept
{
    convolution.reset();
    mix.snapToTarget();
    outputGain.snapToTarget();
    onOff.setCurrentAndTargetValue (enabled.load() ? 1.0f : 0.0f);
    scratch.clear();
}

void IRLoader::processEffect (float* left, float* right, int n) noexcept
{
    if (!prepared.load() || !loaded.load())
        return;

    const bool on = enabled.load();
    onOff.setTargetValue (on ? 1.0f : 0.0f);
    if (!on && onOff.getCurrentValue() <= 0.0f && !onOff.isSmoothing())
        return;

    float* wet0 = scratch.getWritePointer (0);
    float* wet1 = scratch.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i];
        wet0[i] = isNonFinite (l) ? 0.0f : l;
        const float r = right != nullptr ? right[i] : l;
        wet1[i] = isNonFinite (r) ? 0.0f : r;
    }

    convolution.process (wet0, wet1, n);

    struct Shares
    {
        float d, wet, dry, gain;
    };
    const auto sharesOf = [] (float d, float mixValue, float gainDb)
    {
        const float m = juce::jlimit (0.0f, 1.0f, mixValue);
        return Shares{d, std::sqrt (m), std::sqrt (1.0f - m) * dryShare, decibelsToGain (gainDb)};
    };
    const auto mixed = [] (const Shares& s, float dry, float wet)
    {
        const float y = (s.wet * wet + s.dry * dry) * s.gain * s.d + (1.0f - s.d) * dry;
        return isNonFinite (y) ? 0.0f : y;
    };
    const auto write = [&] (int i, const Shares& s)
    {
        left[i] = mixed (s, left[i], wet0[i]);
        if (right != nullptr)
            right[i] = mixed (s, right[i], wet1[i]);
    };

    // With nothing moving every sample has the same shares: they are worked out once.
    BlockReader mixReader (mix), gainReader (outputGain);
    if (mixReader.isSteady() && gainReader.isSteady() && !onOff.isSmoothing())
    {
        const auto s = sharesOf (onOff.getCurrentValue(), mixReader.next(), gainReader.next());
        for (int i = 0; i < n; ++i)
            write (i, s);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float d = onOff.getNextValue();
        const float m = mixReader.next();
        write (i, sharesOf (d, m, gainReader.next()));
    }
}
} // namespace qs::dsp
