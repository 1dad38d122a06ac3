#include "app/Command.h"

#include "app/ReportTexts.h"

#include <cmath>

namespace qs::cli
{
// Reads the values of one option; every failure is reported as a usage error.
class Command::ArgumentReader
{
public:
    ArgumentReader (const Command& job, const juce::StringArray& args) : command (job), arguments (args) {}

    bool next()
    {
        ++index;
        if (index >= arguments.size())
            return false;
        option = arguments[index];
        return true;
    }

    const juce::String& getOption() const { return option; }
    bool hasFollowing() const { return index + 1 < arguments.size(); }
    const juce::String& peekFollowing() const { return arguments.getReference (index + 1); }

    std::optional<juce::String> value()
    {
        if (!hasFollowing())
        {
            command.failUsage (option + " needs a value");
            return std::nullopt;
        }
        return arguments[++index];
    }

    std::optional<juce::File> path()
    {
        const auto text = value();
        if (!text.has_value())
            return std::nullopt;
        return juce::File::getCurrentWorkingDirectory().getChildFile (unquoted (*text));
    }

    std::optional<double> number (double low, double high)
    {
        const auto text = value();
        if (!text.has_value())
            return std::nullopt;
        return checkedNumber (*text, low, high);
    }

    std::optional<int> wholeNumber (int low, int high)
    {
        const auto result = number (low, high);
        if (!result.has_value())
            return std::nullopt;
        if (std::floor (*result) != *result)
        {
            command.failUsage (option + " takes a whole number");
            return std::nullopt;
        }
        return static_cast<int> (*result);
    }

    std::optional<double> checkedNumber (const juce::String& text, double low, double high) const
    {
        if (isNumber (text))
        {
            const auto result = text.getDoubleValue();
            if (result >= low && result <= high)
                return result;
        }
        command.failUsage (option + " takes a number from " + plainNumberText (low) + " to " +
                           plainNumberText (high) + ", not " + quoted (text));
        return std::nullopt;
    }

private:
    const Command& command;
    const juce::StringArray& arguments;
    int index = 0;
    juce::String option;
};

juce::Optional<juce::AudioPlayHead::PositionInfo> Command::TransportPlayHead::getPosition() const
{
    PositionInfo info;
    const auto seconds = static_cast<double> (position) / sampleRate;
    const auto quarterNotes = bpm * seconds / 60.0;
    const auto bars = std::floor (quarterNotes / 4.0);

    info.setTimeSignature (TimeSignature{4, 4});
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarterNotes);
    info.setBarCount (static_cast<juce::int64> (bars));
    info.setPpqPositionOfLastBarStart (4.0 * bars);
    info.setBpm (bpm);
    info.setTimeInSamples (position);
    info.setIsPlaying (playing);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

Command::Command (juce::StringArray args, ProcessorFactory factory, juce::String name,
                  juce::String versionText, TextSink outSink, TextSink errSink)
    : arguments (std::move (args)), processorFactory (std::move (factory)), programName (std::move (name)),
      version (std::move (versionText)), outputSink (std::move (outSink)), errorSink (std::move (errSink)),
      options (std::make_unique<Options>()), playHead (std::make_unique<TransportPlayHead>())
{
}

Command::~Command()
{
    releaseProcessor();
}

int Command::fail (const juce::String& message) const
{
    errorSink ("error: " + message + "\n");
    return 1;
}

int Command::failUsage (const juce::String& message) const
{
    errorSink ("error: " + message + "\n");
    errorSink ("run `" + programName + " --cli help` for the usage\n");
    return 2;
}

int Command::failUnavailable (const juce::String& what) const
{
    return fail (what + " is not available: this program cannot load, save or randomise sounds");
}

void Command::releaseProcessor()
{
    if (processor == nullptr)
        return;
    automationLanes.clear();
    processor->releaseResources();
    processor->setPlayHead (nullptr);
    processor.reset();
}

bool Command::parseArguments()
{
    auto& o = *options;
    if (arguments.isEmpty())
    {
        o.command = "help";
        return true;
    }

    o.command = arguments[0].toLowerCase();
    if (!juce::StringArray{"help", "info", "params", "render", "save"}.contains (o.command))
    {
        failUsage ("unknown command " + quoted (arguments[0]));
        return false;
    }

    ArgumentReader reader (*this, arguments);
    while (reader.next())
    {
        const auto& option = reader.getOption();

        const auto readPath = [&reader] (std::optional<juce::File>& field)
        {
            auto file = reader.path();
            if (file.has_value())
                field = std::move (file);
            return file.has_value();
        };
        const auto readNumber = [&reader] (std::optional<double>& field, double low, double high)
        {
            const auto result = reader.number (low, high);
            if (result.has_value())
                field = result;
            return result.has_value();
        };
        const auto readWhole = [&reader] (int& field, int low, int high)
        {
            const auto result = reader.wholeNumber (low, high);
            if (result.has_value())
                field = *result;
            return result.has_value();
        };
        const auto readText = [&reader] (juce::String& field)
        {
            const auto result = reader.value();
            if (result.has_value())
                field = *result;
            return result.has_value();
        };
        const auto appendText = [&reader] (juce::StringArray& list)
        {
            const auto result = reader.value();
            if (result.has_value())
                list.add (*result);
            return result.has_value();
        };

        bool ok = true;
        if (option == "--json")
            o.json = true;
        else if (option == "--init")
            o.init = true;
        else if (option == "--stopped")
            o.stopped = true;
        else if (option == "--preset")
            ok = readPath (o.preset);
        else if (option == "--out")
            ok = readPath (o.out);
        else if (option == "--save-preset")
            ok = readPath (o.savePreset);
        else if (option == "--midi")
            ok = readPath (o.midiIn);
        else if (option == "--midi-out")
            ok = readPath (o.midiOut);
        else if (option == "--in")
            ok = readPath (o.inputAudio);
        else if (option == "--set")
            ok = appendText (o.sets);
        else if (option == "--automate")
            ok = appendText (o.automations);
        else if (option == "--filter")
            ok = readText (o.filter);
        else if (option == "--seed")
        {
            const auto result = reader.number (0.0, 4294967295.0);
            ok = result.has_value();
            if (ok)
                o.seed = static_cast<juce::uint32> (*result);
        }
        else if (option == "--rnd")
        {
            o.randomiseAmount = 1.0f;
            if (reader.hasFollowing() && isNumber (reader.peekFollowing()))
            {
                const auto result = reader.number (0.0, 1.0);
                ok = result.has_value();
                if (ok)
                    o.randomiseAmount = static_cast<float> (*result);
            }
        }
        else if (option == "--rnd-scope")
        {
            juce::String scope;
            ok = readText (scope);
            if (ok)
            {
                const auto lower = scope.toLowerCase();
                if (lower == "values")
                    o.randomiseScope = 0;
                else if (lower == "all")
                    o.randomiseScope = 1;
                else if (lower == "modulation")
                    o.randomiseScope = 2;
                else
                {
                    failUsage ("--rnd-scope is values, modulation or all, not " + quoted (scope));
                    ok = false;
                }
                o.rndScopeGiven = true;
            }
        }
        else if (option == "--count")
            ok = readWhole (o.count, 1, 10000);
        else if (option == "--note")
        {
            int note = 0;
            ok = readWhole (note, 0, 127);
            if (ok)
                o.notes.push_back (note);
        }
        else if (option == "--velocity")
            ok = readWhole (o.velocity, 1, 127);
        else if (option == "--hold")
        {
            std::optional<double> hold;
            ok = readNumber (hold, 0.0, 3600.0);
            if (ok)
                o.hold = *hold;
        }
        else if (option == "--seconds")
            ok = readNumber (o.seconds, 0.001, 3600.0);
        else if (option == "--tail")
        {
            std::optional<double> tail;
            ok = readNumber (tail, 0.0, 3600.0);
            if (ok)
                o.tail = *tail;
        }
        else if (option == "--rate")
            ok = readNumber (o.sampleRate, 8000.0, 768000.0);
        else if (option == "--block")
            ok = readWhole (o.blockSize, 16, 8192);
        else if (option == "--bpm")
            ok = readNumber (o.bpm, 1.0, 999.0);
        else if (option == "--bits")
        {
            ok = readWhole (o.bits, 16, 32);
            if (ok && o.bits != 16 && o.bits != 24 && o.bits != 32)
            {
                failUsage ("--bits is 16, 24 or 32");
                ok = false;
            }
        }
        else
        {
            failUsage ("unknown option " + quoted (option));
            ok = false;
        }

        if (!ok)
            return false;
    }

    const auto& command = o.command;
    if (command == "render" && !o.out.has_value() && !o.midiOut.has_value())
        return failUsage ("render needs --out FILE.wav, --midi-out FILE.mid, or both") == 0;
    if (command == "save" && !o.out.has_value())
        return failUsage ("save needs --out FILE") == 0;
    if (o.count > 1 && command != "render" && command != "save")
        return failUsage ("--count is for render and save") == 0;
    if (o.savePreset.has_value() && command != "render")
        return failUsage ("--save-preset is for render (save writes a preset already)") == 0;
    if (!o.automations.isEmpty() && command != "render")
        return failUsage ("--automate is for render") == 0;
    return true;
}

void Command::printUsage() const
{
    const auto& p = programName;
    juce::String text;
    const auto line = [&text] (const juce::String& s) { text << s << "\n"; };

    line ("usage: " + p + " --cli" + " <command> [options]");
    line ("");
    line ("commands");
    line ("  info                  what the plugin is: version, buses, MIDI, presets");
    line ("  params                every parameter with its id, range, unit, default and value");
    line ("  render --out f.wav    plays the plugin offline into a WAV file");
    line ("  save --out f          writes the resulting sound as a preset file");
    line ("  help                  this text");
    line ("");
    line ("every command but help, applied in this order");
    line ("  --preset FILE         starts from this preset");
    line ("  --init                then presses the header's i: everything to its initial value");
    line ("  --rnd [AMOUNT]        then presses the header's rnd: randomizes the whole plugin,");
    line ("                        AMOUNT from 0 to 1 (1), as on the rnd button's gradient");
    line ("  --rnd-scope S         what --init and --rnd change: values, modulation or all (all)");
    line ("  --set ID=VALUE        then sets a parameter, in its own units (as `params` shows them);");
    line ("                        a choice by its name or index, a switch by on/off; repeat it");
    line ("  --seed N              fixes the plugin's own random seed, so a render repeats");
    line ("                        (not what --rnd draws: keep that with --save-preset)");
    line ("  --json                prints JSON instead of text (one line per run with --count)");
    line ("");
    line ("params");
    line ("  --filter TEXT         only parameters whose id, name or group contains TEXT");
    line ("");
    line ("render");
    line ("  --out FILE.wav        the audio (the main output); 16, 24 or 32 (float) bits: --bits");
    line ("  --midi-out FILE.mid   the MIDI the plugin produces (MIDI effects and generators)");
    line ("  --midi FILE.mid       plays this MIDI file in");
    line ("  --note N              plays MIDI note N (60 = middle C) from the start; repeat for a chord");
    line ("  --velocity V          its velocity, 1-127 (100)");
    line ("  --hold S              how long it is held, seconds (1)");
    line ("  --in FILE             audio into the main input (effects); sets the sample rate");
    line ("  --seconds S           the length; otherwise the input and notes, plus --tail");
    line ("  --tail S              what is rendered after them, seconds (2)");
    line ("  --rate HZ             the sample rate (48000)");
    line ("  --block N             the block size (512)");
    line ("  --bpm B               the transport's tempo (the MIDI file's, else 120)");
    line ("  --stopped             the transport stands still (it plays by default)");
    line ("  --save-preset FILE    also keeps the sound that was rendered, as a preset file");
    line ("  --count N             N runs, each from a fresh instance (so each --rnd is new);");
    line ("                        the files are numbered: out_001.wav, out_002.wav...");
    line ("  --automate ID=T:V,T:V...  moves a parameter while it renders: at T seconds it is V");
    line ("                        (its own units, as --set), straight between the points on");
    line ("                        the knob's travel, held before the first and after the last;");
    line ("                        one per parameter, repeat for more");
    line ("");
    line ("save");
    line ("  --out FILE            the preset file; the plugin's extension is added if missing");
    line ("  --count N             N presets, numbered as above (with --rnd: N random sounds)");
    line ("");
    line ("examples");
    line ("  " + p + " --cli" + " render --preset a.preset --note 60 --hold 2 --out a.wav");
    line ("  " + p + " --cli" + " render --rnd --count 20 --note 48 --out rnd.wav --save-preset rnd");
    line ("  " + p + " --cli" + " render --preset fx.preset --in dry.wav --out wet.wav");
    line ("  " + p + " --cli" + " save --rnd 0.5 --set ID=VALUE --out mine");
    line ("  " + p + " --cli" +
          " render --preset a.preset --note 48 --hold 4 --automate ID=0:200,4:8000 --out sweep.wav");
    line ("");
    line ("Exit codes: 0 done, 1 failed, 2 wrong arguments. Paths are relative to the current folder.");
    line ("On Windows a terminal returns to its prompt before the output: in cmd use");
    line ("`start /wait`, in PowerShell `Start-Process -Wait`, or redirect the output.");
    outputSink (text);
}

juce::File Command::numberedPath (const juce::File& path) const
{
    const auto count = options->count;
    if (count <= 1)
        return path;

    const auto width = juce::jmax (3, juce::String (count).length());
    const auto number = juce::String (options->runIndex + 1).paddedLeft ('0', width);

    const auto name = path.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    return path.getParentDirectory().getChildFile (stem + "_" + number + extension);
}

void Command::printJson (const juce::var& value) const
{
    outputSink (juce::JSON::toString (value, options->count > 1, 15) + "\n");
}
} // namespace qs::cli
