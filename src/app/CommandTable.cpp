#include "app/CommandTable.h"

#include "app/ArgumentReader.h"
#include "app/ReportTexts.h"

#include <string_view>

namespace qs::cli
{
namespace
{
using Options = Command::Options;

// In the order of the usage.
constexpr std::array commands{
    CommandRow{"info", "info", "what the plugin is: version, buses, MIDI, presets", &Command::runInfo},
    CommandRow{"params", "params", "every parameter with its id, range, unit, default and value",
               &Command::runParams},
    CommandRow{"render", "render --out f.wav", "plays the plugin offline into a WAV file",
               &Command::runRender, true, true,
               [] (const Options& o) { return o.out.has_value() || o.midiOut.has_value(); },
               "--out FILE.wav, --midi-out FILE.mid, or both"},
    CommandRow{"save", "save --out f", "writes the resulting sound as a preset file", &Command::runSave, true,
               false, [] (const Options& o) { return o.out.has_value(); }, "--out FILE"},
    CommandRow{"help", "help", "this text", &Command::runHelp, false},
};

// The commands of a list of names separated by spaces; an unknown name does not compile.
consteval CommandSet commandsNamed (std::string_view names)
{
    CommandSet set = 0;
    while (!names.empty())
    {
        const auto end = names.find (' ');
        const auto name = names.substr (0, end);
        size_t i = 0;
        while (i < commands.size() && std::string_view (commands[i].name) != name)
            ++i;
        if (i == commands.size())
            throw "no such command";
        set |= 1u << i;
        names = end == std::string_view::npos ? std::string_view() : names.substr (end + 1);
    }
    return set;
}

consteval CommandSet preparingRuns()
{
    CommandSet set = 0;
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i].preparesRuns)
            set |= 1u << i;
    return set;
}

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
    if (value.has_value())
        field = static_cast<typename Stored<Field>::type> (*value);
    return value.has_value();
}

constexpr auto everyRun = preparingRuns();
constexpr auto render = commandsNamed ("render");
constexpr auto save = commandsNamed ("save");
constexpr auto params = commandsNamed ("params");

// In the order of the usage; the fields they fill are Command::Options'.
constexpr std::array options{
    OptionRow{"--preset",
              Takes::value,
              everyRun,
              [] (auto& r, auto& v, auto& o)
              {
                  o.preset = r.path (v);
                  return true;
              },
              {{{"FILE", "starts from this preset"}}}},
    OptionRow{"--init",
              Takes::nothing,
              everyRun,
              [] (auto&, auto&, auto& o)
              {
                  o.init = true;
                  return true;
              },
              {{{"", "then presses the header's i: everything to its initial value"}}}},
    OptionRow{"--rnd",
              Takes::numberIfGiven,
              everyRun,
              [] (auto& r, auto& v, auto& o)
              {
                  o.randomiseAmount = 1.0f;
                  return v.isEmpty() || store (o.randomiseAmount, r.number (v, 0.0, 1.0));
              },
              {{{"[AMOUNT]", "then presses the header's rnd: randomizes the whole plugin,\n"
                             "AMOUNT from 0 to 1 (1), as on the rnd button's gradient"}}}},
    OptionRow{"--rnd-scope",
              Takes::value,
              everyRun,
              [] (auto& r, auto& v, auto& o)
              {
                  const auto lower = v.toLowerCase();
                  const auto scope = juce::StringArray{"values", "all", "modulation"}.indexOf (lower);
                  if (scope < 0)
                      return r.fail (r.getOption() + " is values, modulation or all, not " + quoted (v));
                  o.randomiseScope = scope;
                  o.rndScopeGiven = true;
                  return true;
              },
              {{{"S", "what --init and --rnd change: values, modulation or all (all)"}}}},
    OptionRow{"--set",
              Takes::value,
              everyRun,
              [] (auto&, auto& v, auto& o)
              {
                  o.sets.add (v);
                  return true;
              },
              {{{"ID=VALUE", "then sets a parameter, in its own units (as `params` shows them);\n"
                             "a choice by its name or index, a switch by on/off; repeat it"}}}},
    OptionRow{"--seed",
              Takes::value,
              everyRun,
              [] (auto& r, auto& v, auto& o) { return store (o.seed, r.number (v, 0.0, 4294967295.0)); },
              {{{"N", "fixes the plugin's own random seed, so a render repeats\n"
                      "(not what --rnd draws: keep that with --save-preset)"}}}},
    OptionRow{"--json",
              Takes::nothing,
              everyRun,
              [] (auto&, auto&, auto& o)
              {
                  o.json = true;
                  return true;
              },
              {{{"", "prints JSON instead of text (one line per run with --count)"}}}},
    OptionRow{"--filter",
              Takes::value,
              params,
              [] (auto&, auto& v, auto& o)
              {
                  o.filter = v;
                  return true;
              },
              {{{"TEXT", "only parameters whose id, name or group contains TEXT"}}}},
    OptionRow{"--out",
              Takes::value,
              render | save,
              [] (auto& r, auto& v, auto& o)
              {
                  o.out = r.path (v);
                  return true;
              },
              {{{"FILE.wav", "the audio (the main output); 16, 24 or 32 (float) bits: --bits", render},
                {"FILE", "the preset file; the plugin's extension is added if missing", save}}}},
    OptionRow{"--midi-out",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o)
              {
                  o.midiOut = r.path (v);
                  return true;
              },
              {{{"FILE.mid", "the MIDI the plugin produces (MIDI effects and generators)"}}}},
    OptionRow{"--midi",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o)
              {
                  o.midiIn = r.path (v);
                  return true;
              },
              {{{"FILE.mid", "plays this MIDI file in"}}}},
    OptionRow{"--note",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o)
              {
                  const auto note = r.wholeNumber (v, 0, 127);
                  if (note.has_value())
                      o.notes.push_back (*note);
                  return note.has_value();
              },
              {{{"N", "plays MIDI note N (60 = middle C) from the start; repeat for a chord"}}}},
    OptionRow{"--velocity",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o) { return store (o.velocity, r.wholeNumber (v, 1, 127)); },
              {{{"V", "its velocity, 1-127 (100)"}}}},
    OptionRow{"--hold",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o) { return store (o.hold, r.number (v, 0.0, 3600.0)); },
              {{{"S", "how long it is held, seconds (1)"}}}},
    OptionRow{"--in",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o)
              {
                  o.inputAudio = r.path (v);
                  return true;
              },
              {{{"FILE", "audio into the main input (effects); sets the sample rate"}}}},
    OptionRow{"--seconds",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o) { return store (o.seconds, r.number (v, 0.001, 3600.0)); },
              {{{"S", "the length; otherwise the input and notes, plus --tail"}}}},
    OptionRow{"--tail",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o) { return store (o.tail, r.number (v, 0.0, 3600.0)); },
              {{{"S", "what is rendered after them, seconds (2)"}}}},
    OptionRow{"--rate",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o) { return store (o.sampleRate, r.number (v, 8000.0, 768000.0)); },
              {{{"HZ", "the sample rate (48000)"}}}},
    OptionRow{"--block",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o) { return store (o.blockSize, r.wholeNumber (v, 16, 8192)); },
              {{{"N", "the block size (512)"}}}},
    OptionRow{"--bpm",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o) { return store (o.bpm, r.number (v, 1.0, 999.0)); },
              {{{"B", "the transport's tempo (the MIDI file's, else 120)"}}}},
    OptionRow{"--stopped",
              Takes::nothing,
              render,
              [] (auto&, auto&, auto& o)
              {
                  o.stopped = true;
                  return true;
              },
              {{{"", "the transport stands still (it plays by default)"}}}},
    OptionRow{"--save-preset",
              Takes::value,
              render,
              [] (auto& r, auto& v, auto& o)
              {
                  o.savePreset = r.path (v);
                  return true;
              },
              {{{"FILE", "also keeps the sound that was rendered, as a preset file"}}},
              2,
              [] (const Options& o) { return o.savePreset.has_value(); },
              " (save writes a preset already)"},
    OptionRow{"--count",
              Takes::value,
              render | save,
              [] (auto& r, auto& v, auto& o) { return store (o.count, r.wholeNumber (v, 1, 10000)); },
              {{{"N",
                 "N runs, each from a fresh instance (so each --rnd is new);\n"
                 "the files are numbered: out_001.wav, out_002.wav...",
                 render},
                {"N", "N presets, numbered as above (with --rnd: N random sounds)", save}}},
              1,
              [] (const Options& o) { return o.count > 1; }},
    OptionRow{"--automate",
              Takes::value,
              render,
              [] (auto&, auto& v, auto& o)
              {
                  o.automations.add (v);
                  return true;
              },
              {{{"ID=T:V,T:V...", "moves a parameter while it renders: at T seconds it is V\n"
                                  "(its own units, as --set), straight between the points on\n"
                                  "the knob's travel, held before the first and after the last;\n"
                                  "one per parameter, repeat for more"}}},
              3,
              [] (const Options& o) { return !o.automations.isEmpty(); }},
    OptionRow{"--bits", Takes::value, render, // described under --out
              [] (auto& r, auto& v, auto& o)
              {
                  if (!store (o.bits, r.wholeNumber (v, 16, 32)))
                      return false;
                  return o.bits == 16 || o.bits == 24 || o.bits == 32 ||
                         r.fail (r.getOption() + " is 16, 24 or 32");
              }},
};
} // namespace

std::span<const CommandRow> commandRows()
{
    return commands;
}

std::span<const OptionRow> optionRows()
{
    return options;
}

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
    for (const auto& command : commands)
        if ((set & commandBit (command)) != 0)
            names.add (command.name);
    if (names.size() < 2)
        return names.joinIntoString ("");
    const auto last = names[names.size() - 1];
    names.remove (names.size() - 1);
    return names.joinIntoString (", ") + " and " + last;
}
} // namespace qs::cli
