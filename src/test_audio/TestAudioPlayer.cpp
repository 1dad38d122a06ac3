/*
 * Mixes a looping test sound into the caller's buffers, or records those buffers as the next test
 * sound. The audio thread runs process, which reads the control atomics and only tries the lock,
 * so a block met by a held lock plays nothing. Work that allocates or opens files goes through
 * loadFile, stopRecording and their callers; when a parameter change arrives on another thread, or
 * a take fills its buffer, flags are set and fileWork runs serveFileRequests. Files and takes
 * share playBuffer and the loader's two sample counters, so playback, peaks and saving treat both
 * alike.
 */
#include "test_audio/TestAudioPlayer.h"

#include "core/BoundedRead.h"
#include "core/SampleGuards.h"
#include "dsp/core/BlockPeaks.h"
#include "dsp/core/CubicInterpolation.h"
#include "dsp/modulation_space/LoopPlayback.h"

#include <cmath>
#include <new>
#include <numeric>

namespace qs
{
namespace
{
// Listed in the order of the Trigger enum: parameterChanged uses the index found here as the
// trigger, so both lists must change together.
const char* const triggerIds[] = {"testPlayerPlay",      "testPlayerReverse",     "testPlayerRecord",
                                  "testPlayerHalfSpeed", "testPlayerDoubleSpeed", "testPlayerPrevFile",
                                  "testPlayerNextFile"};

} // namespace

// fileWork is the last member declared, so it is destroyed first, before the flags and buffers its
// callback uses.
TestAudioPlayer::TestAudioPlayer() : fileWork ([this] { serveFileRequests(); }) {}

TestAudioPlayer::~TestAudioPlayer()
{
    // The chunk callback captures this object, so loading ends before the members go.
    loader.cancel();
    detachFromState();
}

bool TestAudioPlayer::onMessageThread()
{
    // Without a message manager (command line, tests) the calling thread is the only one.
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

void TestAudioPlayer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // At 44100 Hz this is 44,055,900 samples; the limit keeps the cast to int valid at extreme
    // rates.
    capacity = (int)std::min (sampleRate * recordSeconds, (double)std::numeric_limits<int>::max());
    // The record buffer is made by the first take, not here: it is hundreds of megabytes.
    if (recordBuffer.getNumSamples() != 0 && recordBuffer.getNumSamples() != capacity)
    {
        // A take under way is dropped along with its buffer, whose length no longer fits the new
        // rate. With null pointers and no samples, the next Record press allocates at the new
        // capacity.
        recording = false;
        recordLeft = recordRight = nullptr;
        recordBuffer.setSize (0, 0);
    }
    if (soundRate.load() <= 0.0)
        soundRate = sampleRate;
    measuredLevel.prepare (sampleRate);
}

void TestAudioPlayer::attachToState (juce::AudioProcessorValueTreeState* newTree)
{
    // Leaving the former tree first keeps the listener from being registered twice, or from
    // staying on a tree no longer used.
    detachFromState();
    tree = newTree;
    if (tree == nullptr)
        return;
    enabledValue = tree->getRawParameterValue ("testPlayerEnabled");
    gainValue = tree->getRawParameterValue ("testPlayerGain");
    for (const auto* id : triggerIds)
        tree->addParameterListener (id, this);
}

void TestAudioPlayer::detachFromState()
{
    if (tree == nullptr)
        return;
    for (const auto* id : triggerIds)
        tree->removeParameterListener (id, this);
    tree = nullptr;
    enabledValue = gainValue = nullptr;
}

void TestAudioPlayer::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (int t = 0; t < numTriggers; ++t)
    {
        if (parameterID != triggerIds[t])
            continue;
        // A trigger fires only on the way up through 0.5: 0 to 1 acts, 1 to 1 and 1 to 0 do not.
        // The value is stored before the test, so a fall back to 0 arms the next press.
        const auto old = triggerValues[t];
        triggerValues[t] = newValue;
        if (!(old <= 0.5f && newValue > 0.5f))
            return;

        const auto fileWorkHere = onMessageThread();
        switch (t)
        {
        case playTrigger:
            if (recording.load())
            {
                if (!fileWorkHere)
                {
                    // stopRecording would take the lock and might allocate, so off the message
                    // thread only the atomics are set. When nothing is being recorded, togglePlay
                    // touches nothing but atomics and may run on either thread.
                    recording = false; // the take is dropped; the flip is all there is to do
                    playing = true;
                    reverse = false;
                    return;
                }
            }
            togglePlay();
            break;
        case reverseTrigger:
            if (recording.load() && !fileWorkHere)
            {
                recording = false;
                playing = true;
                reverse = true;
                return;
            }
            toggleReverse();
            break;
        case halfTrigger:
            slowDown();
            break;
        case doubleTrigger:
            speedUp();
            break;
        case recordTrigger:
        case previousTrigger:
        case nextTrigger:
            if (fileWorkHere)
            {
                if (t == recordTrigger)
                    toggleRecording();
                else if (t == previousTrigger)
                    previousFile();
                else
                    nextFile();
            }
            else
            {
                // Requests gather until the message thread serves them: two steps forward and one
                // back before then leave +1, so a single file is loaded.
                if (t == recordTrigger)
                    pendingRecordToggle = true;
                else
                    pendingSteps += t == nextTrigger ? 1 : -1;
                fileWork.trigger();
            }
            break;
        default:
            break;
        }
        return;
    }
}

void TestAudioPlayer::serveFileRequests()
{
    // The full take is stored first, because a pending toggle would start a new take, clear this
    // flag and set the position back to 0. If a new take is already running, the old request is
    // dropped instead of ending it.
    if (fullTakePending.exchange (false) && !recording.load())
        stopRecording (true);
    if (pendingRecordToggle.exchange (false))
        toggleRecording();
    // The exchange takes the whole count at once; steps asked for while files load stay for the
    // next call. A count of -2 runs previousFile twice.
    for (auto steps = pendingSteps.exchange (0); steps != 0; steps += steps > 0 ? -1 : 1)
    {
        if (steps > 0)
            nextFile();
        else
            previousFile();
    }
}

void TestAudioPlayer::togglePlay()
{
    if (recording.load())
        stopRecording (false);
    // Play while running backwards turns the sound forwards; it stops only a sound already playing
    // forwards.
    if (!playing.load() || reverse.load())
    {
        playing = true;
        reverse = false;
    }
    else
    {
        playing = false;
    }
}

void TestAudioPlayer::toggleReverse()
{
    if (recording.load())
        stopRecording (false);
    // The mirror of togglePlay: forward playback turns backwards, and only backward playback
    // stops. Stopping also clears reverse.
    if (playing.load() && reverse.load())
    {
        playing = false;
        reverse = false;
    }
    else
    {
        playing = true;
        reverse = true;
    }
}

void TestAudioPlayer::slowDown() noexcept
{
    // Steps run from 0 to 4 and start at 2; a press at either end changes nothing.
    speedStep = std::max (0, speedStep.load() - 1);
}
void TestAudioPlayer::speedUp() noexcept
{
    speedStep = std::min (4, speedStep.load() + 1);
}

bool TestAudioPlayer::allocateRecordBuffer()
{
    // Capacity is still 0 if Record is pressed before prepare has run.
    if (capacity <= 0)
        capacity = (int)(sampleRate * recordSeconds);
    // A buffer of the right size is kept from take to take, so the two write pointers stay valid.
    if (recordBuffer.getNumChannels() == 2 && recordBuffer.getNumSamples() == capacity)
        return true;
    try
    {
        recordBuffer.setSize (2, capacity, false, true, false);
    }
    catch (const std::bad_alloc&)
    {
        // The empty buffer and null pointers leave a consistent state, and the caller does not
        // start recording.
        recordBuffer.setSize (0, 0);
        recordLeft = recordRight = nullptr;
        return false;
    }
    recordLeft = recordBuffer.getWritePointer (0);
    recordRight = recordBuffer.getWritePointer (1);
    return true;
}

void TestAudioPlayer::toggleRecording()
{
    if (recording.load())
    {
        stopRecording (true);
        return;
    }
    if (!allocateRecordBuffer())
        return; // no memory for a take: nothing is recorded
    // A request left by an earlier full take would now refer to samples about to be overwritten.
    fullTakePending = false;
    playing = false;
    reverse = false;
    recordPosition = 0;
    // Set last, with release: once process sees the flag with its acquire load, it also sees the
    // buffer pointers and the position of 0.
    recording.store (true, std::memory_order_release);
}

// Ends the take. With keep it becomes the loaded sound, provided it is long enough; without keep
// the previous sound stays and the recorded samples are ignored.
void TestAudioPlayer::stopRecording (bool keep)
{
    // A load still under way fills the same playBuffer, so it is ended before the take is copied
    // there.
    if (keep)
        loader.cancel();
    const juce::ScopedLock sl (lock);
    const auto a = recordPosition.load (std::memory_order_acquire);
    // Takes of 1024 samples or fewer are dropped, so the 512-sample fade below always fits.
    if (keep && a > shortestTake && recordLeft != nullptr)
    {
        try
        {
            if (playBuffer.getNumChannels() != 2 || playBuffer.getNumSamples() != a)
                playBuffer.setSize (2, a);
            playBuffer.copyFrom (0, 0, recordBuffer, 0, 0, a);
            playBuffer.copyFrom (1, 0, recordBuffer, 1, 0, a);
            for (int ch = 0; ch < 2; ++ch)
            {
                // The last 512 samples fade out linearly: the factor is 1 at k = 0, 0.5 at k = 256
                // and about 0.002 at k = 511. The start was already faded in while recording.
                auto* x = playBuffer.getWritePointer (ch) + a - fadeSamples;
                for (int k = 0; k < fadeSamples; ++k)
                    x[k] *= 1.0f - (float)k / (float)fadeSamples;
            }
            displayName = "Recording";
            currentFile = juce::File();
            playPosition = 0.0;
            loopStart = 0.0f;
            loopEnd = 1.0f;
            soundRate = sampleRate;
            // The loader did not load this sound, but process, computePeaks and saving take their
            // lengths from its counters. Equal values mean fully loaded.
            loader.totalSamples.store (a, std::memory_order_release);
            loader.samplesLoaded.store (a, std::memory_order_release);
            peaksStale = true;
        }
        catch (const std::bad_alloc&)
        {
            // The old sound may already be gone, so both counters go to 0 and process finds
            // nothing to play.
            playBuffer.setSize (0, 0);
            loader.totalSamples = 0;
            loader.samplesLoaded = 0;
        }
    }
    recording = false;
    playing = false;
}

void TestAudioPlayer::process (float* left, float* right, int n, float gainDb) noexcept
{
    if (recording.load (std::memory_order_acquire))
    {
        // Kept so that the exchange after the loop can tell whether the position was reset during
        // this block.
        const auto first = recordPosition.load (std::memory_order_relaxed);
        auto d = first;
        bool full = false;
        for (int i = 0; i < n; ++i, ++d)
        {
            if (d >= capacity || recordLeft == nullptr)
            {
                full = true;
                break;
            }
            // The fade follows the take's position, not the block's, so it runs on across blocks:
            // 0 at sample 0, 0.5 at sample 256, 1 from sample 512.
            const auto fade = d <= 511 ? (float)d / 512.0f : 1.0f;
            recordLeft[d] = left[i] * fade;
            recordRight[d] = right[i] * fade;
        }
        // Release: the samples below it are written. A take started again meanwhile keeps its 0.
        auto expected = first;
        recordPosition.compare_exchange_strong (expected, d, std::memory_order_release,
                                                std::memory_order_relaxed);
        if (full)
        {
            // A full buffer keeps the take, as a Record press would; the copy runs on the message
            // thread.
            recording = false;
            // Raised after recording is cleared, since serveFileRequests consumes this flag and
            // ignores it while recording is still set.
            fullTakePending = true;
            fileWork.trigger();
        }
        idle();
        return;
    }

    // The audio thread must not wait for a load, a copy or a file being saved under this lock.
    const juce::ScopedTryLock sl (lock);
    if (!sl.isLocked())
    {
        idle();
        return;
    }
    // Playback may begin while a file is still loading; the region below is cut to what has
    // arrived.
    const auto loaded = loader.getSamplesLoaded();
    if (!playing.load (std::memory_order_relaxed) || loaded <= 0 || playBuffer.getNumChannels() < 1)
    {
        idle();
        return;
    }

    // A gain of -100 or less, or one that is not a number, means the parameter or the fallback
    // decides. A resulting gain of -100 or less is silence; -6 dB gives a factor of about 0.5.
    auto g = gainDb;
    if (!(g > -100.0f))
        g = gainValue != nullptr ? gainValue->load() : fallbackGainDb;
    const auto gain = g > -100.0f ? std::pow (10.0f, g * 0.05f) : 0.0f;
    // A file keeps its own rate: one of its samples lasts 1 / its rate at any processing rate.
    const auto rate =
        qs::dsp::loopSpeedFactor (speedStep.load (std::memory_order_relaxed)) * soundRate.load() / sampleRate;

    const auto total = (float)loader.getTotalSamples();
    // Region limits are fractions of the whole sound, with the end exclusive: 0.25 to 0.75 of 1000
    // samples is 250 to 750. With only 600 loaded it is 250 to 600, and with 100 loaded just
    // sample 99.
    auto start = (int)std::trunc (total * loopStart.load (std::memory_order_relaxed));
    if (start >= loaded)
        start = loaded - 1;
    const auto end = std::min (loaded, (int)std::trunc (total * loopEnd.load (std::memory_order_relaxed)));
    const auto length = end - start;
    if (length <= 0)
    {
        idle();
        return;
    }
    // At most half the region, so a loop of 600 samples blends over 300 instead of 512.
    const auto crossfade = std::min (length / 2, fadeSamples);
    // A sound with one channel feeds both outputs.
    const float* sources[2] = {playBuffer.getReadPointer (0),
                               playBuffer.getReadPointer (std::min (1, playBuffer.getNumChannels() - 1))};
    const auto backwards = reverse.load (std::memory_order_relaxed);
    // With one shared buffer, adding both channels would put the sound in twice.
    const auto mono = right == left;

    auto position = playPosition.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        auto p = position;
        // The region may have moved since the last block. With a region of 100 to 150, a position
        // of 170 folds to 120, and one before the start goes to the last sample.
        if (p >= end)
            p = start + std::fmod (p - start, (double)length);
        if (p < start)
            p = end - 1;
        // The position always counts upwards; reverse only mirrors the point that is read. In a
        // region of 100 to 200, p = 100 reads sample 199 and p = 199 reads sample 100.
        const auto r = backwards ? (end - 1) - (p - start) : p;
        float v[2];
        for (int c = 0; c < 2; ++c)
            v[c] = qs::dsp::applyLoopCrossfade (qs::dsp::interpolateCubic (sources[c], loaded, r), sources[c],
                                                loaded, p, start, end, length, crossfade, backwards);
        left[i] += v[0] * gain;
        if (!mono)
            right[i] += v[1] * gain;
        // A 44100 Hz sound processed at 88200 Hz moves on by 0.5 times the speed factor, so
        // positions are fractional.
        p += rate;
        position = p;
        // The loop resumes after the crossfade, not at the start, and keeps the overshoot: in a
        // region of 0 to 10000 with a crossfade of 512, 10000.5 becomes 512.5.
        if (p >= end)
            position = length - crossfade > 0
                           ? start + crossfade + std::fmod (p - end, (double)(length - crossfade))
                           : (double)start;
        if (position < start)
            position = start;
    }
    playPosition.store (position, std::memory_order_relaxed);

    if (measuring.load (std::memory_order_relaxed) || meteringWanted.load (std::memory_order_relaxed))
        measuredLevel.add (qs::dsp::finitePeak (left, right, n), n);
    else
        measuredLevel.restart();
}

void TestAudioPlayer::loadFile (const juce::File& file)
{
    // A device or a pipe is never opened: its read may never end.
    if (qs::core::checkRegularFile (file).failed())
        return;
    // Remembered before playing is cleared, to be restored on failure or once the new sound is in
    // place.
    const auto wasPlaying = playing.load(), wasReverse = reverse.load();
    playing = false;
    if (recording.load())
        stopRecording (false);
    loader.cancel(); // no chunk of an earlier load may run the callback while it is replaced
    loader.onChunkLoaded = [this] { peaksStale = true; };
    {
        const juce::ScopedLock sl (lock);
        if (!loader.startLoading (file, playBuffer, 0))
        {
            // An unreadable file leaves the previous sound as it was.
            playing = wasPlaying;
            return;
        }
        // Without a usable rate in the file, the sound is taken to be at the processing rate.
        soundRate = loader.getFileSampleRate() > 0.0 ? loader.getFileSampleRate() : sampleRate;
        playPosition = 0.0;
    }
    loopStart = 0.0f;
    loopEnd = 1.0f;
    peaksStale = true;
    currentFile = file;
    displayName = file.getFileNameWithoutExtension();
    rescanFolder();
    if (wasPlaying && loader.getTotalSamples() > 0)
    {
        reverse = wasReverse;
        playing = true;
    }
}

void TestAudioPlayer::rescanFolder()
{
    folderList.clearQuick();
    folderIndex = -1;
    if (!currentFile.existsAsFile())
        return;
    auto files = currentFile.getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                  "*.wav;*.aiff;*.aif;*.flac;*.mp3;*.ogg");
    // Sorted without regard to case, so stepping does not depend on the order in which the file
    // system lists the folder.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    folderList = files;
    for (int i = 0; i < folderList.size(); ++i)
        if (folderList[i].getFullPathName().equalsIgnoreCase (currentFile.getFullPathName()))
            folderIndex = i;
}

void TestAudioPlayer::previousFile()
{
    const auto count = folderList.size();
    if (count == 0)
        return;
    // Adding count before the remainder wraps the first file to the last: index 0 of 5 becomes 4.
    // If the load fails, the index stays moved, so the next step goes past that file.
    folderIndex = (folderIndex + count - 1) % count;
    loadFile (folderList[folderIndex]);
}

void TestAudioPlayer::nextFile()
{
    const auto count = folderList.size();
    if (count == 0)
        return;
    // The last file wraps to the first, and an index of -1, meaning the current file is not in the
    // list, also leads to the first.
    folderIndex = (folderIndex + 1) % count;
    loadFile (folderList[folderIndex]);
}

void TestAudioPlayer::loadRandomFile()
{
    if (folderList.size() <= 1)
        return;
    const auto wasPlaying = playing.load(), wasReverse = reverse.load();
    std::vector<int> order;
    for (int i = 0; i < folderList.size(); ++i)
        if (i != folderIndex)
            order.push_back (i);
    auto& random = juce::Random::getSystemRandom();
    // Shuffles the other files evenly, so each is tried at most once until one loads.
    for (int i = (int)order.size() - 1; i > 0; --i)
        std::swap (order[(size_t)i], order[(size_t)random.nextInt (i + 1)]);
    // A copy, because a successful loadFile rebuilds folderList and would shift the entries that
    // order refers to.
    const auto list = folderList;
    for (const auto index : order)
    {
        folderIndex = index;
        loadFile (list[index]);
        // currentFile changes only when a load has started, so this tells a new sound from the old
        // one left in place.
        if (loader.getTotalSamples() > 0 && currentFile == list[index])
            return;
        // A file without samples leaves playback stopped; restoring the flags lets the next
        // attempt resume as the first would have.
        playing = wasPlaying;
        reverse = wasReverse;
    }
}

juce::Result TestAudioPlayer::saveAudioToFile (const juce::File& file)
{
    auto written = juce::Result::fail ("there is no audio loaded");
    {
        // Held while the file is written, so that the buffer cannot be replaced; process plays
        // nothing meanwhile. Only the samples loaded so far are saved.
        const juce::ScopedLock sl (lock);
        const auto loaded = loader.getSamplesLoaded();
        if (loaded == 0)
            return written;
        written = qs::writeWavFile (file, playBuffer, loaded, soundRate.load());
    }
    if (written.wasOk())
    {
        // The saved file becomes the current one, and stepping continues in its folder.
        currentFile = file;
        displayName = file.getFileNameWithoutExtension();
        rescanFolder();
    }
    return written;
}

void TestAudioPlayer::computePeaks (int columns)
{
    if (columns <= 0)
        return;
    const auto total = loader.getTotalSamples();
    const auto loaded = loader.getSamplesLoaded();
    if (total == 0 || loaded == 0 || playBuffer.getNumChannels() < 1)
    {
        peakMinima.clear();
        peakMaxima.clear();
        peakColumns = 0;
        peaksStale = false;
        return;
    }
    peakColumns = columns;
    qs::dsp::columnPeaks (playBuffer.getReadPointer (0), total, std::min (loaded, playBuffer.getNumSamples()),
                          columns, peakMinima, peakMaxima);
    // Uses the count read before the peaks were made: a chunk arriving in between still leaves
    // them stale, so they are computed again.
    peaksStale = loaded < total;
}

float TestAudioPlayer::getLoopPlayhead() const noexcept
{
    // While recording, this is the share of the buffer used, not a place in the loop.
    if (recording.load())
        return capacity > 0 ? (float)recordPosition.load() / (float)capacity : 0.0f;
    const auto total = (float)loader.getTotalSamples();
    const auto start = (int)std::trunc (total * loopStart.load());
    const auto end = (int)std::trunc (total * loopEnd.load());
    const auto length = end - start;
    if (length <= 0)
        return 0.0f;
    // A position left behind by a moved loop start is brought forward by one length. In a region
    // of 250 to 750, position 500 gives 0.5.
    auto x = playPosition.load (std::memory_order_relaxed) - start;
    if (x < 0.0)
        x += length;
    return (float)(x / length);
}

double TestAudioPlayer::getPositionSeconds() const noexcept
{
    if (sampleRate <= 0.0)
        return 0.0;
    // playPosition counts the sound's own samples, so it is divided by the sound's rate; a take
    // counts samples at the processing rate.
    const auto rate = soundRate.load() > 0.0 ? soundRate.load() : sampleRate;
    return recording.load() ? recordPosition.load() / sampleRate
                            : playPosition.load (std::memory_order_relaxed) / rate;
}

double TestAudioPlayer::getLengthSeconds() const noexcept
{
    const auto rate = soundRate.load();
    return rate > 0.0 ? loader.getTotalSamples() / rate : 0.0;
}

float TestAudioPlayer::getLoadProgress() const noexcept
{
    return loader.getProgress();
}

float TestAudioPlayer::getLevelDb() const noexcept
{
    return measuredLevel.getDb();
}
} // namespace qs
