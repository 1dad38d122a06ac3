/*
 * Holds the command and option tables as compile-time arrays, with the functions that look rows up
 * and name sets of commands. Command names are turned into bit sets while compiling, so an option
 * row says which commands read it through one unsigned value whose bits follow the order of the
 * command rows. A parser finds an option by its word and calls the row's reader, which converts
 * the text through ArgumentReader and stores it in Options. A reader answers false when the value
 * was refused. The look-ups return pointers into the arrays, and commandBit depends on that, since
 * it works out a bit from a row's address.
 */
#include "app/CommandTable.h"

#include "app/ArgumentReader.h"
#include "app/ReportTexts.h"

#include <string_view>

namespace qs::cli
{
namespace
{
using Options = Command::Options;

// In the order of the usage. A row: name, its usage entry, what runs it; whether it prepares runs and
// plays audio; what it cannot run without.
// clang-format off
constexpr std::array commands{
    CommandRow{"info", "info", "what the plugin is: version, buses, MIDI, presets", &Command::runInfo},
    CommandRow{"params", "params", "every parameter with its id, range, unit, default and value",
               &Command::runParams},
    CommandRow{"render", "render --out f.wav", "plays the plugin offline into a WAV file",
               &Command::runRender, true, true,
               [] (const Options& o) { return o.out.has_value() || o.midiOut.has_value(); },
               "--out FILE.wav, --midi-out FILE.mid, or both"},
    CommandRow{"save", "save --out f", "writes the resulting sound as a preset file", &Command::runSave,
               true, false, [] (const Options& o) { return o.out.has_value(); }, "--out FILE"},
    CommandRow{"help", "help", "this text", &Command::runHelp, false},
};
// clang-format on

// The commands of a list of names separated by spaces; an unknown name does not compile.
consteval CommandSet commandsNamed (std::string_view names)
{
    CommandSet set = 0;
    // Takes one name per pass. With the rows above, "render save" first finds row 2 and sets bit
    // value 4, then finds row 3 and adds 8, giving 12.
    while (!names.empty())
    {
        const auto end = names.find (' ');
        const auto name = names.substr (0, end);
        size_t i = 0;
        while (i < commands.size() && std::string_view (commands[i].name) != name)
            ++i;
        // Reaching a throw while evaluating a consteval function is a compile error, which is how
        // a misspelt name is caught. Two spaces in a row end here too, because the name between
        // them is empty.
        if (i == commands.size())
            throw "no such command";
        set |= 1u << i;
        // The last name has no space after it, so end is npos. Adding 1 to npos would wrap to 0
        // and hand back the same text, and the loop would never finish; hence the separate empty
        // view.
        names = end == std::string_view::npos ? std::string_view() : names.substr (end + 1);
    }
    return set;
}

// Collects the rows whose preparesRuns is true. That is the default, so info, params, render and
// save are in and help, which passes false, is out: 1 + 2 + 4 + 8 = 15. A new row joins the set
// without a change here.
consteval CommandSet preparingRuns()
{
    CommandSet set = 0;
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i].preparesRuns)
            set |= 1u << i;
    return set;
}

// Gives the type to convert a read value to before it is assigned: the field's own type, or,
// through the specialisation below, the type inside a std::optional field. Both kinds of field can
// then share store().
template <typename T> struct Stored
{
    using type = T;
};
template <typename T> struct Stored<std::optional<T>>
{
    using type = T;
};

// Stores a value that was read; false when reading it failed.
template <typename Field, typename Value> bool store (Field& field, const std::optional<Value>& value)
{
    // A failed read leaves the field as it was, so a default or an earlier value survives.
    if (value.has_value())
        field = static_cast<typename Stored<Field>::type> (*value);
    return value.has_value();
}

// The readers of the option rows.
template <auto field> bool flag (const ArgumentReader&, const juce::String&, Options& o)
{
    // The member pointer is a template argument because a row holds a plain function pointer,
    // which cannot carry state. Each field named in a row therefore gets its own instance with the
    // common signature.
    o.*field = true;
    return true;
}

template <auto field> bool text (const ArgumentReader&, const juce::String& value, Options& o)
{
    o.*field = value;
    return true;
}

// Adds to a list, so repeating the option keeps every value in the order given. With the readers
// that assign, a later value replaces the earlier one.
template <auto field> bool appended (const ArgumentReader&, const juce::String& value, Options& o)
{
    (o.*field).add (value);
    return true;
}

template <auto field> bool path (const ArgumentReader& reader, const juce::String& value, Options& o)
{
    o.*field = reader.path (value);
    return true;
}

// The limits are template arguments for the same reason as the field: the row's function pointer
// has no other place for them. They stand in the option row and reach the reader on each call.
template <auto field, double low, double high>
bool number (const ArgumentReader& reader, const juce::String& value, Options& o)
{
    return store (o.*field, reader.number (value, low, high));
}

template <auto field, int low, int high>
bool wholeNumber (const ArgumentReader& reader, const juce::String& value, Options& o)
{
    return store (o.*field, reader.wholeNumber (value, low, high));
}

// Has its own reader because notes is a vector: repeated options build a chord, and a refused
// number adds nothing.
bool note (const ArgumentReader& reader, const juce::String& value, Options& o)
{
    const auto result = reader.wholeNumber (value, 0, 127);
    if (result.has_value())
        o.notes.push_back (*result);
    return result.has_value();
}

// Without a number the amount is 1.
bool randomiseAmount (const ArgumentReader& reader, const juce::String& value, Options& o)
{
    // Set before the value is looked at, so a bare option leaves 1. An empty value then ends the
    // next line early and is never read as a number, while "0.3" overwrites the 1.
    o.randomiseAmount = 1.0f;
    return value.isEmpty() || store (o.randomiseAmount, reader.number (value, 0.0, 1.0));
}

bool randomiseScope (const ArgumentReader& reader, const juce::String& value, Options& o)
{
    // The position in this list is the stored value: values is 0, all is 1, modulation is 2.
    // Reordering the words would change what every reader of randomiseScope gets. Letter case does
    // not matter, and an unknown word gives -1.
    const auto scope = juce::StringArray{"values", "all", "modulation"}.indexOf (value.toLowerCase());
    if (scope < 0)
        return reader.fail (reader.getOption() + " is values, modulation or all, not " + quoted (value));
    // The flag is kept beside the scope because the number alone cannot tell a typed scope from
    // the default one.
    o.randomiseScope = scope;
    o.rndScopeGiven = true;
    return true;
}

// Checks in two steps: first a whole number within 16 to 32, then one of the three depths. 20
// passes the first and is refused by the second with its own message; o.bits already holds 20 by
// then, so the result has to be heeded.
bool bits (const ArgumentReader& reader, const juce::String& value, Options& o)
{
    if (!store (o.bits, reader.wholeNumber (value, 16, 32)))
        return false;
    return o.bits == 16 || o.bits == 24 || o.bits == 32 ||
           reader.fail (reader.getOption() + " is 16, 24 or 32");
}

// The sets used by the option rows, which is why they stand between the two tables: they are
// computed from the commands and must exist before the options. Their values are 15, 4, 8 and 2,
// and render | save is 12.
constexpr auto everyRun = preparingRuns();
constexpr auto render = commandsNamed ("render");
constexpr auto save = commandsNamed ("save");
constexpr auto params = commandsNamed ("params");

// In the order of the usage. A row: name, value, the commands that read it, its reader; its entries
// in the usage; and, for the options refused with other commands, the rank of the check, whether
// it was given and what the message adds.
// clang-format off
constexpr std::array options{
    OptionRow{"--preset", Takes::value, everyRun, path<&Options::preset>,
              {{{"FILE", "starts from this preset"}}}},
    OptionRow{"--init", Takes::nothing, everyRun, flag<&Options::init>,
              {{{"", "then presses the header's i: everything to its initial value"}}}},
    OptionRow{"--rnd", Takes::numberIfGiven, everyRun, randomiseAmount,
              {{{"[AMOUNT]", "then presses the header's rnd: randomizes the whole plugin,\n"
                             "AMOUNT from 0 to 1 (1), as on the rnd button's gradient"}}}},
    OptionRow{"--rnd-scope", Takes::value, everyRun, randomiseScope,
              {{{"S", "what --init and --rnd change: values, modulation or all (all)"}}}},
    OptionRow{"--set", Takes::value, everyRun, appended<&Options::sets>,
              {{{"ID=VALUE", "then sets a parameter, in its own units (as `params` shows them);\n"
                             "a choice by its name or index, a switch by on/off; repeat it"}}}},
    OptionRow{"--seed", Takes::value, everyRun, number<&Options::seed, 0.0, 4294967295.0>,
              {{{"N", "fixes the plugin's own random seed, so a render repeats\n"
                      "(not what --rnd draws: keep that with --save-preset)"}}}},
    OptionRow{"--json", Takes::nothing, everyRun, flag<&Options::json>,
              {{{"", "prints JSON instead of text (one line per run with --count)"}}}},
    OptionRow{"--filter", Takes::value, params, text<&Options::filter>,
              {{{"TEXT", "only parameters whose id, name or group contains TEXT"}}}},
    OptionRow{"--out", Takes::value, render | save, path<&Options::out>,
              {{{"FILE.wav", "the audio (the main output); 16, 24 or 32 (float) bits: --bits", render},
                {"FILE", "the preset file; the plugin's extension is added if missing", save}}}},
    OptionRow{"--midi-out", Takes::value, render, path<&Options::midiOut>,
              {{{"FILE.mid", "the MIDI the plugin produces (MIDI effects and generators)"}}}},
    OptionRow{"--midi", Takes::value, render, path<&Options::midiIn>,
              {{{"FILE.mid", "plays this MIDI file in"}}}},
    OptionRow{"--note", Takes::value, render, note,
              {{{"N", "plays MIDI note N (60 = middle C) from the start; repeat for a chord"}}}},
    OptionRow{"--velocity", Takes::value, render, wholeNumber<&Options::velocity, 1, 127>,
              {{{"V", "its velocity, 1-127 (100)"}}}},
    OptionRow{"--hold", Takes::value, render, number<&Options::hold, 0.0, Command::longestSeconds>,
              {{{"S", "how long it is held, seconds (1)"}}}},
    OptionRow{"--in", Takes::value, render, path<&Options::inputAudio>,
              {{{"FILE", "audio into the main input (effects); sets the sample rate"}}}},
    OptionRow{"--seconds", Takes::value, render, number<&Options::seconds, 0.001, Command::longestSeconds>,
              {{{"S", "the length; otherwise the input and notes, plus --tail"}}}},
    OptionRow{"--tail", Takes::value, render, number<&Options::tail, 0.0, Command::longestSeconds>,
              {{{"S", "what is rendered after them, seconds (2)"}}}},
    OptionRow{"--rate", Takes::value, render, number<&Options::sampleRate, Command::lowestSampleRate, Command::highestSampleRate>,
              {{{"HZ", "the sample rate (48000)"}}}},
    OptionRow{"--block", Takes::value, render, wholeNumber<&Options::blockSize, 16, 8192>,
              {{{"N", "the block size (512)"}}}},
    OptionRow{"--bpm", Takes::value, render, number<&Options::bpm, Command::slowestBpm, Command::fastestBpm>,
              {{{"B", "the transport's tempo (the MIDI file's, else 120)"}}}},
    OptionRow{"--stopped", Takes::nothing, render, flag<&Options::stopped>,
              {{{"", "the transport stands still (it plays by default)"}}}},
    OptionRow{"--save-preset", Takes::value, render, path<&Options::savePreset>,
              {{{"FILE", "also keeps the sound that was rendered, as a preset file"}}},
              2, [] (const Options& o) { return o.savePreset.has_value(); },
              " (save writes a preset already)"},
    OptionRow{"--count", Takes::value, render | save, wholeNumber<&Options::count, 1, 10000>,
              {{{"N", "N runs, each from a fresh instance (so each --rnd is new);\n"
                      "the files are numbered: out_001.wav, out_002.wav...", render},
                {"N", "N presets, numbered as above (with --rnd: N random sounds)", save}}},
              1, [] (const Options& o) { return o.count > 1; }},
    OptionRow{"--automate", Takes::value, render, appended<&Options::automations>,
              {{{"ID=T:V,T:V...", "moves a parameter while it renders: at T seconds it is V\n"
                                  "(its own units, as --set), straight between the points on\n"
                                  "the knob's travel, held before the first and after the last;\n"
                                  "one per parameter, repeat for more"}}},
              3, [] (const Options& o) { return !o.automations.isEmpty(); }},
    OptionRow{"--bits", Takes::value, render, bits}, // described under --out
};
// clang-format on
} // namespace

// The span refers to the constexpr array, which lives as long as the program, so callers may keep
// it and pointers to its rows.
std::span<const CommandRow> commandRows()
{
    return commands;
}

std::span<const OptionRow> optionRows()
{
    return options;
}

// Walks the rows and compares text, not pointers. The result points into the table itself and can
// be passed straight to commandBit.
const CommandRow* findCommand (const juce::String& name)
{
    for (const auto& command : commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

const OptionRow* findOption (const juce::String& name)
{
    for (const auto& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// The argument must be a row of the table, not a copy, because its index is its distance from the
// first row. For save that is 3, so the bit is 1 << 3 = 8.
CommandSet commandBit (const CommandRow& command)
{
    return 1u << static_cast<unsigned int> (&command - commands.data());
}

CommandSet commandsThatPrepareRuns()
{
    return everyRun;
}

juce::String commandNames (CommandSet set)
{
    juce::StringArray names;
    // Iterating by reference matters: a copied row would have an address outside the table, and
    // commandBit would compute a meaningless index.
    for (const auto& command : commands)
        if ((set & commandBit (command)) != 0)
            names.add (command.name);
    // An empty set gives an empty text and a single command its bare name; "and" needs at least
    // two.
    if (names.size() < 2)
        return names.joinIntoString ("");
    // Copied out before it is removed from the list. For 15 the list is info, params, render,
    // save, and the result reads "info, params, render and save".
    const auto last = names[names.size() - 1];
    names.remove (names.size() - 1);
    return names.joinIntoString (", ") + " and " + last;
}
} // namespace qs::cli
