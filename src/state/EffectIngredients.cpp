/*
 * Maps each effect place of the chain to the parameter ids and extra state that belong to it, by
 * matching id prefixes against a processor's parameters. The extra entries hold references to live
 * objects inside their lambdas, so those objects must outlive the table, its copied rows and the
 * undo steps made from them. An entry's apply reads the state before, builds a do function and an
 * undo function, and passes both through performStateChange to an undo manager, or runs the first
 * at once when there is none. Ids become keys without an instance number, which is how settings
 * fit another place of the same type.
 */
#include "state/EffectIngredients.h"

#include "dsp/dynamics_eq/GraphicEQ.h"
#include "dsp/dynamics_eq/WaveshaperCurve.h"
#include "dsp/modulation_space/IRLoader.h"
#include "formula/FormulaState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>

namespace qs::core
{
namespace
{
// Turns two functions into one undo step. Both directions report success whatever the functions
// did, because JUCE's undo manager does not keep an action whose perform returns false and clears
// its history when an undo or redo does.
class StateChangeAction : public juce::UndoableAction
{
public:
    StateChangeAction (std::function<void()> performFunction, std::function<void()> undoFunction)
        : doIt (std::move (performFunction)), undoIt (std::move (undoFunction))
    {
    }

    bool perform() override
    {
        // Calling an empty std::function throws, so a missing function counts as a step with
        // nothing to do.
        if (doIt)
            doIt();
        return true;
    }
    bool undo() override
    {
        if (undoIt)
            undoIt();
        return true;
    }
    // JUCE adds these units up to decide when old transactions are dropped, so this step weighs 1
    // however much its functions captured.
    int getSizeInUnits() override { return 1; }

private:
    std::function<void()> doIt, undoIt;
};

// Sets the two randomization flags of one parameter and puts the old pair back on undo. It keeps a
// reference to the manager, which must therefore live as long as the undo history holding the
// action.
class EffectFlagsAction : public juce::UndoableAction
{
public:
    EffectFlagsAction (qsRandomizationManager& owner, juce::String parameterId, RandomizationFlags before,
                       RandomizationFlags after)
        : manager (owner), id (std::move (parameterId)), oldFlags (before),
          newRandomizable (after.randomizable), newModRandomizable (after.modRandomizable)
    {
    }

    bool perform() override
    {
        setFlags ({newRandomizable, newModRandomizable});
        return true;
    }
    bool undo() override
    {
        setFlags (oldFlags);
        return true;
    }
    int getSizeInUnits() override { return 32; }

private:
    // Writes both flags even when only one was meant to change; applyRandomizationFlags has
    // already filled the other with its current value, so that write leaves it as it was.
    void setFlags (RandomizationFlags flags)
    {
        manager.setRandomizable (id, flags.randomizable);
        manager.setModRandomizable (id, flags.modRandomizable);
    }

    qsRandomizationManager& manager;
    juce::String id;
    RandomizationFlags oldFlags;
    bool newRandomizable, newModRandomizable;
};

// The three band solos stay out of the row along with the enable switch, so a copied or saved
// compressor carries no solo. With the prefix "comp2" the ids left out are "comp2LowSolo",
// "comp2MidSolo", "comp2HighSolo" and "comp2Enabled".
EffectIngredients makeCompressorIngredients (const juce::AudioProcessor& processor,
                                             const juce::String& prefix,
                                             const juce::StringArray& excludedPrefixes)
{
    return makeEffectIngredients (processor, "compressor", prefix, excludedPrefixes,
                                  {prefix + "LowSolo", prefix + "MidSolo", prefix + "HighSolo"});
}

// One EQ place gathers three id families, each with its own prefix pair. The generic names keep
// the families apart in the keys: for n = 2 an id "geq2X" becomes "geqX" and "peq2X" becomes
// "peqX", where an empty generic prefix would make both "X". Only "eq2Enabled" is excluded.
EffectIngredients makeEqIngredients (const juce::AudioProcessor& processor, int n, dsp::GraphicEQ* graphic)
{
    const juce::String number (n);
    EffectIngredients row;
    row.type = "eq";
    row.prefixes = {{"eq" + number, "eq"}, {"geq" + number, "geq"}, {"peq" + number, "peq"}};
    row.parameterIds = collectEffectParameterIds (processor, "eq" + number, {"eq" + number + "Enabled"}, {});
    row.parameterIds.addArray (collectEffectParameterIds (processor, "geq" + number, {}, {}));
    row.parameterIds.addArray (collectEffectParameterIds (processor, "peq" + number, {}, {}));
    if (graphic != nullptr)
        row.extras.push_back (makeGraphicCurveEntry (*graphic, "geq" + number + "CurveSeeds"));
    return row;
}
} // namespace

// Picks the longest matching instance prefix, whatever the order of the pairs, and puts the
// generic one in its place. With the pair ("flt3", "") an id "flt3X" gives "X". An id that no
// prefix matches comes back unchanged.
juce::String EffectIngredients::keyForParameterId (const juce::String& id) const
{
    const std::pair<juce::String, juce::String>* best = nullptr;
    for (const auto& pair : prefixes)
        if (id.startsWith (pair.first) && (best == nullptr || pair.first.length() > best->first.length()))
            best = &pair;
    if (best == nullptr)
        return id;
    return best->second + id.substring (best->first.length());
}

// Walks the processor's parameters in their own order, so the ids come out in that order too.
// Prefixes and excluded ids are compared with case.
juce::StringArray collectEffectParameterIds (const juce::AudioProcessor& processor,
                                             const juce::String& prefix, const juce::StringArray& excludedIds,
                                             const juce::StringArray& excludedPrefixes)
{
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
    {
        // A parameter without an id cannot be matched to a prefix and is passed over.
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr)
            continue;
        const auto& id = withId->paramID;
        if (!id.startsWith (prefix) || excludedIds.contains (id, false) || isModulationCompanionId (id))
            continue;
        // A short prefix also begins the ids of a longer one: "comp" matches "comp2X" as well.
        // Excluding "comp2" keeps the second compressor's settings out of the first one's row.
        const auto excluded = std::any_of (excludedPrefixes.begin(), excludedPrefixes.end(),
                                           [&id] (const juce::String& p) { return id.startsWith (p); });
        if (!excluded)
            ids.add (id);
    }
    return ids;
}

// Makes the row of an effect with a single prefix and no extra state. The enable switch is always
// excluded, so applying the row's parameters leaves an effect on or off as it is. The generic
// prefix is empty, which makes the key simply the rest of the id.
EffectIngredients makeEffectIngredients (const juce::AudioProcessor& processor, const juce::String& type,
                                         const juce::String& prefix,
                                         const juce::StringArray& excludedPrefixes,
                                         juce::StringArray excludedIds)
{
    excludedIds.add (prefix + "Enabled");
    EffectIngredients row;
    row.type = type;
    row.prefixes = {{prefix, {}}};
    row.parameterIds = collectEffectParameterIds (processor, prefix, excludedIds, excludedPrefixes);
    return row;
}

// Builds a row for each place, or an empty table without a processor. Places that share a type
// string can exchange settings, so their ids must differ in the prefix alone.
EffectIngredientTable buildEffectIngredientTable (const EffectObjects& objects)
{
    EffectIngredientTable table;
    if (objects.processor == nullptr)
        return table;
    const auto& p = *objects.processor;
    const auto plain = [&] (const char* id, const char* type, const char* prefix,
                            const juce::StringArray& excludedPrefixes = {},
                            const juce::StringArray& excludedIds = {})
    { table.emplace_back (id, makeEffectIngredients (p, type, prefix, excludedPrefixes, excludedIds)); };

    // Five places have the type "filter", with the prefixes "flt0" to "flt4". The digits do not
    // follow the order of the rows, so take the prefix from here and not from the position.
    plain ("inputFilter", "filter", "flt3");
    plain ("noiseGate", "noise gate", "denoise");
    plain ("preFilter", "filter", "flt0");
    table.emplace_back ("preCompressor", makeCompressorIngredients (p, "comp", {"comp2"}));
    plain ("pitchShifter", "pitch shifter", "ps");
    plain ("preFlanger", "flanger", "flanger", {"flanger2"});
    plain ("prePhaser", "phaser", "phaser", {"phaser2"});
    plain ("preWah", "wah", "wah", {"wah2"});
    plain ("autotune", "pitch correction", "atune");
    // The listen switch is left out for the same reason as the compressor solos; the de-esser and
    // air rows do likewise.
    plain ("breathControl", "breath control", "breath", {}, {"breathListen"});
    plain ("throat", "formant shifter", "throat");
    plain ("harmonizer", "harmonizer", "harm");
    plain ("deEsser", "de-esser", "deess", {}, {"deessListen"});
    plain ("air", "air", "air", {}, {"airListen"});
    plain ("doubler", "doubler", "dbl");
    plain ("vocoder", "vocoder", "voc");
    table.emplace_back ("eq1", makeEqIngredients (p, 1, objects.eq1Graphic));
    table.emplace_back ("eq2", makeEqIngredients (p, 2, objects.eq2Graphic));
    plain ("toneFilter1", "filter", "flt1");
    plain ("toneFilter2", "filter", "flt2");

    // The waveshaper curve and the formula are not parameters, so they join as extras, each only
    // when its object was given. Without them the row still covers the "amp" parameters.
    auto saturator = makeEffectIngredients (p, "saturator", "amp", {}, {});
    if (objects.waveshaper != nullptr)
        saturator.extras.push_back (makeWaveshaperCurveEntry (*objects.waveshaper));
    if (objects.parameters != nullptr)
        saturator.extras.push_back (dsp::mathformula::makeFormulaStateEntry (*objects.parameters, "amp"));
    table.emplace_back ("saturator", std::move (saturator));

    plain ("cabSimulator", "cab sim", "cab", {"cabb"});
    auto ir = makeEffectIngredients (p, "ir loader", "ir", {}, {});
    if (objects.irLoader != nullptr)
        ir.extras.push_back (makeIrFileEntry (*objects.irLoader, objects.warn));
    table.emplace_back ("irLoader", std::move (ir));

    // No excluded prefix is needed in this direction, since an id of the first compressor does not
    // begin with "comp2".
    table.emplace_back ("postCompressor", makeCompressorIngredients (p, "comp2", {}));
    plain ("postFlanger", "flanger", "flanger2");
    plain ("postPhaser", "phaser", "phaser2");
    plain ("postWah", "wah", "wah2");
    plain ("tremolo", "tremolo", "tremolo");
    plain ("reverb", "reverb", "reverb");
    plain ("delay", "delay", "delay", {}, {"delayRightSamples"});
    plain ("postFilter", "filter", "flt4");
    return table;
}

// Returns a copy of the row, whose extras still refer to the same live objects. An unknown id
// gives a row with an empty type, no parameters and no extras.
EffectIngredients findEffectIngredients (const EffectIngredientTable& table, const juce::String& effectId)
{
    for (const auto& [id, row] : table)
        if (id == effectId)
            return row;
    return {};
}

// Captures and applies the band seeds of one graphic EQ as text. The key has no instance number,
// so a curve moves between the two EQs, while the randomization id does carry it, as in
// "geq1CurveSeeds".
ExtraStateEntry makeGraphicCurveEntry (dsp::GraphicEQ& eq, const juce::String& randomizationId)
{
    ExtraStateEntry entry;
    entry.key = "graphicCurve";
    entry.randomizationId = randomizationId;
    entry.capture = [&eq]
    {
        juce::ValueTree state ("GraphicEQCurve");
        state.setProperty ("seeds", eq.getBandSeeds(), nullptr);
        return state;
    };
    entry.apply = [&eq] (const juce::ValueTree& state, juce::UndoManager* undoManager)
    {
        // The old seeds are read here, before the change, and both texts are captured by value, so
        // undo and redo do not depend on the tree or on later edits.
        const auto before = eq.getBandSeeds();
        const auto after = state.getProperty ("seeds").toString();
        performStateChange (
            undoManager, [&eq, after] { eq.setBandSeeds (after); },
            [&eq, before] { eq.setBandSeeds (before); });
    };
    return entry;
}

ExtraStateEntry makeWaveshaperCurveEntry (dsp::WaveshaperCurve& curve)
{
    ExtraStateEntry entry;
    entry.key = "waveshaperCurve";
    entry.capture = [&curve]
    {
        juce::ValueTree state ("WaveshaperCurve");
        state.setProperty ("curve", curve.toString(), nullptr);
        state.setProperty ("editMode", curve.editMode, nullptr);
        return state;
    };
    entry.apply = [&curve] (const juce::ValueTree& state, juce::UndoManager* undoManager)
    {
        // A tree without a curve changes nothing and leaves no undo step.
        if (!state.hasProperty ("curve"))
            return;
        const auto newCurve = state.getProperty ("curve").toString();
        // The mode is kept within 0 and 1, so a stored 7 becomes 1 and a stored -3 becomes 0. A
        // tree without a mode keeps the present one.
        const auto newMode = juce::jlimit (0, 1, (int)state.getProperty ("editMode", curve.editMode));
        const auto oldCurve = curve.toString();
        const auto oldMode = curve.editMode;
        const auto set = [&curve] (const juce::String& text, int mode)
        {
            curve.setFromString (text);
            curve.editMode = mode;
        };
        performStateChange (
            undoManager, [set, newCurve, newMode] { set (newCurve, newMode); },
            [set, oldCurve, oldMode] { set (oldCurve, oldMode); });
    };
    return entry;
}

// Captures the path of the impulse response, not its audio, so applying needs the file to be
// there. Unlike the other entries, apply does the load before it makes the undo step, because a
// load can fail.
ExtraStateEntry makeIrFileEntry (dsp::IRLoader& loader,
                                 std::function<void (const juce::String&, const juce::String&)> warn)
{
    ExtraStateEntry entry;
    entry.key = "irFile";
    entry.randomizationId = "irFile";
    entry.capture = [&loader]
    {
        // A path that names no file now is still the one the effect names.
        const auto path = loader.getIrFilePath();
        // An invalid tree stands for "no path". A preset writes such an extra without a child, and
        // reading skips it.
        if (path.isEmpty())
            return juce::ValueTree();
        juce::ValueTree state ("IRFile");
        state.setProperty ("path", path, nullptr);
        return state;
    };
    entry.apply = [&loader, warn] (const juce::ValueTree& state, juce::UndoManager* undoManager)
    {
        const auto path = state.getProperty ("path").toString();
        // Nothing to load, or the loader already holds this response: no reload, no warning and no
        // undo step.
        if (path.isEmpty() || loader.holdsResponseOf (path))
            return;
        // Both must be read before the load below replaces them. The second tells a path whose
        // response was loaded from one that was only remembered, and undo treats the two
        // differently.
        const auto before = loader.getIrFilePath();
        const bool beforeHeld = loader.holdsResponseOf (before);
        const auto warnOf = [warn] (const juce::String& title, const juce::String& message)
        {
            if (warn)
                warn (title, message);
            else
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title,
                                                        message);
        };
        // Loaded once; a load that fails is said and makes no step.
        const auto load = [&loader, warnOf, path]
        {
            // A relative path never reaches the loader; it becomes a failure here, since
            // juce::File expects absolute paths.
            const auto loaded = juce::File::isAbsolutePath (path)
                                    ? loader.loadIrFile (path)
                                    : juce::Result::fail ("No impulse-response file at \"" + path + "\".");
            if (loaded.wasOk())
                return true;
            // The absolute-path test comes first, so that no juce::File is built from a relative
            // path.
            if (!juce::File::isAbsolutePath (path) || !juce::File (path).exists())
                warnOf ("Impulse response not found",
                        "The impulse response this preset uses is not there any more:\n\n" + path +
                            "\n\nThe one already loaded stays.");
            else
                warnOf ("Impulse response not loaded",
                        "The impulse response this preset uses cannot be loaded:\n\n" + path + "\n\n" +
                            loaded.getErrorMessage() + "\n\nThe one already loaded stays.");
            return false;
        };
        if (!load())
            return;
        // Done already: the step's first perform does nothing, a redo loads again.
        auto done = std::make_shared<bool> (true);
        performStateChange (
            undoManager,
            [load, done]
            {
                // The flag is shared because copies of this function must see the same one. It
                // starts true: the first perform swaps it to false and skips the load, and a later
                // redo finds false and loads.
                if (!std::exchange (*done, false))
                    load();
            },
            // Back to the path before, loaded as it was or only kept as it was; one that no longer
            // loads is kept, and said.
            [&loader, warnOf, before, beforeHeld]
            {
                if (before.isEmpty())
                {
                    loader.clearIr();
                    return;
                }
                // A path that was only remembered is not loaded now; the ok result lets it fall
                // through to keepUnloadedPath without a warning.
                const auto loaded = beforeHeld ? loader.loadIrFile (before) : juce::Result::ok();
                if (beforeHeld && loaded.wasOk())
                    return;
                // Reached when the old path was never loaded or no longer loads; only the second
                // case warns.
                loader.keepUnloadedPath (before);
                if (loaded.failed())
                    warnOf ("Impulse response not loaded",
                            "The impulse response before this one cannot be loaded again:\n\n" + before +
                                "\n\n" + loaded.getErrorMessage() + "\n\nNo impulse response plays.");
            });
    };
    return entry;
}

// JUCE's undo manager takes ownership of the raw pointer, hence the release. Without a manager the
// action is destroyed on return, so nothing can be undone.
void performUndoableAction (juce::UndoManager* undoManager, std::unique_ptr<juce::UndoableAction> action)
{
    if (undoManager != nullptr)
        undoManager->perform (action.release());
    else
        action->perform();
}

bool isModulationCompanionId (const juce::String& id)
{
    return id.endsWith ("_modRate") || id.endsWith ("_modDepth");
}

void performStateChange (juce::UndoManager* undoManager, std::function<void()> perform,
                         std::function<void()> undo)
{
    performUndoableAction (undoManager,
                           std::make_unique<StateChangeAction> (std::move (perform), std::move (undo)));
}

// Merges the wanted flags with the current ones, so a caller can change one alone. With current
// {true, false}, flags {false, true} and only applyRandomizable set, the target is {false, false}.
void EffectContext::applyRandomizationFlags (const juce::String& id, RandomizationFlags flags,
                                             bool applyRandomizable, bool applyModRandomizable) const
{
    if (randomizationManager == nullptr)
        return;
    const auto current = randomizationManager->getFlags (id);
    RandomizationFlags target;
    target.randomizable = applyRandomizable ? flags.randomizable : current.randomizable;
    target.modRandomizable = applyModRandomizable ? flags.modRandomizable : current.modRandomizable;
    // Equal flags make no action, which keeps steps without effect out of the undo history.
    if (target == current)
        return;
    performUndoableAction (undoManager,
                           std::make_unique<EffectFlagsAction> (*randomizationManager, id, current, target));
}
} // namespace qs::core
