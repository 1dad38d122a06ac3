/*
 * Builds the processor a command works on and brings it to its starting state. prepareRun settles
 * the sample rate, reads the preset, lets initOrRandomize replace that data if asked, then creates
 * a new processor and applies preset, --set values and automation lanes in that order. For
 * commands that play audio it also sets up the play head and measures the memory that
 * prepareToPlay takes, for renderRun to use. Errors are reported where they are found, and the
 * caller only passes the result on.
 */
#include "app/Command.h"

#include "app/AudioInput.h"
#include "app/CommandTable.h"
#include "app/ParameterFacts.h"
#include "app/ReportTexts.h"
#include "core/BoundedRead.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "platform/MemoryStatus.h"
#include "processor/CommandLineTarget.h"
#include "state/StateEnvelope.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace qs::cli
{
namespace
{
// hasEquals tells "id" from "id=", which both leave the value empty. The first is a mistake in
// usage for both callers, while applySet hands the empty value of the second to the parser.
struct IdAndValue
{
    bool hasEquals = false;
    juce::String identifier;
    juce::String value;
};

// Splits at the first equals sign, so a value may contain others: "mode=a=b" gives "mode" and
// "a=b". The parts are trimmed, and the value goes through unquoted.
IdAndValue splitAtEquals (const juce::String& text)
{
    const auto equals = text.indexOfChar ('=');
    if (equals < 0)
        return {false, text.trim(), {}};
    return {true, text.substring (0, equals).trim(), unquoted (text.substring (equals + 1).trim())};
}
} // namespace

// Returns 0 when the processor is ready, and otherwise a result whose message is already out. It
// can run again on the same Command: processor and lanes are replaced, while the lists of printed
// notes stay, so a note is not repeated.
int Command::prepareRun()
{
    auto& o = *options;
    double sampleRate = o.sampleRate.value_or (48000.0);
    const auto* command = findCommand (o.command);
    const auto playsAudio = command != nullptr && command->playsAudio;

    // The input is opened here only to learn its sample rate and closed at the end of this block;
    // renderRun opens it again for the samples. Memory failures are caught here because the
    // handler in runRender covers renderRun alone.
    if (playsAudio && o.inputAudio.has_value())
    {
        const auto path = o.inputAudio->getFullPathName();
        AudioInput input;
        try
        {
            if (const auto opened = openAudioInput (*o.inputAudio, input); opened.failed())
                return fail (opened.getErrorMessage());
        }
        catch (const std::bad_alloc&)
        {
            return fail ("not enough memory to read the audio file " + path);
        }

        const auto fileRate = input.reader->sampleRate;
        // Negated so that a rate of NaN is refused too.
        if (!(fileRate >= lowestSampleRate && fileRate <= highestSampleRate))
            return fail ("the audio file " + path + " has a sample rate of " + plainNumberText (fileRate) +
                         " Hz; renders run at " + plainNumberText (lowestSampleRate) + " to " +
                         plainNumberText (highestSampleRate) + " Hz");
        // The input is not resampled, so the render runs at the file's rate. An explicit --rate is
        // accepted only if it agrees.
        if (o.sampleRate.has_value() && !juce::approximatelyEqual (*o.sampleRate, fileRate))
            return fail ("--rate " + plainNumberText (*o.sampleRate) + " differs from the input's " +
                         plainNumberText (fileRate) + " Hz; resample the input first");
        sampleRate = fileRate;
    }

    // Holds the starting sound on its way to the processor: the preset file's bytes, or what
    // initOrRandomize makes of them. It stays empty when neither is asked for.
    juce::MemoryBlock presetData;
    if (o.preset.has_value())
    {
        const auto& file = *o.preset;
        if (const auto read = core::readFileWithin (file, core::largestPresetFile, presetData); read.failed())
            return fail ("cannot read the preset " + file.getFullPathName() + ": " + read.getErrorMessage());
    }

    // Runs on a processor of its own, which is gone again on return. Only the changed preset data
    // carries over to the one created below.
    if (o.init || o.randomiseAmount.has_value())
    {
        if (const auto result = initOrRandomize (sampleRate, presetData); result != 0)
            return result;
    }

    releaseProcessor();
    try
    {
        processor = processorFactory();
    }
    catch (const std::bad_alloc&)
    {
        return fail ("not enough memory to create the plugin");
    }
    if (processor == nullptr)
        return fail ("the plugin could not be created");

    // The preset comes before the --set values, so that these override it; the other way round,
    // loading would undo them.
    if (const auto result = applyPresetAndSeed (*processor, presetData); result != 0)
        return result;
    if (auto* target = dynamic_cast<CommandLineTarget*> (processor.get());
        target != nullptr && o.preset.has_value())
    {
        // Prints each line once for the life of the Command. The list is shared by both kinds, so
        // a warning with the same text as an earlier note is not shown again.
        const auto tell = [&] (const char* kind, const juce::String& line, const char* after)
        {
            if (presetWarningsPrinted.contains (line))
                return;
            errorSink (juce::String (kind) + ": the preset " + o.preset->getFullPathName() + ": " + line +
                       after + "\n");
            presetWarningsPrinted.add (line);
        };
        for (const auto& note : target->getPresetLoadNotes())
            tell ("note", note, "");
        for (const auto& problem : target->getPresetLoadProblems())
            tell ("warning", problem, "; the render goes on without it");
    }

    // Applied in the given order, so the last of several values for one parameter stands. The
    // message is already out when applySet returns false, which leaves only the exit result of 2.
    for (const auto& set : o.sets)
        if (!applySet (set))
            return 2;
    // Called once after the whole set rather than after each value.
    if (!o.sets.isEmpty())
        if (auto* target = dynamic_cast<CommandLineTarget*> (processor.get()))
            target->parametersChanged();

    // Has to be emptied before parsing: old lanes point to parameters of the previous processor,
    // and parseAutomation takes an existing lane for the same parameter as given twice.
    automationLanes.clear();
    for (const auto& automation : o.automations)
        if (!parseAutomation (automation))
            return 2;

    if (playsAudio)
    {
        // The play head is filled and attached before prepareToPlay, so a processor that asks for
        // rate, tempo or position there gets this run's values. renderRun may still replace the
        // tempo with that of a MIDI file.
        playHead->sampleRate = sampleRate;
        playHead->playing = !o.stopped;
        playHead->bpm = o.bpm.value_or (120.0);
        playHead->position = 0;
        processor->setPlayHead (playHead.get());
        o.sampleRate = sampleRate;
        processor->setRateAndBufferSizeDetails (sampleRate, o.blockSize);
        // What the processor takes here is counted by the render's memory check: what it uses at
        // once, and apart from that what it only reserved (allocated, never touched).
        const auto heapBefore = platform::getHeapBytesInUse();
        const auto usedBefore = platform::getUsedMemoryBytes();
        try
        {
            processor->prepareToPlay (sampleRate, o.blockSize);
        }
        catch (const std::bad_alloc&)
        {
            return fail ("not enough memory to prepare the plugin at " + plainNumberText (sampleRate) +
                         " Hz");
        }
        const auto heapAfter = platform::getHeapBytesInUse();
        const auto usedAfter = platform::getUsedMemoryBytes();
        // Heap growth beyond the growth in used memory counts as reserved. If the heap grows by
        // 500 MB and used memory by 80 MB, processorBytes is 80 MB and processorReservedBytes 420
        // MB. A figure that shrank counts as 0.
        const auto heapGrowth = heapAfter > heapBefore ? heapAfter - heapBefore : 0;
        processorBytes = usedAfter > usedBefore ? usedAfter - usedBefore : 0;
        processorReservedBytes = heapGrowth > processorBytes ? heapGrowth - processorBytes : 0;
    }
    return 0;
}

// Makes the sound through the plugin's own editor controls on a temporary processor and takes it
// back as preset data. presetData is both input and output: it is loaded first, and replaced only
// if the plugin hands over a non-empty preset.
int Command::initOrRandomize (double sampleRate, juce::MemoryBlock& presetData)
{
    const auto& o = *options;
    std::unique_ptr<juce::AudioProcessor> temporary;
    try
    {
        temporary = processorFactory();
    }
    catch (const std::bad_alloc&)
    {
        return fail ("not enough memory to create the plugin");
    }
    if (temporary == nullptr)
        return fail ("the plugin could not be created");

    if (const auto result = applyPresetAndSeed (*temporary, presetData); result != 0)
        return result;
    temporary->setRateAndBufferSizeDetails (sampleRate, o.blockSize);
    temporary->prepareToPlay (sampleRate, o.blockSize);

    // The editor presses its own header strip; it and every thread it starts end inside this call.
    int result = 0;
    auto* target = dynamic_cast<CommandLineTarget*> (temporary.get());
    auto* editor = temporary->createEditorIfNeeded();
    // A null strip covers three cases: no CommandLineTarget, no editor, or an editor without such
    // controls. The error goes into result instead of returning at once, because the editor still
    // has to be removed below.
    auto* strip = target != nullptr && editor != nullptr ? target->getRandomizationStrip (editor) : nullptr;
    if (strip == nullptr)
    {
        result = fail (temporary->getName() + " cannot be initialised or randomized from the command line");
    }
    else
    {
        // The runner calls the action on the spot, so its work is over before savePresetData reads
        // the sound.
        strip->setActionRunner ([] (qs::qsRandomizationControlStrip::Action action) { action(); });
        strip->setScope (o.randomiseScope);
        // Initialising comes first, so with both options the randomization starts from the initial
        // sound rather than from the preset.
        if (o.init)
            strip->initializeClicked();
        if (o.randomiseAmount.has_value())
            strip->randomizeClicked (*o.randomiseAmount);

        juce::MemoryBlock sound;
        if (target->savePresetData (sound) && !sound.isEmpty())
            presetData = std::move (sound);
        else
            result = fail ("the plugin wrote no preset of its randomized sound");
    }

    // The order matters: JUCE expects the processor to be told before its editor is deleted, and
    // the editor must be gone before the processor it refers to.
    if (editor != nullptr)
    {
        temporary->editorBeingDeleted (editor);
        delete editor;
    }
    temporary->releaseResources();
    temporary.reset();
    return result;
}

// Serves both the temporary processor and the final one, so both start from the same seed and
// sound. The seed is set before the preset is loaded. Returns 0 also when there is nothing to
// load.
int Command::applyPresetAndSeed (juce::AudioProcessor& target, const juce::MemoryBlock& presetData)
{
    target.setNonRealtime (true);

    auto* commandLineTarget = dynamic_cast<CommandLineTarget*> (&target);
    if (options->seed.has_value())
    {
        const auto seeded = commandLineTarget != nullptr && commandLineTarget->setRandomSeed (*options->seed);
        // An unsupported seed is only worth a note. The flag keeps it to one, although this method
        // can run twice within a single prepareRun.
        if (!seeded && !seedNotePrinted)
        {
            errorSink ("note: this plugin has no random seed of its own; --seed changes nothing\n");
            seedNotePrinted = true;
        }
    }

    // With --preset there is preset data even when the file is empty; loading it then fails.
    if (presetData.isEmpty() && !options->preset.has_value())
        return 0;
    // Unlike the seed, a sound that cannot be loaded is an error, as the output would not be what
    // was asked for.
    if (commandLineTarget == nullptr)
        return fail ("this plugin cannot load a preset from the command line");
    if (!commandLineTarget->loadPresetData (presetData.getData(), static_cast<int> (presetData.getSize())))
    {
        // The plugin's own explanation is appended when it has one. Without --preset the data came
        // from initOrRandomize and has no file name, so the message says "the sound".
        const auto fault = commandLineTarget->getPresetLoadFault();
        return fail (
            (options->preset.has_value() ? options->preset->getFullPathName() : juce::String ("the sound")) +
            " is not a preset of " + target.getName() + (fault.isEmpty() ? juce::String() : ": " + fault));
    }
    return 0;
}

// Returns false only after a message has been reported, by this method or by findParameter.
bool Command::applySet (const juce::String& text)
{
    const auto parts = splitAtEquals (text);
    if (!parts.hasEquals || parts.identifier.isEmpty())
    {
        failUsage ("--set takes ID=VALUE, not " + quoted (text));
        return false;
    }

    auto* parameter = findParameter (parts.identifier);
    if (parameter == nullptr)
        return false;

    juce::String error;
    const auto value = parseParameterValue (*parameter, parts.value, parts.identifier, error);
    if (!value.has_value())
    {
        failUsage (error);
        return false;
    }
    // parseParameterValue yields the normalised value that JUCE expects here, not the number as
    // typed.
    parameter->setValueNotifyingHost (*value);
    return true;
}

// Finds a parameter by its exact ID, case included, or reports a usage error with suggestions and
// returns null. The pointer belongs to the current processor and must not outlive it.
juce::RangedAudioParameter* Command::findParameter (const juce::String& identifier)
{
    juce::Array<juce::RangedAudioParameter*> ranged;
    for (auto* parameter : processor->getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged.add (r);

    for (auto* parameter : ranged)
        if (parameter->getParameterID() == identifier)
            return parameter;

    juce::StringArray candidates;
    const auto asked = identifier.toLowerCase();
    for (auto* parameter : ranged)
    {
        const auto id = parameter->getParameterID().toLowerCase();
        // Either text may contain the other, ignoring case: "cutoff" suggests "filterCutoff", and
        // "gain2" suggests "gain". The list stops at eight, in parameter order.
        if (id.contains (asked) || asked.contains (id))
            candidates.add (parameter->getParameterID());
        if (candidates.size() == 8)
            break;
    }

    juce::String message = "no parameter " + quoted (identifier);
    if (!candidates.isEmpty())
        message << " (did you mean " << candidates.joinIntoString (", ") << "?)";
    message << "; `params` lists them";
    failUsage (message);
    return nullptr;
}

// Turns "cut=0:100,2:5000" into one lane with two points. The lane joins automationLanes only when
// every piece has been read, so a faulty text adds nothing.
bool Command::parseAutomation (const juce::String& text)
{
    const auto parts = splitAtEquals (text);
    if (!parts.hasEquals || parts.identifier.isEmpty() || parts.value.isEmpty())
    {
        failUsage ("--automate takes ID=SECONDS:VALUE,SECONDS:VALUE..., not " + quoted (text));
        return false;
    }

    auto* parameter = findParameter (parts.identifier);
    if (parameter == nullptr)
        return false;

    // Two lanes on one parameter would overwrite each other in every block, so a second one is
    // refused instead of merged.
    for (const auto& lane : automationLanes)
    {
        if (lane.parameter == parameter)
        {
            failUsage ("--automate " + parts.identifier + " is given twice; put all its points in one");
            return false;
        }
    }

    juce::StringArray pieces;
    // Commas inside double quotes do not split, so a value that contains a comma can be given in
    // quotes.
    pieces.addTokens (parts.value, ",", "\"");

    AutomationLane lane;
    lane.parameter = parameter;
    const auto name = "--automate " + parts.identifier;
    for (const auto& rawPiece : pieces)
    {
        const auto piece = rawPiece.trim();
        // The first colon ends the time, and later ones belong to the value. A piece without a
        // colon, such as the empty one between two commas, is refused below, and so is a negative
        // time.
        const auto colon = piece.indexOfChar (':');
        const auto timeText = colon < 0 ? juce::String() : piece.substring (0, colon).trim();
        const auto time = numberValue (timeText);
        if (colon < 0 || !time.has_value() || *time < 0.0)
        {
            failUsage (name + ": " + quoted (piece) + " is not SECONDS:VALUE");
            return false;
        }

        juce::String error;
        const auto value =
            parseParameterValue (*parameter, unquoted (piece.substring (colon + 1).trim()), name, error);
        if (!value.has_value())
        {
            failUsage (error);
            return false;
        }
        lane.points.push_back ({*time, *value});
    }

    // automationValueAt relies on this order, so points may be typed in any sequence. Points at
    // the same time keep the order in which they were given, which lets two of them form a jump.
    std::stable_sort (lane.points.begin(), lane.points.end(),
                      [] (const AutomationPoint& a, const AutomationPoint& b)
                      { return a.seconds < b.seconds; });
    automationLanes.push_back (std::move (lane));
    return true;
}
} // namespace qs::cli
