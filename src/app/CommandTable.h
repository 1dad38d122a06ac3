#pragma once

#include "app/Command.h"

#include <array>
#include <span>

// The command line's one table of commands and one of options: parsing, its checks, the dispatch
// and the usage text all read them. A new command is one command row and its runner; a new option
// is one option row, its Command::Options field and, when it needs one, its reader.
namespace qs::cli
{
class ArgumentReader;

// A set of commands: bit i stands for row i of the command table.
using CommandSet = unsigned int;

// One command word: how the usage shows it, what runs it and what it cannot run without. The
// options it reads are the option rows that name it.
struct CommandRow
{
    const char* name;
    const char* usage; // the usage's first column
    const char* description;
    int (Command::*run)();
    bool preparesRuns = true; // false: runs at once, without a processor
    bool playsAudio = false;  // reads the input file, runs the transport and prepares the processor
    bool (*isComplete) (const Command::Options&) = nullptr;
    const char* needs = ""; // what the usage error says it needs when it is not complete
};

enum class Takes
{
    nothing,
    value,
    numberIfGiven // consumes the next argument only when it is a number
};

// One entry of the usage: the value's name after the option's and the description, one line per
// '\n'. It stands in the section of every command it is for (0: the commands that read the option),
// or under the options of every run when those are exactly the commands that prepare runs.
struct OptionHelp
{
    const char* value = "";
    const char* text = nullptr;
    CommandSet commands = 0;
};

struct OptionRow
{
    const char* name;
    Takes takes;
    CommandSet readBy;
    // Stores the value (empty for a flag, or for a number that was not given); false after a
    // usage error.
    bool (*apply) (const ArgumentReader&, const juce::String& value, Command::Options&);
    std::array<OptionHelp, 2> help{};
    // An option given to a command that does not read it is ignored, except for these: a usage
    // error, checked after the last argument in the order of this rank (0: not checked).
    int refusalRank = 0;
    bool (*isGiven) (const Command::Options&) = nullptr;
    const char* refusalNote = "";
};

std::span<const CommandRow> commandRows();
std::span<const OptionRow> optionRows();

// Exact, case-sensitive look-ups; nullptr for an unknown word.
const CommandRow* findCommand (const juce::String& name);
const OptionRow* findOption (const juce::String& name);

CommandSet commandBit (const CommandRow& command);
CommandSet commandsThatPrepareRuns();
// "render", "render and save", "info, render and save"
juce::String commandNames (CommandSet commands);
} // namespace qs::cli
