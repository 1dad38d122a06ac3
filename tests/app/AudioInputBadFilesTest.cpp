// What a careless user may give as "--in" or "--midi": refused at once, with the file and the reason.
#include "dsp/modulation_space/IRLoader.h"
#include "processor/QsEffectAudioProcessor.h"
#include "support/AudioHeaders.h"
#include "support/ProgramRunner.h"
#include "support/ReadBudget.h"
#include "support/SpecialFiles.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <functional>

#if !defined(_WIN32)
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using namespace qs::test::audio_bytes;

namespace
{
// Puts "--cli render" in front of the given arguments and runs the program inside the scratch
// folder, so tests pass bare file names: {"--in", "in.wav"} becomes "--cli render --in in.wav".
// The caller gets the exit code and the captured output to judge.
qs::test::ProgramResult renderIn (const qs::test::ScratchFolder& folder, std::vector<std::string> arguments)
{
    qs::test::ProgramRun run;
    arguments.insert (arguments.begin(), {"--cli", "render"});
    run.arguments = std::move (arguments);
    run.workingDirectory = folder.get().getFullPathName().toStdString();
    run.timeoutMs = 30000; // a read stuck on a pipe is killed here instead of hanging the test
    return qs::test::runProgram (run);
}

// Grows the file by a hole of that many bytes, which reads as zeros and takes no room on the disk.
bool addHole (const juce::File& file, juce::int64 bytes)
{
    // The stream opens an existing file without emptying it. Seeking to size + bytes - 1 and
    // writing one zero there makes the file exactly that many bytes longer: 42 bytes and a hole of
    // 100 put the zero at offset 141 and give 142 bytes. The count must be at least 1.
    juce::FileOutputStream out (file);
    return out.openedOk() && out.setPosition (file.getSize() + bytes - 1) && out.writeByte (0);
}

// One damaged input for expectRefusals. The name matters as much as the content, since some
// refusals depend on the extension.
struct BadFile
{
    const char* what;
    const char* name;
    std::optional<Bytes> bytes; // none: no file there
    // The text after the path in the error message, without the line break; it is compared
    // exactly.
    std::string reason;
};

// Each file given to the option must fail with "cannot read the <kind> file <path>: <reason>".
void expectRefusals (const char* option, const char* kind, const std::vector<BadFile>& cases)
{
    for (const auto& c : cases)
    {
        // A new folder for each case, so neither an input nor an x.wav from the case before can
        // affect this one.
        qs::test::ScratchFolder folder;
        const auto file = folder.file (c.name);
        // An empty block would remove the file instead.
        if (c.bytes.has_value())
        {
            // Needs an assertion: if the input could not be written, the program would report a
            // missing file and the mismatch would point at the wrong cause.
            ASSERT_TRUE (c.bytes->empty() ? file.create().wasOk()
                                          : file.replaceWithData (c.bytes->data(), c.bytes->size()))
                << c.what;
        }
        const auto result = renderIn (folder, {option, c.name, "--seconds", "0.1", "--out", "x.wav"});
        EXPECT_EQ (result.exitCode, 1) << c.what << ": " << result.err;
        // The whole error output is compared, so an additional warning or a second message fails
        // the case as well.
        EXPECT_EQ (result.err, "error: cannot read the " + std::string (kind) + " file " +
                                   file.getFullPathName().toStdString() + ": " + c.reason + "\n")
            << c.what;
        // A refused input must not leave an output file behind, not even an empty one.
        EXPECT_FALSE (folder.file ("x.wav").exists()) << c.what;
    }
}

// Builds the 14-byte header chunk: four letters, a length of 6 and three 16-bit fields. The values
// are written as given, so tests can ask for combinations that are not valid, such as type 0 with
// two tracks.
Bytes midiHeader (int type, int tracks, int division)
{
    return "MThd" + be32 (6) + be16 (type) + be16 (tracks) + be16 (division);
}

// The length is taken from the events, so it is right by construction; a test that needs a wrong
// one writes "MTrk" and the length by hand. No end-of-track event is added here, callers append
// it.
Bytes midiTrack (const Bytes& events)
{
    return "MTrk" + be32 (static_cast<juce::uint32> (events.size())) + events;
}

// Delta time 0 followed by the meta event ff 2f 00. The length of 4 has to be given, because the
// text begins with a zero byte and would otherwise be taken as empty.
const Bytes endOfTrack ("\x00\xff\x2f\x00", 4);
} // namespace

TEST (AudioInputBadFiles, DamagedAudioFilesAreRefusedWithWhatIsWrong)
{
    const auto tone = toneData();
    const auto flac = flacTone();
    // Content and name are varied separately: the same FLAC bytes are whole under one name and
    // refused under another, and an empty file gets the same reason under .wav and .aiff. The
    // offset 0xfffffff0 is 4294967280 in the message, which shows that it is read as unsigned. The
    // offset of 20000 comes with 20000 more bytes in the file, so it stays inside the file and it
    // is the chunk's end that it passes.
    const std::vector<BadFile> cases = {
        {"a missing file", "in.wav", std::nullopt, "it does not exist"},
        {"an empty file", "in.wav", Bytes(), "it is empty"},
        {"text", "in.wav", Bytes ("not audio at all"), "it is not a WAV, AIFF, FLAC or Ogg Vorbis file"},
        {"a WAV header cut after 4 bytes", "in.wav", Bytes ("RIFF"),
         "it is not a WAV, AIFF, FLAC or Ogg Vorbis file"},
        {"an AIFF header without chunks", "in.aiff", "FORM" + be32 (4) + "AIFF",
         "its AIFF header cannot be read"},
        {"an empty AIFF file", "in.aiff", Bytes(), "it is empty"},
        {"a FLAC signature alone", "in.flac", Bytes ("fLaC"), "its FLAC header cannot be read"},
        {"a FLAC file cut inside its header", "in.flac", flac.substr (0, 20),
         "its FLAC header cannot be read"},
        {"an Ogg page header alone", "in.ogg", Bytes ("OggS") + Bytes (40, '\0'),
         "its Ogg Vorbis header cannot be read"},
        {"FLAC named as WAV", "in.wav", flac, "it holds FLAC audio, but its name does not end in .flac"},
        {"AIFF of an unknown name", "in.snd", aiff (1, 16, toneSamples, tone),
         "it holds AIFF audio, but its name does not end in .aiff or .aif"},
        {"an AIFF data offset 4 GB past the file", "in.aiff", aiffWithSoundOffset (0xfffffff0u),
         "its sound data offset of 4294967280 bytes points past the end of the file"},
        {"an AIFF data offset past its chunk", "in.aiff", aiffWithSoundOffset (20000) + Bytes (20000, '\0'),
         "its sound data offset of 20000 bytes points past the end of its sound chunk"},
        {"AIFF-C in \u00b5-law", "in.aiff", aifc ("ulaw"),
         "its AIFF-C compression \u00b5-law (ulaw) is not supported"},
        {"AIFF-C in A-law", "in.aiff", aifc ("alaw"), "its AIFF-C compression A-law (alaw) is not supported"},
        {"AIFF-C in 64-bit floats", "in.aiff", aifc ("fl64"),
         "its AIFF-C compression 64-bit float (fl64) is not supported"},
        {"AIFF-C in a compression of no known name", "in.aiff", aifc ("XyZ9"),
         "its AIFF-C compression (XyZ9) is not supported"},
    };
    expectRefusals ("--in", "audio", cases);
}

TEST (AudioInputBadFiles, DamagedMidiFilesAreRefusedWithWhatIsWrong)
{
    // Note on for key 60 at time 0, then note off after 83 60, a variable-length 3 * 128 + 96 =
    // 480 ticks. These are 9 bytes; the length is spelled out because they contain zeros.
    const auto note = Bytes ("\x00\x90\x3c\x64\x83\x60\x80\x3c\x00", 9);
    // Where the numbers in the reasons come from: the track claiming 1000 bytes is followed by 9
    // bytes of note and 4 of end of track, hence 13 left. The division 0xe700 has the high byte
    // -25 as a signed number, which means 25 frames per second, and a low byte of 0 ticks. With 14
    // bytes of file header and 8 of track header, events begin at byte 22; the delta time takes
    // that byte, so a tempo event starts at byte 23.
    const std::vector<BadFile> cases = {
        {"a missing file", "in.mid", std::nullopt, "it does not exist"},
        {"an empty file", "in.mid", Bytes(), "it is empty"},
        {"text", "in.mid", Bytes ("not a MIDI file"), "it does not start with a MIDI header"},
        {"a header cut short", "in.mid", Bytes ("MThd") + be32 (6), "its header is cut short"},
        {"a header of 5 bytes", "in.mid", midiFile (960, 960, 5), "its header is 5 bytes long, not 6"},
        {"a type of 3", "in.mid", midiHeader (3, 1, 960) + midiTrack (note + endOfTrack),
         "its type is 3, not 0, 1 or 2"},
        {"type 0 of two tracks", "in.mid",
         midiHeader (0, 2, 960) + midiTrack (endOfTrack) + midiTrack (endOfTrack),
         "it is of type 0 but gives 2 tracks"},
        {"a division of 0", "in.mid", midiFile (0, 960), "its division of a quarter note is 0 ticks"},
        {"SMPTE time without ticks", "in.mid", midiFile (0xe700, 960),
         "its timing of 25 frames per second and 0 ticks per frame is not one it can read"},
        {"fewer tracks than the header gives", "in.mid",
         midiHeader (1, 2, 960) + midiTrack (note + endOfTrack),
         "its header gives 2 tracks, but the file holds 1"},
        {"a track claiming more than the file", "in.mid",
         midiHeader (1, 1, 960) + "MTrk" + be32 (1000) + note + endOfTrack,
         "its track 1 claims 1000 bytes, more than the 13 left in the file"},
        {"bytes after the last track", "in.mid",
         midiHeader (1, 1, 960) + midiTrack (note + endOfTrack) + "xyz",
         "its header gives 1 track, but 3 more bytes follow it"},
        {"a tempo of 0 microseconds per quarter note", "in.mid",
         midiTrackFile (Bytes ("\x00\xff\x51\x03\x00\x00\x00", 7) + note),
         "its track 1 is damaged at byte 23: a tempo event gives 0 microseconds per quarter note"},
        {"a tempo of 0 in an event longer than 3 bytes", "in.mid",
         midiTrackFile (Bytes ("\x00\xff\x51\x04\x00\x00\x00\x01", 8) + note),
         "its track 1 is damaged at byte 23: a tempo event gives 0 microseconds per quarter note"},
        {"a tempo event of 2 bytes", "in.mid", midiTrackFile (Bytes ("\x00\xff\x51\x02\x07\xa1", 6) + note),
         "its track 1 is damaged at byte 23: a tempo event holds 2 bytes, not 3"},
    };
    expectRefusals ("--midi", "MIDI", cases);
}

TEST (AudioInputBadFiles, AMidiTrackEndsAtItsEndOfTrack)
{
    // Half a second of one note, then a thousand notes a second apart after the end of the track.
    Bytes afterEnd;
    // Each round adds 87 40, a delta of 7 * 128 + 64 = 960 ticks, a note on, and its note off at
    // the same tick: 9 bytes, 9000 in all.
    for (int i = 0; i < 1000; ++i)
        afterEnd += Bytes ("\x87\x40\x90\x3c\x64\x00\x80\x3c\x00", 9);
    // The late notes lie inside the track's stated length, which is 9 + 4 + 9000 = 9013 bytes. The
    // file is therefore well formed by its lengths, and only the end-of-track event tells a reader
    // to stop.
    const auto file = midiHeader (1, 1, 960) +
                      midiTrack (Bytes ("\x00\x90\x3c\x64\x83\x60\x80\x3c\x00", 9) + endOfTrack + afterEnd);
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("in.mid").replaceWithData (file.data(), file.size()));
    // With a tail of 0 the output is as long as the MIDI itself, which makes its length a measure
    // of how far the track was read.
    const auto result = renderIn (folder, {"--midi", "in.mid", "--tail", "0", "--json", "--out", "x.wav"});
    ASSERT_EQ (result.exitCode, 0) << result.err;
    // The note on and the note off. Reading on past the end of the track would give 2002.
    EXPECT_EQ (static_cast<int> (juce::JSON::parse (result.out)["midiEventsIn"]), 2);
    // 480 of 960 ticks are half a quarter note, 0.25 s at the default tempo of 120 beats per
    // minute, and 0.25 * 48000 = 12000.
    EXPECT_EQ (qs::test::readWav (folder.file ("x.wav")).samples.getNumSamples(), 12000);
}

TEST (AudioInputBadFiles, ACompleteFlacOrAiffIsReadWhateverFollowsIt)
{
    const auto flac = flacTone();
    const auto aiffTone = aiff (1, 16, toneSamples, toneData());
    // An ID3v1 tag is 128 bytes long: the three letters and 125 more.
    Bytes id3 = "TAG" + Bytes (125, 'x');
    struct Case
    {
        const char* what;
        const char* name;
        Bytes bytes;
        juce::int64 holeAfter; // bytes of a sparse hole added after them
    };
    const std::vector<Case> cases = {
        {"a FLAC file with an ID3v1 tag after it", "in.flac", flac + id3, 0},
        {"a FLAC file with 4 KB of zeros after it", "in.flac", flac + Bytes (4096, '\0'), 0},
        {"a FLAC file with a 20 GB hole after it", "in.flac", flac, 20LL << 30},
        {"an AIFF file with a 20 GB hole after it", "in.aiff", aiffTone, 20LL << 30},
    };
    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        const auto file = folder.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size())) << c.what;
        // A hole of 0 has to be skipped: addHole would seek to one byte before the end and
        // overwrite the last byte of the audio with a zero.
        if (c.holeAfter > 0)
        {
            ASSERT_TRUE (addHole (file, c.holeAfter)) << c.what;
        }
        const auto result = renderIn (folder, {"--in", c.name, "--seconds", "0.1", "--out", "x.wav"});
        EXPECT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
        // Nothing may be printed either, so the trailing bytes do not even cause a warning.
        EXPECT_EQ (result.err, "") << c.what;
        // The impulse-response check takes the same file and must come to the same answer as the
        // command line; an empty message means it was accepted.
        EXPECT_EQ (qs::dsp::IRLoader::checkIrFile (file.getFullPathName()).getErrorMessage(), "") << c.what;
    }
}

TEST (AudioInputBadFiles, AFlacCutShortAndFollowedByAHoleIsRefusedAtOnce)
{
    const auto flac = flacTone();
    // Zeros read as a frame's residual without end, or as no frame at all after the header.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {flac.substr (0, flac.size() / 2), "its FLAC stream is damaged after 24576 of 48000 samples"},
        {flac.substr (0, 42), "its FLAC stream is damaged after 0 of 48000 samples"},
    };
    for (const auto& [bytes, reason] : cases)
    {
        qs::test::ScratchFolder folder;
        const auto file = folder.file ("in.flac");
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        ASSERT_TRUE (addHole (file, 20LL << 30));
        // Set by whichever branch below is built. On Linux the check runs under a budget of 16 <<
        // 20 = 16777216 bytes read, far less than the 20 GB the file seems to hold, so a reader
        // that walks through the zeros is caught by the amount it reads and not by the clock.
        juce::String checked;
#if defined(__linux__)
        // In the process, bounded by the bytes read rather than by the command line's kill.
        qs::test::readsWithin (
            16 << 20,
            [&] { checked = qs::dsp::IRLoader::checkIrFile (file.getFullPathName()).getErrorMessage(); },
            file, (long long)bytes.size());
#else
        checked = qs::dsp::IRLoader::checkIrFile (file.getFullPathName()).getErrorMessage();
#endif
        // The check words its message differently from the command line: the bare file name in
        // quotes and a full stop at the end. The reason in the middle is the same text.
        EXPECT_EQ (checked.toStdString(), "\"in.flac\" cannot be read: " + reason + ".");
        // Writing the bytes again replaces the whole file, hole included, so the hole is added a
        // second time. The command line then starts from the same content as the check.
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        ASSERT_TRUE (addHole (file, 20LL << 30));
        const auto result = renderIn (folder, {"--in", "in.flac", "--seconds", "0.1", "--out", "x.wav"});
        EXPECT_EQ (result.exitCode, 1) << reason << ": " << result.err;
        EXPECT_EQ (result.err, "error: cannot read the audio file " + file.getFullPathName().toStdString() +
                                   ": " + reason + "\n");
    }
}

#if !defined(_WIN32)
TEST (AudioInputBadFiles, LinksAndFilesWithoutASizeGiveTheSystemsReason)
{
    // These helpers return whether the file could be made, the form the make member below expects,
    // so each case carries its own way of creating its input.
    const auto linkLoop = [] (const juce::File& file)
    { return qs::test::makeSpecialFile (file, qs::test::SpecialFile::linkLoop); };
    const auto linkTo = [] (const char* target)
    {
        // The target is captured as a pointer, not as a copy of the text. That holds for string
        // literals, which live as long as the program.
        return [target] (const juce::File& file)
        { return ::symlink (target, file.getFullPathName().toRawUTF8()) == 0; };
    };
    struct Case
    {
        const char* option;
        // Includes the word "file" where the message has it, because the message for a preset
        // reads "the preset <path>" without it. This is why these cases do not go through
        // expectRefusals.
        const char* kind; // as the message names it
        const char* name;
        std::function<bool (const juce::File&)> make;
        std::string reason;
    };
    // Must outlive the cases, since the first one keeps a pointer into it. At 304 characters it is
    // over the 255 that common file systems allow for one name, so its make function creates
    // nothing and just reports success.
    const auto longName = std::string (300, 'a') + ".wav";
    // A link to /proc/self leads to the entry of whichever process follows it, here the program
    // under test. Such files report a size of 0 but yield data, so the size alone must not lead to
    // "it is empty". The status text is short and is judged by its content; pagemap goes on past
    // the limit of 8388608 bytes, which is 8 * 1024 * 1024, and is refused for that.
    const std::vector<Case> cases = {
        {"--in", "audio file", longName.c_str(), [] (const juce::File&) { return true; },
         "the name is too long"},
        {"--in", "audio file", "in.wav", linkLoop, "its links go round in a loop"},
        {"--midi", "MIDI file", "in.mid", linkLoop, "its links go round in a loop"},
        {"--preset", "preset", "in.tormivex2preset", linkLoop, "its links go round in a loop"},
        // A size of 0 that reads data: read to its bound as any file is.
        {"--in", "audio file", "in.wav", linkTo ("/proc/self/status"),
         "it is not a WAV, AIFF, FLAC or Ogg Vorbis file"},
        {"--midi", "MIDI file", "in.mid", linkTo ("/proc/self/status"),
         "it does not start with a MIDI header"},
        {"--midi", "MIDI file", "in.mid", linkTo ("/proc/self/pagemap"),
         "its size is 0, but it reads more than 8388608 bytes"},
    };
    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        const auto file = folder.file (c.name);
        // Making the input is asserted, so a failed link is not mistaken for a wrong error
        // message.
        ASSERT_TRUE (c.make (file)) << c.option << " " << c.reason;
        const auto result = renderIn (folder, {c.option, c.name, "--seconds", "0.1", "--out", "x.wav"});
        EXPECT_EQ (result.exitCode, 1) << c.option << ": " << result.err;
        EXPECT_EQ (result.err, "error: cannot read the " + std::string (c.kind) + " " +
                                   file.getFullPathName().toStdString() + ": " + c.reason + "\n")
            << c.option << " " << c.reason;
    }
}

TEST (AudioInputBadFiles, DevicesPipesAndFoldersAreRefusedAtOnce)
{
    // Runs each kind of special file through both options. The reason comes from the shared list
    // of cases, so audio and MIDI input have to give the same one and differ just in the word for
    // the kind of file.
    for (const auto& [option, kind, name] :
         {std::tuple{"--in", "audio", "in.wav"}, std::tuple{"--midi", "MIDI", "in.mid"}})
        for (const auto& c : qs::test::specialFileCasesWithLinkLoop())
        {
            qs::test::ScratchFolder folder;
            const auto file = folder.file (name);
            ASSERT_TRUE (qs::test::makeSpecialFile (file, c.kind)) << c.name;
            const auto result = renderIn (folder, {option, name, "--seconds", "0.1", "--out", "x.wav"});
            // Opening a pipe that nobody writes to can block; the time limit in renderIn would
            // then end the run, and it would not exit with 1.
            EXPECT_EQ (result.exitCode, 1) << option << ", " << c.name << ": " << result.err;
            EXPECT_EQ (result.err, "error: cannot read the " + std::string (kind) + " file " +
                                       file.getFullPathName().toStdString() + ": " + c.reason + "\n")
                << option << ", " << c.name;
        }
}
#endif

namespace
{
// The FLAC tone whose stream information claims that many samples (36 bits).
Bytes flacToneClaiming (juce::uint64 samples)
{
    // Changes the claimed count in place and leaves the frames alone, so they still hold 48000
    // samples whatever the header says. The upper four bits of byte 21 belong to the field before
    // the count and are kept. For 2^32 + 1 the low half of byte 21 becomes 1 and the four bytes
    // after it 00 00 00 01.
    auto flac = flacTone();
    // The count takes the low four bits of byte 21 and bytes 22 to 25.
    flac[21] = static_cast<char> ((flac[21] & 0xf0) | ((samples >> 32) & 0x0f));
    const auto low = be32 (static_cast<juce::uint32> (samples & 0xffffffffu));
    // Replaces four bytes with four, so the file's length and the offsets of all that follows stay
    // the same.
    flac.replace (22, 4, low);
    return flac;
}

// An Ogg page whose first packet is the header of FLAC in Ogg.
Bytes oggFlacStart()
{
    // Skips the "fLaC" signature and takes the stream information block with its 4-byte header and
    // 34 bytes of content.
    const auto streamInfo = flacTone().substr (4, 38);
    // The literal is split after \x7f because F is a hexadecimal digit too and would be read as
    // part of the escape. The 9 bytes are 7f, "FLAC", the version 1.0 and a count of one more
    // header packet. With the signature and the 38 bytes of stream information the packet is 9 + 4
    // + 38 = 51 bytes long.
    const auto packet = Bytes ("\x7f"
                               "FLAC\x01\x00\x00\x01",
                               9) +
                        "fLaC" + streamInfo;
    // Page fields in order: version 0, flag 2 for the first page of a stream, 8 bytes of position,
    // serial number 1, page number 0, a checksum field of 0, and one segment. A segment length is
    // a single byte, which is enough for the 51 bytes here; a packet of 255 bytes or more would
    // need several.
    return "OggS" + Bytes ("\x00\x02", 2) + Bytes (8, '\0') + le32 (1) + le32 (0) + le32 (0) +
           Bytes (1, '\x01') + static_cast<char> (packet.size()) + packet;
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
} // namespace

TEST (AudioInputBadFiles, FlacMetadataIsWalkedByItsHeadersAndBounded)
{
    // The largest length a FLAC block header can state: it has 24 bits for it, so 16777215 bytes.
    constexpr juce::uint32 largestBlock = 0xffffff;
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        // The text after the path, as in the message.
        std::string reason; // empty: it loads
    };
    // The limit of 67108864 bytes is 64 * 1024 * 1024. 1100 blocks of 65536 bytes make 72089600
    // and pass it through their number, although each is small; 1280 of the largest pass it within
    // the first few. Three picture blocks of 16777215 bytes make 50331645, stay below it and must
    // load, so large cover pictures are not refused.
    const std::vector<Case> cases = {
        {"20 GB of padding in blocks of 16 MB",
         [] (const juce::File& f) { return writeFlacWithBlocks (f, 1, largestBlock, 1280); },
         "its metadata takes more than 67108864 bytes, more than any FLAC file needs"},
        {"1100 padding blocks of 64 KB",
         [] (const juce::File& f) { return writeFlacWithBlocks (f, 1, 1 << 16, 1100); },
         "its metadata takes more than 67108864 bytes, more than any FLAC file needs"},
        {"a padding block claiming more than the file holds",
         [] (const juce::File& f)
         {
             // Clears the top bit of byte 4, which marks the last metadata block, so that another
             // block may follow. That block starts at 4 + 1 + 37 = 42, the byte named in the
             // message. Its header is 0x81, the last-block bit with type 1 for padding, and the
             // low three bytes of the length, ff ff ff. The file ends right after it.
             const auto flac = flacTone();
             return writeSparse (f, {{0, flac.substr (0, 4) + static_cast<char> (flac[4] & 0x7f) +
                                             flac.substr (5, 37) + "\x81" + be32 (largestBlock).substr (1)}});
         },
         "its metadata block at byte 42 claims 16777215 bytes, more than the file holds"},
        {"a picture block of 16 MB",
         [] (const juce::File& f) { return writeFlacWithBlocks (f, 6, largestBlock, 1); }, ""},
        {"three picture blocks of 16 MB",
         [] (const juce::File& f) { return writeFlacWithBlocks (f, 6, largestBlock, 3); }, ""},
    };
    for (const auto& c : cases)
    {
        qs::test::ScratchFolder folder;
        const auto file = folder.file ("in.flac");
        ASSERT_TRUE (c.make (file)) << c.what;
        const auto result = renderIn (folder, {"--in", "in.flac", "--seconds", "0.1", "--out", "x.wav"});
        if (c.reason.empty())
        {
            EXPECT_EQ (result.exitCode, 0) << c.what << ": " << result.err;
            // 0.1 s at 48000 samples per second: the render has its full length in spite of the
            // metadata in front of the audio.
            EXPECT_EQ (qs::test::readWav (folder.file ("x.wav")).samples.getNumSamples(), 4800) << c.what;
        }
        else
        {
            EXPECT_EQ (result.exitCode, 1) << c.what << ": " << result.err;
            EXPECT_EQ (result.err,
                       "error: cannot read the audio file " + pathOf (file) + ": " + c.reason + "\n")
                << c.what;
        }
        // The impulse-response check has to agree with the command line in both directions, with
        // an empty message for the files that load.
        EXPECT_EQ (qs::dsp::IRLoader::checkIrFile (file.getFullPathName()).getErrorMessage().toStdString(),
                   c.reason.empty() ? "" : "\"in.flac\" cannot be read: " + c.reason + ".")
            << c.what;
    }
}

TEST (AudioInputBadFiles, AnImpulseResponseWithEndlessMetadataIsRefusedInAPresetAndAHostsState)
{
    qs::test::ScratchFolder folder;
    const auto ir = folder.file ("ir.flac");
    const auto tone = flacTone();
    // The impulse response has to be a good file at first, since the processor below must load it
    // before it can be saved in a preset and a state.
    ASSERT_TRUE (ir.replaceWithData (tone.data(), tone.size()));
    juce::MemoryBlock state;
    {
        // Both the preset and the host's state are taken while the impulse response is intact. The
        // scope ends this processor before the file is replaced, so what follows depends on the
        // saved data alone.
        QsEffectAudioProcessor processor;
        ASSERT_TRUE (processor.dspChain.irLoader.loadIrFile (ir.getFullPathName()).wasOk());
        juce::MemoryBlock preset;
        ASSERT_TRUE (processor.savePresetData (preset));
        ASSERT_TRUE (folder.file ("p.tormivex2preset").replaceWithData (preset.getData(), preset.getSize()));
        processor.getStateInformation (state);
    }
    // Puts the oversized file at the same path once everything is saved, so that restoring either
    // the preset or the state meets it there.
    ASSERT_TRUE (writeFlacWithBlocks (ir, 1, 0xffffff, 1280));
    const std::string reason = "its metadata takes more than 67108864 bytes, more than any FLAC file needs";

    const auto result =
        renderIn (folder, {"--preset", "p.tormivex2preset", "--seconds", "0.1", "--out", "x.wav"});
    // Unlike a bad file given to "--in", a bad impulse response inside a preset does not stop the
    // render: the exit code is 0 and the reason appears in the error output.
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_NE (result.err.find (reason), std::string::npos) << result.err;

    // A new processor takes the host's way in. setStateInformation returns nothing, so the problem
    // has to be read from the list the processor keeps.
    QsEffectAudioProcessor host;
    host.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_TRUE (host.getPresetLoadProblems().joinIntoString ("\n").contains (reason))
        << host.getPresetLoadProblems().joinIntoString ("\n");
}

TEST (AudioInputBadFiles, WhatAFileHoldsIsSaidAsItsHeaderGivesIt)
{
    const auto oggFlac = oggFlacStart();
    const std::string inOgg = "it holds FLAC audio in an Ogg stream, which is not supported";
    // The three Ogg cases share one reason, so the content decides and the extension does not. The
    // claimed counts need more than 32 bits: 2^36 - 1 fills the whole field, and 2^32 + 1 would
    // turn into 1 if its upper bits were dropped, which is less than the 48000 samples present and
    // would hide the break.
    const std::vector<BadFile> cases = {
        {"Ogg FLAC named .oga", "in.oga", oggFlac, inOgg},
        {"Ogg FLAC named .ogg", "in.ogg", oggFlac, inOgg},
        {"Ogg FLAC named .flac", "in.flac", oggFlac, inOgg},
        {"a FLAC file claiming 2^36 - 1 samples", "in.flac", flacToneClaiming ((1ULL << 36) - 1),
         "its FLAC stream breaks off after 48000 of 68719476735 samples"},
        {"a FLAC file claiming 2^32 + 1 samples", "in.flac", flacToneClaiming ((1ULL << 32) + 1),
         "its FLAC stream breaks off after 48000 of 4294967297 samples"},
    };
    expectRefusals ("--in", "audio", cases);
}

TEST (AudioInputBadFiles, AFlacFileThatLeavesItsLengthOutIsReadToTheEndOfItsFrames)
{
    // A count of 0 in the stream information: the frames give the length.
    std::vector<int> rendered;
    // The untouched file comes first and is the measure for the second, which differs from it just
    // in the count.
    for (const auto& flac : {flacTone(), flacToneClaiming (0)})
    {
        qs::test::ScratchFolder folder;
        ASSERT_TRUE (folder.file ("in.flac").replaceWithData (flac.data(), flac.size()));
        // Without "--seconds" and with a tail of 0, the output's length comes from the input, so a
        // length wrongly taken as 0 would show.
        const auto result = renderIn (folder, {"--in", "in.flac", "--tail", "0", "--out", "x.wav"});
        EXPECT_EQ (result.exitCode, 0) << result.err;
        rendered.push_back (qs::test::readWav (folder.file ("x.wav")).samples.getNumSamples());
    }
    EXPECT_EQ (rendered, (std::vector<int>{48000, 48000}));
}

#if !defined(_WIN32)
// The address-space limit is a POSIX one.
TEST (AudioInputBadFiles, ALongInputIsReadOnlyAsFarAsTheRenderNeeds)
{
    // 4 GB of stereo 16-bit samples, a hole but for its header: a billion frames, 8 GB as floats.
    constexpr juce::uint32 dataBytes = 0xfffffff0u;
    qs::test::ScratchFolder folder;
    const auto file = folder.file ("long.wav");
    // The data size of 4294967280 bytes still fits its 32-bit field, but the size of the whole
    // file does not, so the outer RIFF size is set to the largest value the field can hold.
    const auto header = "RIFF" + le32 (0xffffffffu) + "WAVE" + chunk ("fmt ", format (1, 2, 48000, 16)) +
                        "data" + le32 (dataBytes);
    // Writes the header and one zero as the last byte of the data. The file gets its full length
    // and the space between is a hole.
    ASSERT_TRUE (writeSparse (
        file, {{0, header}, {static_cast<juce::int64> (header.size() + dataBytes - 1), Bytes (1, '\0')}}));
    // Within 1 GB of address space, where the whole input would not fit.
    qs::test::ProgramRun run;
    // Set up here rather than through renderIn, which has no way to pass a limit on the address
    // space.
    run.arguments = {"--cli", "render", "--in", "long.wav", "--seconds", "0.5", "--out", "x.wav"};
    run.workingDirectory = folder.get().getFullPathName().toStdString();
    run.addressSpaceBytes = 1ull << 30;
    run.timeoutMs = 30000;
    const auto result = qs::test::runProgram (run);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    // 0.5 s at 48000 samples per second, so the limit has not shortened the output.
    EXPECT_EQ (qs::test::readWav (folder.file ("x.wav")).samples.getNumSamples(), 24000);
}

TEST (AudioInputBadFiles, ADeviceOrAPipeGivenAsAnInputIsRefusedWithoutBeingOpened)
{
    struct Node
    {
        const char* name;
        // Returns 0 on success, as mknod and mkfifo do.
        std::function<int (const char*)> make;
        const char* reason;
        // Whether failing to make this node is acceptable. A device needs privileges and is then
        // skipped; a pipe does not, so a failure there fails the test.
        bool mayBeRefused;
    };
    // A node of its own, so that no other program's opens are seen. Opening a pipe lets a writer
    // waiting in its open go on.
    const std::vector<Node> nodes = {
        {"zero", [] (const char* path) { return ::mknod (path, S_IFCHR | 0666, makedev (1, 5)); },
         "it is a device, not a file", true},
        {"pipe", [] (const char* path) { return ::mkfifo (path, 0600); }, "it is a pipe, not a file", false},
    };
    struct Case
    {
        const char* option;
        // A null pointer stands for the node itself, under the node's own name.
        const char* name; // a link to the node, or the node itself
    };
    const std::vector<Case> cases = {
        {"--in", nullptr},
        {"--in", "in.wav"},
        {"--midi", "in.mid"},
        {"--preset", "p.tormivex2preset"},
    };
    for (const auto& node : nodes)
    {
        qs::test::ScratchFolder folder;
        const auto path = folder.file (node.name);
        // Only a privileged process may make a device node.
        if (node.make (path.getFullPathName().toRawUTF8()) != 0)
        {
            EXPECT_TRUE (node.mayBeRefused) << "no " << node.name << " can be made here";
            continue;
        }
        // Non-blocking, because having no event is the expected outcome: a blocking read in the
        // helper below would wait for ever.
        const auto watch = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE (watch, 0);
        // The watch belongs to the node and not to its name, so opens that come through the
        // symbolic links below are seen too. It needs the node to exist, hence its place after
        // make.
        ASSERT_GE (::inotify_add_watch (watch, path.getFullPathName().toRawUTF8(), IN_OPEN), 0);
        const auto opens = [watch]
        {
            // The kernel fills the buffer with inotify_event records, so it has to be aligned for
            // them.
            alignas (inotify_event) char events[4096];
            // Reading also takes the events out of the queue, so an open is reported once. With
            // nothing queued the call returns -1, which gives false.
            return ::read (watch, events, sizeof (events)) > 0;
        };
        // Shows that making the node and setting up the watch left no event behind, so whatever is
        // seen later comes from the runs.
        ASSERT_FALSE (opens());
        for (const auto& c : cases)
        {
            const auto name = c.name != nullptr ? std::string (c.name) : std::string (node.name);
            if (c.name != nullptr)
            {
                // Links the option's file name to the node, so a path with an ordinary extension
                // leads to a device or a pipe.
                ASSERT_TRUE (path.createSymbolicLink (folder.file (name), true)) << name;
            }
            const auto result = renderIn (folder, {c.option, name, "--seconds", "0.1", "--out", "x.wav"});
            EXPECT_NE (result.exitCode, 0) << c.option << " " << name;
            EXPECT_NE (result.err.find (node.reason), std::string::npos) << result.err;
            // The message alone would not prove this, as a program could open the node first and
            // refuse it afterwards.
            EXPECT_FALSE (opens()) << c.option << " " << name << " opened the " << node.name;
        }
        // Uses the in.wav link made by the second case in the loop, so it has to come after it.
        // This check runs in the test's own process, and the same watch covers it.
        EXPECT_TRUE (qs::dsp::IRLoader::checkIrFile (folder.file ("in.wav").getFullPathName())
                         .getErrorMessage()
                         .contains (node.reason));
        EXPECT_FALSE (opens()) << "the impulse-response check opened the " << node.name;
        ::close (watch);
    }
}
#endif
