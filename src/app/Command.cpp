/*
 * Parses the arguments into Options by way of the command and option tables, then carries out the
 * command once or count times. start() either finishes a command that needs no prepared run and
 * returns its exit code, or prepares the first run and returns nothing. runAll() then carries that
 * run out, and for each later one releases the processor and prepares again. Both reach the
 * command through runCommand(), which calls the member function named in the command's row.
 * Results and errors go to separate sinks, and the exit codes double as return values.
 */
#include "app/Command.h"

#include "app/ArgumentReader.h"
#include "app/CommandTable.h"
#include "app/ReportTexts.h"
#include "platform/FileKinds.h"

#include <algorithm>
#include <cmath>

namespace qs::cli
{
namespace
{
// The first column takes 22 characters, a longer one keeps two spaces before the description;
// the description's further lines are indented to its first.
juce::String usageEntry (const juce::String& first, const char* description)
{
    // The head includes the two-space indent: 10 characters make a head of 12 and get 12 spaces,
    // while 30 make a head of 32 and get the minimum of two.
    constexpr int column = 24;
    juce::StringArray lines;
    lines.addTokens (description, "\n", "");
    const auto head = "  " + first;
    auto text =
        head + juce::String::repeatedString (" ", juce::jmax (2, column - head.length())) + lines[0] + "\n";
    for (int i = 1; i < lines.size(); ++i)
        text << juce::String::repeatedString (" ", column) << lines[i] << "\n";
    return text;
}

// The usage entries of one command's section; for the commands that prepare runs together, the
// options of every run.
juce::String optionEntries (CommandSet section)
{
    const auto everyRun = commandsThatPrepareRuns();
    juce::String text;
    for (const auto& option : optionRows())
    {
        for (const auto& help : option.help)
        {
            // A help text that names no commands of its own applies to all that read the option.
            const auto commands = help.commands != 0 ? help.commands : option.readBy;
            // A text for exactly the commands that prepare runs appears once, in their shared
            // section; one for a narrower set is repeated under each command in it.
            const auto belongs = section == everyRun ? commands == everyRun
                                                     : commands != everyRun && (commands & section) != 0;
            // The value is dereferenced, so a row whose option takes none needs an empty string
            // there, not a null pointer.
            if (help.text != nullptr && belongs)
                text << usageEntry (juce::String (option.name) + (*help.value != 0 ? " " : "") + help.value,
                                    help.text);
        }
    }
    return text;
}
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> Command::TransportPlayHead::getPosition() const
{
    PositionInfo info;
    // At 48000 Hz and 120 bpm, position 144000 is 3 seconds and 6 quarter notes, which gives one
    // full bar and a last bar start of 4.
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
    // Destroying the members alone would drop the processor without its releaseResources() call.
    releaseProcessor();
}

int Command::fail (const juce::String& message) const
{
    errorSink ("error: " + message + "\n");
    return 1;
}

int Command::failUsage (const juce::String& message) const
{
    // Unlike fail(), this points to the usage and returns 2, so that a caller can tell wrong
    // arguments from a failed job.
    errorSink ("error: " + message + "\n");
    errorSink ("run `" + programName + " --cli help` for the usage\n");
    return 2;
}

void Command::releaseProcessor()
{
    if (processor == nullptr)
        return;
    // The lanes hold plain pointers to parameters of the processor, so they go before it does.
    automationLanes.clear();
    processor->releaseResources();
    processor->setPlayHead (nullptr);
    processor.reset();
}

std::optional<int> Command::start()
{
    if (!parseArguments())
        return 2;
    const auto* command = findCommand (options->command);
    // Without arguments the command is still the default "help", which ends here as well.
    if (command == nullptr || !command->preparesRuns)
        return runCommand();
    if (const auto result = prepareRun(); result != 0)
        return result;
    return std::nullopt;
}

int Command::runAll()
{
    int result = 0;
    for (int i = 0; i < options->count && result == 0; ++i)
    {
        // start() has already prepared run 0, so only the later ones are prepared here.
        if (i > 0)
        {
            releaseProcessor();
            // Set before the run is prepared, since numberedPath() takes the number in file names
            // from it.
            options->runIndex = i;
            result = prepareRun();
            if (result != 0)
                break;
        }
        result = runCommand();
    }
    return result;
}

int Command::runCommand()
{
    const auto* command = findCommand (options->command);
    if (command == nullptr)
        return failUsage ("unknown command " + quoted (options->command));
    return (this->*command->run)();
}

int Command::runHelp()
{
    printUsage();
    return 0;
}

bool Command::parseArguments()
{
    auto& o = *options;
    if (arguments.isEmpty())
        return true;

    o.command = arguments[0].toLowerCase();
    // The usual help switches stand for the help command, as they do without "--cli".
    if (o.command == "-h" || o.command == "--help")
        o.command = "help";
    const auto* command = findCommand (o.command);
    if (command == nullptr)
    {
        // Quotes the argument as typed, not the lower-case form used for the lookup.
        failUsage ("unknown command " + quoted (arguments[0]));
        return false;
    }

    ArgumentReader reader (*this, arguments);
    while (reader.next())
    {
        const auto* option = findOption (reader.getOption());
        if (option == nullptr)
        {
            failUsage ("unknown option " + quoted (reader.getOption()));
            return false;
        }

        juce::String value;
        // An optional value is taken only when a number follows: before "0.5" it is consumed,
        // before "--count" the value stays empty and that text is read as the next option.
        if (option->takes == Takes::value ||
            (option->takes == Takes::numberIfGiven && reader.followingIsNumber()))
        {
            // An empty result has already been reported by the reader, so nothing is printed
            // again.
            const auto text = reader.value();
            if (!text.has_value())
                return false;
            value = *text;
        }
        if (!option->apply (reader, value, o))
            return false;
    }

    // failUsage() returns 2, so the comparison prints the message and yields false in one step.
    if (command->isComplete != nullptr && !command->isComplete (o))
        return failUsage (juce::String (command->name) + " needs " + command->needs) == 0;

    // Looks for options the command does not read, in the order of their refusal ranks, so the
    // lowest rank decides which one is named when several do not fit. The ranks must run from 1
    // without a gap: the first one not found ends the search and accepts the arguments.
    for (int rank = 1;; ++rank)
    {
        const auto rows = optionRows();
        const auto option = std::find_if (rows.begin(), rows.end(),
                                          [rank] (const OptionRow& row) { return row.refusalRank == rank; });
        if (option == rows.end())
            return true;
        if (option->isGiven (o) && (option->readBy & commandBit (*command)) == 0)
            return failUsage (juce::String (option->name) + " is for " + commandNames (option->readBy) +
                              option->refusalNote) == 0;
    }
}

void Command::printUsage() const
{
    const auto& p = programName;
    juce::String text;
    const auto line = [&text] (const juce::String& s) { text << s << "\n"; };

    line ("usage: " + p + " --cli" + " <command> [options]");
    line ("");
    line ("commands");
    for (const auto& command : commandRows())
        text << usageEntry (command.usage, command.description);
    line ("");

    // The names are gathered from the table, so a new command that prepares no runs joins this
    // sentence by itself.
    juce::StringArray immediate;
    for (const auto& command : commandRows())
        if (!command.preparesRuns)
            immediate.add (command.name);
    line ("every command but " + immediate.joinIntoString (", ") + ", applied in this order");
    text << optionEntries (commandsThatPrepareRuns());
    line ("");

    for (const auto& command : commandRows())
    {
        const auto entries = optionEntries (commandBit (command));
        // A command without options of its own gets no heading.
        if (entries.isEmpty())
            continue;
        line (command.name);
        text << entries;
        line ("");
    }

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
    // A path that names a folder has no file name to number; writing to it fails.
    // A device or a pipe takes every run's output as named.
    if (count <= 1 || path.getFullPathName().endsWithChar (juce::File::getSeparatorChar()) ||
        platform::getFileKind (path.getFullPathName().toStdString()) == platform::FileKind::deviceOrPipe)
        return path;

    // With a count of 20, the fifth run turns "rnd.wav" into "rnd_005.wav"; a count of 1000 widens
    // the number to four digits. The fixed width keeps the files in run order when sorted by name.
    const auto width = juce::jmax (3, juce::String (count).length());
    const auto number = juce::String (options->runIndex + 1).paddedLeft ('0', width);

    const auto name = path.getFileName();
    const auto dot = name.lastIndexOfChar ('.');
    // Only the last dot starts the extension, and a leading one does not: "a.b.wav" becomes
    // "a.b_001.wav" and ".preset" becomes ".preset_001".
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    return path.getParentDirectory().getChildFile (stem + "_" + number + extension);
}

void Command::printJson (const juce::var& value) const
{
    // With several runs each value is put on a single line, so the output can be read line by
    // line, one value each; a single run is spread over lines.
    outputSink (juce::JSON::toString (value, options->count > 1, 15) + "\n");
}
} // namespace qs::cli
