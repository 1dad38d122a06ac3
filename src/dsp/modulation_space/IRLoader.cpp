/*
 * Mixes a signal with its convolution by a response read from an audio file. A load goes through
 * openImpulseResponse, readAndHandOver and holdResponse in that order, so the stored path changes
 * only once a file has been read. Until prepareEffect has run, a response is merely stored, and
 * prepareEffect builds it. The flags loaded and stopWanted carry changes to processEffect, which
 * fades towards the wanted state and stops a dropped convolution when the fade is over. path and
 * held are guarded by pathLock.
 */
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

// Why a path was not opened as a file, with the opener's reason for one that is there.
juce::String notOpenedMessage (const juce::String& path, const juce::String& reason)
{
    // Compared by exact text: a missing file whose reason is worded differently would get the
    // second message.
    if (reason.isEmpty() || reason == "it does not exist")
        return "No impulse-response file at \"" + path + "\".";
    return "\"" + path + "\" is not an impulse-response file: " + reason + ".";
}

// The reader is set only when the result is ok; a failure leaves it null.
struct OpenedFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::Result result = juce::Result::ok();
};

// The checks of core::openCheckedAudioFile, then those of a response.
OpenedFile openImpulseResponse (const juce::String& path)
{
    OpenedFile opened;
    // Moves opened out, so the caller has to return at once and not touch opened again.
    const auto fail = [&opened] (const juce::String& message)
    {
        opened.reader.reset();
        opened.result = juce::Result::fail (message);
        return std::move (opened);
    };
    const auto file = path.isNotEmpty() ? juce::File (path) : juce::File();
    core::CheckedAudioFile checked;
    const auto checks = core::openCheckedAudioFile (file, checked, true, IRLoader::maximumSeconds);
    // The specific flags are tested before the general failure below, which would otherwise hide
    // them behind its broader message.
    if (checked.notOpened)
        return fail (notOpenedMessage (path, checks.getErrorMessage()));
    const auto name = file.getFileName();
    if (checked.noFormat)
        return fail ("\"" + name + "\" is not an audio file that can be read.");
    if (checked.tooLong)
        return fail ("\"" + name +
                     "\" is longer than 20 seconds; impulse responses are limited to 20 seconds.");
    if (checks.failed())
        return fail ("\"" + name + "\" cannot be read: " + checks.getErrorMessage() + ".");
    opened.reader = std::move (checked.reader);
    // Written as a negated comparison so that a NaN sample rate is refused too.
    if (!(opened.reader->sampleRate > 0.0) || opened.reader->lengthInSamples < 1)
        return fail ("\"" + name + "\" holds no samples.");
    // At 44.1 kHz 882000 samples pass and 882001 do not. The second test keeps the length within
    // int, which the cast in readAndHandOver relies on.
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

// The convolution is touched only after the whole file has been read, so a failure leaves its
// current response as it was.
juce::Result IRLoader::readAndHandOver (const juce::String& file, bool build)
{
    auto opened = openImpulseResponse (file);
    if (opened.result.failed())
        return opened.result;

    auto& reader = *opened.reader;
    // A file with more than two channels gives its first two; a mono file stays mono.
    const int channels = juce::jlimit (1, 2, (int)reader.numChannels);
    const int length = (int)reader.lengthInSamples;
    juce::AudioBuffer<float> buffer (channels, length);
    if (!reader.read (&buffer, 0, length, 0, true, channels > 1))
        return juce::Result::fail ("\"" + juce::File (file).getFileName() + "\" could not be read.");
    // One non-finite sample in the response would spread to many output samples.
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
    // Read once: before prepare the response is only stored, and prepare builds it.
    const auto result = readAndHandOver (newPath, prepared.load());
    if (result.failed())
        return result;
    holdResponse (newPath);
    return result;
}

juce::Result IRLoader::checkIrFile (const juce::String& file)
{
    return openImpulseResponse (file).result;
}

// An empty path drops the response and counts as success. Once prepared, the stored file is read
// and built again; before that only its presence is checked, and prepareEffect reads it if no
// response is held. A failure drops the response but keeps the path, so a later call can try
// again.
juce::Result IRLoader::reloadIrFile()
{
    const auto stored = getIrFilePath();
    if (stored.isEmpty())
    {
        dropResponse ({});
        return juce::Result::ok();
    }
    auto result = juce::Result::ok();
    if (prepared.load())
        result = readAndHandOver (stored, true);
    else if (const auto opened = core::checkRegularFile (juce::File (stored)); opened.failed())
        result = juce::Result::fail (notOpenedMessage (stored, opened.getErrorMessage()));
    if (result.failed())
    {
        dropResponse (stored);
        return result;
    }
    // Before prepare nothing was read here, so held must not be set: prepareEffect would skip
    // reading the file.
    if (prepared.load())
        holdResponse (stored);
    return result;
}

void IRLoader::holdResponse (const juce::String& newPath)
{
    {
        const juce::ScopedLock hold (pathLock);
        path = newPath;
        held = true;
    }
    // A stop still pending from an earlier drop would end the response just handed over.
    stopWanted.store (false);
    if (prepared.load())
        loaded.store (true);
}

// With loaded off, processEffect aims its fade at 0. The stop request is taken there after the
// fade, or in resetEffect without one.
void IRLoader::dropResponse (const juce::String& keptPath)
{
    {
        const juce::ScopedLock hold (pathLock);
        path = keptPath;
        held = false;
    }
    convolution.forgetImpulseResponse();
    loaded.store (false);
    stopWanted.store (true);
}

void IRLoader::clearIr()
{
    dropResponse ({});
}

void IRLoader::keepUnloadedPath (const juce::String& newPath)
{
    dropResponse (newPath);
}

bool IRLoader::holdsResponseOf (const juce::String& file) const
{
    const juce::ScopedLock hold (pathLock);
    // The paths are compared as text, so another spelling of the same file does not match.
    return held && file.isNotEmpty() && file == path;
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
    // Stands before the early return, so a repeated prepare also ends a running fade at its
    // target.
    onOff.reset (rate, 0.01);
    onOff.setCurrentAndTargetValue (enabled.load() && loaded.load() ? 1.0f : 0.0f);

    // The chain's reset prepares again at the same rate and size, possibly on the audio thread:
    // then nothing is read, built or allocated.
    if (prepared.load() && rate == preparedRate && maximumBlockSize == preparedBlock)
        return;

    // A response read before (by loadIrFile, or kept from an earlier prepare) is built from what
    // was read. Only a stored path with none held, one kept when it could not be loaded, is read.
    bool haveFile = false;
    {
        const juce::ScopedLock hold (pathLock);
        haveFile = held;
    }
    if (const auto stored = getIrFilePath(); !haveFile && stored.isNotEmpty())
    {
        // Only stored, because convolution.prepare below does the building.
        haveFile = readAndHandOver (stored, false).wasOk();
        const juce::ScopedLock hold (pathLock);
        // The lock was free during the read, so the result counts only if the path is still the
        // one read.
        held = haveFile && path == stored;
    }
    if (!haveFile)
        convolution.forgetImpulseResponse();
    preparedRate = rate;
    preparedBlock = maximumBlockSize;
    convolution.prepare (rate, maximumBlockSize);
    // processEffect fills n samples of each channel, so a block must not be larger than
    // maximumBlockSize.
    scratch.setSize (2, maximumBlockSize, false, false, true);
    stopWanted.store (false);
    loaded.store (haveFile);
    onOff.setCurrentAndTargetValue (enabled.load() && haveFile ? 1.0f : 0.0f);
    // Set last: until the first prepare is complete, processEffect leaves the audio untouched.
    prepared.store (true);
}

void IRLoader::resetEffect() noexcept
{
    if (stopWanted.exchange (false))
        convolution.stopRunning();
    convolution.reset();
    mix.snapToTarget();
    outputGain.snapToTarget();
    onOff.setCurrentAndTargetValue (enabled.load() && loaded.load() ? 1.0f : 0.0f);
    scratch.clear();
}

void IRLoader::processEffect (float* left, float* right, int n) noexcept
{
    if (!prepared.load())
        return;

    // A response that comes or goes takes the on/off fade: the response dropped runs on until the
    // processed share is gone, and only then stops.
    const bool haveResponse = loaded.load();
    const bool on = enabled.load() && haveResponse;
    onOff.setTargetValue (on ? 1.0f : 0.0f);
    // Fully faded out, the input passes unchanged. A response that is merely switched off is kept;
    // only a dropped one is stopped.
    if (!on && onOff.getCurrentValue() <= 0.0f && !onOff.isSmoothing())
    {
        if (!haveResponse && stopWanted.exchange (false))
            convolution.stopRunning();
        return;
    }

    float* wet0 = scratch.getWritePointer (0);
    float* wet1 = scratch.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const float l = left[i];
        // Keeps NaN and infinity out of the convolution's history, where they would outlast this
        // sample. In mono both wet channels get the left input.
        wet0[i] = isNonFinite (l) ? 0.0f : l;
        const float r = right != nullptr ? right[i] : l;
        wet1[i] = isNonFinite (r) ? 0.0f : r;
    }

    convolution.process (wet0, wet1, n);

    struct Shares
    {
        float d, wet, dry, gain;
    };
    // Square-root shares, with the dry one scaled by dryShare: mix 0.25 gives wet 0.5 and dry
    // about 0.108, mix 0 gives dry 0.125. The limit keeps both roots real if the mix overshoots.
    const auto sharesOf = [] (float d, float mixValue, float gainDb)
    {
        const float m = juce::jlimit (0.0f, 1.0f, mixValue);
        return Shares{d, std::sqrt (m), std::sqrt (1.0f - m) * dryShare, decibelsToGain (gainDb)};
    };
    // The fade d blends the processed sum with the input at full level. With mix 0, gain factor 1
    // and d 0.5, an input of 1 gives 0.0625 + 0.5 = 0.5625.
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
        // Has to advance once per sample: the 10 ms fade is 480 steps at 48 kHz.
        const float d = onOff.getNextValue();
        const float m = mixReader.next();
        write (i, sharesOf (d, m, gainReader.next()));
    }
}
} // namespace qs::dsp
