// The looper: its press table, recording, playback, speeds, region, tail, files.
#include "dsp/modulation_space/Looper.h"
#include "support/EffectTestRegistry.h"
#include "support/SignalMeasures.h"
#include "support/SignalTools.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace qs::test;
using qs::dsp::Loop;

namespace
{
// Drives a looper as its owner would: parameter edges change its state, and blocks of audio record
// into the loop or play it back. The tests mostly press record, run a known signal, press again
// and then feed silence, so that what comes out is the loop alone. Ramps, constants and sines make
// a sample's expected value computable from its index. Two tests load files, where the samples
// arrive in the background after the call has returned. Steps within a test depend on their order,
// since each press acts on the state left by the last.
constexpr double rate = 48000.0;

struct BoundLooper
{
    BoundLooper (double seconds = 3.0)
    {
        // The loop length and the tree are set before prepare; at 48 kHz the 0.1 s used further
        // down gives a loop of 4800 samples.
        looper.setLoopSeconds (seconds);
        looper.setState (&holder.tree());
        looper.prepare (rate, 512);
    }

    // Runs a stereo signal through in 256-sample blocks; returns the left output.
    std::vector<float> run (std::vector<float> in)
    {
        auto right = in;
        // The last block may be shorter: 1000 samples run as 256, 256, 256 and 232.
        for (int s = 0; s < (int)in.size(); s += 256)
            looper.processStereo (in.data() + s, right.data() + s, std::min (256, (int)in.size() - s));
        return in;
    }
    std::vector<float> silence (int n) { return run (std::vector<float> ((size_t)n, 0.0f)); }

    void press (const char* id)
    {
        // The rise to 1 is the press. The fall back to 0 changes no state but arms the trigger, so
        // the next press is a new edge.
        holder.setValue (id, 1.0f);
        holder.setValue (id, 0.0f);
    }

    // Declared before the looper, so it is destroyed after it: the looper is bound to this
    // holder's tree.
    ParameterTreeHolder holder{productLayout()};
    qs::dsp::Looper looper;
};

// A ramp of n samples (easy to read back by value).
std::vector<float> ramp (int n, float scale = 1.0e-4f)
{
    std::vector<float> x ((size_t)n);
    for (int i = 0; i < n; ++i)
        x[(size_t)i] = (float)i * scale;
    return x;
}
} // namespace

TEST (Looper, PressTableMovesBetweenTheStates)
{
    struct Case
    {
        int from;
        const char* press;
        int to;
    };
    const Case cases[] = {
        {Loop::stopped, "looperRecord", Loop::recording},
        {Loop::stopped, "looperPlay", Loop::playing},
        {Loop::stopped, "looperReverse", Loop::playingBackwards},
        {Loop::recording, "looperRecord", Loop::stopped},
        {Loop::recording, "looperPlay", Loop::playing},
        {Loop::recording, "looperReverse", Loop::playingBackwards},
        {Loop::playing, "looperRecord", Loop::recording},
        {Loop::playing, "looperPlay", Loop::stopped},
        {Loop::playing, "looperReverse", Loop::playingBackwards},
        {Loop::playingBackwards, "looperRecord", Loop::recording},
        {Loop::playingBackwards, "looperPlay", Loop::playing},
        {Loop::playingBackwards, "looperReverse", Loop::stopped},
    };
    // Indexed by the state number, so the order must follow that of the Loop states. The nullptr
    // slot is never read, because stopped needs no press; a wrong order fails the ASSERT on the
    // starting state.
    const char* reach[] = {nullptr, "looperRecord", "looperPlay", "looperReverse"};
    for (const auto& c : cases)
    {
        // A new looper for each case, so no state or loop carries over from the previous row.
        BoundLooper b;
        b.press ("looperRecord");
        b.run (makeSine (300.0, rate, 4800, 0.3f));
        b.press ("looperRecord"); // a loop exists, stopped
        if (c.from != Loop::stopped)
            b.press (reach[c.from]);
        ASSERT_EQ (b.looper.getState(), c.from);
        b.press (c.press);
        EXPECT_EQ (b.looper.getState(), c.to) << "from " << c.from << " by " << c.press;
    }
}

TEST (Looper, RecordedLoopPlaysBackFromTheRegionStartWithAFadeIn)
{
    BoundLooper b;
    const auto recorded = ramp (4800);
    b.press ("looperRecord");
    const auto passed = b.run (recorded);
    EXPECT_EQ (passed, recorded) << "the recording passes its input unchanged";
    b.holder.setValue ("looperPlay", 1.0f);
    ASSERT_EQ (b.looper.getState(), Loop::playing);
    EXPECT_EQ (b.looper.getLoopLength(), 4800);

    // At 256 the fade-in gain is 256 / 512 = 0.5, so the ramp's 0.0256 comes out as 0.0128. The
    // later indices lie past the fade and well before the loop's end.
    const auto out = b.silence (4800);
    // 512-sample linear fade-in from the region's start, then the loop itself.
    EXPECT_NEAR (out[256], recorded[256] * 0.5f, 1.0e-5f);
    for (int i : {600, 1000, 3000})
        EXPECT_NEAR (out[(size_t)i], recorded[(size_t)i], 1.0e-5f) << i;
}

TEST (Looper, StoppingLeavesALinearReleaseTail)
{
    BoundLooper b;
    b.press ("looperRecord");
    b.run (std::vector<float> (4800, 0.5f));
    b.press ("looperRecord");
    b.press ("looperPlay");
    // Runs past the 512-sample fade-in, so the release starts from the full 0.5. As the loop is
    // constant, the tail shows its gain alone: half way, at 256, it is 0.25.
    b.silence (2048);
    b.press ("looperPlay");
    ASSERT_EQ (b.looper.getState(), Loop::stopped);
    const auto out = b.silence (1024);
    EXPECT_NEAR (out[0], 0.5f, 1.0e-3f);
    EXPECT_NEAR (out[256], 0.25f, 2.0e-3f);
    EXPECT_EQ (out[600], 0.0f) << "the tail lasts 512 samples";
}

TEST (Looper, BackwardsHalfSpeedAndRegion)
{
    const auto recorded = ramp (1000, 1.0f / 1000.0f);

    // Half speed: 1000 samples cover half of a 1000-sample loop.
    BoundLooper h;
    h.press ("looperRecord");
    h.run (recorded);
    h.press ("looperRecord");
    // One press takes the speed index from 2 to 1, which is half speed.
    h.press ("looperHalfSpeed");
    h.press ("looperPlay");
    EXPECT_EQ (h.looper.getSpeedIndex(), 1);
    h.silence (1000);
    EXPECT_NEAR (h.looper.getPositionFraction(), 0.5f, 1.0e-6f)
        << "1000 samples at half speed cover half the loop";

    // Reverse reads from the region's end downwards.
    BoundLooper r;
    r.press ("looperRecord");
    r.run (recorded);
    r.press ("looperRecord");
    // The region is given as fractions of the loop: 0.1 and 0.2 of 1000 samples are samples 100 to
    // 199.
    r.looper.setRegionStart (0.1f);
    r.looper.setRegionEnd (0.2f);
    r.press ("looperReverse");
    // A pass is 100 samples long, so output 672 is offset 72 of the seventh pass and reads sample
    // 127, worth 0.127.
    const auto out = r.silence (700);
    // Past the fade-in, offset 72 of a pass reads sample 199 − 72 (the seam covers the last 50).
    EXPECT_NEAR (out[672], recorded[199 - 72], 1.0e-4f);
}

TEST (Looper, SpeedLimitsAndTriggerEdges)
{
    BoundLooper b;
    for (int i = 0; i < 4; ++i)
        b.press ("looperDoubleSpeed");
    EXPECT_EQ (b.looper.getSpeedIndex(), 4);
    b.press ("looperDoubleSpeed");
    EXPECT_EQ (b.looper.getSpeedIndex(), 4);
    EXPECT_EQ (qs::dsp::Looper::getSpeedFactor (4), 4.0);
    // Two presses go from 4 to 0 only in part; the six are more than the range holds, so the index
    // has to stop at 0.
    for (int i = 0; i < 6; ++i)
        b.press ("looperHalfSpeed");
    EXPECT_EQ (b.looper.getSpeedIndex(), 0);

    // Held above 0.5 and moved to 0.8: no second edge.
    b.holder.setValue ("looperRecord", 0.6f);
    ASSERT_EQ (b.looper.getState(), Loop::recording);
    b.holder.setValue ("looperRecord", 0.8f);
    EXPECT_EQ (b.looper.getState(), Loop::recording);
    // Exactly 0.5 counts as released, so the following 0.8 is a new edge and ends the recording.
    b.holder.setValue ("looperRecord", 0.5f);
    b.holder.setValue ("looperRecord", 0.8f);
    EXPECT_EQ (b.looper.getState(), Loop::stopped);
}

TEST (Looper, AttachingWhileRecordIsHeldDoesNotRecord)
{
    ParameterTreeHolder holder (productLayout());
    // Has to happen before setState, which is why this test cannot use BoundLooper: its
    // constructor attaches the looper at once.
    holder.setValue ("looperRecord", 1.0f);
    qs::dsp::Looper looper;
    looper.setLoopSeconds (1.0);
    looper.setState (&holder.tree());
    looper.prepare (rate, 512);
    EXPECT_EQ (looper.getState(), Loop::stopped);
    // The value changes but stays above 0.5, so a held trigger that was already high at attachment
    // must not count as an edge.
    holder.setValue ("looperRecord", 0.9f);
    EXPECT_EQ (looper.getState(), Loop::stopped);
}

TEST (Looper, FullBufferStopsTheRecordingAndBakesItsSeam)
{
    BoundLooper b (0.1);                        // 4800 samples
    b.run (makeSine (500.0, rate, 1000, 0.4f)); // pre-roll
    b.press ("looperRecord");
    // 1200 samples more than the buffer holds, so the recording ends inside this run without a
    // press.
    b.run (makeSine (500.0, rate, 6000, 0.4f));
    EXPECT_EQ (b.looper.getState(), Loop::stopped);
    EXPECT_EQ (b.looper.getLoopLength(), 4800);
    // No press ended the recording, so the switch has to be cleared along with the state.
    EXPECT_FALSE (b.looper.recordSwitch.load());
    // The 1000 samples run beforehand fill the pre-roll. Its 432 samples are less than half the
    // loop, 2400, so the seam takes them all.
    EXPECT_EQ (b.looper.getLoop().bakedLength, 432);
    EXPECT_LT (peakOf (b.silence (2048).data(), 2048), 1.0e-6f) << "it does not play";
}

TEST (Looper, GainScalesThePlayback)
{
    BoundLooper b;
    b.press ("looperRecord");
    b.run (std::vector<float> (4800, 0.5f));
    b.press ("looperPlay");
    b.holder.setValue ("looperGain", -6.0f);
    const auto out = b.silence (2048);
    // −6 dB is a factor of about 0.501, giving about 0.2506. Index 1500 lies well past the
    // fade-in.
    EXPECT_NEAR (out[1500], 0.5f * std::pow (10.0f, -6.0f / 20.0f), 1.0e-4f);
}

TEST (Looper, ExportWritesTheLoopAsA24BitFileAndRefusesWhatCannotBeWritten)
{
    ScratchFolder folder;
    ParameterTreeHolder holder (productLayout());
    qs::dsp::Looper looper;
    looper.setLoopSeconds (3.0);
    looper.setState (&holder.tree());
    looper.prepare (44100.0, 512);

    const auto target = folder.file ("loop.wav");
    EXPECT_FALSE (looper.exportWav (target)) << "no loop yet";
    EXPECT_FALSE (target.exists());

    holder.setValue ("looperRecord", 1.0f);
    // Different tones on the two sides, so the check of channel 1 against the right input would
    // catch swapped or duplicated channels.
    auto left = makeSine (440.0, 44100.0, 88200, 0.5f), right = makeSine (660.0, 44100.0, 88200, 0.5f);
    for (int s = 0; s < 88200; s += 441)
        looper.processStereo (left.data() + s, right.data() + s, 441);
    holder.setValue ("looperRecord", 0.0f);
    // This second rising edge ends the recording at 88200 samples, below the 132300 that 3 s allow
    // at 44.1 kHz.
    holder.setValue ("looperRecord", 1.0f);
    ASSERT_TRUE (looper.exportWav (target));
    const auto wav = readWav (target);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_EQ (wav.samples.getNumChannels(), 2);
    EXPECT_EQ (wav.samples.getNumSamples(), 88200);
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_NEAR (wav.samples.getSample (1, 1000), right[1000], 1.0e-4f);

    // An unwritable target leaves nothing behind and answers false.
    EXPECT_FALSE (looper.exportWav (folder.file ("missing").getChildFile ("loop.wav")));
}

TEST (Looper, LoadedMonoFilePlaysOnBothChannelsAndBadPathsKeepTheLoop)
{
    ScratchFolder folder;
    juce::AudioBuffer<float> mono (1, 5 * 48000);
    const auto tone = makeSine (220.0, rate, 5 * 48000, 0.4f);
    mono.copyFrom (0, 0, tone.data(), (int)tone.size());
    ASSERT_TRUE (writeWav (folder.file ("mono.wav"), mono, rate));

    BoundLooper b (6.0);
    // A short loop of 1000 samples, so that a refused load can be seen to leave it in place.
    b.press ("looperRecord");
    b.run (std::vector<float> (1000, 0.25f));
    b.press ("looperRecord");
    for (const auto& bad : {folder.file ("none.wav"), folder.get(), juce::File()})
    {
        EXPECT_FALSE (b.looper.loadAudioFile (bad));
        EXPECT_EQ (b.looper.getLoopLength(), 1000);
    }
    // Unlike the paths above, this file exists and can be opened, but its content is no audio.
    const auto garbage = folder.file ("garbage.wav");
    garbage.replaceWithText ("not audio at all");
    EXPECT_FALSE (b.looper.loadAudioFile (garbage));
    EXPECT_EQ (b.looper.getLoopLength(), 1000);

    ASSERT_TRUE (b.looper.loadAudioFile (folder.file ("mono.wav")));
    // The full length is known as soon as the load returns, though the samples may still be
    // arriving; hence the wait below before playing.
    EXPECT_EQ (b.looper.getLoopLength(), 5 * 48000);
    EXPECT_EQ (b.looper.getLoop().buffer.getNumChannels(), 1);
    for (int i = 0; i < 6000 && b.looper.getFileLoader().getProgress() < 1.0f; ++i) // 30 s at most
        juce::Thread::sleep (5);
    ASSERT_EQ (b.looper.getFileLoader().getProgress(), 1.0f);
    b.press ("looperPlay");
    // Uses its own two buffers because run returns only the left channel, and the single stored
    // channel has to reach both outputs.
    std::vector<float> left (9600, 0.0f), right (9600, 0.0f);
    for (int s = 0; s < 9600; s += 256)
        b.looper.processStereo (left.data() + s, right.data() + s, std::min (256, 9600 - s));
    EXPECT_NEAR (left[5000], tone[5000], 1.0e-4f);
    EXPECT_NEAR (right[5000], tone[5000], 1.0e-4f);
}

TEST (Looper, ALoopExportedWhileLoadingHoldsOnlyWhatIsLoaded)
{
    ScratchFolder folder;
    juce::AudioBuffer<float> longFile (2, 20 * 48000);
    // A constant level with no zeros, so any sample not yet read would stand out as silence.
    juce::FloatVectorOperations::fill (longFile.getWritePointer (0), 0.25f, longFile.getNumSamples());
    juce::FloatVectorOperations::fill (longFile.getWritePointer (1), 0.25f, longFile.getNumSamples());
    ASSERT_TRUE (writeWav (folder.file ("long.wav"), longFile, rate));

    BoundLooper b (21.0);
    ASSERT_TRUE (b.looper.loadAudioFile (folder.file ("long.wav")));
    // Exports without waiting for the loader. The file has to be long enough that loading is still
    // under way here, or the upper bound on the length below would not hold.
    ASSERT_TRUE (b.looper.exportWav (folder.file ("partial.wav")));
    const auto wav = readWav (folder.file ("partial.wav"));
    ASSERT_TRUE (wav.ok);
    EXPECT_GE (wav.samples.getNumSamples(), 44100);
    EXPECT_LT (wav.samples.getNumSamples(), 20 * 48000) << "no unread (silent) tail is written";
    // The last sample is where an unread tail would show: it must hold the file's 0.25, not 0.
    EXPECT_NEAR (wav.samples.getSample (0, wav.samples.getNumSamples() - 1), 0.25f, 1.0e-4f);
}
