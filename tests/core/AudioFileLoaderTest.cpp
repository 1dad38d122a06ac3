// The audio file loader and the WAV writer.
#include "core/AudioFileLoader.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace qs::test;

namespace
{
// Each channel holds a sawtooth that climbs from -0.5 to 0.499 over 1000 samples and starts again,
// scaled by (ch + 1) / channels. In a stereo file channel 1 has the full ramp and channel 0 half
// of it, so swapped channels or a read shifted by a few samples give different values.
juce::File writeRamp (const ScratchFolder& folder, const juce::String& name, int channels, int samples,
                      double rate = 48000.0)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, (float)((i % 1000) - 500) / 1000.0f * (ch + 1) / channels);
    const auto file = folder.file (name);
    EXPECT_TRUE (writeWav (file, b, rate));
    return file;
}

// Gives up after about 30 s, a time only a stuck loader takes, however loaded the machine.
bool waitUntilLoaded (const qs::AudioFileLoader& loader)
{
    for (int i = 0; i < 6000 && loader.getProgress() < 1.0f; ++i)
        juce::Thread::sleep (5);
    // The loop also ends when its tries run out, so the progress is read once more. It must be
    // exactly 1: a loader that counts past its total fails here.
    return loader.getProgress() == 1.0f;
}
} // namespace

TEST (AudioFileLoader, ReadsTheFirstSecondAtOnceAndTheRestInChunks)
{
    ScratchFolder folder;
    struct Case
    {
        int samples, maximum, total, first, chunks;
    };
    // A maximum of 0 means no limit. With 100000 samples at 44100 Hz, 55900 are left after the
    // first second and must arrive in three chunks; capped at 50000, the 5900 left make one chunk.
    // A maximum above the file's length, 5000 against 1000, leaves the total at 1000.
    for (const auto& c : {Case{44100, 0, 44100, 44100, 0}, Case{100000, 0, 100000, 44100, 3},
                          Case{100000, 50000, 50000, 44100, 1}, Case{1000, 5000, 1000, 1000, 0}})
    {
        const auto file = writeRamp (folder, "f" + juce::String (c.samples) + ".wav", 2, c.samples, 44100.0);
        qs::AudioFileLoader loader;
        // Atomic because the callback may come from the loader's background read while this thread
        // goes on.
        std::atomic<int> calls{0};
        loader.onChunkLoaded = [&calls] { ++calls; };
        juce::AudioBuffer<float> buffer;
        ASSERT_TRUE (loader.startLoading (file, buffer, c.maximum));
        EXPECT_EQ (loader.getTotalSamples(), c.total);
        EXPECT_EQ (buffer.getNumSamples(), c.total);
        // At least, not exactly: the background read may have added chunks by the time this line
        // runs.
        EXPECT_GE (loader.getSamplesLoaded(), c.first);
        ASSERT_TRUE (waitUntilLoaded (loader));
        // The count below is right only if no callback is still on its way once this returns. It
        // also ends the loader's use of buffer and calls, which are declared after the loader and
        // so destroyed before it.
        loader.cancel();
        EXPECT_EQ (calls.load(), c.chunks) << c.samples;
        EXPECT_EQ (loader.getFileSampleRate(), 44100.0);
        const auto expected = readWav (file);
        for (int i : {0, c.total / 2, c.total - 1})
            EXPECT_EQ (buffer.getSample (1, i), expected.samples.getSample (1, i)) << i;
    }
}

TEST (AudioFileLoader, RefusesWhatItCannotLoadAndChangesNothing)
{
    ScratchFolder folder;
    const auto nine = writeRamp (folder, "nine.wav", 9, 100);
    const auto mono = writeRamp (folder, "mono.wav", 1, 100);
    const auto garbage = folder.file ("garbage.wav");
    garbage.replaceWithText ("RIFF but not really");
    // A header that claims about 2^30 frames of 8 channels in a file of a few bytes.
    juce::MemoryOutputStream forged;
    // The header describes 32-bit float samples in 8 channels, so a frame takes 32 bytes. The data
    // chunk claims 0x7ffffff0 bytes, which is 67108863 whole frames, but only the four zero bytes
    // written last follow it.
    forged.write ("RIFF", 4);
    forged.writeInt (-1);
    forged.write ("WAVEfmt ", 8);
    forged.writeInt (16);
    forged.writeShort (3);
    forged.writeShort (8);
    forged.writeInt (48000);
    forged.writeInt (48000 * 32);
    forged.writeShort (32);
    forged.writeShort (32);
    forged.write ("data", 4);
    forged.writeInt (0x7ffffff0);
    forged.writeInt (0);
    const auto huge = folder.file ("huge.wav");
    ASSERT_TRUE (huge.replaceWithData (forged.getData(), forged.getDataSize()));

    qs::AudioFileLoader loader;
    juce::AudioBuffer<float> buffer (2, 10);
    // A good load comes first, so that the refusals below have a state they could damage: a total
    // of 10 and a buffer of 10 samples.
    ASSERT_TRUE (loader.startLoading (writeRamp (folder, "ok.wav", 2, 10), buffer, 0));
    for (const auto& bad : {folder.file ("missing.wav"), folder.get(), juce::File(), nine, garbage})
    {
        EXPECT_FALSE (loader.startLoading (bad, buffer, 0)) << bad.getFullPathName();
        EXPECT_EQ (loader.getTotalSamples(), 10) << "the previous load stays";
        EXPECT_EQ (buffer.getNumSamples(), 10);
    }
    // Whatever the reader makes of it, a forged header is refused or read as silence, never a crash.
    if (loader.startLoading (huge, buffer, 0))
    {
        EXPECT_EQ (buffer.getMagnitude (0, std::min (1000, buffer.getNumSamples())), 0.0f);
    }
    // If the forged file was accepted, its background read may still be filling the buffer, so it
    // is stopped before the next load takes the same buffer.
    loader.cancel();

    ASSERT_TRUE (loader.startLoading (mono, buffer, 0));
    // The buffer had two channels before, so a successful load reshapes it to the file's own
    // channel count.
    EXPECT_EQ (buffer.getNumChannels(), 1);
}

TEST (AudioFileLoader, CancelStopsTheBackgroundRead)
{
    ScratchFolder folder;
    const auto file = writeRamp (folder, "long.wav", 2, 48000 * 20);
    qs::AudioFileLoader loader;
    juce::AudioBuffer<float> buffer;
    // The file lasts 20 s, or 960000 samples, so that cancel() comes long before the background
    // read could finish.
    ASSERT_TRUE (loader.startLoading (file, buffer, 0));
    loader.cancel();
    const auto loaded = loader.getSamplesLoaded();
    EXPECT_LT (loaded, 48000 * 20);
    // A read that was still running would move the count during this pause.
    juce::Thread::sleep (20);
    EXPECT_EQ (loader.getSamplesLoaded(), loaded);
    EXPECT_LT (loader.getProgress(), 1.0f);
}

TEST (WavFileWriter, WritesA24BitFileAndLeavesTheTargetOnEveryFailure)
{
    ScratchFolder folder;
    juce::AudioBuffer<float> buffer (3, 500);
    for (int ch = 0; ch < 3; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.1f * (ch + 1), 500);
    const auto target = folder.file ("out.wav");
    ASSERT_TRUE (target.replaceWithText ("old"));

    // The target already holds "old", so these three calls also show that the arguments are
    // checked before the file is touched.
    EXPECT_FALSE (qs::writeWavFile (target, buffer, 0, 48000.0));
    EXPECT_FALSE (qs::writeWavFile (target, juce::AudioBuffer<float>(), 10, 48000.0));
    EXPECT_FALSE (qs::writeWavFile (target, buffer, 501, 48000.0)) << "more samples than the buffer holds";
    EXPECT_EQ (target.loadFileAsString(), "old");
    // The parent folder does not exist, and the writer reports that as a failure.
    EXPECT_FALSE (qs::writeWavFile (folder.file ("no").getChildFile ("out.wav"), buffer, 10, 48000.0));

    // Only the first 400 of the 500 samples are asked for, and the old content is replaced.
    ASSERT_TRUE (qs::writeWavFile (target, buffer, 400, 96000.0));
    const auto wav = readWav (target);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_EQ (wav.sampleRate, 96000.0);
    EXPECT_EQ (wav.samples.getNumChannels(), 3);
    EXPECT_EQ (wav.samples.getNumSamples(), 400);
    // One step of a 24-bit sample is about 1.2e-7, so the tolerance leaves room for rounding but
    // not for a 16-bit file, whose step is about 3e-5.
    EXPECT_NEAR (wav.samples.getSample (2, 399), 0.3f, 1.0e-6f);
}

#if !defined(_WIN32)
TEST (AudioFileLoader, DevicesPipesAndFoldersAreRefusedAtOnce)
{
    for (const auto& c : specialFileCasesWithLinkLoop())
    {
        ScratchFolder folder;
        const auto file = folder.file ("in.wav");
        ASSERT_TRUE (makeSpecialFile (file, c.kind)) << c.name;
        qs::AudioFileLoader loader;
        juce::AudioBuffer<float> buffer (1, 8);
        // Starts as true so that a call that does not return in time fails the check below as
        // well.
        bool started = true;
        EXPECT_TRUE (finishesWithin (10000, [&] { started = loader.startLoading (file, buffer, 0); }, {file}))
            << c.name;
        EXPECT_FALSE (started) << c.name;
        EXPECT_EQ (loader.getTotalSamples(), 0) << c.name;
    }
}
#endif
