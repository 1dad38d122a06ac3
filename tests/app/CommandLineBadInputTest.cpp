/*
 * Runs the program on damaged, extreme or unusual files and values, and checks its exit code, its
 * messages and what it leaves on disk. Most tests build their input as byte strings, write it to a
 * scratch folder, start the program there and read the results back. A refused input must leave
 * the folder as a snapshot from before the run shows it, while an accepted one is judged by the
 * WAV or the report that comes out. The later tests use devices, pipes, links, memory limits and
 * process numbers, and are compiled for systems other than Windows.
 */
#include "processor/QsEffectAudioProcessor.h"
#include "support/AudioHeaders.h"
#include "support/ProgramRunner.h"
#include "support/WavFiles.h"
#include "support/XmlFramings.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace
{
using namespace qs::test::audio_bytes;

// A track of the damage, then a note of half a beat.
Bytes afterDamage (const Bytes& damage)
{
    // The damage comes first and a whole note follows, so the file still holds something to play
    // for a reader that skips the damage. The length of 9 is given because the bytes contain
    // zeros, at which a plain C string would end.
    return midiTrackFile (damage + Bytes ("\x00\x90\x3c\x64\x83\x60\x80\x3c\x00", 9));
}

// Takes the list by value, so tables of cases can pass theirs and still use it in messages without
// the flag.
std::vector<std::string> cli (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), "--cli");
    return arguments;
}

// The program starts inside the folder, so cases can name their files by relative paths. All tests
// but the one about memory leave the address space limit at 0. A test that needs a time limit, a
// file size limit or a piped output fills in a ProgramRun of its own.
qs::test::ProgramResult runIn (const qs::test::ScratchFolder& folder, std::vector<std::string> arguments,
                               unsigned long long addressSpaceBytes = 0)
{
    qs::test::ProgramRun run;
    run.arguments = cli (std::move (arguments));
    run.workingDirectory = folder.get().getFullPathName().toStdString();
    run.addressSpaceBytes = addressSpaceBytes;
    return qs::test::runProgram (run);
}

// Every entry under the folder, hidden ones included, with what it is and holds.
std::map<juce::String, juce::String> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::String> entries;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        const auto name = file.getRelativePathFrom (folder);
        // The link is asked about first, because the other two questions follow it: a link to a
        // folder would be recorded as a folder, and a link replaced by a copy of its target would
        // go unnoticed.
        if (file.isSymbolicLink())
            entries[name] = "link to " + file.getNativeLinkedTarget();
        else if (file.isDirectory())
            entries[name] = "folder";
        else
            entries[name] = juce::String::toHexString (file.loadFileAsString().hashCode64());
    }
    return entries;
}

// One input that the program must refuse, with the files that it needs, the arguments, and the
// exit code and start of the message that it must give.
struct RefusalCase
{
    const char* what;
    // The map is walked in sorted order, and "dir/" sorts before "dir/keep", so a folder is made
    // before the files inside it.
    std::map<std::string, Bytes> files; // a name ending in "/" is a folder
    std::vector<std::string> arguments;
    int exitCode;
    std::string messageStart; // after "error: "
};
} // namespace

// Each case runs in a folder of its own that already holds an earlier output, and must end with
// its exit code, one known start of a message, nothing on standard output and every entry as it
// was. In this table, files and paths that cannot be used give exit code 1, and numbers out of
// range on the command line give 2.
TEST (CommandLineBadInput, RefusedInputsFailWithTheirMessageAndTouchNoFile)
{
    const auto tone = toneData();
    // One channel of 16 bits, with the rate as the one thing that varies. The cases at 7999 and
    // 768001 Hz lie one step outside the accepted 8000 to 768000.
    const auto wavAt = [&] (juce::uint32 rate)
    { return riff (chunk ("fmt ", format (1, 1, rate, 16)) + chunk ("data", tone)); };
    // The header's bit count changes while the data stays the same tone, so the refusal has to
    // come from the header.
    const auto withBits = [&] (int bits)
    { return riff (chunk ("fmt ", format (1, 1, 48000, bits)) + chunk ("data", tone)); };
    const Bytes oldOutput = "an earlier render";
    const std::vector<std::string> render = {"render", "--out", "x.wav"};
    // Copies the common render arguments and appends the case's own, so the shared list stays as
    // it is for the next case.
    const auto with = [&render] (std::vector<std::string> more)
    {
        auto arguments = render;
        arguments.insert (arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const std::string unreadable = "cannot read the audio file ";
    // Builds the format chunk by hand, so that its fields can contradict each other. One channel
    // of 16 bits at 48000 Hz makes frames of 2 bytes and 96000 bytes a second. With (4, 192000)
    // the byte rate fits the wrong frame size, which leaves the frame size as the fault; with (2,
    // 192000) the frame size is right and the byte rate is wrong.
    const auto fmtWith = [] (int blockAlign, juce::uint32 byteRate)
    { return le16 (1) + le16 (1) + le32 (48000) + le32 (byteRate) + le16 (blockAlign) + le16 (16); };
    const auto flac = flacTone();
    auto damagedFlac = flac;
    // Flips bits in 64 bytes from the middle on. XOR with a value other than zero changes every
    // byte it touches, and the file keeps its length, so this case differs from the one that is
    // cut in half.
    for (size_t i = damagedFlac.size() / 2; i < damagedFlac.size() / 2 + 64; ++i)
        damagedFlac[i] = static_cast<char> (damagedFlac[i] ^ 0x5a);
    // A MIDI tempo is given in microseconds for a beat. One microsecond makes 60000000 beats in a
    // minute, the figure in the case's name.
    const auto tempoOfOneMicrosecond = midiTrackFile (Bytes ("\x00\xff\x51\x03\x00\x00\x01", 7));
    const auto aiffBits = [&tone] (int bits) { return aiff (1, bits, toneSamples, tone); };
    // A MIDI length carries 7 bits in each byte, so four bytes full of ones claim 2 to the power
    // of 28 less 1, or 268435455 bytes.
    const auto claims256MB = Bytes ("\xff\xff\xff\x7f", 4);

    // clang-format off
    const std::vector<RefusalCase> cases = {
        {"a file at 1 Hz", {{"in.wav", wavAt (1)}}, with ({"--in", "in.wav"}), 1, "the audio file "},
        {"a file at 7999 Hz", {{"in.wav", wavAt (7999)}}, with ({"--in", "in.wav"}), 1, "the audio file "},
        {"a file at 768001 Hz", {{"in.wav", wavAt (768001)}}, with ({"--in", "in.wav"}), 1, "the audio file "},
        {"a file at 1 GHz", {{"in.wav", wavAt (1000000000)}}, with ({"--in", "in.wav"}), 1, "the audio file "},
        {"a smpl chunk claiming 2 GB", {{"in.wav", riff (chunk ("fmt ", toneFormat()) + chunk ("smpl", Bytes (60, '\0'), 0x7ffffff0u) + chunk ("data", tone))}},
         with ({"--in", "in.wav"}), 1, unreadable},
        {"a JUNK chunk claiming 4 GB", {{"in.wav", riff (chunk ("JUNK", Bytes (28, '\0'), 0xfffffff0u) + chunk ("fmt ", toneFormat()) + chunk ("data", tone))}},
         with ({"--in", "in.wav"}), 1, unreadable},
        {"a format chunk claiming 2 GB", {{"in.wav", riff (chunk ("fmt ", toneFormat(), 0x80000000u) + chunk ("data", tone))}},
         with ({"--in", "in.wav"}), 1, unreadable},
        {"no data chunk", {{"in.wav", riff (chunk ("fmt ", toneFormat()) + chunk ("LIST", tone))}}, with ({"--in", "in.wav"}), 1, unreadable},
        {"no format chunk", {{"in.wav", riff (chunk ("data", tone))}}, with ({"--in", "in.wav"}), 1, unreadable},
        {"12-bit samples", {{"in.wav", withBits (12)}}, with ({"--in", "in.wav"}), 1, unreadable},
        {"7-bit samples", {{"in.wav", withBits (7)}}, with ({"--in", "in.wav"}), 1, unreadable},
        {"65535-bit samples", {{"in.wav", withBits (65535)}}, with ({"--in", "in.wav"}), 1, unreadable},
        {"64-bit floats", {{"in.wav", riff (chunk ("fmt ", format (3, 1, 48000, 64)) + chunk ("data", tone))}},
         with ({"--in", "in.wav"}), 1, unreadable},
        {"frames of 4 bytes for one channel of 16 bits", {{"in.wav", riff (chunk ("fmt ", fmtWith (4, 192000)) + chunk ("data", tone))}},
         with ({"--in", "in.wav"}), 1, unreadable},
        {"a byte rate that is not the rate's frames", {{"in.wav", riff (chunk ("fmt ", fmtWith (2, 192000)) + chunk ("data", tone))}},
         with ({"--in", "in.wav"}), 1, unreadable},
        {"a FLAC file cut in half", {{"in.flac", flac.substr (0, flac.size() / 2)}}, with ({"--in", "in.flac"}), 1, unreadable},
        {"a FLAC file damaged in the middle", {{"in.flac", damagedFlac}}, with ({"--in", "in.flac"}), 1, unreadable},
        {"AIFF samples of 0 bits", {{"in.aiff", aiffBits (0)}}, with ({"--in", "in.aiff"}), 1, unreadable},
        {"AIFF samples of 7 bits", {{"in.aiff", aiffBits (7)}}, with ({"--in", "in.aiff"}), 1, unreadable},
        {"AIFF samples of 12 bits", {{"in.aiff", aiffBits (12)}}, with ({"--in", "in.aiff"}), 1, unreadable},
        {"AIFF samples of 65535 bits", {{"in.aiff", aiffBits (65535)}}, with ({"--in", "in.aiff"}), 1, unreadable},
        {"a FLAC header of 8 bits over frames of 16", {{"in.flac", flacToneWithHeaderBits (8)}}, with ({"--in", "in.flac"}), 1, unreadable},
        {"a FLAC header of 24 bits over frames of 16", {{"in.flac", flacToneWithHeaderBits (24)}}, with ({"--in", "in.flac"}), 1, unreadable},
        {"a MIDI meta event claiming 256 MB", {{"in.mid", afterDamage (Bytes ("\x00\xff\x01", 3) + claims256MB + "text")}}, with ({"--midi", "in.mid"}), 1, "cannot read the MIDI file "},
        {"a MIDI SysEx event claiming 256 MB", {{"in.mid", afterDamage (Bytes ("\x00\xf0", 2) + claims256MB + "\x7e\xf7")}}, with ({"--midi", "in.mid"}), 1, "cannot read the MIDI file "},
        {"MIDI running status with no status byte", {{"in.mid", afterDamage (Bytes ("\x00\x3c\x64", 3))}}, with ({"--midi", "in.mid"}), 1, "cannot read the MIDI file "},
        {"a MIDI file of more than 8 MB", {{"in.mid", Bytes ((8u << 20) + 1, '\0')}}, with ({"--midi", "in.mid"}), 1, "cannot read the MIDI file "},
        {"a MIDI tempo of 60000000 bpm", {{"in.mid", tempoOfOneMicrosecond}}, with ({"--midi", "in.mid"}), 1, "the MIDI file "},
        {"samples cut short", {{"in.wav", riff (chunk ("fmt ", toneFormat()) + chunk ("data", tone)).substr (0, 5000)}},
         with ({"--in", "in.wav"}), 1, unreadable},
        {"a MIDI division of 0", {{"in.mid", midiFile (0, 960)}}, with ({"--midi", "in.mid"}), 1, "cannot read the MIDI file "},
        {"a MIDI header of 5 bytes", {{"in.mid", midiFile (960, 960, 5)}}, with ({"--midi", "in.mid"}), 1, "cannot read the MIDI file "},
        {"SMPTE time without ticks", {{"in.mid", midiFile (0xe700, 960)}}, with ({"--midi", "in.mid"}), 1, "cannot read the MIDI file "},
        {"a note held two hours", {{"in.mid", midiFile (960, 2 * 7200 * 960)}}, with ({"--midi", "in.mid"}), 1, "the render is too long: "},
        {"an output that is a folder", {{"dir/", ""}, {"dir/keep", "kept"}}, {"render", "--out", "dir"}, 1, "cannot write "},
        {"an output path ending in a separator", {}, {"render", "--out", "newdir/"}, 1, "cannot write "},
        {"the MIDI output over a folder", {{"dir/", ""}}, {"render", "--midi-out", "dir"}, 1, "cannot write "},
        {"a preset path ending in a separator", {}, {"save", "--out", "newdir/"}, 1, "cannot write "},
        {"a preset over a folder", {{"p.tormivex2preset/", ""}}, {"save", "--out", "p"}, 1, "cannot write "},
        {"a saved preset path ending in a separator", {}, with ({"--save-preset", "newdir/"}), 1, "cannot write "},
        {"an output over the audio input", {{"x.wav", riff (chunk ("fmt ", toneFormat()) + chunk ("data", tone))}},
         {"render", "--in", "x.wav", "--out", "x.wav"}, 1, "cannot write "},
        {"a MIDI output over the MIDI input", {{"in.mid", midiFile (960, 960)}}, with ({"--midi", "in.mid", "--midi-out", "in.mid"}), 1, "cannot write "},
        {"the WAV output over the MIDI input", {{"x.wav", midiFile (960, 960)}}, with ({"--midi", "x.wav"}), 1, "cannot write "},
        {"seconds of 1e309", {}, with ({"--seconds", "1e309"}), 2, "--seconds takes a number from "},
        {"a rate of -1e309", {}, with ({"--rate", "-1e309"}), 2, "--rate takes a number from "},
        {"an automation time of 1e309", {}, with ({"--automate", "inputGain=1e309:0"}), 2, "--automate inputGain: \"1e309:0\" is not SECONDS:VALUE"},
        {"a parameter value of 1e309", {}, with ({"--set", "inputGain=1e309"}), 2, "inputGain goes from "},
        {"an automation value of -1e309", {}, with ({"--automate", "inputGain=0:-1e309"}), 2, "--automate inputGain goes from "},
    };
    // clang-format on

    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        // The earlier output is written before the case's own files, because some cases use x.wav
        // as their input and must be able to replace it.
        ASSERT_TRUE (folder.file ("x.wav").replaceWithText (oldOutput));
        for (const auto& [name, bytes] : c.files)
        {
            // ASSERT stops the whole test here, as a case whose files are not in place would fail
            // or pass for another reason.
            if (name.back() == '/')
                ASSERT_TRUE (folder.file (name).createDirectory().wasOk());
            else
                ASSERT_TRUE (folder.file (name).replaceWithData (bytes.data(), bytes.size()));
        }
        // Taken after the case's files are written and right before the run, so a difference
        // afterwards comes from the program.
        const auto before = contentsOf (folder.get());

        const auto result = runIn (folder, c.arguments);
        EXPECT_EQ (result.exitCode, c.exitCode) << c.what << ": " << result.err;
        // A search backwards from position 0 can match at the start alone, so this asks whether
        // the text begins with the message. The rest, such as paths and numbers, is left to the
        // next test.
        EXPECT_EQ (result.err.rfind ("error: " + c.messageStart, 0), 0u) << c.what << ": " << result.err;
        EXPECT_EQ (result.out, "") << c.what;
        EXPECT_TRUE (contentsOf (folder.get()) == before) << c.what;
    }
}

// Checks whole messages, where the test above checks their beginnings, and then shows that the
// options which a message offers as a way out do work. All runs share one folder, and x.wav is
// their output.
TEST (CommandLineBadInput, MessagesNameTheFileAndWhatIsWrong)
{
    qs::test::ScratchFolder folder;
    const auto tone = toneData();
    // Returns the absolute path, because the messages name files that way although the arguments
    // are relative.
    const auto write = [&folder] (const char* name, const Bytes& bytes)
    {
        EXPECT_TRUE (folder.file (name).replaceWithData (bytes.data(), bytes.size()));
        return folder.file (name).getFullPathName().toStdString();
    };
    const auto slow =
        write ("slow.wav", riff (chunk ("fmt ", format (1, 1, 7999, 16)) + chunk ("data", tone)));
    // The third argument is the size that the chunk claims in place of its real one. 0xfffffff0 is
    // the 4294967280 of the message, and the body is empty.
    const auto junk =
        write ("junk.wav", riff (chunk ("JUNK", "", 0xfffffff0u) + chunk ("fmt ", toneFormat())));
    // 2 * 7200 * 960 ticks at 960 to the beat are 14400 beats. The file sets no tempo, so MIDI's
    // default of 120 bpm holds, each beat lasts half a second and the note ends after 7200 s.
    const auto long_ = write ("long.mid", midiFile (960, 2 * 7200 * 960));
    const auto wide = write ("wide.wav", riff (chunk ("fmt ", le16 (1) + le16 (1) + le32 (48000) +
                                                                  le32 (192000) + le16 (4) + le16 (16)) +
                                               chunk ("data", tone)));
    const auto flac = flacTone();
    const auto cut = write ("cut.flac", flac.substr (0, flac.size() / 2));
    write ("whole.flac", flac);
    const auto fast = write ("fast.mid", midiTrackFile (Bytes ("\x00\xff\x51\x03\x00\x00\x01", 7)));
    // 8 << 20 is 8388608, the largest size accepted, so this file is one byte too long.
    const auto big = write ("big.mid", Bytes ((8u << 20) + 1, '\0'));
    const auto twelve = write ("twelve.aiff", aiff (1, 12, toneSamples, tone));
    const auto eight = write ("eight.flac", flacToneWithHeaderBits (8));
    // The file header takes 14 bytes and the track's header 8, so the event's time is at byte 22,
    // counted from 0, and its status at byte 23, where the message puts the damage. Past the
    // length field lie 4 bytes of text, 9 of the note and 4 that midiTrackFile adds, the 17 that
    // the message counts.
    const auto meta = write ("meta.mid", afterDamage (Bytes ("\x00\xff\x01\xff\xff\xff\x7f", 7) + "text"));
    // The event's time is again at byte 22. Byte 23 is a data byte where a status is due, and as
    // the first event of the track it has no earlier status to take over.
    const auto running = write ("running.mid", afterDamage (Bytes ("\x00\x3c\x64", 3)));

    struct Case
    {
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--in", "slow.wav"},
         "error: the audio file " + slow +
             " has a sample rate of 7999 Hz; renders run at 8000 to 768000 Hz\n"},
        {{"--in", "junk.wav"},
         "error: cannot read the audio file " + junk +
             ": its \"JUNK\" chunk claims 4294967280 bytes, more than "
             "the file holds\n"},
        {{"--midi", "long.mid"},
         "error: the render is too long: the MIDI file " + long_ +
             " lasts 7200.0 s, more than 3600 s; --seconds sets the length\n"},
        {{"--in", "wide.wav"},
         "error: cannot read the audio file " + wide +
             ": its format chunk gives frames of 4 bytes, but its channels and bits make 2\n"},
        {{"--midi", "fast.mid"},
         "error: the MIDI file " + fast +
             " sets a tempo of 60000000 bpm, outside 1 to 999; --bpm sets the tempo\n"},
        {{"--midi", "big.mid"},
         "error: cannot read the MIDI file " + big + ": it has 8388609 bytes, more than 8388608\n"},
        {{"--in", "twelve.aiff"},
         "error: cannot read the audio file " + twelve +
             ": its samples (12 bits) are of a kind it cannot read\n"},
        {{"--in", "eight.flac"},
         "error: cannot read the audio file " + eight +
             ": its frames hold samples of 16 bits, but its header gives 8\n"},
        {{"--midi", "meta.mid"},
         "error: cannot read the MIDI file " + meta +
             ": its track 1 is damaged at byte 23: a meta event claims 268435455 bytes, more than the 17 "
             "left in the track\n"},
        {{"--midi", "running.mid"},
         "error: cannot read the MIDI file " + running +
             ": its track 1 is damaged at byte 23: an event has no status byte and none comes before it\n"},
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        // The render arguments go in front of the row's options, since the command name has to
        // come first.
        arguments.insert (arguments.begin(), {"render", "--out", "x.wav"});
        EXPECT_EQ (runIn (folder, arguments).err, c.err);
    }

    // The FLAC decoder's complaint reaches the user; the whole file renders.
    const auto whole = runIn (folder, {"render", "--in", "whole.flac", "--tail", "0", "--out", "x.wav"});
    EXPECT_EQ (whole.exitCode, 0) << whole.err;
    // With "--tail 0" the output is as long as the input, so 48000 samples show that the decoder
    // reached the end of the stream.
    EXPECT_EQ (qs::test::readWav (folder.file ("x.wav")).samples.getNumSamples(), 48000);
    const auto broken = runIn (folder, {"render", "--in", "cut.flac", "--out", "x.wav"}).err;
    // The start and the end of the message are checked separately. How many samples the decoder
    // got before the cut stands between them and is left open.
    EXPECT_EQ (broken.rfind ("error: cannot read the audio file " + cut + ": its FLAC stream ", 0), 0u)
        << broken;
    EXPECT_NE (broken.find (" of 48000 samples\n"), std::string::npos) << broken;

    // "--bpm" sets the tempo of a file whose own is out of range.
    EXPECT_EQ (runIn (folder, {"render", "--midi", "fast.mid", "--bpm", "120", "--out", "x.wav"}).exitCode,
               0);

    // "--seconds" sets the length: the long file plays its first second.
    const auto shortened =
        runIn (folder, {"render", "--midi", "long.mid", "--seconds", "1", "--out", "x.wav"});
    EXPECT_EQ (shortened.exitCode, 0) << shortened.err;
    // One second at the default rate of 48000 Hz.
    EXPECT_EQ (qs::test::readWav (folder.file ("x.wav")).samples.getNumSamples(), 48000);
}

// The preset refers to its impulse response by path. Each row changes what lies at that path after
// the preset was saved, and the run must then warn, go on and still succeed.
TEST (CommandLineBadInput, APresetsImpulseResponseThatCannotBeUsedIsNamedAndTheRenderGoesOn)
{
    qs::test::ScratchFolder folder;
    const auto ir = folder.file ("ir.wav");
    // A single sample of 1 is the smallest impulse response, enough for the processor to load the
    // file and keep its path in the preset.
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);
    ASSERT_TRUE (qs::test::writeWav (ir, impulse, 48000.0, 24));
    {
        // The braces end the processor's life before the runs, so what the program knows of the
        // impulse response comes from the preset file.
        QsEffectAudioProcessor processor;
        ASSERT_TRUE (processor.dspChain.irLoader.loadIrFile (ir.getFullPathName()).wasOk());
        juce::MemoryBlock preset;
        ASSERT_TRUE (processor.savePresetData (preset));
        ASSERT_TRUE (folder.file ("p.tormivex2preset").replaceWithData (preset.getData(), preset.getSize()));
    }
    const auto preset = folder.file ("p.tormivex2preset").getFullPathName().toStdString();
    // The start that all three warnings share. The rows add the reason, and the comparison adds
    // the ending.
    const auto warning = "warning: the preset " + preset + ": its impulse response is not loaded: ";

    struct Case
    {
        const char* what;
        std::optional<Bytes> file; // none: the file is gone
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a missing file", std::nullopt,
         "No impulse-response file at \"" + ir.getFullPathName().toStdString() + "\""},
        {"a header of 5000 channels", qs::test::wavWithHeader (5000, 16, 64),
         "\"ir.wav\" cannot be read: it has 5000 channels, more than 1024"},
        {"no audio file", Bytes ("not audio"), "\"ir.wav\" is not an audio file that can be read"},
    };
    for (const auto& c : cases)
    {
        // Rows with bytes write the file anew, whether or not the row before deleted it, so no row
        // depends on what another left behind.
        if (c.file.has_value())
            ASSERT_TRUE (ir.replaceWithData (c.file->data(), c.file->size()));
        else
            ASSERT_TRUE (ir.deleteFile());
        qs::test::ProgramRun run;
        run.arguments = cli ({"render", "--preset", preset, "--seconds", "0.1", "--tail", "0", "--count", "2",
                              "--out", "x.wav"});
        run.workingDirectory = folder.get().getFullPathName().toStdString();
        run.timeoutMs = 60000; // a guard against the hang a wide header once caused
        const auto result = qs::test::runProgram (run);
        EXPECT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        // Said once for the two runs of the count.
        EXPECT_EQ (result.err, warning + c.reason + "; the render goes on without it\n") << c.what;
        // The second file of the count shows that the warning stopped neither run: 0.1 s at 48000
        // Hz without a tail is 4800 samples.
        EXPECT_EQ (qs::test::readWav (folder.file ("x_002.wav")).samples.getNumSamples(), 4800) << c.what;
    }
}

// One preset is saved, and each row then puts its own text in the place of the value of mix. Text
// that is no number must give a note and leave the exit code at 0; a number must pass without a
// word.
TEST (CommandLineBadInput, APresetValueThatIsNotANumberIsNamedOnce)
{
    qs::test::ScratchFolder folder;
    juce::MemoryBlock preset;
    {
        QsEffectAudioProcessor processor;
        processor.parameters.getParameter ("mix")->setValueNotifyingHost (0.0f);
        ASSERT_TRUE (processor.savePresetData (preset));
    }
    struct Case
    {
        const char* value;
        const char* note; // empty: read as before, nothing said
    };
    const std::vector<Case> cases = {
        {"abc", "its value \"abc\" for mix is not a number, so mix keeps its default"},
        {"0.0", ""},
    };
    for (const auto& c : cases)
    {
        const auto framed = qs::test::withParamValue (preset, "mix", c.value);
        // Stops the test if the edit gave no preset, because the program would then complain about
        // the file and not about the value.
        ASSERT_FALSE (framed.isEmpty());
        const auto file = folder.file ("p.tormivex2preset");
        ASSERT_TRUE (file.replaceWithData (framed.getData(), framed.getSize()));
        const auto path = file.getFullPathName().toStdString();
        const auto result = runIn (folder, {"render", "--preset", path, "--seconds", "0.1", "--tail", "0",
                                            "--count", "2", "--out", "x.wav"});
        EXPECT_EQ (result.exitCode, 0) << c.value << ": " << result.err;
        // Said once for the two runs of the count.
        EXPECT_EQ (result.err,
                   *c.note == 0 ? std::string() : "note: the preset " + path + ": " + c.note + "\n")
            << c.value;
    }
}

// Unusual layouts that the WAV format allows must be read to the last sample and at the right
// level, not just accepted.
TEST (CommandLineBadInput, LegalWavLayoutsAreReadWhole)
{
    const auto tone = toneData();
    // An empty chunk is an identifier and a size, 8 bytes in all, so 200000 of them put 1.6 MB of
    // headers between the format and the data. A reader that goes one call deeper for each chunk,
    // or starts over each time, would show it here.
    Bytes emptyChunks;
    for (int i = 0; i < 200000; ++i)
        emptyChunks += chunk ("free", "");

    struct Case
    {
        const char* what;
        Bytes file;
    };
    // A RIFF chunk of odd length is followed by a pad byte that its size does not count. The 3
    // bytes of "odd" test this: a reader that forgets the pad looks for the next identifier one
    // byte too early and misses the data. The longer format chunk has two more bytes after the
    // fields that the reader needs, which it has to step over.
    const std::vector<Case> cases = {
        {"data before the format", riff (chunk ("data", tone) + chunk ("fmt ", toneFormat()))},
        {"200000 empty chunks before the data",
         riff (chunk ("fmt ", toneFormat()) + emptyChunks + chunk ("data", tone))},
        {"an odd chunk with its pad byte",
         riff (chunk ("fmt ", toneFormat()) + chunk ("note", "odd") + chunk ("data", tone))},
        {"a longer format chunk", riff (chunk ("fmt ", toneFormat() + le16 (0)) + chunk ("data", tone))},
    };
    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        ASSERT_TRUE (folder.file ("in.wav").replaceWithData (c.file.data(), c.file.size()));
        const auto result =
            runIn (folder, {"render", "--in", "in.wav", "--tail", "0", "--bits", "32", "--out", "y.wav"});
        ASSERT_EQ (result.exitCode, 0) << c.what << ": " << result.err;

        const auto wav = qs::test::readWav (folder.file ("y.wav"));
        // ASSERT and not EXPECT, because the level check below reads the samples by toneSamples
        // and needs that many to be there.
        ASSERT_EQ (wav.samples.getNumSamples(), toneSamples) << c.what;
        // The tone comes through at its level: the last quarter is past any start-up of the chain.
        EXPECT_NEAR (wav.samples.getMagnitude (0, toneSamples * 3 / 4, toneSamples / 4), 0.5f, 0.05f)
            << c.what;
    }
}

// Covers other containers and the finer points of MIDI files. Each has to be accepted without a
// word on standard error; the audio ones are also checked for their level.
TEST (CommandLineBadInput, LegalAudioAndMidiLayoutsAreAccepted)
{
    // AIFF-C of 32-bit floats: the tone at half scale.
    Bytes floats;
    for (int i = 0; i < toneSamples; ++i)
    {
        const auto value = 0.5f * std::sin (0.05f * static_cast<float> (i));
        juce::uint32 bits = 0;
        // Copies the bits of the float into an integer, which be32 can then write with the highest
        // byte first, the order in which AIFF stores its numbers. Reading the float through an
        // integer pointer would be undefined.
        std::memcpy (&bits, &value, sizeof (bits));
        floats += be32 (bits);
    }
    // The fields stand in the order that AIFF-C requires: channels, frames, bits, the sample rate
    // as a 10-byte float, the kind of samples and an empty name. The explicit length of 10 keeps
    // the zeros at the end of the rate.
    const auto common = be16 (1) + be32 (toneSamples) + be16 (32) +
                        Bytes ("\x40\x0e\xbb\x80\0\0\0\0\0\0", 10) + "fl32" + Bytes (2, '\0');
    // The two zeros are the offset and the block size that come before the samples in this chunk,
    // so the chunk is 8 bytes longer than the samples.
    const auto sound = be32 (0) + be32 (0) + floats;
    const auto chunks = "FVER" + be32 (4) + be32 (0xa2805140) + "COMM" +
                        be32 (static_cast<juce::uint32> (common.size())) + common + "SSND" +
                        be32 (static_cast<juce::uint32> (sound.size())) + sound;
    // The size after "FORM" counts the 4 bytes of "AIFC" and all the chunks, but not itself or the
    // word "FORM".
    const auto aiffc = "FORM" + be32 (static_cast<juce::uint32> (4 + chunks.size())) + "AIFC" + chunks;

    const auto note = Bytes ("\x00\x90\x3c\x64\x83\x60\x80\x3c\x00", 9);
    // The length is taken from the events, so a row can append bytes after the end of the track
    // and they still lie within the track's claimed length.
    const auto track = [] (const Bytes& events)
    { return "MTrk" + be32 (static_cast<juce::uint32> (events.size())) + events; };
    // The 6 is the size of the three 16-bit numbers that follow: the format, the number of tracks
    // and the division.
    const auto header = [] (int tracks, int division)
    { return "MThd" + be32 (6) + be16 (1) + be16 (tracks) + be16 (division); };
    const auto endOfTrack = Bytes ("\x00\xff\x2f\x00", 4);

    struct Case
    {
        const char* what;
        const char* name;
        Bytes file;
    };
    // For SMPTE time the high byte of the division is the negative frame rate: 0xe7 is -25 as a
    // signed byte, and 25 frames of 40 ticks make 1000 ticks a second. In the running status row
    // the last event has no status byte and takes that of the first note, although a text event
    // lies between them.
    const std::vector<Case> cases = {
        {"AIFF-C of 32-bit floats", "in.aiff", aiffc},
        {"FLAC of 24 bits", "in.flac", flacTone (24)},
        {"running status across a meta event", "in.mid",
         midiTrackFile (Bytes ("\x00\x90\x3c\x64\x00\xff\x01\x01x\x83\x60\x3c\x00", 13))},
        {"a tempo track and a note track", "in.mid",
         header (2, 960) + track (Bytes ("\x00\xff\x51\x03\x07\xa1\x20", 7) + endOfTrack) +
             track (note + endOfTrack)},
        {"SMPTE timing, 25 frames of 40 ticks", "in.mid",
         header (1, (0xe7 << 8) | 40) +
             track (Bytes ("\x00\x90\x3c\x64\x81\x00\x80\x3c\x00", 9) + endOfTrack)},
        {"padding after the end of the track", "in.mid",
         header (1, 960) + track (note + endOfTrack + Bytes ("\xff\xff\xff\xff\x00", 5))},
    };
    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        ASSERT_TRUE (folder.file (c.name).replaceWithData (c.file.data(), c.file.size())) << c.what;
        // The extension chooses the option, so a row needs no field of its own for the kind of
        // file.
        const auto midi = juce::String (c.name).endsWith (".mid");
        const auto result = runIn (folder, {"render", midi ? "--midi" : "--in", c.name, "--tail", "0",
                                            "--bits", "32", "--out", "y.wav"});
        ASSERT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        EXPECT_EQ (result.err, "") << c.what;
        // The MIDI rows play notes and not the known tone, so they have no level to compare with.
        if (midi)
            continue;
        // The tone comes through at its level: the last quarter is past any start-up of the chain.
        const auto wav = qs::test::readWav (folder.file ("y.wav"));
        // The length comes from the output, as the rows take their audio from different sources.
        const auto length = wav.samples.getNumSamples();
        EXPECT_NEAR (wav.samples.getMagnitude (0, length * 3 / 4, length / 4), 0.5f, 0.05f) << c.what;
    }
}

// Goes through two containers, three depths and six channel counts, 36 runs in all. The five
// counts up to 300 must render, and 4097 must be refused with nothing written.
TEST (CommandLineBadInput, ChannelCountsInHeadersRenderStereoOrAreRefused)
{
    // The output is the processor's stereo at every depth, whatever the input claims; a header
    // that claims more than 1024 channels is refused (the framework's readers need a whole frame in
    // 5760 bytes and never finish with more).
    constexpr int frames = 64;
    for (const juce::String kind : {"wav", "aiff"})
        for (const int bits : {16, 24, 32})
            for (const int channels : {2, 3, 255, 256, 300, 4097})
            {
                const auto what =
                    kind + ", " + juce::String (bits) + " bits, " + juce::String (channels) + " channels";
                // The data is as long as the header says, so a refusal is about the number of
                // channels and not about missing samples. The largest, 64 frames of 4097 channels
                // at 32 bits, has 1048832 bytes.
                Bytes samples (static_cast<size_t> (frames * channels * bits / 8), '\0');
                // Samples are 2, 3 or 4 bytes long, and 7 shares no factor with these, so the
                // marked bytes fall on each byte position of a sample in turn.
                for (size_t i = 0; i < samples.size(); i += 7)
                    samples[i] = static_cast<char> (i);
                const auto file =
                    kind == "wav"
                        ? riff (chunk ("fmt ", format (1, channels, 48000, bits)) + chunk ("data", samples))
                        : aiff (channels, bits, frames, samples);
                qs::test::ScratchFolder folder;
                const auto input = folder.file ("in." + kind);
                ASSERT_TRUE (input.replaceWithData (file.data(), file.size()));

                qs::test::ProgramRun run;
                run.arguments = cli ({"render", "--in", ("in." + kind).toStdString(), "--tail", "0", "--bits",
                                      std::to_string (bits), "--out", "y.wav"});
                run.workingDirectory = folder.get().getFullPathName().toStdString();
                run.timeoutMs = 60000;
                const auto result = qs::test::runProgram (run);
                if (channels <= 1024)
                {
                    ASSERT_EQ (result.exitCode, 0) << what << ": " << result.err;
                    const auto wav = qs::test::readWav (folder.file ("y.wav"));
                    EXPECT_EQ (wav.samples.getNumChannels(), 2) << what;
                    EXPECT_EQ (wav.samples.getNumSamples(), frames) << what;
                    EXPECT_EQ (wav.bitsPerSample, bits) << what;
                }
                else
                {
                    EXPECT_EQ (result.exitCode, 1) << what;
                    // The text can hold 4097 as a constant because it is the one count in the list
                    // above 1024. A new count beyond that limit would need it built from channels.
                    EXPECT_EQ (result.err, "error: cannot read the audio file " +
                                               input.getFullPathName().toStdString() +
                                               ": it has 4097 channels, more than 1024\n")
                        << what;
                    EXPECT_FALSE (folder.file ("y.wav").exists()) << what;
                }
            }
}

// Checks the number of events that the program reports, so the speed is not gained by dropping
// notes.
TEST (CommandLineBadInput, DenseMidiFilesAreReadInTime)
{
    // 100000 notes struck at one instant: once the framework took 50 s to pair them. Every note
    // struck again while it sounds gets a note-off first.
    struct Case
    {
        const char* what;
        Bytes file;
        int events;
    };
    // A note has to be ended first if the same note on the same channel still sounds. With 128
    // notes on 16 channels, 2048 strikes are the first of their kind and the other 97952 bring a
    // note-off, which makes 197952 events. With one note on 16 channels, 16 strikes are first and
    // 99984 bring one, which makes 199984.
    const std::vector<Case> cases = {
        {"over 128 notes and 16 channels", notesAtOnce (100000, 128), 100000 + (100000 - 2048)},
        {"all on one note", notesAtOnce (100000, 1), 100000 + 99999 - 15},
    };
    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        ASSERT_TRUE (folder.file ("in.mid").replaceWithData (c.file.data(), c.file.size()));
        qs::test::ProgramRun run;
        run.arguments = cli ({"render", "--midi", "in.mid", "--seconds", "0.05", "--json", "--out", "x.wav"});
        run.workingDirectory = folder.get().getFullPathName().toStdString();
        run.timeoutMs = 30000; // a guard against a hang, not a measure of speed
        const auto result = qs::test::runProgram (run);
        ASSERT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        // Parsing the whole of standard output also requires that "--json" prints nothing but the
        // JSON.
        EXPECT_EQ (static_cast<int> (juce::JSON::parse (result.out)["midiEventsIn"]), c.events) << c.what;
    }
}

// Device files, FIFOs, symbolic links and address-space limits are Linux facilities.
#if !defined(_WIN32)
TEST (CommandLineBadInput, DevicesAndPipesAreWrittenInPlace)
{
    qs::test::ScratchFolder folder;
    const auto null =
        runIn (folder, {"render", "--seconds", "0.1", "--out", "/dev/null", "--midi-out", "/dev/null"});
    EXPECT_EQ (null.exitCode, 0) << null.err;
    struct stat info
    {
    };
    // Asks the system again after the run: a program that writes a new file and renames it over
    // the target would have put a regular file in the device's place.
    ASSERT_EQ (stat ("/dev/null", &info), 0);
    EXPECT_TRUE (S_ISCHR (info.st_mode));

    const auto pipePath = folder.file ("pipe").getFullPathName().toStdString();
    ASSERT_EQ (mkfifo (pipePath.c_str(), 0600), 0);
    juce::MemoryBlock received;
    // Opening a FIFO for reading waits until someone opens it for writing, so the reader needs a
    // thread of its own and starts before the program. The loop ends when read returns 0, after
    // the last writer has closed its end.
    std::thread reader (
        [&]
        {
            const auto fd = open (pipePath.c_str(), O_RDONLY);
            char buffer[4096];
            for (ssize_t n; (n = read (fd, buffer, sizeof (buffer))) > 0;)
                received.append (buffer, static_cast<size_t> (n));
            close (fd);
        });
    const auto piped = runIn (folder, {"render", "--seconds", "0.1", "--bits", "16", "--out", "pipe"});
    // A program that never opened the pipe must not leave the reader waiting.
    if (const auto fd = open (pipePath.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
        close (fd);
    // The thread fills received without a lock, so the join has to come before the comparison
    // below.
    reader.join();
    EXPECT_EQ (piped.exitCode, 0) << piped.err;
    ASSERT_EQ (stat (pipePath.c_str(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));

    // What went down the pipe is the file a regular path gets, header and all.
    const auto file = runIn (folder, {"render", "--seconds", "0.1", "--bits", "16", "--out", "file.wav"});
    ASSERT_EQ (file.exitCode, 0) << file.err;
    juce::MemoryBlock written;
    ASSERT_TRUE (folder.file ("file.wav").loadFileAsData (written));
    // A pipe cannot be wound back to correct the header. Equal bytes therefore mean that the
    // header went out with its final sizes before the samples.
    EXPECT_TRUE (received == written) << received.getSize() << " bytes, not " << written.getSize();
    EXPECT_EQ (qs::test::readWav (folder.file ("file.wav")).samples.getNumSamples(), 4800);

    // Standard output as a pipe: the file, then the report.
    qs::test::ProgramRun toStdout;
    toStdout.arguments = cli ({"render", "--seconds", "0.1", "--bits", "16", "--out", "/dev/stdout"});
    toStdout.stdoutToPipe = true;
    const auto streamed = qs::test::runProgram (toStdout);
    EXPECT_EQ (streamed.exitCode, 0) << streamed.err;
    // Built with an explicit size, since the WAV data contains zero bytes that would end a C
    // string.
    const std::string expected (static_cast<const char*> (written.getData()), written.getSize());
    EXPECT_TRUE (streamed.out.substr (0, expected.size()) == expected) << streamed.out.size() << " bytes";
    // The report follows directly after the last byte of the WAV, so the rest of the output has to
    // begin with it.
    EXPECT_EQ (streamed.out.substr (expected.size()).rfind ("rendered 0.100 s at 48000 Hz", 0), 0u);
}

// The link has to stay a link and its target has to receive the render, both where the target
// exists and where the run must create it.
TEST (CommandLineBadInput, SymbolicLinksAreWrittenThroughToTheirTarget)
{
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("old.wav").replaceWithText ("an earlier render"));
    ASSERT_EQ (symlink ("old.wav", folder.file ("link.wav").getFullPathName().toRawUTF8()), 0);
    // A relative target is resolved from the folder of the link. The link can be made before the
    // folder "sub" and before the file, as the system does not check the target.
    ASSERT_EQ (symlink ("sub/new.wav", folder.file ("dangling.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (folder.file ("sub").createDirectory().wasOk());

    for (const auto& [link, target] :
         {std::pair{"link.wav", "old.wav"}, std::pair{"dangling.wav", "sub/new.wav"}})
    {
        const auto result = runIn (folder, {"render", "--seconds", "0.01", "--out", link});
        EXPECT_EQ (result.exitCode, 0) << result.err;
        EXPECT_TRUE (folder.file (link).isSymbolicLink()) << link;
        // 0.01 s at 48000 Hz is 480 samples, read through the target's own name and not through
        // the link.
        EXPECT_EQ (qs::test::readWav (folder.file (target)).samples.getNumSamples(), 480) << link;
    }
    // The four entries are old.wav, the two links and "sub", which holds new.wav alone. A
    // temporary file left beside a link or beside its target would raise one of the counts.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 4);
    EXPECT_EQ (folder.file ("sub").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (CommandLineBadInput, MemoryThatRunsOutEndsWithAnErrorNotAnAbort)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit";
#endif
    // Under a limit of 1 GB of address space: an hour's worth of buffers at a high rate, a WAV
    // whose chunk would make the framework's reader take 2 GB, and a preset of 2 GB.
    constexpr unsigned long long limit = 1ull << 30;
    const auto tone = toneData();
    // The chunk holds 60 bytes and claims close to 2 GB, so a reader that reserves what is claimed
    // goes past the limit, although the file itself is small.
    const auto hugeChunk = riff (chunk ("fmt ", toneFormat()) +
                                 chunk ("smpl", Bytes (60, '\0'), 0x7ffffff0u) + chunk ("data", tone));
    // The first case asks for 600 s at 768000 Hz, which is 460.8 million frames. At 4 bytes a
    // sample, one channel alone would take over 1.8 GB.
    const std::vector<std::vector<std::string>> cases = {
        {"render", "--rate", "768000", "--seconds", "600", "--out", "x.wav"},
        {"render", "--in", "huge.wav", "--out", "x.wav"},
        {"render", "--preset", "huge.tormivex2preset", "--out", "x.wav"},
    };
    for (const auto& arguments : cases)
    {
        qs::test::ScratchFolder folder;
        // Both large inputs are made for every case, whether it uses them or not, so the count of
        // 2 at the end holds for all three.
        ASSERT_TRUE (folder.file ("huge.wav").replaceWithData (hugeChunk.data(), hugeChunk.size()));
        const auto preset = folder.file ("huge.tormivex2preset");
        ASSERT_TRUE (preset.create().wasOk());
        // Extends the empty file to 2 GB without writing any data. The size is twice the limit on
        // the address space, so the preset cannot be held in memory as a whole.
        ASSERT_EQ (truncate (preset.getFullPathName().toRawUTF8(), 2ll << 30), 0);
        const auto result = runIn (folder, arguments, limit);
        // An abort would end the program by a signal. Exit code 1 with a message shows that the
        // failure was caught and reported.
        EXPECT_EQ (result.exitCode, 1) << arguments[1] << ": " << result.err;
        EXPECT_EQ (result.err.rfind ("error: ", 0), 0u) << result.err;
        // One line break means one message, so the failure is not reported again on its way out.
        EXPECT_EQ (std::count (result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_FALSE (folder.file ("x.wav").exists());
        EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
    }
}

// Both ways to save a preset are run with a limit on the file size. The old preset has to survive
// with its contents, which rules out writing straight over it.
TEST (CommandLineBadInput, PresetsOnAFullDiskFailAndLeaveTheOldFile)
{
    qs::test::ScratchFolder folder;
    ASSERT_EQ (runIn (folder, {"save", "--out", "probe"}).exitCode, 0);
    // The size comes from a real save, so the limit follows the preset when its format grows. Half
    // of it lets the write begin and then fail part of the way.
    const auto presetBytes = folder.file ("probe.tormivex2preset").getSize();
    // Makes sure that the half is more than 512 bytes, so the limit is neither 0 nor so small that
    // the first bytes already fail.
    ASSERT_GT (presetBytes, 1024);

    const std::vector<std::vector<std::string>> cases = {
        {"save", "--out", "p"},
        {"render", "--seconds", "0.01", "--save-preset", "p", "--out", "x.wav"},
    };
    for (const auto& arguments : cases)
    {
        const auto preset = folder.file ("p.tormivex2preset");
        // Written anew for each row, so the second one does not depend on what the first left.
        ASSERT_TRUE (preset.replaceWithText ("an earlier preset"));
        const auto before = contentsOf (folder.get());

        qs::test::ProgramRun run;
        run.arguments = cli (arguments);
        run.workingDirectory = folder.get().getFullPathName().toStdString();
        run.fileSizeBytes = static_cast<unsigned long long> (presetBytes / 2);
        const auto result = qs::test::runProgram (run);
        EXPECT_EQ (result.exitCode, 1) << arguments[0] << ": " << result.err;
        // The preset is named in both rows. The render also has a WAV to write, and the comparison
        // with the snapshot below requires that no x.wav is left after the failure.
        EXPECT_EQ (result.err, "error: cannot write " + preset.getFullPathName().toStdString() +
                                   ": the file is too large\n");
        EXPECT_EQ (result.out, "") << arguments[0];
        EXPECT_TRUE (contentsOf (folder.get()) == before) << arguments[0];
    }
}

// A leftover is recognised by the target's name and by a process number that no longer runs. Four
// files that differ in one of these points show which of them a render may remove.
TEST (CommandLineBadInput, ARenderRemovesWhatAKilledRenderLeftBesideItsTarget)
{
    // A process that is gone, whose number names a leftover.
    const auto child = fork();
    // The child leaves through _exit, which does not run the exit handlers or flush the output
    // buffers that it copied from the test process.
    if (child == 0)
        _exit (0);
    ASSERT_GT (child, 0);
    int status = 0;
    // Until it is waited for, a finished child still holds its process number and looks alive to a
    // check. The wait has to come before the render for the number to count as gone.
    ASSERT_EQ (waitpid (child, &status, 0), child);

    qs::test::ScratchFolder folder;
    // For the target x.wav and the process 1234 this gives ".x.wav.1234-7.part".
    const auto part = [] (const char* target, long pid)
    { return "." + juce::String (target) + "." + juce::String (pid) + "-7.part"; };
    const auto leftover = part ("x.wav", child);
    const auto running = part ("x.wav", getpid()); // a writer that still runs
    const auto otherTarget = part ("y.wav", child);
    for (const auto& name : {leftover, running, otherTarget, juce::String (".x.wav.part")})
        ASSERT_TRUE (folder.file (name).replaceWithText ("unfinished"));

    const auto result = runIn (folder, {"render", "--seconds", "0.01", "--out", "x.wav"});
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // Of the four files, this one alone has both the right target and a process that is gone. The
    // others stay: one belongs to a running process, one to another target, and one carries no
    // number to check.
    EXPECT_FALSE (folder.file (leftover).exists());
    EXPECT_TRUE (folder.file (running).exists());
    EXPECT_TRUE (folder.file (otherTarget).exists());
    EXPECT_TRUE (folder.file (".x.wav.part").exists());
    EXPECT_TRUE (folder.file ("x.wav").existsAsFile());
}
#endif
