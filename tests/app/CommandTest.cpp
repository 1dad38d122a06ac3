/*
 * Drives qs::cli::Command inside the test process and checks its exit codes, the text it writes
 * and the files it leaves. A Job collects the command's output and error text in two strings and
 * hands it a factory that makes a ProbeProcessor or, for the out-of-memory tests, a
 * GreedyProcessor. The cases expect exit code 0 for success, 1 for a run that fails on files,
 * memory or the plugin, and 2 for a usage error, which also ends with a pointer to the help. Files
 * are written to a ScratchFolder, and most expected texts are compared whole, so a changed word or
 * space in a message fails a test.
 */
#include "app/Command.h"
#include "support/BareProcessor.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

namespace
{
// A small processor with a known latency and parameters in nested groups. Channel 0 carries the
// input delayed by the latency, channel 1 the normalised value of "gain" (delayed as well), and
// every MIDI event passes through.
class ProbeProcessor : public qs::test::BareProcessor
{
public:
    // The order in which parameters are added here is the order the tests index them by: gain,
    // mode, enabled, steps, gainTrim. processBlock relies on gain being number 0, and the JSON and
    // text listing tests on the positions of the others.
    explicit ProbeProcessor (int latencyInSamples)
        : qs::test::BareProcessor (BusesProperties()
                                       .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          latency (latencyInSamples)
    {
        auto level = std::make_unique<juce::AudioProcessorParameterGroup> ("level", "Level", "|");
        auto out = std::make_unique<juce::AudioProcessorParameterGroup> ("out", "Out", "|");
        out->addChild (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{"gain", 1}, "Out Gain", juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f,
            juce::AudioParameterFloatAttributes().withLabel ("%")));
        // Each group is filled before it is moved into its parent, because the local pointer is
        // empty after the move.
        level->addChild (std::move (out));
        addParameterGroup (std::move (level));
        // The processor takes ownership of the raw pointers given to addParameter.
        addParameter (new juce::AudioParameterChoice (juce::ParameterID{"mode", 1}, "Mode",
                                                      juce::StringArray{"Soft", "Hard", "Off"}, 0));
        addParameter (new juce::AudioParameterBool (juce::ParameterID{"enabled", 1}, "Enabled", true));
        addParameter (new juce::AudioParameterInt (juce::ParameterID{"steps", 1}, "Steps", 1, 8, 4));
        // The only parameter here with both a step and a skew. The step of 0.5 turns a set value
        // of 0.3 into 0.5, and the skew makes the "skew" key appear in the JSON listing. Its ID
        // also begins with "gain", so lookups by ID must compare the whole string.
        addParameter (
            new juce::AudioParameterFloat (juce::ParameterID{"gainTrim", 1}, "Trim",
                                           juce::NormalisableRange<float> (-12.0f, 12.0f, 0.5f, 0.5f), 0.0f));
    }

    const juce::String getName() const override { return "probe"; }
    void prepareToPlay (double, int) override
    {
        // The latency is reported here and not in the constructor, so a caller has to read it
        // after preparing the processor.
        setLatencySamples (latency);
        // One slot more than the latency, so that the slot after the one just written is the
        // oldest: with 64 samples of latency there are 65 slots, and the value read was written 64
        // samples earlier. With no latency the single slot is written and read at once. The zeros
        // make the first samples out silent.
        delayLine.assign (static_cast<size_t> (latency) + 1, {0.0f, 0.0f});
        writeIndex = 0;
    }
    using qs::test::BareProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // Notes one position per block, taken at the block's start, for the play head test to look
        // at after the run.
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                positions.push_back (*position);
        // Read once per block, so channel 1 shows a parameter change in steps of one block and not
        // sample by sample.
        const auto gain = getParameters()[0]->getValue();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            delayLine[writeIndex] = {buffer.getSample (0, i), gain};
            const auto readIndex = (writeIndex + 1) % delayLine.size();
            buffer.setSample (0, i, delayLine[readIndex].first);
            buffer.setSample (1, i, delayLine[readIndex].second);
            // The slot just read holds the oldest value, which is no longer needed and is
            // overwritten by the next sample.
            writeIndex = readIndex;
        }
    }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    // Grows with each processed block and is not cleared by prepareToPlay, so its size counts the
    // blocks since construction.
    std::vector<juce::AudioPlayHead::PositionInfo> positions;

private:
    int latency;
    std::vector<std::pair<float, float>> delayLine;
    size_t writeIndex = 0;
};

// One invocation of the command line, with everything it prints kept for comparison. The processor
// stays reachable through the command after run(), as long as the Job lives.
struct Job
{
    // Declared before the command so that they are destroyed after it, since its output callbacks
    // append to them.
    juce::String out, err;
    std::unique_ptr<qs::cli::Command> command;

    Job (const juce::StringArray& arguments, int latency = 0)
        : Job (arguments, [latency] { return std::make_unique<ProbeProcessor> (latency); })
    {
    }

    // The callbacks capture this, so a Job has to stay where it was constructed; a moved one would
    // go on writing to the strings of the old object. The name "tool" comes back in the usage hint
    // and "1.0" in the output of info.
    Job (const juce::StringArray& arguments, qs::cli::ProcessorFactory factory)
    {
        command = std::make_unique<qs::cli::Command> (
            arguments, std::move (factory), "tool", "1.0", [this] (const juce::String& t) { out << t; },
            [this] (const juce::String& t) { err << t; });
    }

    // Starts the job and runs its runs as the program does.
    int run()
    {
        // The test is whether start() gave an exit code at all, not whether it is zero. A code of
        // 0 ends the job here just as a usage error does, and only an empty result goes on to
        // runAll().
        if (const auto exitCode = command->start())
            return *exitCode;
        return command->runAll();
    }
};

// Output goes to x.wav in the given folder as 32-bit samples, which lets tests compare floats
// without the rounding of an integer format. Jobs sharing a folder share that file too.
juce::StringArray renderArguments (const qs::test::ScratchFolder& folder, const juce::StringArray& extra)
{
    juce::StringArray arguments{"render", "--out", folder.file ("x.wav").getFullPathName(), "--bits", "32"};
    arguments.addArray (extra);
    return arguments;
}
} // namespace

// With a tail of 0 the file must be exactly as long as the input, 8000 samples or 1.000 s. That
// holds only if the 64 delayed samples are dropped at the start and the render runs on long enough
// to fetch the last 64 of the input.
TEST (CommandRender, ReportedLatencyIsRemovedFromTheFile)
{
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> input (1, 8000);
    // A ramp that repeats every 100 samples, so a file left 64 samples late would differ from the
    // input at every sample that is compared.
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, static_cast<float> (i % 100) / 100.0f);
    qs::test::writeWav (folder.file ("in.wav"), input, 8000.0, 32);

    Job job (renderArguments (folder, {"--in", folder.file ("in.wav").getFullPathName(), "--tail", "0"}), 64);
    ASSERT_EQ (job.run(), 0) << job.err;

    const auto wav = qs::test::readWav (folder.file ("x.wav"));
    ASSERT_EQ (wav.samples.getNumSamples(), 8000);
    for (int i = 0; i < 8000; ++i)
        ASSERT_EQ (wav.samples.getSample (0, i), input.getSample (0, i)) << i;
    EXPECT_TRUE (job.out.startsWith ("rendered 1.000 s at 8000 Hz (latency of 64 samples removed)\n"))
        << job.out;
}

// The points are given out of order and must be sorted by time: 20 holds until 1 s, rises to 60 at
// 3 s and stays there.
TEST (CommandRender, AutomationMovesTheParameterStraightBetweenPoints)
{
    qs::test::ScratchFolder folder;
    Job job (renderArguments (
        folder, {"--rate", "8000", "--block", "800", "--seconds", "4", "--automate", "gain=3:60, 1:20"}));
    ASSERT_EQ (job.run(), 0) << job.err;

    const auto wav = qs::test::readWav (folder.file ("x.wav"));
    ASSERT_EQ (wav.samples.getNumSamples(), 32000);
    // Channel 1 carries the normalised value, so 20 on the range 0 to 100 reads 0.2. At 2.5 s the
    // line is at 20 + 40 * 1.5 / 2 = 50, hence 0.5. The times fall on multiples of the 800-sample
    // block, where the value the processor read for the block is the one due at that very moment.
    const std::vector<std::pair<double, float>> expected = {{0.0, 0.2f}, {1.0, 0.2f}, {2.0, 0.4f},
                                                            {2.5, 0.5f}, {3.0, 0.6f}, {3.9, 0.6f}};
    for (const auto& [seconds, value] : expected)
        EXPECT_NEAR (wav.samples.getSample (1, static_cast<int> (seconds * 8000)), value, 1.0e-6) << seconds;
    EXPECT_NE (job.out.indexOf ("32-bit float"), -1);
}

// A render with --midi-out alone is complete: no audio file is asked for, and the report then has
// no "out" entry.
TEST (CommandRender, ProducedMidiIsWrittenAtItsTicks)
{
    qs::test::ScratchFolder folder;
    const auto midiPath = folder.file ("notes.mid");
    Job job ({"render", "--note", "60", "--midi-out", midiPath.getFullPathName(), "--json"});
    ASSERT_EQ (job.run(), 0) << job.err;

    juce::MemoryBlock bytes;
    ASSERT_TRUE (midiPath.loadFileAsData (bytes));
    const std::vector<juce::uint8> expected = {
        'M', 'T', 'h',  'd', 0,    0,  0,    6,    0,    1,    0,    1,    0x03, 0xc0, 'M',  'T', 'r',
        'k', 0,   0,    0,   28,   0,  0xff, 0x51, 3,    0x07, 0xa1, 0x20, 0,    0xff, 0x58, 4,   4,
        2,   1,   0x60, 0,   0x90, 60, 100,  0x8f, 0x00, 0x80, 60,   0,    0,    0xff, 0x2f, 0};
    // The size has to match before the contents are compared, because memcmp reads expected.size()
    // bytes from both sides.
    ASSERT_EQ (bytes.getSize(), expected.size());
    EXPECT_EQ (0, memcmp (bytes.getData(), expected.data(), expected.size()));

    const auto report = juce::JSON::parse (job.out);
    EXPECT_EQ (static_cast<int> (report["midiEventsIn"]), 2);
    EXPECT_EQ (static_cast<int> (report["midiEventsOut"]), 2);
    EXPECT_EQ (static_cast<double> (report["seconds"]), 3.0);
    EXPECT_TRUE (report["out"].isVoid());
    EXPECT_EQ (job.out.indexOf ("\r\n"), 1); // the indented form with --count 1
}

// The render length follows the last event that is played, so this also shows that the dropped one
// leaves no trace in the timing.
TEST (CommandRender, MidiFileEventsAndTempoArePlayedIn)
{
    qs::test::ScratchFolder folder;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (666667), 0.0); // 90 bpm
    track.addEvent (juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (90)), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 64), 2160.0); // 2.25 beats at 90 bpm: 1.5 s
    track.addEvent (juce::MidiMessage::createSysExMessage ("\x01\x02", 2), 4320.0); // dropped
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    {
        // The inner scope destroys the stream, which flushes and closes the file before the job
        // opens it.
        juce::FileOutputStream stream (folder.file ("in.mid"));
        ASSERT_TRUE (file.writeTo (stream));
    }

    Job job ({"render", "--midi", folder.file ("in.mid").getFullPathName(), "--midi-out",
              folder.file ("out.mid").getFullPathName(), "--tail", "0.5"});
    ASSERT_EQ (job.run(), 0) << job.err;
    // The note ends at 1.5 s and the tail adds 0.5 s, which gives 2.000 s. The SysEx lies at 4320
    // ticks, 4.5 beats or 3 s; counted as an event it would stretch the render to 3.5 s.
    EXPECT_EQ (job.out, "rendered 2.000 s at 48000 Hz\n  " + folder.file ("out.mid").getFullPathName() +
                            ": 2 MIDI events at 90.00 bpm\n");

    // A missing input file is a failed run with exit code 1, not a usage error, so the help hint
    // is absent from the text.
    Job missing ({"render", "--midi", folder.file ("none.mid").getFullPathName(), "--out",
                  folder.file ("x.wav").getFullPathName()});
    EXPECT_EQ (missing.run(), 1);
    EXPECT_EQ (missing.err, "error: cannot read the MIDI file " + folder.file ("none.mid").getFullPathName() +
                                ": it does not exist\n");
}

// --stopped may change nothing but the playing flag: time and beats have to advance in both
// passes.
TEST (CommandRender, PlayHeadReportsTempoPositionAndTransport)
{
    qs::test::ScratchFolder folder;
    for (const bool stopped : {false, true})
    {
        auto arguments = renderArguments (folder, {"--seconds", "1", "--bpm", "90", "--block", "4800"});
        if (stopped)
            arguments.add ("--stopped");
        Job job (arguments);
        ASSERT_EQ (job.run(), 0) << job.err;

        // A reference into the processor that the command still holds, so it is valid only while
        // job is alive.
        const auto& positions = dynamic_cast<ProbeProcessor&> (*job.command->getProcessor()).positions;
        // One second at 48000 Hz in blocks of 4800 gives 10 blocks. The last starts at 9 * 4800 =
        // 43200 samples, which is 0.9 s or 0.9 * 90 / 60 = 1.35 beats, still inside bar 0 of a 4/4
        // time.
        ASSERT_EQ (positions.size(), 10u);
        const auto& last = positions.back(); // at 0.9 s: 1.35 beats
        EXPECT_EQ (last.getTimeInSamples().orFallback (-1), 43200);
        EXPECT_NEAR (*last.getTimeInSeconds(), 0.9, 1.0e-12);
        EXPECT_NEAR (*last.getPpqPosition(), 1.35, 1.0e-12);
        EXPECT_EQ (*last.getBarCount(), 0);
        EXPECT_EQ (*last.getPpqPositionOfLastBarStart(), 0.0);
        EXPECT_EQ (*last.getBpm(), 90.0);
        EXPECT_EQ (last.getTimeSignature()->numerator, 4);
        EXPECT_EQ (last.getIsPlaying(), !stopped);
        EXPECT_FALSE (last.getIsRecording());
        EXPECT_FALSE (last.getLoopPoints().hasValue());
    }
}

// Runs info, which applies --set without rendering, then reads the value back from the processor
// the command keeps.
TEST (CommandRunPreparation, SetTakesValuesInTheParametersOwnUnits)
{
    struct Case
    {
        juce::String set;
        juce::String parameter;
        float value; // in the parameter's own units
    };
    // The cases cover spaces and quotes around the value, choice names and on/off words in any
    // case, a choice number rounded to the nearest entry (1.4 to 1), and a value snapped to the
    // parameter's step (0.3 to 0.5).
    const std::vector<Case> cases = {
        {"gain=25", "gain", 25.0f},         {"gain = '75'", "gain", 75.0f}, {"mode=hard", "mode", 1.0f},
        {"mode=OFF", "mode", 2.0f},         {"mode=1.4", "mode", 1.0f},     {"enabled=NO", "enabled", 0.0f},
        {"enabled=yes", "enabled", 1.0f},   {"enabled=0", "enabled", 0.0f}, {"steps=8", "steps", 8.0f},
        {"gainTrim=0.3", "gainTrim", 0.5f},
    };
    for (const auto& c : cases)
    {
        Job job ({"info", "--set", c.set});
        ASSERT_EQ (job.run(), 0) << c.set << job.err;
        int found = 0;
        for (auto* p : job.command->getProcessor()->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (ranged != nullptr && ranged->getParameterID() == c.parameter)
            {
                // getValue() is normalised to 0..1, so it is converted back before the comparison;
                // steps=8 is stored as 1.0 and read as 8.
                EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getValue()), c.value, 1.0e-4) << c.set;
                ++found;
            }
        }
        // Without this count a misspelt parameter ID in the table would match nothing and the case
        // would pass unchecked.
        EXPECT_EQ (found, 1);
    }
}

// IDs are matched with their case, so GAIN is refused, though the suggestions ignore case. Range
// limits apply alike to --set and to each point of --automate, and each message names the option
// or parameter along with the text that was refused.
TEST (CommandRunPreparation, BadSetsAndAutomationsAreUsageErrors)
{
    const std::vector<std::pair<juce::StringArray, juce::String>> cases = {
        {{"info", "--set", "GAIN=1"},
         "no parameter \"GAIN\" (did you mean gain, gainTrim?); `params` lists them"},
        {{"info", "--set", "gain=101"}, "gain goes from 0 to 100, not 101"},
        {{"info", "--set", "gainTrim=-13"}, "gainTrim goes from -12 to 12, not -13"},
        {{"info", "--set", "enabled=maybe"}, "enabled is on or off, not \"maybe\""},
        {{"info", "--set", "mode=medium"}, "mode takes a number or one of: Soft, Hard, Off, not \"medium\""},
        {{"info", "--set", "gain=loud"}, "gain takes a number, not \"loud\""},
        {{"info", "--set", "=3"}, "--set takes ID=VALUE, not \"=3\""},
        {{"render", "--out", "/tmp/x.wav", "--automate", "gain=0:1", "--automate", "gain=1:2"},
         "--automate gain is given twice; put all its points in one"},
        {{"render", "--out", "/tmp/x.wav", "--automate", "gain=0:1, 5"},
         "--automate gain: \"5\" is not SECONDS:VALUE"},
        {{"render", "--out", "/tmp/x.wav", "--automate", "gain=-1:3"},
         "--automate gain: \"-1:3\" is not SECONDS:VALUE"},
        {{"render", "--out", "/tmp/x.wav", "--automate", "gain=1:200"},
         "--automate gain goes from 0 to 100, not 200"},
        {{"render", "--out", "/tmp/x.wav", "--automate", "gain="},
         "--automate takes ID=SECONDS:VALUE,SECONDS:VALUE..., not \"gain=\""},
    };
    for (const auto& [arguments, message] : cases)
    {
        Job job (arguments);
        EXPECT_EQ (job.run(), 2) << message;
        EXPECT_EQ (job.err, "error: " + message + "\nrun `tool --cli help` for the usage\n");
    }
}

// The seed is cut to a whole number, 12.9 becoming 12. Preparing a second time must not repeat the
// note, and since err is compared whole, a second copy would fail the test.
TEST (CommandRunPreparation, SeedNoteIsWrittenOnceForAProcessorWithoutSeed)
{
    Job job ({"info", "--seed", "12.9"});
    ASSERT_EQ (job.run(), 0);
    ASSERT_EQ (job.command->getOptions().seed.value_or (0), 12u);
    job.command->releaseProcessor();
    ASSERT_EQ (job.command->prepareRun(), 0);
    EXPECT_EQ (job.err, "note: this plugin has no random seed of its own; --seed changes nothing\n");
}

TEST (CommandParams, FilterMatchesIdNameOrGroupInAnyCase)
{
    struct Case
    {
        juce::String filter;
        juce::StringArray ids;
    };
    // "level" appears only in the group name around gain, so that case proves the group is
    // searched. "zz" matches nothing, which is still a success with an empty array.
    const std::vector<Case> cases = {
        {"gAiN", {"gain", "gainTrim"}}, {"level", {"gain"}}, {"TRIM", {"gainTrim"}}, {"zz", {}}};
    for (const auto& c : cases)
    {
        Job job ({"params", "--filter", c.filter, "--json"});
        ASSERT_EQ (job.run(), 0);
        const auto list = juce::JSON::parse (job.out);
        // Must be an assertion that stops the test: getArray() returns null for anything but an
        // array, and the loop below dereferences it.
        ASSERT_TRUE (list.isArray()) << job.out;
        juce::StringArray ids;
        for (const auto& entry : *list.getArray())
            ids.add (entry["id"].toString());
        EXPECT_EQ (ids, c.ids) << c.filter;
    }
}

// Keys that apply to only some parameters, such as step, choices and skew, are left out where they
// don't apply and have fixed places among the others where they do.
TEST (CommandParams, JsonEntriesHaveTheirKeysInOrder)
{
    Job job ({"params", "--json"});
    ASSERT_EQ (job.run(), 0);
    const auto list = juce::JSON::parse (job.out);
    ASSERT_EQ (list.size(), 5);

    // Relies on the parsed object keeping its properties in the order of the text. The entry has
    // to be an object, as getDynamicObject() is dereferenced unchecked.
    const auto keysOf = [] (const juce::var& entry)
    {
        juce::StringArray keys;
        for (const auto& property : entry.getDynamicObject()->getProperties())
            keys.add (property.name.toString());
        return keys.joinIntoString (",");
    };
    EXPECT_EQ (keysOf (list[0]), "id,name,group,type,min,max,default,value,text,unit,automatable");
    EXPECT_EQ (list[0]["group"].toString(), "Level / Out");
    EXPECT_EQ (keysOf (list[1]),
               "id,name,group,type,min,max,default,value,text,unit,step,choices,automatable");
    EXPECT_EQ (keysOf (list[4]), "id,name,group,type,min,max,default,value,text,unit,step,skew,automatable");
    EXPECT_EQ (list[1]["type"].toString(), "choice");
    EXPECT_EQ (list[2]["type"].toString(), "bool");
    EXPECT_EQ (list[3]["type"].toString(), "int");
    EXPECT_EQ (static_cast<double> (list[3]["default"]), 4.0);
}

TEST (CommandParams, TextLinesShowRangeUnitDefaultValueChoicesAndGroup)
{
    Job job ({"params"});
    ASSERT_EQ (job.run(), 0);
    juce::StringArray lines;
    lines.addLines (job.out.trimEnd());
    // Five parameters, one line each, and the closing count.
    ASSERT_EQ (lines.size(), 6);
    // The value text of a float is formatted by the framework, so it is taken from a fresh
    // processor at its default and not spelled out in the test.
    ProbeProcessor probe (0);
    EXPECT_EQ (lines[0], "gain  \"Out Gain\"  float 0 .. 100 %  default 50  = 50 (" +
                             probe.getParameters()[0]->getCurrentValueAsText() + ")  [Level / Out]");
    EXPECT_EQ (lines[1], "mode  \"Mode\"  choice 0 .. 2  default 0  = 0 (Soft)  {Soft, Hard, Off}");
    EXPECT_EQ (lines[5], "5 parameters");
}

// The whole text is compared, including the column alignment, with the processor's name followed
// by the version that Job passes in.
TEST (CommandInfo, ProcessorWithoutCommandLineSideHasNoPresetsOrPages)
{
    Job job ({"info"});
    ASSERT_EQ (job.run(), 0);
    EXPECT_EQ (job.out, "probe 1.0\n"
                        "  audio:       stereo in, stereo out\n"
                        "  MIDI:        in, out\n"
                        "  parameters:  5\n"
                        "  presets:     not available\n");
}

// The file holds only a tempo and a time signature, neither of which counts as an event, so the 2
// s of the render are the default tail alone. The tempo still comes from the file, unless --bpm is
// given, which wins.
TEST (CommandRender, MidiFileWithoutEventsRendersTheTailAtItsTempo)
{
    qs::test::ScratchFolder folder;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0); // 60 bpm
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    {
        juce::FileOutputStream stream (folder.file ("empty.mid"));
        ASSERT_TRUE (file.writeTo (stream));
    }

    Job job (renderArguments (folder, {"--midi", folder.file ("empty.mid").getFullPathName(), "--json"}));
    ASSERT_EQ (job.run(), 0) << job.err;
    const auto report = juce::JSON::parse (job.out);
    EXPECT_EQ (static_cast<double> (report["seconds"]), 2.0);
    EXPECT_EQ (static_cast<double> (report["bpm"]), 60.0);
    EXPECT_EQ (static_cast<int> (report["midiEventsIn"]), 0);

    Job given (renderArguments (
        folder, {"--midi", folder.file ("empty.mid").getFullPathName(), "--bpm", "100", "--json"}));
    ASSERT_EQ (given.run(), 0);
    EXPECT_EQ (static_cast<double> (juce::JSON::parse (given.out)["bpm"]), 100.0);
}

TEST (CommandRender, MidiFileReachingBeyondAnySampleCountIsNotPlayedAtTheStart)
{
    // One tick per quarter note at the slowest tempo and the longest delta times: the later
    // events lie so far out that their sample numbers exceed any 64-bit count at 768 kHz.
    // Written byte by byte: the framework's writer counts ticks in 32 bits.
    qs::test::ScratchFolder folder;
    // The track is built in memory first because its length has to be written ahead of its data.
    juce::MemoryOutputStream track;
    // The length is passed explicitly, since the data begins with a zero byte that would end a C
    // string. The same goes for the header written below.
    track.write ("\x00\xff\x51\x03\xff\xff\xff", 7);
    for (int i = 0; i < 3000; ++i)
    {
        if (i == 0)
            track.writeByte (0);
        else
            track.write ("\xff\xff\xff\x7f", 4); // the longest delta, 268435455 ticks
        // The same key is struck 3000 times without a release. At 16.777215 s per tick each delta
        // spans about 4.5e9 s, or 3.46e15 samples at 768 kHz, so the signed 64-bit limit of about
        // 9.22e18 is passed after some 2667 of the 2999 deltas.
        track.write ("\x90\x3c\x64", 3);
    }
    track.write ("\x00\xff\x2f\x00", 4);
    {
        juce::FileOutputStream stream (folder.file ("far.mid"));
        stream.write ("MThd\0\0\0\x06\0\x01\0\x01\0\x01MTrk", 18);
        stream.writeIntBigEndian (static_cast<int> (track.getDataSize()));
        ASSERT_TRUE (stream.write (track.getData(), track.getDataSize()));
    }
    const auto midiIn = folder.file ("far.mid").getFullPathName();
    const auto midiOut = folder.file ("out.mid").getFullPathName();

    // Without --seconds the length follows the last event, which no render can reach, so the job
    // has to refuse before printing any result.
    Job whole ({"render", "--midi", midiIn, "--midi-out", midiOut, "--rate", "768000"});
    EXPECT_EQ (whole.run(), 1);
    EXPECT_EQ (whole.err.indexOf ("error: the render is too long"), 0) << whole.err;
    EXPECT_EQ (whole.out, "");

    Job cut ({"render", "--midi", midiIn, "--midi-out", midiOut, "--rate", "768000", "--seconds", "0.01",
              "--json"});
    ASSERT_EQ (cut.run(), 0) << cut.err;
    const auto report = juce::JSON::parse (cut.out);
    // The 3000 note-ons plus a note-off before each of the 2999 repeats make 5999. A sample number
    // that overflowed and landed at or before the start would show up as additional events in the
    // output count below.
    EXPECT_EQ (static_cast<int> (report["midiEventsIn"]), 5999); // with the inserted note-offs
    EXPECT_EQ (static_cast<int> (report["midiEventsOut"]), 1);   // only the note at the start
}

// Both headers are well formed in their chunk layout and carry 400 bytes of data; only the numbers
// in them cannot be true. The job must fail on opening the input, before x.wav comes into being.
TEST (CommandRender, InputHeaderWithImpossibleSizesIsAnUnreadableFile)
{
    struct Case
    {
        const char* what;
        bool rf64;
        juce::int64 sampleCount; // for RF64 only
        int channelField;        // the 16-bit channel count as written
    };
    const std::vector<Case> cases = {
        {"an RF64 header with negative sizes", true, -100, 2},
        {"a channel count the reader takes as negative", false, 0, 0xdb01},
    };
    for (const auto& c : cases)
    {
        juce::MemoryOutputStream wav;
        const auto chunk = [&wav] (const char* id) { wav.write (id, 4); };
        chunk (c.rf64 ? "RF64" : "RIFF");
        // For plain RIFF this is the size of all that follows: 4 for "WAVE", 24 for the format
        // chunk and 8 + 400 for the data. In RF64 the 32-bit size fields hold -1 and the real
        // sizes stand in the ds64 chunk.
        wav.writeInt (c.rf64 ? -1 : 436);
        chunk ("WAVE");
        if (c.rf64)
        {
            chunk ("ds64");
            // Three 64-bit fields and one 32-bit field make the 28 bytes.
            wav.writeInt (28);
            wav.writeInt64 (100);
            // Two channels of 16 bits take 4 bytes per sample frame, so a count of -100 goes with
            // a data size of -400.
            wav.writeInt64 (c.sampleCount * 4);
            wav.writeInt64 (c.sampleCount);
            wav.writeInt (0);
        }
        chunk ("fmt ");
        wav.writeInt (16);
        wav.writeShort (1);
        // As a signed 16-bit number 0xdb01 is -9471.
        wav.writeShort (static_cast<short> (c.channelField));
        wav.writeInt (48000);
        wav.writeInt (192000);
        wav.writeShort (4);
        wav.writeShort (16);
        chunk ("data");
        wav.writeInt (c.rf64 ? -1 : 400);
        for (int i = 0; i < 400; ++i)
            wav.writeByte (0);

        qs::test::ScratchFolder folder;
        const auto input = folder.file ("broken.wav");
        ASSERT_TRUE (input.replaceWithData (wav.getData(), wav.getDataSize()));
        Job job (renderArguments (folder, {"--in", input.getFullPathName()}));
        EXPECT_EQ (job.run(), 1) << c.what;
        // Only the start is compared, as the reason after the path differs between the cases.
        EXPECT_TRUE (job.err.startsWith ("error: cannot read the audio file " + input.getFullPathName()))
            << c.what << ": " << job.err;
        EXPECT_FALSE (folder.file ("x.wav").exists()) << c.what;
    }
}

TEST (CommandRender, TruncatedInputFileIsAnErrorNotSilence)
{
    qs::test::ScratchFolder folder;
    const auto whole = folder.file ("whole.wav");
    juce::AudioBuffer<float> tone (2, 48000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
    ASSERT_TRUE (qs::test::writeWav (whole, tone, 48000.0, 16));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));
    struct Case
    {
        const char* what;
        size_t keptBytes;
        juce::String error; // after the path
    };
    const juce::String truncated = ": its header claims 48000 samples, the file holds ";
    // What is left after 48000 frames of 2 channels at 2 bytes each is the header, given that the
    // samples are the last thing in the file.
    const auto header = bytes.getSize() - 48000 * 4;
    // Only whole frames count as held. Cutting 6 bytes removes one and a half frames of 4 bytes,
    // so two frames are lost and 47998 remain. The 40-byte case ends inside a chunk that comes
    // before the samples, so the message is about that chunk and no sample count is given.
    const std::vector<Case> cases = {
        {"cut in the middle of the data", bytes.getSize() / 2,
         truncated + juce::String ((bytes.getSize() / 2 - header) / 4)},
        {"cut a few bytes short", bytes.getSize() - 6, truncated + "47998"},
        {"only the header left", 40, ": its \"JUNK\" chunk claims 52 bytes, more than the file holds"},
    };
    for (const auto& c : cases)
    {
        const auto input = folder.file ("cut.wav");
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), c.keptBytes));
        Job job (renderArguments (folder, {"--in", input.getFullPathName()}));
        EXPECT_EQ (job.run(), 1) << c.what;
        const auto expected = "error: cannot read the audio file " + input.getFullPathName() + c.error + "\n";
        EXPECT_EQ (job.err, expected) << c.what;
        EXPECT_FALSE (folder.file ("x.wav").exists()) << c.what;
    }

    // The uncut file goes through with the same options, which shows that the cuts alone cause the
    // errors above.
    Job intact (renderArguments (folder, {"--in", whole.getFullPathName()}));
    EXPECT_EQ (intact.run(), 0) << intact.err;
}

// The missing value has to be reported ahead of the missing --out, which these render commands
// lack as well.
TEST (CommandOptions, EachOptionTakesItsValueOrNone)
{
    const juce::StringArray valued{
        "--preset", "--rnd-scope", "--set",      "--seed",  "--filter", "--out",      "--midi-out",
        "--midi",   "--note",      "--velocity", "--hold",  "--in",     "--seconds",  "--tail",
        "--rate",   "--block",     "--bpm",      "--count", "--bits",   "--automate", "--save-preset"};
    for (const auto& option : valued)
    {
        Job job ({"render", option});
        EXPECT_EQ (job.run(), 2) << option;
        EXPECT_EQ (job.err, "error: " + option + " needs a value\nrun `tool --cli help` for the usage\n");
    }

    // A flag, or --rnd without a number, leaves the next argument to be an option of its own.
    for (const auto& option : {"--json", "--init", "--rnd", "--stopped"})
    {
        // If the option took the next argument as its value, "--bogus" would be swallowed and not
        // be reported as unknown.
        Job job ({"render", option, "--bogus"});
        EXPECT_EQ (job.run(), 2) << option;
        EXPECT_EQ (job.err, "error: unknown option \"--bogus\"\nrun `tool --cli help` for the usage\n");
    }
}

TEST (CommandOptions, OptionsOfOtherCommandsAreIgnoredExceptTheRefusedOnes)
{
    struct Case
    {
        juce::StringArray arguments;
        juce::String error; // empty: the command runs
    };
    // Where several options are refused, the expected message fixes the order of the checks:
    // --count comes before --save-preset, and that before --automate. With render, --count and
    // --save-preset are both allowed, so there the missing output file is what gets reported.
    const std::vector<Case> cases = {
        {{"info", "--out", "x.wav", "--note", "60", "--filter", "a", "--bits", "16", "--count", "1"}, ""},
        {{"params", "--midi", "m.mid", "--stopped", "--json"}, ""},
        {{"params", "--count", "2"}, "--count is for render and save"},
        {{"info", "--automate", "gain=0:1", "--save-preset", "p", "--count", "2"},
         "--count is for render and save"},
        {{"params", "--automate", "gain=0:1", "--save-preset", "p"},
         "--save-preset is for render (save writes a preset already)"},
        {{"save", "--out", "p", "--automate", "gain=0:1"}, "--automate is for render"},
        {{"render", "--count", "2", "--save-preset", "p"},
         "render needs --out FILE.wav, --midi-out FILE.mid, or both"},
        {{"save", "--count", "2", "--midi-out", "x.mid"}, "save needs --out FILE"},
    };
    for (const auto& c : cases)
    {
        Job job (c.arguments);
        const auto exitCode = job.run();
        if (c.error.isEmpty())
        {
            EXPECT_EQ (exitCode, 0) << c.arguments.joinIntoString (" ");
            EXPECT_EQ (job.err, "");
            continue;
        }
        EXPECT_EQ (exitCode, 2) << c.error;
        EXPECT_EQ (job.err, "error: " + c.error + "\nrun `tool --cli help` for the usage\n");
        EXPECT_EQ (job.out, "");
    }
}

// A failed run stops the loop with its exit code, and neither the files nor the text of the runs
// before it are taken back.
TEST (CommandLoop, RunThatCannotBePreparedEndsTheLoopAndKeepsEarlierFiles)
{
    qs::test::ScratchFolder folder;
    int made = 0;
    Job job (
        {"render", "--count", "3", "--seconds", "0.01", "--out", folder.file ("x.wav").getFullPathName()},
        [&made]() -> std::unique_ptr<juce::AudioProcessor>
        {
            // The factory is called once per run, so the null pointer falls to the second of
            // three. The count staying at 2 afterwards proves that the third run was not tried.
            if (++made == 2)
                return nullptr;
            return std::make_unique<ProbeProcessor> (0);
        });
    EXPECT_EQ (job.run(), 1);
    EXPECT_EQ (job.err, "error: the plugin could not be created\n");
    EXPECT_EQ (made, 2);
    EXPECT_TRUE (folder.file ("x_001.wav").existsAsFile());
    EXPECT_FALSE (folder.file ("x_002.wav").exists());
    EXPECT_FALSE (folder.file ("x_003.wav").exists());
    EXPECT_TRUE (job.out.startsWith ("rendered 0.010 s at 48000 Hz\n")) << job.out;
}

namespace
{
// A processor whose construction, preparation or processing runs out of memory, or whose
// preparation takes a large block it has not touched yet.
class GreedyProcessor : public qs::test::BareProcessor
{
public:
    // The stage at which std::bad_alloc is thrown; with nothing, the processor runs through and
    // only takes its block.
    enum class Failing
    {
        nothing,
        construction,
        preparation,
        processing
    };

    explicit GreedyProcessor (Failing where, size_t preparedBytes = 0)
        : qs::test::BareProcessor (
              BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          failing (where), bytes (preparedBytes)
    {
        if (failing == Failing::construction)
            throw std::bad_alloc();
    }
    // The pointer stays null if no block was taken, and free() accepts that.
    ~GreedyProcessor() override { std::free (block); }

    void prepareToPlay (double, int) override
    {
        if (failing == Failing::preparation)
            throw std::bad_alloc();
        if (bytes > 0)
        {
            // malloc and not a container, because a container would write to the memory it takes.
            // A refusal is only noted in blockTaken and does not fail the preparation.
            block = std::malloc (bytes);
            blockTaken = block != nullptr;
        }
    }
    using qs::test::BareProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        if (failing == Failing::processing)
            throw std::bad_alloc();
    }

    // Static so that the test can read it without access to the processor. It keeps its value from
    // one processor to the next, so a test has to reset it before the run it asks about.
    static inline bool blockTaken = false;

private:
    Failing failing;
    size_t bytes;
    void* block = nullptr;
};
} // namespace

// An exception thrown in the factory, in prepareToPlay or in processBlock must not escape run().
// Each becomes exit code 1 with a message naming the stage, and no audio file may remain even when
// processing had already begun.
TEST (CommandRender, MemoryThatRunsOutIsReportedWhereItRanOut)
{
    using Failing = GreedyProcessor::Failing;
    const std::vector<std::pair<Failing, juce::String>> cases = {
        {Failing::construction, "not enough memory to create the plugin"},
        {Failing::preparation, "not enough memory to prepare the plugin at 96000 Hz"},
        {Failing::processing, "not enough memory for the render"},
    };
    for (const auto& [where, message] : cases)
    {
        qs::test::ScratchFolder folder;
        Job job (renderArguments (folder, {"--rate", "96000", "--seconds", "0.1"}),
                 [where] { return std::make_unique<GreedyProcessor> (where); });
        EXPECT_EQ (job.run(), 1) << message;
        EXPECT_EQ (job.err, "error: " + message + "\n");
        EXPECT_FALSE (folder.file ("x.wav").exists()) << message;
    }
}

TEST (CommandRender, MemoryCheckCountsWhatTheProcessorTookAndKeepsAReserve)
{
    // The memory at hand is held at 1 GiB: the machine's own comes and goes with what else runs.
    constexpr std::uint64_t atHand = std::uint64_t{1} << 30;
    // Has to be called before run(), as the check asks for the memory during the run.
    const auto holdMemory = [] (Job& job) { job.command->memoryAtHand = [] { return atHand; }; };

    // A block taken and never touched is loop memory, which fills at the render's pace: it counts
    // whole for a render as long as the longest loop (199 s), so with the render's buffers and the
    // reserve it does not fit; a second's render counts a 199th of it.
    const auto processorBytes = static_cast<size_t> (atHand / 10 * 9);
    const auto greedy = [processorBytes]
    { return std::make_unique<GreedyProcessor> (GreedyProcessor::Failing::nothing, processorBytes); };
    qs::test::ScratchFolder folder;
    GreedyProcessor::blockTaken = false;
    Job job (renderArguments (folder, {"--seconds", "199"}), greedy);
    holdMemory (job);
    const auto exitCode = job.run();
    // If the system refused the block, the processor holds nothing worth counting and the
    // expectations below would not apply, so the test is skipped. This can only be known after the
    // run, when prepareToPlay has been called.
    if (!GreedyProcessor::blockTaken)
        GTEST_SKIP() << "the system does not lend " << processorBytes << " bytes at once";
    EXPECT_EQ (exitCode, 1);
    EXPECT_EQ (
        job.err.indexOf ("error: the render is too long: its buffers need 0.07 GB beside the plugin's 0.9"),
        0)
        << job.err;
    EXPECT_TRUE (job.err.contains ("and a reserve of 0.25 GB, 1.00 GB are at hand")) << job.err;
    EXPECT_FALSE (folder.file ("x.wav").exists());

#if !defined(_WIN32)
    // Windows charges memory when it is committed, so there a block taken counts whole.
    Job brief (renderArguments (folder, {"--seconds", "1"}), greedy);
    holdMemory (brief);
    EXPECT_EQ (brief.run(), 0) << brief.err;
#endif

    // A processor that takes only 1 MiB fits whichever way the block is counted, so this case runs
    // on every platform and shows that the held 1 GiB does not by itself make a render fail.
    Job small (renderArguments (folder, {"--seconds", "1"}), []
               { return std::make_unique<GreedyProcessor> (GreedyProcessor::Failing::nothing, 1u << 20); });
    holdMemory (small);
    EXPECT_EQ (small.run(), 0) << small.err;
}
