/*
 * Checks WAV writing and MIDI reading on real files in a scratch folder. The WAV tests write
 * through the code under test and read back with a separate test reader, so header and samples are
 * judged from the disk. The MIDI test builds its input with JUCE, then compares the parsed events
 * and their times in seconds with hand-worked values. Failed calls are checked by their exact
 * message.
 */
#include "app/RenderFiles.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

TEST (RenderFiles, WavKeepsRateChannelsAndSamples)
{
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> samples (3, 1000);
    // Channel c alternates between plus and minus 0.25 * (c + 1), so swapped channels or shifted
    // samples show up: channel 2 at the odd index 1 holds 0.25 * 3 * -1 = -0.75.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1000; ++i)
            samples.setSample (c, i, 0.25f * static_cast<float> (c + 1) * ((i % 2) == 0 ? 1.0f : -1.0f));

    for (const auto bits : {16, 24, 32})
    {
        const auto file = folder.file ("deep/er/x.wav");
        // The buffer has 1000 samples but 800 are asked for, so the count argument must set the
        // length. The first pass also needs the missing folders made; later passes replace the
        // file.
        ASSERT_TRUE (qs::cli::writeWavFile (file, samples, 800, 44100.0, 3, bits).wasOk());
        const auto wav = qs::test::readWav (file);
        ASSERT_TRUE (wav.ok);
        EXPECT_EQ (wav.sampleRate, 44100.0);
        EXPECT_EQ (wav.bitsPerSample, bits);
        EXPECT_EQ (wav.isFloat, bits == 32);
        ASSERT_EQ (wav.samples.getNumChannels(), 3);
        ASSERT_EQ (wav.samples.getNumSamples(), 800);
        // One 16-bit step is about 3.1e-5, so the tolerance admits rounding at the lowest depth.
        EXPECT_NEAR (wav.samples.getSample (2, 1), -0.75f, 1.0e-4f);
    }
    // Nothing is left beside the file.
    EXPECT_EQ (folder.file ("deep/er").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (RenderFiles, ExistingFileIsReplacedWholeAndFailuresLeaveItAlone)
{
    qs::test::ScratchFolder folder;
    const auto file = folder.file ("x.wav");
    juce::AudioBuffer<float> samples (1, 10000);
    samples.clear();
    ASSERT_TRUE (qs::cli::writeWavFile (file, samples, 10000, 48000.0, 1, 16).wasOk());
    ASSERT_TRUE (qs::cli::writeWavFile (file, samples, 10, 48000.0, 1, 16).wasOk());
    EXPECT_EQ (qs::test::readWav (file).samples.getNumSamples(), 10);

    // A writer that cannot be made (no WAV of 12 bits) leaves the old file as it was.
    const auto before = file.getSize();
    const auto result = qs::cli::writeWavFile (file, samples, 10, 48000.0, 1, 12);
    EXPECT_EQ (result.getErrorMessage(),
               "cannot write " + file.getFullPathName() + ": its content could not be made");
    EXPECT_EQ (file.getSize(), before);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (RenderFiles, MidiFileMergesTracksDropsMetaAndSysExAndFindsFirstTempo)
{
    qs::test::ScratchFolder folder;
    juce::MidiMessageSequence first, second;
    first.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0); // 120 bpm
    first.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 960.0);
    first.addEvent (juce::MidiMessage::tempoMetaEvent (666667), 1920.0); // 90 bpm later: not the tempo
    first.addEvent (juce::MidiMessage::noteOff (1, 60), 2880.0);
    second.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 0.0);
    second.addEvent (juce::MidiMessage::createSysExMessage ("\x7e", 1), 4800.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (first);
    file.addTrack (second);
    {
        // The inner block destroys the stream, which flushes its buffer, before the file is read
        // below.
        juce::FileOutputStream stream (folder.file ("in.mid"));
        ASSERT_TRUE (file.writeTo (stream));
    }

    qs::cli::MidiFileContent content;
    ASSERT_TRUE (qs::cli::readMidiFile (folder.file ("in.mid"), content).wasOk());
    ASSERT_TRUE (content.bpm.has_value());
    EXPECT_NEAR (*content.bpm, 120.0, 1.0e-9);
    // Six events went in; the two tempo changes and the SysEx drop out.
    ASSERT_EQ (content.events.size(), 3u);
    EXPECT_TRUE (content.events[0].message.isNoteOn());
    EXPECT_NEAR (content.events[0].seconds, 0.5, 1.0e-9);
    EXPECT_TRUE (content.events[1].message.isNoteOff());
    // Tick 1920 is 1.0 s, two beats of 0.5 s. The 960 ticks after it last 0.666667 s; using the
    // first tempo throughout would give 1.5 s.
    EXPECT_NEAR (content.events[1].seconds, 1.0 + 0.6666667, 1.0e-6); // one beat at 120, then one at 90
    EXPECT_TRUE (content.events[2].message.isController());
    // The dropped SysEx at tick 4800 lies after the note-off but does not extend the end.
    EXPECT_NEAR (content.eventsEnd, content.events[1].seconds, 1.0e-12);

    folder.file ("bad.mid").replaceWithText ("not a MIDI file");
    EXPECT_EQ (qs::cli::readMidiFile (folder.file ("bad.mid"), content).getErrorMessage(),
               "cannot read the MIDI file " + folder.file ("bad.mid").getFullPathName() +
                   ": it does not start with a MIDI header");
}
