// The test audio player: takes, looping, reverse, file rates, folders and bad files.
#include "test_audio/TestAudioPlayer.h"
#include "support/AllocationCounter.h"
#include "support/EffectTestRegistry.h"
#include "support/MessageLoop.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qs::test;

namespace
{
constexpr double rate = 48000.0;

// A player attached to a parameter tree of its own, driven as a host would: buttons through
// parameters, audio in blocks.
struct BoundPlayer
{
    explicit BoundPlayer (double sampleRate = rate)
    {
        player.attachToState (&holder.tree());
        player.prepare (sampleRate);
    }
    // Adds the player's output to the signal; returns the left channel.
    std::vector<float> run (std::vector<float> left, int block = 256)
    {
        // The right channel starts as a copy of the untouched input and is dropped after
        // processing; the last block may be shorter than the others.
        auto right = left;
        for (int s = 0; s < (int)left.size(); s += block)
            player.process (left.data() + s, right.data() + s, std::min (block, (int)left.size() - s), 0.0f);
        return left;
    }
    // Going back to 0 makes the next press a change of the value again, so pressing the same
    // button twice toggles twice.
    void press (const char* id)
    {
        holder.setValue (id, 1.0f);
        holder.setValue (id, 0.0f);
    }

    // Declared before the player, so that it is destroyed after it: the player is attached to this
    // tree by pointer.
    ParameterTreeHolder holder{productLayout()};
    qs::TestAudioPlayer player;
};

// A stereo 24-bit file with the same tone of amplitude 0.5 in both channels. A failed write marks
// the test as failed but doesn't stop it.
juce::File writeTone (const ScratchFolder& folder, const juce::String& name, double frequency,
                      double fileRate, int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    const auto tone = makeSine (frequency, fileRate, samples, 0.5f);
    b.copyFrom (0, 0, tone.data(), samples);
    b.copyFrom (1, 0, tone.data(), samples);
    const auto file = folder.file (name);
    EXPECT_TRUE (writeWav (file, b, fileRate));
    return file;
}
} // namespace

TEST (TestAudioPlayer, TakesLongerThan1024SamplesBecomeTheSoundWithFadedEnds)
{
    struct Case
    {
        int samples;
        bool kept;
    };
    // The first two cases sit on either side of the limit: 1024 samples are still dropped, 1025
    // are the shortest take kept.
    for (const auto& c : {Case{1024, false}, Case{1025, true}, Case{5000, true}})
    {
        BoundPlayer b;
        EXPECT_EQ (b.player.getRecordCapacity(), 999 * 48000);
        b.press ("testPlayerRecord");
        ASSERT_TRUE (b.player.recording.load());
        // Blocks of one sample, so the length of the take has to add up over as many calls as it
        // has samples.
        const auto passed = b.run (std::vector<float> ((size_t)c.samples, 0.5f), 1);
        EXPECT_EQ (passed[10], 0.5f) << "recording leaves the block unchanged";
        b.press ("testPlayerRecord");
        EXPECT_FALSE (b.player.recording.load());
        EXPECT_FALSE (b.player.playing.load());
        EXPECT_EQ (b.player.getTotalSamples(), c.kept ? c.samples : 0) << c.samples;
        if (!c.kept)
            continue;
        EXPECT_EQ (b.player.getDisplayName(), "Recording");
        const auto& sound = b.player.getPlayBuffer();
        // Halfway through the fade the gain is 256 / 512, which makes 0.25 of the recorded 0.5.
        EXPECT_NEAR (sound.getSample (0, 256), 0.25f, 1.0e-6f) << "faded in over 512 samples";
        // The wider tolerance leaves room for a fade counted one sample off, a step of 0.5 / 512,
        // or about 0.00098.
        EXPECT_NEAR (sound.getSample (1, c.samples - 256), 0.25f, 1.0e-3f) << "faded out over the last 512";
        // In the take of 1025 samples the fade-out begins at 513, so sample 600 is at full level
        // only in the long one.
        if (c.samples > 1100)
        {
            EXPECT_EQ (sound.getSample (0, 600), 0.5f);
        }
    }
}

TEST (TestAudioPlayer, PlayOrReverseWhileRecordingDropsTheTake)
{
    BoundPlayer b;
    b.press ("testPlayerRecord");
    // 3000 samples are well over the minimum length, so a total of 0 below means the take was
    // dropped for the button, not for being short.
    b.run (std::vector<float> (3000, 0.5f));
    b.press ("testPlayerPlay");
    EXPECT_FALSE (b.player.recording.load());
    EXPECT_TRUE (b.player.playing.load());
    EXPECT_FALSE (b.player.reverse.load());
    EXPECT_EQ (b.player.getTotalSamples(), 0);
    for (int i = 0; i < 6; ++i)
        b.press ("testPlayerHalfSpeed");
    EXPECT_EQ (b.player.speedStep.load(), 0);
}

TEST (TestAudioPlayer, LoopWrapsPastItsCrossfadedHeadAndReverseReadsDownwards)
{
    ScratchFolder folder;
    // Each sample holds its own position divided by 4000, so an output value tells which position
    // of the sound was read.
    juce::AudioBuffer<float> ramp (1, 4000);
    for (int i = 0; i < 4000; ++i)
        ramp.setSample (0, i, (float)i / 4000.0f);
    ASSERT_TRUE (writeWav (folder.file ("ramp.wav"), ramp, rate, 24));

    BoundPlayer b;
    b.player.loadFile (folder.file ("ramp.wav"));
    ASSERT_EQ (b.player.getTotalSamples(), 4000);
    b.press ("testPlayerPlay");
    // 5000 samples pass the end of the sound once. Position 3744 is 256 samples into the blend, so
    // both parts weigh one half: 0.468 + 0.032 = 0.5. By the end the blend has played the first
    // 512 samples, and starting again at 0 would repeat them.
    const auto out = b.run (std::vector<float> (5000, 0.0f));
    EXPECT_NEAR (out[100], 100.0f / 4000.0f, 1.0e-5f);
    // In the last 512 samples the end blends towards the start.
    EXPECT_NEAR (out[3744], 0.5f * 3744.0f / 4000.0f + 0.5f * 256.0f / 4000.0f, 1.0e-4f);
    // The wrap lands after the crossfaded head: sample 4000 plays 512.
    EXPECT_NEAR (out[4000], 512.0f / 4000.0f, 1.0e-5f);

    // A fresh player, because the first one already stands somewhere inside its sound; reverse has
    // to start from the last sample, 3999, and reach 3000 after 999 steps.
    BoundPlayer r;
    r.player.loadFile (folder.file ("ramp.wav"));
    r.press ("testPlayerReverse");
    const auto back = r.run (std::vector<float> (1000, 0.0f));
    EXPECT_NEAR (back[0], 3999.0f / 4000.0f, 1.0e-5f);
    EXPECT_NEAR (back[999], 3000.0f / 4000.0f, 1.0e-5f);
}

TEST (TestAudioPlayer, FileKeepsItsPitchAtAnotherProcessingRate)
{
    ScratchFolder folder;
    const auto file = writeTone (folder, "tone.wav", 1000.0, 44100.0, 44100);
    BoundPlayer b (48000.0);
    b.player.loadFile (file);
    EXPECT_EQ (b.player.getSoundSampleRate(), 44100.0);
    EXPECT_NEAR (b.player.getLengthSeconds(), 1.0, 1.0e-9);
    b.press ("testPlayerPlay");
    // Half a second of output uses about 22050 of the file's 44100 samples, so the loop's blend
    // stays out of the measurement. Without rate conversion the tone would come out near 1088 Hz,
    // far beyond the 2 Hz allowed.
    const auto out = b.run (std::vector<float> (24000, 0.0f));
    EXPECT_NEAR (dominantFrequency (out.data(), 24000, 48000.0, 100.0, 5000.0), 1000.0, 2.0);

    // Saved at its own rate.
    ASSERT_TRUE (b.player.saveAudioToFile (folder.file ("copy.wav")));
    // The copy has the file's 44100 Hz, not the processing rate, and saving also renames the sound
    // after the new file.
    EXPECT_EQ (readWav (folder.file ("copy.wav")).sampleRate, 44100.0);
    EXPECT_EQ (b.player.getDisplayName(), "copy");
}

TEST (TestAudioPlayer, BadFilesLeaveThePreviousSound)
{
    ScratchFolder folder;
    const auto good = writeTone (folder, "a.wav", 500.0, rate, 2000);
    const auto garbage = folder.file ("b.wav");
    // The extension is that of a WAV file, so only the content can give it away.
    garbage.replaceWithText ("not audio");
    BoundPlayer b;
    b.player.loadFile (good);
    b.press ("testPlayerPlay");
    // Three ways to fail: a file that is no audio, one that doesn't exist, and a folder. Playback
    // is already on, so a failed load must not stop it either.
    for (const auto& bad : {garbage, folder.file ("missing.wav"), folder.get()})
    {
        b.player.loadFile (bad);
        EXPECT_EQ (b.player.getTotalSamples(), 2000) << bad.getFileName();
        EXPECT_EQ (b.player.getCurrentFile(), good);
        EXPECT_TRUE (b.player.playing.load());
    }
    // A player without a sound, neither attached nor prepared, has to refuse the save.
    EXPECT_FALSE (qs::TestAudioPlayer().saveAudioToFile (folder.file ("none.wav"))) << "nothing loaded";
}

TEST (TestAudioPlayer, FolderStepsWrapAndAutomatedStepsRunOnTheMessageThread)
{
    ScratchFolder folder;
    // Written out of order, so the list has to be sorted to put A.wav at index 0; the text file
    // must not be counted.
    for (const auto* name : {"c.wav", "A.wav", "b.wav"})
        writeTone (folder, name, 500.0, rate, 1000);
    folder.file ("notes.txt").replaceWithText ("x");
    BoundPlayer b;
    b.player.loadFile (folder.file ("A.wav"));
    ASSERT_EQ (b.player.getFolderList().size(), 3);
    EXPECT_EQ (b.player.getFolderIndex(), 0);
    // From index 0 back to the last file, then from the last one forward to the first.
    b.press ("testPlayerPrevFile");
    EXPECT_EQ (b.player.getCurrentFile().getFileName(), "c.wav");
    b.press ("testPlayerNextFile");
    EXPECT_EQ (b.player.getCurrentFile().getFileName(), "A.wav");

    // A host automating the button on another thread only asks; the message thread loads.
    std::thread host ([&b] { b.press ("testPlayerNextFile"); });
    // Joined before the check, so the press is over and the player is no longer touched by two
    // threads. No messages have been pumped yet, so the file must still be the old one.
    host.join();
    EXPECT_EQ (b.player.getCurrentFile().getFileName(), "A.wav");
    EXPECT_TRUE (pumpMessagesUntil ([&b] { return b.player.getCurrentFile().getFileName() == "b.wav"; }));
}

TEST (TestAudioPlayer, ATakeThatFillsTheBufferIsKept)
{
    BoundPlayer b (10.0); // a record capacity of 9990 samples
    b.press ("testPlayerRecord");
    // The buffer is full after 999 s * 10 Hz = 9990 samples, and the other 2010 find recording
    // already over. No second press ends the take; the sound arrives once messages are pumped.
    b.run (std::vector<float> (12000, 0.5f));
    EXPECT_FALSE (b.player.recording.load());
    EXPECT_TRUE (pumpMessagesUntil ([&b] { return b.player.getTotalSamples() == 9990; }));
    EXPECT_EQ (b.player.getDisplayName(), "Recording");
}

TEST (TestAudioPlayer, NoRecordBufferUntilTheFirstTake)
{
    BoundPlayer b;
    EXPECT_EQ (b.player.getRecordCapacity(), 999 * 48000);
    // Counting starts after the constructor's own prepare, so only the repeated call is measured.
    // The capacity is known by then, although no take has been started.
    AllocationCounter counter;
    b.player.prepare (rate);
    EXPECT_EQ (counter.count(), 0u) << "prepare allocates nothing";
}

TEST (TestAudioPlayer, AutomatedRecordTogglesRunOnTheMessageThread)
{
    // The record buffer is allocated and a take copied into the sound only on the message thread.
    BoundPlayer b (10.0);
    std::thread startHost ([&b] { b.press ("testPlayerRecord"); });
    // The join ends the press before recording is read; pumping messages then carries out the
    // request.
    startHost.join();
    EXPECT_FALSE (b.player.recording.load()) << "the audio thread only asks";
    ASSERT_TRUE (pumpMessagesUntil ([&b] { return b.player.recording.load(); }));
    b.run (std::vector<float> (2000, 0.5f));

    std::thread stopHost ([&b] { b.press ("testPlayerRecord"); });
    stopHost.join();
    // Still recording, with no sound yet, because the stop has only been asked for. No block runs
    // before it is carried out, so the take is exactly 2000 samples long.
    EXPECT_TRUE (b.player.recording.load());
    EXPECT_EQ (b.player.getTotalSamples(), 0);
    ASSERT_TRUE (pumpMessagesUntil ([&b] { return !b.player.recording.load(); }));
    EXPECT_EQ (b.player.getTotalSamples(), 2000);
    EXPECT_EQ (b.player.getDisplayName(), "Recording");
}

TEST (TestAudioPlayer, LevelReadsNothingWhileStoppedAndTheFirstBlockOnceOn)
{
    BoundPlayer b;
    b.press ("testPlayerRecord");
    b.run (makeSine (1000.0, rate, 24000, 0.5f));
    b.press ("testPlayerRecord");
    ASSERT_EQ (b.player.getTotalSamples(), 24000);
    b.player.measuring = true;
    // Blocks of 480 at gainDb; the level of their output.
    const auto play = [&b] (float gainDb, int n)
    {
        std::vector<float> x ((size_t)n, 0.0f);
        for (int s = 0; s < n; s += 480)
            b.player.process (x.data() + s, x.data() + s, std::min (480, n - s), gainDb);
        return toDb (peakOf (x.data(), n));
    };
    b.press ("testPlayerPlay");
    // Ten blocks go past the take's 512-sample fade-in, so the tone's full peak has been heard:
    // -6.02 + 12 = 5.98 dB.
    play (12.0f, 4800);
    EXPECT_NEAR (b.player.getLevelDb(), 20.0 * std::log10 (0.5) + 12.0, 0.1);

    // Stopped at +12 dB, on again at -40 dB: the first block reads its own level.
    b.press ("testPlayerPlay");
    ASSERT_FALSE (b.player.playing.load());
    play (12.0f, 480);
    EXPECT_EQ (b.player.getLevelDb(), -100.0f) << "nothing while stopped";
    b.press ("testPlayerPlay");
    // Dropping from +12 to -40 dB shows a level held over from before the stop: the meter must
    // read about -46.02 dB, not something on its way down from 5.98.
    const auto firstBlock = play (-40.0f, 480);
    EXPECT_NEAR (b.player.getLevelDb(), firstBlock, 0.01);
    EXPECT_NEAR (b.player.getLevelDb(), 20.0 * std::log10 (0.5) - 40.0, 0.1);

    // A rise shows after the first louder block.
    const auto louder = play (0.0f, 480);
    EXPECT_NEAR (b.player.getLevelDb(), louder, 0.01);
    EXPECT_NEAR (louder, 20.0 * std::log10 (0.5), 0.1);
}
