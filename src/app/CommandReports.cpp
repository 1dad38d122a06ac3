/*
 * Answers the commands that describe the plugin or save its sound, and holds the preset writer
 * that the render uses too. Each command reads the processor member and sends either JSON or plain
 * text to outputSink, depending on options->json. What JUCE's processor class does not offer, such
 * as presets and page names, comes from a cast to CommandLineTarget, which may yield null. runInfo
 * and runParams then show less or carry on, whereas writePreset fails.
 */
#include "app/Command.h"

#include "app/ParameterFacts.h"
#include "app/RenderFiles.h"
#include "app/ReportTexts.h"
#include "core/SafeFileWriter.h"
#include "processor/CommandLineTarget.h"

namespace qs::cli
{
// Gathers the facts once and then formats them as JSON or text, so both forms agree. A processor
// that is no CommandLineTarget is described all the same, with an empty extension and no pages.
int Command::runInfo()
{
    auto& proc = *processor;
    auto* target = dynamic_cast<CommandLineTarget*> (&proc);
    const auto inputs = mainBusChannelCount (proc, true);
    const auto outputs = mainBusChannelCount (proc, false);
    const auto numParameters = proc.getParameters().size();
    const auto extension = target != nullptr ? target->getPresetExtension() : juce::String();
    const auto pages = target != nullptr ? target->getPageNames() : juce::StringArray();

    if (options->json)
    {
        auto* info = new juce::DynamicObject();
        info->setProperty ("name", proc.getName());
        info->setProperty ("version", version);
        info->setProperty ("acceptsMidi", proc.acceptsMidi());
        info->setProperty ("producesMidi", proc.producesMidi());
        info->setProperty ("isMidiEffect", proc.isMidiEffect());
        info->setProperty ("inputChannels", inputs);
        info->setProperty ("outputChannels", outputs);
        info->setProperty ("parameters", numParameters);
        info->setProperty ("presetExtension", extension);
        // JSON keeps the "pages" key even when the list is empty, while the text form leaves the
        // line out.
        juce::Array<juce::var> pageList;
        for (const auto& page : pages)
            pageList.add (page);
        info->setProperty ("pages", pageList);
        outputSink (juce::JSON::toString (juce::var (info), false, 15) + "\n");
        return 0;
    }

    juce::String text;
    text << proc.getName() << " " << version << "\n";
    text << "  audio:       " << (inputs == 0 ? juce::String ("no input") : channelsText (inputs) + " in")
         << ", " << (outputs == 0 ? juce::String ("no output") : channelsText (outputs) + " out") << "\n";
    text << "  MIDI:        " << (proc.acceptsMidi() ? "in" : "no input") << ", "
         << (proc.producesMidi() ? "out" : "no output") << (proc.isMidiEffect() ? " (a MIDI effect)" : "")
         << "\n";
    text << "  parameters:  " << numParameters << "\n";
    // An empty extension is the sign that there are no presets to offer, in the text as in the
    // JSON value.
    text << "  presets:     " << (extension.isEmpty() ? juce::String ("not available") : "*." + extension)
         << "\n";
    if (!pages.isEmpty())
        text << "  pages:       " << pages.joinIntoString (", ") << "\n";
    outputSink (text);
    return 0;
}

// Goes through the processor's parameters in their own order, drops those the filter does not
// match, and either collects JSON entries in list or appends lines to text. Only one of the two is
// filled in a run.
int Command::runParams()
{
    auto& proc = *processor;
    const auto filter = options->filter;
    juce::MemoryOutputStream text; // thousands of lines: appending to one String would be quadratic
    juce::Array<juce::var> list;
    int listed = 0;

    for (auto* p : proc.getParameters())
    {
        // Range, default and unit handling below need a RangedAudioParameter, so parameters of
        // other kinds are left out of the listing and its count.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;

        const auto id = parameter->getParameterID();
        const auto name = parameter->getName (256);
        const auto group = parameterGroupPath (proc, *parameter);
        // One match in the ID, the name or the group path is enough, and case does not matter:
        // "cut" keeps an ID such as "filterCutoff". An empty filter keeps everything.
        if (filter.isNotEmpty() && !id.containsIgnoreCase (filter) && !name.containsIgnoreCase (filter) &&
            !group.containsIgnoreCase (filter))
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto type = parameterTypeName (*parameter);
        // JUCE reports the default and current value as normalised numbers from 0 to 1, while
        // range.start and range.end are in the parameter's own units. Both go through
        // parameterValueInUnits so that they can stand beside the range.
        const auto defaultValue = parameterValueInUnits (*parameter, parameter->getDefaultValue());
        const auto value = parameterValueInUnits (*parameter, parameter->getValue());
        const auto valueText = parameter->getCurrentValueAsText();
        const auto unit = parameter->getLabel();
        const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        ++listed;

        if (options->json)
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("id", id);
            entry->setProperty ("name", name);
            entry->setProperty ("group", group);
            entry->setProperty ("type", type);
            entry->setProperty ("min", static_cast<double> (range.start));
            entry->setProperty ("max", static_cast<double> (range.end));
            entry->setProperty ("default", defaultValue);
            entry->setProperty ("value", value);
            entry->setProperty ("text", valueText);
            entry->setProperty ("unit", unit);
            // An interval of 0 means a continuous range and a skew of 1 a linear one. Both keys
            // are left out then, so a reader of the JSON has to take a missing key as that
            // default.
            if (range.interval > 0.0f)
                entry->setProperty ("step", static_cast<double> (range.interval));
            if (!juce::approximatelyEqual (range.skew, 1.0f))
                entry->setProperty ("skew", static_cast<double> (range.skew));
            if (choice != nullptr)
            {
                juce::Array<juce::var> choices;
                for (const auto& c : choice->choices)
                    choices.add (c);
                entry->setProperty ("choices", choices);
            }
            entry->setProperty ("automatable", parameter->isAutomatable());
            // The var shares ownership of entry and keeps it alive in the list.
            list.add (juce::var (entry));
            continue;
        }

        text << id << "  \"" << name << "\"  " << type << " " << plainNumberText (range.start) << " .. "
             << plainNumberText (range.end);
        if (unit.isNotEmpty())
            text << " " << unit;
        text << "  default " << plainNumberText (defaultValue) << "  = " << plainNumberText (value) << " ("
             << valueText << ")";
        if (choice != nullptr)
            text << "  {" << choice->choices.joinIntoString (", ") << "}";
        if (group.isNotEmpty())
            text << "  [" << group << "]";
        text << "\n";
    }

    // The JSON form is a single array, so it is printed only after the loop; a filter that matches
    // nothing gives an empty array. The text form ends with the count instead, "0 parameters" in
    // that case.
    if (options->json)
    {
        outputSink (juce::JSON::toString (juce::var (list), false, 15) + "\n");
        return 0;
    }
    text << listed << " parameters\n";
    outputSink (text.toUTF8());
    return 0;
}

// Needs options->out to be set, since it is read without a test. The work is done by writePreset,
// and the path reported is the one it settled on.
int Command::runSave()
{
    juce::File written;
    if (const auto result = writePreset (numberedPath (*options->out), written); result != 0)
        return result;
    if (options->json)
    {
        auto* report = new juce::DynamicObject();
        report->setProperty ("out", written.getFullPathName());
        // A device or pipe is no regular file and has no size to ask for, so it reports 0 bytes.
        report->setProperty ("bytes", written.existsAsFile() ? written.getSize() : (juce::int64)0);
        printJson (juce::var (report));
    }
    else
        outputSink ("saved " + written.getFullPathName() + "\n");
    return 0;
}

// Saves the sound the processor has at this moment, so the caller chooses when to call it. Returns
// 0, or fail's result after the message has been reported. written receives the final path, which
// can differ from path by an added extension.
int Command::writePreset (const juce::File& path, juce::File& written)
{
    auto* target = dynamic_cast<CommandLineTarget*> (processor.get());
    if (target == nullptr)
        return fail ("this plugin cannot save a preset from the command line");

    written = path;
    // A path ending in a separator names a folder: there is no file name to extend or write. A
    // descriptor's name ("/dev/stdout"), a device or a pipe is written as named.
    const auto namesFolder = path.getFileName().isEmpty();
    const auto isDevice = takesBytesAtOnce (path);
    const auto extension = target->getPresetExtension();
    // The extension is appended, not exchanged: with an extension of "abc", "lead.v2" becomes
    // "lead.v2.abc" and "lead.abc" stays as it is.
    if (!namesFolder && !isDevice && extension.isNotEmpty() && !written.hasFileExtension (extension))
        written = written.getParentDirectory().getChildFile (written.getFileName() + "." + extension);

    juce::MemoryBlock data;
    // The data is complete in memory before any output is opened, so a plugin that yields nothing
    // leaves the target path untouched.
    if (!target->savePresetData (data) || data.isEmpty())
        return fail ("the plugin wrote no preset");
    if (namesFolder)
        return fail ("cannot write " + written.getFullPathName() + ": the path names a folder, not a file");
    // The lambda writes the whole block in one call and passes the stream's success on to
    // writeOutput.
    if (const auto result = writeOutput (written, static_cast<juce::int64> (data.getSize()),
                                         [&data] (juce::OutputStream& out)
                                         { return out.write (data.getData(), data.getSize()); });
        result.failed())
        return fail (result.getErrorMessage());
    return 0;
}
} // namespace qs::cli
