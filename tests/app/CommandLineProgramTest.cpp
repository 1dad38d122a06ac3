/*
 * Starts the built program as a separate process and checks it from outside, by exit code,
 * standard output, error output and the files it leaves. Tests that touch files go through
 * runCliIn, which puts --cli in front and runs inside the test's own ScratchFolder, so relative
 * names such as x.wav land there; tests without files call runProgram with cli or use paramsJson.
 * Exit code 0 stands for success, 1 for a run that failed on its files or its size, and 2 for
 * wrong arguments. Many expected texts are exact, so a changed message, range, default or number
 * format in the program has to be changed here as well.
 */
#include "support/ProgramRunner.h"
#include "support/RunsUnderWine.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

using qs::test::runProgram;

namespace
{
// Follows the error line when the arguments are wrong (exit code 2). Failures with exit code 1
// print their error line without it.
const std::string hint = "run `tormivex2 --cli help` for the usage\n";

// Reads the expected usage text from the test data folder. loadFileAsString gives an empty string
// for a file it cannot read, so a wrong folder shows up as a failed comparison with the printed
// usage.
juce::String goldenUsage()
{
    return juce::File (TORMIVEX2_TEST_DATA_DIR).getChildFile ("cli-usage.txt").loadFileAsString();
}

// Takes the arguments by value and puts the switch in front, as the program acts on the words
// after it. An empty list becomes {"--cli"}, so back() on the result is valid for it too.
std::vector<std::string> cli (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), "--cli");
    return arguments;
}

// Runs "--cli" and the arguments with the folder as the working directory.
qs::test::ProgramResult runCliIn (const qs::test::ScratchFolder& folder, std::vector<std::string> arguments)
{
    qs::test::ProgramRun run;
    run.arguments = cli (std::move (arguments));
    // Relative names in the arguments resolve against this folder, while the program reports full
    // paths; the tests therefore compare with getFullPathName().
    run.workingDirectory = folder.get().getFullPathName().toStdString();
    return runProgram (run);
}
} // namespace

TEST (CommandLineProgram, HelpPrintsTheUsageExactly)
{
    // Covers the command, the bare switch, upper case with an option, and both flags. Commands are
    // matched without regard to case, but options are not: "--JSON" is an unknown option further
    // down. `help` accepts --out here, yet it refuses --count in the table of wrong arguments.
    for (const auto& arguments :
         {cli ({"help"}), cli ({}), cli ({"HELP", "--out", "x.wav"}), cli ({"-h"}), cli ({"--help"})})
    {
        const auto result = runProgram (arguments);
        EXPECT_EQ (result.exitCode, 0) << arguments.back();
        EXPECT_EQ (juce::String (result.out), goldenUsage()) << arguments.back();
        EXPECT_EQ (result.err, "") << arguments.back();
    }
}

// Runs the flags with no display named; the next test repeats them with one. Both must end by
// themselves, because without --cli any other start would be the window mode, which keeps running.
TEST (CommandLineProgram, HelpWithoutTheSwitchPrintsTheUsageAndEnds)
{
    for (const auto* flag : {"--help", "-h"})
    {
        qs::test::ProgramRun run;
        run.arguments = {flag};
        run.timeoutMs = 60000; // a guard against a hang, not a measure of speed
        const auto result = runProgram (run);
        EXPECT_EQ (result.exitCode, 0) << flag;
        EXPECT_EQ (juce::String (result.out), goldenUsage()) << flag;
        EXPECT_EQ (result.err, "") << flag;
    }
}

#if !defined(_WIN32)
TEST (CommandLineProgram, HelpWithoutTheSwitchOnADisplayPrintsTheUsageAndEnds)
{
    const auto* display = std::getenv ("DISPLAY");
    // An empty DISPLAY counts as none, the same as an unset one.
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "no display to run on";
    for (const auto* flag : {"--help", "-h"})
    {
        qs::test::ProgramRun run;
        run.arguments = {flag};
        // The display has to be handed over explicitly, since the runner names none by default.
        run.display = display;
        run.timeoutMs = 60000; // a guard against a hang, not a measure of speed
        const auto result = runProgram (run);
        EXPECT_EQ (result.exitCode, 0) << flag;
        EXPECT_EQ (juce::String (result.out), goldenUsage()) << flag;
    }
}

TEST (CommandLineProgram, WindowModeWithoutADisplaySaysSoOnceAndRunsOn)
{
    const std::string note = "note: no display could be opened; tormivex2 runs without its window\n";
    // No arguments and no display are set, which is exactly the case under test: window mode that
    // cannot open its window.
    qs::test::ProgramRun run;
    run.interruptOnceHandled = true;
    // Ties the interrupt to the note appearing in the error output, so the program is not stopped
    // before it has printed it.
    run.interruptOnceErrorHas = note;
    run.timeoutMs = 60000; // a guard against a hang, not a measure of speed
    const auto result = runProgram (run);
    // Still running once it had said it: ended by the interrupt, as by a user's quit.
    EXPECT_TRUE (result.interrupted) << result.err;
    EXPECT_EQ (result.exitCode, 0) << result.err;
    const auto first = result.err.find (note);
    // Has to end the test when the note is missing: npos + 1 wraps to 0, and the search below
    // would then start from the beginning and prove nothing about a second note.
    ASSERT_NE (first, std::string::npos) << result.err;
    // Searching from one character past the first hit finds a repeat but not the first note
    // itself.
    EXPECT_EQ (result.err.find (note, first + 1), std::string::npos) << result.err;
    EXPECT_EQ (result.out, "");
}
#endif

TEST (CommandLineProgram, WordsBeforeTheSwitchAreIgnored)
{
    const auto result = runProgram ({"stray", "--cli", "info"});
    EXPECT_EQ (result.exitCode, 0);
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" check that leaves the rest of the text open.
    EXPECT_EQ (result.out.rfind ("tormivex2 2.21 build 2026.11.18\n", 0), 0u) << result.out;
}

// On POSIX systems, writing to a pipe that nobody reads raises SIGPIPE, which ends a process by
// default. The program has to survive that and still return 0.
TEST (CommandLineProgram, ClosedOutputPipeDoesNotKillTheProgram)
{
    qs::test::ProgramRun run;
    run.arguments = cli ({"help"});
    run.stdoutToClosedPipe = true;
    EXPECT_EQ (runProgram (run).exitCode, 0);
}

// One wrong command line, given without --cli, and its message, given without the "error: " in
// front and the hint behind; the loop below adds all three.
struct ArgumentErrorCase
{
    std::vector<std::string> arguments;
    std::string message;
};

TEST (CommandLineProgram, WrongArgumentsPrintTheirMessageAndExitWithTwo)
{
    // Pins the limits as well as the wording. A value can fail in two ways: --bits 8 lies outside
    // 16 to 32, while 20 lies inside but is not one of the three sizes, so each has its own
    // message. The seed 5000000000 is above 4294967295, the largest 32-bit unsigned number, which
    // the message shows rounded to 4.29497e+09. A second --cli after the first is just an unknown
    // option.
    const std::vector<ArgumentErrorCase> cases = {
        {{"bogus"}, "unknown command \"bogus\""},
        {{"info", "--JSON"}, "unknown option \"--JSON\""},
        {{"info", "stray"}, "unknown option \"stray\""},
        {{"info", "--cli"}, "unknown option \"--cli\""},
        {{"render", "--out"}, "--out needs a value"},
        {{"render", "--out", "x.wav", "--note", "60.5"}, "--note takes a whole number"},
        {{"render", "--out", "x.wav", "--note", "128"}, "--note takes a number from 0 to 127, not \"128\""},
        {{"render", "--out", "x.wav", "--rnd", "2"}, "--rnd takes a number from 0 to 1, not \"2\""},
        {{"info", "--seed", "5000000000"}, "--seed takes a number from 0 to 4.29497e+09, not \"5000000000\""},
        {{"render", "--out", "x.wav", "--bits", "20"}, "--bits is 16, 24 or 32"},
        {{"render", "--out", "x.wav", "--bits", "8"}, "--bits takes a number from 16 to 32, not \"8\""},
        {{"render", "--out", "x.wav", "--seconds", "0"},
         "--seconds takes a number from 0.001 to 3600, not \"0\""},
        {{"render", "--out", "x.wav", "--rate", "abc"},
         "--rate takes a number from 8000 to 768000, not \"abc\""},
        {{"render", "--out", "x.wav", "--block", "8"}, "--block takes a number from 16 to 8192, not \"8\""},
        {{"render", "--out", "x.wav", "--bpm", "1000"}, "--bpm takes a number from 1 to 999, not \"1000\""},
        {{"render", "--out", "x.wav", "--velocity", "0"},
         "--velocity takes a number from 1 to 127, not \"0\""},
        {{"render", "--out", "x.wav", "--count", "10001"},
         "--count takes a number from 1 to 10000, not \"10001\""},
        {{"info", "--rnd-scope", "Sideways"}, "--rnd-scope is values, modulation or all, not \"Sideways\""},
        {{"render"}, "render needs --out FILE.wav, --midi-out FILE.mid, or both"},
        {{"save"}, "save needs --out FILE"},
        {{"help", "--count", "2"}, "--count is for render and save"},
        {{"info", "--save-preset", "p"}, "--save-preset is for render (save writes a preset already)"},
        {{"params", "--automate", "a=0:1"}, "--automate is for render"},
        {{"render", "--out", "x.wav", "--set", "noEquals"}, "--set takes ID=VALUE, not \"noEquals\""},
        {{"render", "--out", "x.wav", "--set", "zzqqNothing=1"},
         "no parameter \"zzqqNothing\"; `params` lists them"},
        {{"render", "--out", "x.wav", "--automate", "x"},
         "--automate takes ID=SECONDS:VALUE,SECONDS:VALUE..., not \"x\""},
    };

    for (const auto& c : cases)
    {
        // A new folder for each case, so that an x.wav left by one case could not be blamed on the
        // next.
        qs::test::ScratchFolder folder;
        const auto result = runCliIn (folder, c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.message;
        EXPECT_EQ (result.err, "error: " + c.message + "\n" + hint);
        EXPECT_EQ (result.out, "");
        // Several cases name a valid --out next to the wrong argument; the error has to come
        // before the output file is created.
        EXPECT_FALSE (folder.file ("x.wav").exists()) << c.message;
    }
}

// Saves a randomised preset p, loads it again with --init and saves the result as q. The parameter
// wahPosition then has to differ from a fresh start in p and be back at the fresh value in q.
TEST (CommandLineProgram, InitAndRndRunWithoutADisplay)
{
    // The runner names no display: the temporary editor is built and pressed without a window.
    qs::test::ScratchFolder folder;
    // The name "p" has no extension; the file is expected with .tormivex2preset added.
    const auto saved = runCliIn (folder, {"save", "--rnd", "0.5", "--out", "p"});
    ASSERT_EQ (saved.exitCode, 0) << saved.err;
    EXPECT_TRUE (folder.file ("p.tormivex2preset").existsAsFile());

    const auto initialised =
        runCliIn (folder, {"save", "--preset", "p.tormivex2preset", "--init", "--out", "q"});
    ASSERT_EQ (initialised.exitCode, 0) << initialised.err;
    const auto fresh = runCliIn (folder, {"params", "--json"});
    const auto randomised = runCliIn (folder, {"params", "--json", "--preset", "p.tormivex2preset"});
    const auto reset = runCliIn (folder, {"params", "--json", "--preset", "q.tormivex2preset"});
    // Finds a parameter by its id in the output of `params --json` and returns its value. The cast
    // makes both returns a double, which the deduced return type of a lambda requires.
    const auto valueOf = [] (const std::string& json, const juce::String& id)
    {
        const auto parsed = juce::JSON::parse (juce::String (json));
        if (const auto* list = parsed.getArray())
            for (const auto& parameter : *list)
                if (parameter["id"].toString() == id)
                    return (double)parameter["value"];
        // Marks output that is no JSON list or holds no such id.
        return -12345.0;
    };
    ASSERT_EQ (randomised.exitCode, 0) << randomised.err;
    // Without this check a misspelt or renamed id would give -12345 for both the fresh and the
    // reset run, and the equality below would pass on two missing values.
    EXPECT_NE (valueOf (fresh.out, "wahPosition"), -12345.0) << fresh.out.substr (0, 200);
    EXPECT_NE (valueOf (randomised.out, "wahPosition"), valueOf (fresh.out, "wahPosition"));
    EXPECT_EQ (valueOf (reset.out, "wahPosition"), valueOf (fresh.out, "wahPosition"));

    // --rnd is followed directly by another option here, so its amount must be optional; the save
    // above gives it as 0.5.
    const auto rendered =
        runCliIn (folder, {"render", "--init", "--rnd", "--seconds", "0.05", "--out", "x.wav"});
    EXPECT_EQ (rendered.exitCode, 0) << rendered.err;
    EXPECT_TRUE (folder.file ("x.wav").existsAsFile());
}

// Compares three parameter lists: one set directly with --set, one loaded from a preset saved with
// the same settings, and one left plain. The rest covers how preset files are named and reported,
// including with --count.
TEST (CommandLineProgram, SavedPresetLoadsToTheSameSound)
{
    qs::test::ScratchFolder folder;
    // The folder "sub" does not exist yet, so the program has to create it as well as add the
    // extension.
    const auto saved = runCliIn (
        folder, {"save", "--out", "sub/p", "--set", "compThreshold=-31", "--set", "delayMix=0.4", "--json"});
    ASSERT_EQ (saved.exitCode, 0) << saved.err;
    const auto written = folder.file ("sub/p.tormivex2preset");
    ASSERT_TRUE (written.existsAsFile());
    const auto report = juce::JSON::parse (juce::String (saved.out));
    // The report gives the full path although --out was relative, and the size of the file as it
    // stands on disk.
    EXPECT_EQ (report["out"].toString(), written.getFullPathName());
    EXPECT_EQ ((juce::int64)report["bytes"], written.getSize());

    const auto direct = runCliIn (
        folder, {"params", "--json", "--seed", "5", "--set", "compThreshold=-31", "--set", "delayMix=0.4"});
    const auto loaded =
        runCliIn (folder, {"params", "--json", "--seed", "5", "--preset", "sub/p.tormivex2preset"});
    const auto plain = runCliIn (folder, {"params", "--json", "--seed", "5"});
    ASSERT_EQ (loaded.exitCode, 0) << loaded.err;
    // The seed is per instance and stays out of the preset; --seed fixes it for the comparison.
    EXPECT_TRUE (loaded.out == direct.out);
    // Guards the comparison above: if --set and the preset both did nothing, loaded and direct
    // would be equal as well.
    EXPECT_FALSE (loaded.out == plain.out);

    // An extension in upper case is recognised, so none is added, and its spelling is kept. The
    // run number goes before it: r.TORMIVEX2PRESET becomes r_001.TORMIVEX2PRESET and
    // r_002.TORMIVEX2PRESET.
    const auto rendered = runCliIn (folder, {"render", "--out", "x.wav", "--seconds", "0.1", "--count", "2",
                                             "--save-preset", "r.TORMIVEX2PRESET"});
    ASSERT_EQ (rendered.exitCode, 0) << rendered.err;
    EXPECT_TRUE (folder.file ("r_001.TORMIVEX2PRESET").existsAsFile());
    EXPECT_TRUE (folder.file ("r_002.TORMIVEX2PRESET").existsAsFile());
    EXPECT_TRUE (
        juce::String (rendered.out)
            .contains ("\n  " + folder.file ("r_002.TORMIVEX2PRESET").getFullPathName() + ": the preset\n"))
        << rendered.out;

    // Numbered presets, one JSON line each.
    const auto counted = runCliIn (folder, {"save", "--out", "p", "--count", "3", "--json"});
    ASSERT_EQ (counted.exitCode, 0) << counted.err;
    juce::StringArray lines;
    // The last newline is trimmed first because addLines would add an empty line after it, giving
    // 4 lines instead of 3.
    lines.addLines (juce::String (counted.out).trimEnd());
    ASSERT_EQ (lines.size(), 3) << counted.out;
    for (int i = 0; i < 3; ++i)
    {
        // File numbers start at 1 while the lines start at 0, so lines[0] belongs to p_001.
        const auto file = folder.file ("p_00" + juce::String (i + 1) + ".tormivex2preset");
        const auto line = juce::JSON::parse (lines[i]);
        EXPECT_EQ (line["out"].toString(), file.getFullPathName());
        EXPECT_EQ ((juce::int64)line["bytes"], file.getSize());
    }

    // The report names the preset as written, with its extension.
    const auto json =
        runCliIn (folder, {"render", "--json", "--seconds", "0.1", "--out", "y.wav", "--save-preset", "q"});
    ASSERT_EQ (json.exitCode, 0) << json.err;
    EXPECT_EQ (juce::JSON::parse (juce::String (json.out))["preset"].toString(),
               folder.file ("q.tormivex2preset").getFullPathName());
    EXPECT_TRUE (folder.file ("q.tormivex2preset").existsAsFile());
}

TEST (CommandLineProgram, UnusablePresetsFailWithTheirPath)
{
    qs::test::ScratchFolder folder;
    // Prepares three of the four unusable presets: wrong content, no content, and a folder. The
    // fourth, missing.tormivex2preset, is left out on purpose.
    folder.file ("junk.tormivex2preset").replaceWithText ("not a sound");
    folder.file ("empty.tormivex2preset").create();
    folder.file ("dir").createDirectory();
    const auto junk = folder.file ("junk.tormivex2preset").getFullPathName();
    const std::vector<std::pair<std::vector<std::string>, juce::String>> cases = {
        {{"params", "--preset", "missing.tormivex2preset"},
         "cannot read the preset " + folder.file ("missing.tormivex2preset").getFullPathName() +
             ": it does not exist"},
        {{"params", "--preset", "dir"},
         "cannot read the preset " + folder.file ("dir").getFullPathName() + ": it is a folder"},
        {{"render", "--out", "x.wav", "--preset", "junk.tormivex2preset"},
         junk + " is not a preset of tormivex2: it begins with neither \"VC2!\" nor \"QSZ1\""},
        {{"save", "--out", "x.wav", "--preset", "empty.tormivex2preset"},
         folder.file ("empty.tormivex2preset").getFullPathName() +
             " is not a preset of tormivex2: it is empty"},
    };
    for (const auto& [arguments, message] : cases)
    {
        const auto result = runCliIn (folder, arguments);
        EXPECT_EQ (result.exitCode, 1) << message;
        // No hint follows, unlike after wrong arguments: the command line itself was well formed.
        EXPECT_EQ (juce::String (result.err), "error: " + message + "\n");
        EXPECT_FALSE (folder.file ("x.wav").exists());
    }
}

// Checks the description as text and as JSON, and checks the two against each other where a number
// may change, as with the count of parameters.
TEST (CommandLineProgram, InfoDescribesTheProcessor)
{
    const auto text = runProgram (cli ({"info"}));
    ASSERT_EQ (text.exitCode, 0);
    // Checked before trimEnd, which would hide a missing newline at the end of the output.
    ASSERT_TRUE (juce::String (text.out).endsWith ("post\n"));
    juce::StringArray lines;
    lines.addLines (juce::String (text.out).trimEnd());
    ASSERT_GE (lines.size(), 5);
    EXPECT_EQ (lines[0], "tormivex2 2.21 build 2026.11.18");
    EXPECT_EQ (lines[1], "  audio:       stereo in, stereo out");
    EXPECT_EQ (lines[2], "  MIDI:        no input, no output");
    // Only the label is compared here. The number is compared with the JSON below, so new
    // parameters do not break the test as long as both forms agree.
    EXPECT_TRUE (lines[3].startsWith ("  parameters:  "));
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[4], "  presets:     *.tormivex2preset");
    EXPECT_EQ (lines[5], "  pages:       input, pre, tone, post");

    const auto json = runProgram (cli ({"info", "--json"}));
    ASSERT_EQ (json.exitCode, 0);
    const auto info = juce::JSON::parse (juce::String (json.out));
    EXPECT_EQ (info["name"].toString(), "tormivex2");
    EXPECT_EQ (info["version"].toString(), "2.21 build 2026.11.18");
    EXPECT_FALSE (static_cast<bool> (info["acceptsMidi"]));
    EXPECT_EQ (static_cast<int> (info["inputChannels"]), 2);
    EXPECT_EQ (static_cast<int> (info["outputChannels"]), 2);
    EXPECT_EQ (lines[3], "  parameters:  " + info["parameters"].toString());
    EXPECT_GT (static_cast<int> (info["parameters"]), 2000);
    EXPECT_EQ (info["presetExtension"].toString(), "tormivex2preset");
    // The second argument puts the whole array on one line, which the expected text relies on.
    EXPECT_EQ (juce::JSON::toString (info["pages"], true), "[\"input\", \"pre\", \"tone\", \"post\"]");

    auto* object = info.getDynamicObject();
    // getDynamicObject returns null when the output was not a JSON object; the loop below would
    // then dereference it.
    ASSERT_NE (object, nullptr);
    juce::StringArray keys;
    // The property set keeps the order in which the names were parsed, so the joined names check
    // the order the program wrote them in.
    for (const auto& property : object->getProperties())
        keys.add (property.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "name,version,acceptsMidi,producesMidi,isMidiEffect,inputChannels,"
                                          "outputChannels,parameters,presetExtension,pages");
}

// Pins the defaults: 4 s at 48000 Hz make 192000 samples per channel, in 24 bits and stereo. With
// neither input nor note the output is silent, hence the level of -inf dBFS.
TEST (CommandLineProgram, DefaultRenderWritesFourSecondsOf24BitStereo)
{
    qs::test::ScratchFolder folder;
    const auto result = runCliIn (folder, {"render", "--out", "sub/x.wav"});
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto path = folder.file ("sub/x.wav");
    const auto wav = qs::test::readWav (path);
    ASSERT_TRUE (wav.ok);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (wav.bitsPerSample, 24);
    EXPECT_FALSE (wav.isFloat);
    EXPECT_EQ (wav.samples.getNumChannels(), 2);
    // The latency is removed without shortening the file: the full 192000 samples are there, not
    // 96 fewer.
    EXPECT_EQ (wav.samples.getNumSamples(), 192000);
    EXPECT_EQ (juce::String (result.out), "rendered 4.000 s at 48000 Hz (latency of 96 samples removed)\n  " +
                                              path.getFullPathName() +
                                              ": stereo, 24-bit, peak -inf dBFS, rms -inf dBFS\n");
}

// Without --seconds, the length is the longer of input and note, plus the tail. The cases imply a
// default hold of 1 s and a tail of 2 s: a note alone gives 1 + 2 = 3 s, and an input of 1 s with
// a hold of 1.5 s gives 1.5 + 2 = 3.5 s, not 4.5 s.
TEST (CommandLineProgram, RenderLengthIsInputAndNotesPlusTail)
{
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> input (1, 44100); // one second, mono, at 44.1 kHz
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 0.5f * std::sin (2.0 * juce::MathConstants<double>::pi * 441.0 * i / 44100.0));
    ASSERT_TRUE (qs::test::writeWav (folder.file ("in.wav"), input, 44100.0, 16));

    struct Case
    {
        std::vector<std::string> arguments;
        double rate;
        int samples;
    };
    // --seconds overrides the sum: 0.25 s at 44100 Hz is 11025 samples, though the input lasts a
    // whole second. When there is an input, its rate becomes the rate of the output.
    const std::vector<Case> cases = {
        {{"--note", "60"}, 48000.0, 3 * 48000},
        {{"--note", "60", "--hold", "2.5", "--tail", "0.5"}, 48000.0, 3 * 48000},
        {{"--in", "in.wav"}, 44100.0, 3 * 44100},
        {{"--in", "in.wav", "--note", "60", "--hold", "1.5"}, 44100.0, 44100 * 7 / 2},
        {{"--in", "in.wav", "--seconds", "0.25"}, 44100.0, 11025},
        {{"--rate", "96000", "--seconds", "0.5"}, 96000.0, 48000},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> arguments{"render", "--out", "x.wav"};
        arguments.insert (arguments.end(), c.arguments.begin(), c.arguments.end());
        const auto result = runCliIn (folder, arguments);
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto wav = qs::test::readWav (folder.file ("x.wav"));
        EXPECT_EQ (wav.sampleRate, c.rate);
        EXPECT_EQ (wav.samples.getNumSamples(), c.samples) << c.arguments.front();
    }
}

TEST (CommandLineProgram, InputAtAnotherRateThanTheGivenOneFails)
{
    qs::test::ScratchFolder folder;
    // A tenth of a second of silence is enough, as the rate in the header is what matters here.
    juce::AudioBuffer<float> input (2, 4410);
    input.clear();
    ASSERT_TRUE (qs::test::writeWav (folder.file ("in.wav"), input, 44100.0));

    // Exit code 1 and not 2: 48000 is a valid rate, and the conflict shows only once the input
    // file has been opened.
    const auto result = runCliIn (folder, {"render", "--in", "in.wav", "--rate", "48000", "--out", "x.wav"});
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.err,
               "error: --rate 48000 differs from the input's 44100 Hz; resample the input first\n");

    const auto missing = runCliIn (folder, {"render", "--in", "missing.wav", "--out", "x.wav"});
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_EQ (missing.err, "error: cannot read the audio file " +
                                folder.file ("missing.wav").getFullPathName() + ": it does not exist\n");
}

TEST (CommandLineProgram, BitsOptionChoosesTheSampleFormat)
{
    qs::test::ScratchFolder folder;
    for (const auto bits : {16, 24, 32})
    {
        const auto result = runCliIn (
            folder, {"render", "--seconds", "0.1", "--bits", std::to_string (bits), "--out", "x.wav"});
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto wav = qs::test::readWav (folder.file ("x.wav"));
        EXPECT_EQ (wav.bitsPerSample, bits);
        // 32 bits means float samples; 16 and 24 are integers.
        EXPECT_EQ (wav.isFloat, bits == 32);
        // The comma after "-bit" makes sure that the integer forms are reported without the word
        // "float".
        EXPECT_NE (
            juce::String (result.out).indexOf (bits == 32 ? "32-bit float" : std::to_string (bits) + "-bit,"),
            -1);
    }
}

// Float output is written from the rendered buffer in slices, as the integer forms are: a second
// copy of the whole file would show as about as much memory again as the buffer itself.
TEST (CommandLineProgram, FloatOutputTakesNoMoreMemoryThanIntegerOutput)
{
    qs::test::ScratchFolder folder;
    // Has to match the "120" in the arguments below, since the limit is worked out from it.
    constexpr double seconds = 120.0;
    // 120 s x 48000 x 2 channels x 4 bytes = 46080000 bytes, the size of the whole render as
    // floats.
    constexpr double bufferBytes = seconds * 48000.0 * 2.0 * sizeof (float);
    std::map<int, unsigned long long> peak;
    for (const auto bits : {16, 24, 32})
    {
        const auto result = runCliIn (
            folder, {"render", "--seconds", "120", "--bits", std::to_string (bits), "--out", "x.wav"});
        ASSERT_EQ (result.exitCode, 0) << result.err;
        // 0 means that the runner has no measurement, so there is nothing to compare.
        if (result.peakResidentBytes == 0)
            GTEST_SKIP() << "the peak resident set is not measured here";
        peak[bits] = result.peakResidentBytes;
    }
    const auto integerPeak = static_cast<double> (std::max (peak[16], peak[24]));
    // The margin of a quarter buffer is 11.52 MB. It absorbs the variation between runs, while a
    // second copy of the buffer, about 46 MB, would go well past it. The larger of the two integer
    // runs is the base for the same reason.
    EXPECT_LT (static_cast<double> (peak[32]), integerPeak + 0.25 * bufferBytes)
        << "16: " << peak[16] << ", 24: " << peak[24] << ", 32: " << peak[32];
}

TEST (CommandLineProgram, NoteWritesAMidiFileWithTempoAndTimeSignature)
{
    qs::test::ScratchFolder folder;
    // --midi-out alone is enough for a render; no audio file is asked for. At 90 bpm a quarter
    // note lasts 60 s / 90 = 0.666667 s.
    const auto result = runCliIn (folder, {"render", "--note", "60", "--midi-out", "n.mid", "--bpm", "90"});
    ASSERT_EQ (result.exitCode, 0) << result.err;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.file ("n.mid").loadFileAsData (bytes));
    // This processor produces no MIDI: the track holds the tempo (666667 us), 4/4 and its end.
    const std::vector<juce::uint8> expected = {'M', 'T',  'h',  'd',  0,    0,    0,    6, 0,    1,    0,
                                               1,   0x03, 0xc0, 'M',  'T',  'r',  'k',  0, 0,    0,    19,
                                               0,   0xff, 0x51, 3,    0x0a, 0x2c, 0x2b, 0, 0xff, 0x58, 4,
                                               4,   2,    1,    0x60, 0,    0xff, 0x2f, 0};
    // Has to stop the test on a difference, because memcmp reads expected.size() bytes from both
    // sides and would run past the end of a shorter file.
    ASSERT_EQ (bytes.getSize(), expected.size());
    EXPECT_EQ (0, memcmp (bytes.getData(), expected.data(), expected.size()));
    EXPECT_EQ (juce::String (result.out), "rendered 3.000 s at 48000 Hz (latency of 96 samples removed)\n  " +
                                              folder.file ("n.mid").getFullPathName() +
                                              ": 0 MIDI events at 90.00 bpm\n");
}

TEST (CommandLineProgram, CountNumbersTheFilesAndPrintsOneJsonLinePerRun)
{
    qs::test::ScratchFolder folder;
    const auto result =
        runCliIn (folder, {"render", "--count", "3", "--seconds", "0.05", "--json", "--out", "take.wav"});
    ASSERT_EQ (result.exitCode, 0) << result.err;

    juce::StringArray lines;
    lines.addLines (juce::String (result.out).trimEnd());
    ASSERT_EQ (lines.size(), 3);
    for (int i = 1; i <= 3; ++i)
    {
        // The number has three digits and goes before the extension, so take.wav becomes
        // take_001.wav to take_003.wav.
        const auto file = folder.file ("take_00" + juce::String (i) + ".wav");
        EXPECT_TRUE (file.existsAsFile());
        const auto report = juce::JSON::parse (lines[i - 1]);
        EXPECT_EQ (report["out"].toString(), file.getFullPathName());
        // A missing property and a JSON null both read as void, so this accepts either.
        EXPECT_TRUE (report["midiOut"].isVoid());
        EXPECT_TRUE (report["peakDb"].isVoid()); // silence
        EXPECT_EQ (static_cast<int> (report["channels"]), 2);
        EXPECT_EQ (static_cast<int> (report["latencySamples"]), 96); // the limiter's look-ahead
    }
    EXPECT_FALSE (folder.file ("take.wav").exists());
}

TEST (CommandLineProgram, ExistingOutputIsReplacedWhole)
{
    qs::test::ScratchFolder folder;
    // 600000 bytes of old text, far more than the new file of 480 samples needs. Writing over the
    // start of it would leave a long rest behind.
    folder.file ("x.wav").replaceWithText (juce::String::repeatedString ("old", 200000));
    ASSERT_EQ (runCliIn (folder, {"render", "--seconds", "0.01", "--out", "x.wav"}).exitCode, 0);
    EXPECT_EQ (qs::test::readWav (folder.file ("x.wav")).samples.getNumSamples(), 480);
    // The folder is counted twice, first the visible entries and then the names beginning with a
    // dot, so a temporary file left behind is noticed under either kind of name.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST (CommandLineProgram, UnwritableOutputFailsWithOne)
{
    qs::test::ScratchFolder folder;
    folder.file ("blocker").replaceWithText ("a file where a folder should be");
    const auto result = runCliIn (folder, {"render", "--seconds", "0.01", "--out", "blocker/x.wav"});
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.err, "error: cannot write " + folder.file ("blocker/x.wav").getFullPathName() +
                               ": a folder on its path is a file\n");
    EXPECT_EQ (result.out, "");
}

TEST (CommandLineProgram, TooLongRenderFailsBeforeAllocating)
{
    qs::test::ScratchFolder folder;
    // Both values are the highest that the argument checks admit, so the refusal must come from
    // the size of the render: 768000 x 3600 = 2764800000 samples per channel, about 22 GB as
    // stereo floats.
    const auto result =
        runCliIn (folder, {"render", "--rate", "768000", "--seconds", "3600", "--out", "x.wav"});
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (juce::String (result.err).indexOf ("error: the render is too long"), 0) << result.err;
    EXPECT_FALSE (folder.file ("x.wav").exists());
}

// The switch has to be spelt exactly --cli. Any other form leaves the program in window mode,
// where the word "help" is not taken as a command.
TEST (CommandLineProgram, SwitchInOtherCaseOrWithOneDashStartsTheWindowMode)
{
    if (qs::test::runsUnderWine())
        GTEST_SKIP() << "the window needs a display; Wine runs these tests with its null graphics driver";
    for (const std::string switchText : {"--CLI", "-cli"})
    {
        qs::test::ProgramRun run;
        run.arguments = {switchText, "help"};
        // Here running out of time is the expected end: window mode does not finish by itself, so
        // the runner reports stillRunning. A longer limit would just make the test slower.
        run.timeoutMs = 1500;
        const auto result = runProgram (run);
        EXPECT_EQ (result.exitCode, qs::test::ProgramResult::stillRunning) << switchText;
        EXPECT_EQ (juce::String (result.out).indexOf ("usage:"), -1);
    }
}

TEST (CommandLineProgram, FailingRunOfACountKeepsEarlierFilesAndStartsNoFurtherRun)
{
    qs::test::ScratchFolder folder;
    // create() also makes the missing parent, which is how take_002.wav becomes a folder. The file
    // inside shows afterwards that the folder was neither replaced nor emptied.
    folder.file ("take_002.wav").getChildFile ("keep").create(); // a folder where run 2 writes
    const auto result =
        runCliIn (folder, {"render", "--count", "3", "--seconds", "0.05", "--out", "take.wav"});
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_EQ (result.err, "error: cannot write " + folder.file ("take_002.wav").getFullPathName() +
                               ": it is a folder\n");
    EXPECT_TRUE (folder.file ("take_001.wav").existsAsFile());
    EXPECT_FALSE (folder.file ("take_003.wav").exists());
    EXPECT_TRUE (folder.file ("take_002.wav").getChildFile ("keep").existsAsFile());
    // The first mention of take_001.wav is also the last "take_" in the output, so the failed run
    // and the one after it reported no file.
    EXPECT_EQ (juce::String (result.out).indexOf ("take_001.wav"),
               juce::String (result.out).lastIndexOf ("take_"));
}

TEST (CommandLineProgram, InputWhoseBuffersExceedTheMemoryFailsBeforeAllocating)
{
    // An RF64 header that claims 2.1e9 samples of 64 channels (over 500 GB as floats) but holds
    // only a few bytes.
    constexpr juce::uint64 channels = 64, samples = 2100000000;
    juce::MemoryOutputStream wav;
    // Writes the four letters of a chunk name without a terminating zero, as the format requires.
    const auto chunk = [&wav] (const char* id) { wav.write (id, 4); };
    chunk ("RF64");
    // In RF64 a 32-bit size of -1 (all bits set) refers the reader to the 64-bit sizes in the ds64
    // chunk. The data chunk below does the same.
    wav.writeInt (-1);
    chunk ("WAVE");
    chunk ("ds64");
    // The length of the ds64 chunk: three 64-bit numbers and one 32-bit number, 3 x 8 + 4 = 28
    // bytes.
    wav.writeInt (28);
    wav.writeInt64 (static_cast<juce::int64> (channels * samples + 200));
    wav.writeInt64 (static_cast<juce::int64> (channels * samples));
    wav.writeInt64 (static_cast<juce::int64> (samples));
    wav.writeInt (0);
    chunk ("fmt ");
    wav.writeInt (16);
    wav.writeShort (1);
    wav.writeShort (static_cast<short> (channels));
    wav.writeInt (48000);
    wav.writeInt (static_cast<int> (48000 * channels));
    // Bytes per frame: at 8 bits each channel takes one byte, so the 64 channels take 64. The same
    // holds for the byte rate above, 48000 x 64.
    wav.writeShort (static_cast<short> (channels));
    wav.writeShort (8);
    chunk ("data");
    wav.writeInt (-1);
    // 640 bytes are 10 frames of 64 channels. 0x80 is the middle of unsigned 8-bit samples, that
    // is, silence.
    for (int i = 0; i < 640; ++i)
        wav.writeByte (static_cast<char> (0x80));

    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("huge.wav").replaceWithData (wav.getData(), wav.getDataSize()));
    const auto result = runCliIn (folder, {"render", "--in", "huge.wav", "--out", "x.wav"});
    EXPECT_EQ (result.exitCode, 1);
    // Goes on to "its buffers need", so the refusal has to name the memory and not merely the
    // length.
    EXPECT_EQ (juce::String (result.err).indexOf ("error: the render is too long: its buffers need"), 0)
        << result.err;
    EXPECT_FALSE (folder.file ("x.wav").exists());
}

namespace
{
// Runs `params --json` with further arguments and returns the parsed list. Its checks do not stop
// the calling test, and output that is no JSON comes back as a void value, so callers check
// isArray() or size() before they index.
juce::var paramsJson (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), {"--cli", "params", "--json"});
    const auto result = runProgram (arguments);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    EXPECT_EQ (result.err, "");
    return juce::JSON::parse (juce::String (result.out));
}
} // namespace

TEST (CommandLineProgram, ParamsFilterIgnoresCaseAndListsKeysInOrder)
{
    const auto mixed = paramsJson ({"--filter", "gAiN"});
    ASSERT_TRUE (mixed.isArray());
    ASSERT_GT (mixed.size(), 10);
    EXPECT_EQ (juce::JSON::toString (mixed), juce::JSON::toString (paramsJson ({"--filter", "gain"})));
    EXPECT_EQ (mixed[0]["id"].toString(), "inputGain");

    for (const auto& entry : *mixed.getArray())
    {
        // The bars keep the three fields apart, so that "gain" cannot be found across the end of
        // one and the start of the next.
        const auto haystack =
            entry["id"].toString() + "|" + entry["name"].toString() + "|" + entry["group"].toString();
        EXPECT_TRUE (haystack.containsIgnoreCase ("gain")) << haystack;

        juce::StringArray keys;
        for (const auto& property : entry.getDynamicObject()->getProperties())
            keys.add (property.name.toString());
        const juce::StringArray order{"id",    "name", "group", "type", "min",  "max",     "default",
                                      "value", "text", "unit",  "step", "skew", "choices", "automatable"};
        // Each key has to stand later in the order than the one before. Keys may be left out, but
        // a repeated key fails, and so does an unknown one, whose position is -1.
        int last = -1;
        for (const auto& key : keys)
        {
            const auto position = order.indexOf (key);
            EXPECT_GT (position, last) << key << " in " << entry["id"].toString();
            last = position;
        }
        // The order check lets any key be absent; these two must be there, at the start and at the
        // end.
        EXPECT_EQ (keys[0], "id");
        EXPECT_EQ (keys[keys.size() - 1], "automatable");
    }
}

// The amp's crossover splits carry the unit the panel shows, in the text list and in JSON.
TEST (CommandLineProgram, ParamsNameTheAmpSplitsInHertz)
{
    const auto text = runProgram (cli ({"params", "--filter", "Split"}));
    ASSERT_EQ (text.exitCode, 0) << text.err;
    const auto json = paramsJson ({"--filter", "Split"});
    ASSERT_TRUE (json.isArray());
    // The type is spelt out for the first entry so that the compiler can deduce the type of the
    // list from it; the plain braces that follow are converted to it.
    for (const auto& [id, name, value] :
         {std::tuple<const char*, const char*, const char*>{"ampLowMidSplit", "Amp Low-Mid Split", "333"},
          {"ampMidHighSplit", "Amp Mid-High Split", "4000"}})
    {
        // For the first split this gives: ampLowMidSplit  "Amp Low-Mid Split"  float 20 .. 22000
        // Hz  default 333  = 333 (333). Nothing is set in this run, so the value equals the
        // default.
        const auto line = juce::String (id) + "  \"" + name + "\"  float 20 .. 22000 Hz  default " + value +
                          "  = " + value + " (" + value + ")";
        EXPECT_TRUE (juce::String (text.out).contains (line)) << line << "\n" << text.out;
        // Counts the matches, because a missing id would skip the checks inside the loop without
        // failing. The filter may also list other parameters.
        int listed = 0;
        for (const auto& entry : *json.getArray())
            if (entry["id"].toString() == id)
            {
                ++listed;
                EXPECT_EQ (entry["unit"].toString(), "Hz") << id;
                EXPECT_EQ (entry["text"].toString(), value) << id;
            }
        EXPECT_EQ (listed, 1) << id;
    }
}

TEST (CommandLineProgram, SeedAndSetReachTheProcessor)
{
    const auto seeded = paramsJson ({"--filter", "randomSeed", "--seed", "1234567"});
    ASSERT_EQ (seeded.size(), 1);
    // The parameter holds the seed's remainder by 1000000: 1234567 becomes 234567.
    EXPECT_EQ (static_cast<int> (seeded[0]["value"]), 234567);

    const auto set = paramsJson ({"--filter", "inputGain", "--set", "inputGain=-6"});
    ASSERT_GE (set.size(), 1);
    EXPECT_EQ (set[0]["id"].toString(), "inputGain");
    // The tolerance leaves room for rounding on the way from the text to the parameter and back.
    EXPECT_NEAR (static_cast<double> (set[0]["value"]), -6.0, 1.0e-4);

    // --set needs the exact spelling of an id, although --filter ignores case. The error then
    // suggests the id that was probably meant.
    const auto wrongCase = runProgram (cli ({"info", "--set", "INPUTGAIN=1"}));
    EXPECT_EQ (wrongCase.exitCode, 2);
    EXPECT_NE (juce::String (wrongCase.err).indexOf ("no parameter \"INPUTGAIN\" (did you mean inputGain"),
               -1)
        << wrongCase.err;
}

TEST (CommandLineProgram, AutomatedInputGainChangesTheLevelAtItsTime)
{
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> input (2, 96000);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // 1000 Hz at 48000 Hz is 48 samples per period, so sample 12 falls exactly on the peak and
        // the input's magnitude is 0.5.
        const auto s = static_cast<float> (
            0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0));
        input.setSample (0, i, s);
        input.setSample (1, i, s);
    }
    ASSERT_TRUE (qs::test::writeWav (folder.file ("in.wav"), input, 48000.0, 32));

    // The gain stays at -20 until 1 s, then rises to 0 within 10 ms. --tail 0 keeps the output as
    // long as the input, so the windows below fall at the times given.
    const auto result = runCliIn (folder, {"render", "--in", "in.wav", "--tail", "0", "--bits", "32", "--out",
                                           "x.wav", "--automate", "inputGain=0:-20,1:-20,1.01:0"});
    ASSERT_EQ (result.exitCode, 0) << result.err;

    const auto wav = qs::test::readWav (folder.file ("x.wav"));
    ASSERT_EQ (wav.samples.getNumSamples(), 96000);
    const auto quiet = wav.samples.getMagnitude (0, 9600, 28800); // 0.2 .. 0.8 s
    const auto loud = wav.samples.getMagnitude (0, 72000, 19200); // 1.5 .. 1.9 s
    // -20 dB is a factor of 0.1, so 0.5 becomes 0.05; at 0 dB the level stays 0.5. Both windows
    // keep well clear of the change at 1 s, and the tolerance is a tenth of each level.
    EXPECT_NEAR (quiet, 0.05f, 0.005f);
    EXPECT_NEAR (loud, 0.5f, 0.05f);
}

TEST (CommandLineProgram, OutputIsAlignedWithTheInputAfterTheReportedLatency)
{
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> input (2, 48000);
    input.clear();
    // A fixed seed makes the same noise in every run. Noise has one clear best match, whereas a
    // sine would match again a period later.
    juce::Random random (3);
    // The silence of 12000 samples before the burst and 24000 after it also keeps i + lag inside
    // the output for every lag tried below.
    for (int i = 12000; i < 24000; ++i) // a burst of noise
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    ASSERT_TRUE (qs::test::writeWav (folder.file ("in.wav"), input, 48000.0, 32));

    const auto result = runCliIn (
        folder, {"render", "--in", "in.wav", "--tail", "0", "--bits", "32", "--out", "x.wav", "--json"});
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto wav = qs::test::readWav (folder.file ("x.wav"));
    ASSERT_EQ (wav.samples.getNumSamples(), 48000);

    // The lag of the best match between input and output is 0, whatever latency was reported.
    int bestLag = 0;
    double best = -1.0;
    // The range of 300 samples either way is wider than the 96 samples of latency that other tests
    // expect. If that latency were left in, the best match would move to a lag of 96.
    for (int lag = -300; lag <= 300; ++lag)
    {
        double sum = 0.0;
        for (int i = 12000; i < 24000; ++i)
            sum += static_cast<double> (input.getSample (0, i)) * wav.samples.getSample (0, i + lag);
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_EQ (bestLag, 0) << "reported latency "
                           << juce::JSON::parse (juce::String (result.out))["latencySamples"].toString();
}
