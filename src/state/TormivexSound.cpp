/*
 * Turns the parts of a sound that are not parameters into value trees and back, and decides by id
 * which parameters belong to a sound. Each ingredient captures a live object into a small tree,
 * which goes either to a child element of the sound's XML or to underscore-named properties of a
 * snapshot slot. The matching read method rebuilds the tree, and apply pushes it into the live
 * object. Ingredients work on references to these objects, so the objects must outlive the sound.
 * Failed impulse-response loads collect in one list on the sound, emptied when an apply begins.
 */
#include "state/TormivexSound.h"

#include "core/ChainOrder.h"
#include "dsp/dynamics_eq/GraphicEQ.h"
#include "dsp/dynamics_eq/WaveshaperCurve.h"
#include "dsp/modulation_space/IRLoader.h"
#include "formula/FormulaIngredient.h"

#include <cmath>

namespace qs::core
{
namespace
{
// Carries no data: its trees are invalid and its write methods do nothing. It is an ingredient
// only so that its apply runs along with the others when a sound is applied.
class PitchShifterResync : public SoundIngredient
{
public:
    explicit PitchShifterResync (std::function<void()> resyncToUse) : resync (std::move (resyncToUse)) {}

    juce::ValueTree capture() override { return {}; }
    juce::ValueTree makeDefault() override { return {}; }
    void apply (const juce::ValueTree&, const SoundApplyOptions& options) override
    {
        // A snapshot recall skips the resync; every other load mode runs it. The second test is
        // needed because calling an empty std::function throws.
        if (options.loadMode != SoundApplyOptions::snapshot && resync)
            resync();
    }
    void writeXml (const juce::ValueTree&, juce::XmlElement&) override {}
    juce::ValueTree readFromSoundTree (const juce::ValueTree&) override { return {}; }
    void writeToSlotState (const juce::ValueTree&, juce::ValueTree&) override {}
    juce::ValueTree readFromSlotState (const juce::ValueTree&) override { return {}; }

private:
    std::function<void()> resync;
};

// Keeps the band seeds of two equalizers in one tree: "seeds" belongs to eq2 and "seeds_1" to eq1.
// Swapping the two names would exchange the equalizers' seeds in stored sounds.
class GraphicEQSeeds : public SoundIngredient
{
public:
    // Takes the second equalizer before the first. Both have the same type, so arguments in the
    // wrong order would still compile.
    GraphicEQSeeds (qs::dsp::GraphicEQ& second, qs::dsp::GraphicEQ& first) : eq2 (second), eq1 (first) {}

    juce::ValueTree capture() override { return make (eq2.getBandSeeds(), eq1.getBandSeeds()); }
    // Both properties are present though their text is empty, so apply passes the empty text to
    // both equalizers instead of skipping them.
    juce::ValueTree makeDefault() override { return make ({}, {}); }
    void apply (const juce::ValueTree& state, const SoundApplyOptions&) override
    {
        if (!state.isValid())
            return;
        // Each equalizer is set only when its property exists. A tree with "seeds" alone changes
        // eq2 and leaves eq1 as it is.
        if (state.hasProperty ("seeds"))
            eq2.setBandSeeds (state["seeds"].toString());
        if (state.hasProperty ("seeds_1"))
            eq1.setBandSeeds (state["seeds_1"].toString());
    }
    void writeXml (const juce::ValueTree& state, juce::XmlElement& sound) override
    {
        // An invalid tree has no properties either, so this one test also keeps an empty element
        // out of the sound.
        if (!state.hasProperty ("seeds") && !state.hasProperty ("seeds_1"))
            return;
        auto* child = sound.createNewChildElement ("GraphicEQSeeds");
        if (state.hasProperty ("seeds"))
            child->setAttribute ("seeds", state["seeds"].toString());
        if (state.hasProperty ("seeds_1"))
            child->setAttribute ("seeds_1", state["seeds_1"].toString());
    }
    juce::ValueTree readFromSoundTree (const juce::ValueTree& soundTree) override
    {
        auto child = soundTree.getChildWithName ("GraphicEQSeeds");
        // "EQ2Seeds" is accepted as a second tag when the first is absent, but writeXml only
        // writes "GraphicEQSeeds".
        if (!child.isValid())
            child = soundTree.getChildWithName ("EQ2Seeds");
        if (!child.isValid())
            return {};
        juce::ValueTree tree ("GraphicEQSeeds");
        // Set even when the element lacks the attribute, and eq2 then receives empty text.
        // "seeds_1" is copied only when present, so an element without it leaves eq1 untouched.
        tree.setProperty ("seeds", child["seeds"].toString(), nullptr);
        if (child.hasProperty ("seeds_1"))
            tree.setProperty ("seeds_1", child["seeds_1"].toString(), nullptr);
        return tree;
    }
    void writeToSlotState (const juce::ValueTree& state, juce::ValueTree& slot) override
    {
        if (state.hasProperty ("seeds"))
            slot.setProperty ("_graphicEQ2Seeds", state["seeds"], nullptr);
        if (state.hasProperty ("seeds_1"))
            slot.setProperty ("_graphicEQ1Seeds", state["seeds_1"], nullptr);
    }
    juce::ValueTree readFromSlotState (const juce::ValueTree& slot) override
    {
        // One of the two keys is enough to build a tree; only a slot with neither yields an
        // invalid one.
        if (!slot.hasProperty ("_graphicEQ2Seeds") && !slot.hasProperty ("_graphicEQ1Seeds"))
            return {};
        juce::ValueTree tree ("GraphicEQSeeds");
        if (slot.hasProperty ("_graphicEQ2Seeds"))
            tree.setProperty ("seeds", slot["_graphicEQ2Seeds"].toString(), nullptr);
        if (slot.hasProperty ("_graphicEQ1Seeds"))
            tree.setProperty ("seeds_1", slot["_graphicEQ1Seeds"].toString(), nullptr);
        return tree;
    }

private:
    static juce::ValueTree make (const juce::String& second, const juce::String& first)
    {
        juce::ValueTree tree ("GraphicEQSeeds");
        tree.setProperty ("seeds", second, nullptr);
        tree.setProperty ("seeds_1", first, nullptr);
        return tree;
    }

    qs::dsp::GraphicEQ& eq2;
    qs::dsp::GraphicEQ& eq1;
};

// Stores the curve as the text that WaveshaperCurve writes and parses itself, with the edit mode
// and preset number beside it in the sound's XML.
class WaveshaperCurveIngredient : public SoundIngredient
{
public:
    explicit WaveshaperCurveIngredient (qs::dsp::WaveshaperCurve& liveCurve) : curve (liveCurve) {}

    juce::ValueTree capture() override
    {
        juce::ValueTree tree ("WaveshaperCurve");
        tree.setProperty ("curve", curve.toString(), nullptr);
        tree.setProperty ("editMode", curve.editMode, nullptr);
        tree.setProperty ("preset", curve.presetType, nullptr);
        return tree;
    }
    juce::ValueTree makeDefault() override
    {
        // The default is built on a local curve, so asking for it never alters the live one. The
        // tree holds only the curve text, so applying it leaves the live edit mode alone.
        qs::dsp::WaveshaperCurve linear;
        linear.editMode = curve.editMode;
        linear.setPreset (0);
        juce::ValueTree tree ("WaveshaperCurve");
        tree.setProperty ("curve", linear.toString(), nullptr);
        return tree;
    }
    void apply (const juce::ValueTree& state, const SoundApplyOptions&) override
    {
        // Also covers an invalid tree: it has no properties, so neither branch runs and the live
        // curve stays.
        if (state.hasProperty ("curve"))
            curve.setFromString (state["curve"].toString());
        if (state.hasProperty ("editMode"))
            curve.editMode = (int)state["editMode"];
    }
    void writeXml (const juce::ValueTree& state, juce::XmlElement& sound) override
    {
        if (!state.hasProperty ("curve"))
            return;
        auto* child = sound.createNewChildElement ("WaveshaperCurve");
        child->setAttribute ("curve", state["curve"].toString());
        if (state.hasProperty ("editMode"))
            child->setAttribute ("editMode", (int)state["editMode"]);
        if (state.hasProperty ("preset"))
            child->setAttribute ("preset", (int)state["preset"]);
    }
    juce::ValueTree readFromSoundTree (const juce::ValueTree& soundTree) override
    {
        const auto child = soundTree.getChildWithName ("WaveshaperCurve");
        if (!child.isValid())
            return {};
        juce::ValueTree tree ("WaveshaperCurve");
        const auto text = child["curve"].toString();
        // An empty or missing curve text is left out of the tree, so apply keeps the current curve
        // instead of parsing nothing.
        if (text.isNotEmpty())
            tree.setProperty ("curve", text, nullptr);
        // Unlike the curve, the mode is set in every case: missing or non-numeric text reads as 0.
        // Numbers are clamped, so "7" becomes 1 and "-3" becomes 0.
        tree.setProperty ("editMode", juce::jlimit (0, 1, child["editMode"].toString().getIntValue()),
                          nullptr);
        if (child.hasProperty ("preset"))
            tree.setProperty ("preset", child["preset"].toString().getIntValue(), nullptr);
        return tree;
    }
    void writeToSlotState (const juce::ValueTree& state, juce::ValueTree& slot) override
    {
        // A slot takes the curve text alone, so recalling it leaves the current edit mode
        // unchanged.
        if (state.hasProperty ("curve"))
            slot.setProperty ("_waveshaperCurve", state["curve"], nullptr);
    }
    juce::ValueTree readFromSlotState (const juce::ValueTree& slot) override
    {
        if (!slot.hasProperty ("_waveshaperCurve"))
            return {};
        juce::ValueTree tree ("WaveshaperCurve");
        tree.setProperty ("curve", slot["_waveshaperCurve"].toString(), nullptr);
        return tree;
    }

private:
    qs::dsp::WaveshaperCurve& curve;
};

// Keeps the order of the three chain sections, each packed in a 64-bit word that lives outside
// this class and is referenced here.
class ChainOrderIngredient : public SoundIngredient
{
public:
    ChainOrderIngredient (std::uint64_t& inputWord, std::uint64_t& preWord, std::uint64_t& postWord)
        : input (inputWord), pre (preWord), post (postWord)
    {
    }

    juce::ValueTree capture() override
    {
        // Each word is loaded atomically, but by a separate load. While an atomic_ref to a word
        // exists, all other access to it must go through atomic_ref too, or the behaviour is
        // undefined.
        return makeChainOrderTree (std::atomic_ref<std::uint64_t> (input).load(),
                                   std::atomic_ref<std::uint64_t> (pre).load(),
                                   std::atomic_ref<std::uint64_t> (post).load());
    }
    juce::ValueTree makeDefault() override
    {
        return makeChainOrderTree (PackedChainOrders::defaultInput, PackedChainOrders::defaultPre,
                                   PackedChainOrders::defaultPost);
    }
    void apply (const juce::ValueTree& state, const SoundApplyOptions&) override
    {
        applyChainOrderTree (input, pre, post, state);
    }
    void writeXml (const juce::ValueTree& state, juce::XmlElement& sound) override
    {
        if (!state.isValid())
            return;
        // The tag is the tree's own type, while readFromSoundTree looks for "ChainOrder", so only
        // a tree of that type is found again.
        auto* child = sound.createNewChildElement (state.getType().toString());
        // Writes the three known names first to give the XML a fixed attribute order, whatever
        // order the tree holds them in.
        for (const auto* name : {"input", "pre", "post"})
            if (state.hasProperty (name))
                child->setAttribute (name, state[name].toString());
        // Adds whatever other properties the tree carries, so they survive a save. The
        // hasAttribute test skips those already written above.
        for (int i = 0; i < state.getNumProperties(); ++i)
        {
            const auto name = state.getPropertyName (i);
            if (!child->hasAttribute (name.toString()))
                child->setAttribute (name, state[name].toString());
        }
    }
    juce::ValueTree readFromSoundTree (const juce::ValueTree& soundTree) override
    {
        const auto child = soundTree.getChildWithName ("ChainOrder");
        // Returns the sound tree's own child, not a copy: a ValueTree refers to shared data, so a
        // change to the result would show in the sound tree too.
        if (child.isValid())
            return child;
        // Without a "ChainOrder" child, the order is derived from the "postCompPosition"
        // parameter. The first entry with that id decides, and if it has no value the result is an
        // invalid tree.
        for (const auto& parameter : soundTree)
            if (parameter["id"].toString() == "postCompPosition")
            {
                if (!parameter.hasProperty ("value"))
                    return {};
                // Compared as a float: a huge or unreadable stored number never reaches an int.
                const auto stored = readStoredValue (parameter["value"]);
                // Truncates, then limits to 0, 1 or 2: 1.7 gives 1, 7 gives 2, and -3 or an
                // unreadable value gives 0. NaN fails both comparisons and also gives 0.
                const auto position = stored.has_value() ? std::trunc (*stored) : 0.0f;
                return makeLegacyChainOrderTree (position >= 2.0f ? 2 : position >= 1.0f ? 1 : 0);
            }
        return {};
    }
    void writeToSlotState (const juce::ValueTree& state, juce::ValueTree& slot) override
    {
        slot.setProperty ("_chainOrderInput", state["input"], nullptr);
        slot.setProperty ("_chainOrderPre", state["pre"], nullptr);
        slot.setProperty ("_chainOrderPost", state["post"], nullptr);
    }
    juce::ValueTree readFromSlotState (const juce::ValueTree& slot) override
    {
        if (!slot.hasProperty ("_chainOrderInput") && !slot.hasProperty ("_chainOrderPre") &&
            !slot.hasProperty ("_chainOrderPost"))
            return {};
        juce::ValueTree tree ("ChainOrder");
        // Copies only the keys the slot has, so a partly filled slot gives a tree with just those
        // sections.
        for (const auto& [from, to] :
             {std::pair{"_chainOrderInput", "input"}, std::pair{"_chainOrderPre", "pre"},
              std::pair{"_chainOrderPost", "post"}})
            if (slot.hasProperty (from))
                tree.setProperty (to, slot[from], nullptr);
        return tree;
    }

private:
    std::uint64_t& input;
    std::uint64_t& pre;
    std::uint64_t& post;
};

// Drops trailing full stops so that the line can be joined into a longer sentence: "File not
// found." ends up as "its impulse response is not loaded: File not found".
juce::String unloadedIrLine (const juce::Result& failedLoad)
{
    return "its impulse response is not loaded: " + failedLoad.getErrorMessage().trimCharactersAtEnd (".");
}

// Stores only the path of the impulse response, not its samples, so restoring a sound depends on
// the file still being readable at that path.
class IRFileIngredient : public SoundIngredient
{
public:
    IRFileIngredient (qs::dsp::IRLoader& liveLoader, juce::StringArray& problemList)
        : loader (liveLoader), problems (problemList)
    {
    }

    juce::ValueTree capture() override
    {
        // A path that names no file now (a drive not plugged in) is still the sound's.
        const auto path = loader.getIrFilePath();
        if (path.isEmpty())
            return {};
        juce::ValueTree tree ("IRFile");
        tree.setProperty ("path", path, nullptr);
        return tree;
    }
    juce::ValueTree makeDefault() override { return {}; }
    void apply (const juce::ValueTree& state, const SoundApplyOptions&) override
    {
        const auto path = state["path"].toString();
        // A sound without a response does not take over a path that was only kept.
        if (path.isEmpty())
        {
            // Clears only a path with no response behind it; otherwise the next capture would
            // write that path into a sound that never named it. A response that is really loaded
            // stays.
            if (const auto kept = loader.getIrFilePath(); kept.isNotEmpty() && !loader.holdsResponseOf (kept))
                loader.clearIr();
            return;
        }
        // Whether its response is held decides: a kept file that is back is read again.
        if (loader.holdsResponseOf (path))
            return;
        // A file that is missing or refused is not loaded; the sound goes on without it and keeps
        // naming it.
        if (const auto loaded = loader.loadIrFile (path); loaded.failed())
        {
            // capture reads the loader's path, so keeping it here lets the sound be saved again
            // with its file name after a failed load.
            loader.keepUnloadedPath (path);
            problems.add (unloadedIrLine (loaded));
        }
    }
    void writeXml (const juce::ValueTree& state, juce::XmlElement& sound) override
    {
        if (state.hasProperty ("path"))
            sound.createNewChildElement ("IRFile")->setAttribute ("path", state["path"].toString());
    }
    juce::ValueTree readFromSoundTree (const juce::ValueTree& soundTree) override
    {
        // One test covers every gap: a missing child gives an invalid tree, whose properties read
        // as empty text, just like a missing or empty attribute.
        const auto path = soundTree.getChildWithName ("IRFile")["path"].toString();
        if (path.isEmpty())
            return {};
        juce::ValueTree tree ("IRFile");
        tree.setProperty ("path", path, nullptr);
        return tree;
    }
    void writeToSlotState (const juce::ValueTree& state, juce::ValueTree& slot) override
    {
        if (state.hasProperty ("path"))
            slot.setProperty ("_irFile", state["path"], nullptr);
    }
    juce::ValueTree readFromSlotState (const juce::ValueTree& slot) override
    {
        if (!slot.hasProperty ("_irFile"))
            return {};
        juce::ValueTree tree ("IRFile");
        tree.setProperty ("path", slot["_irFile"], nullptr);
        return tree;
    }

private:
    qs::dsp::IRLoader& loader;
    // Refers to the list owned by TormivexSound, which beginApply empties, so lines from an
    // earlier sound do not pile up.
    juce::StringArray& problems;
};
} // namespace

// Matches whole ids, with case. The list is static, so it is built once, on the first call.
bool isHostTriggerParameter (const juce::String& id)
{
    static const juce::StringArray triggers{"presetPrev", "presetNext", "presetSelect",
                                            "init",       "undo",       "redo"};
    return triggers.contains (id);
}

// Matches by prefix, so numbered ids such as "selectSlot3" are covered without a list. Any new
// parameter whose id starts this way is also kept out of the sound and treated as momentary.
bool isSnapshotSlotParameter (const juce::String& id)
{
    return id.startsWith ("selectSlot") || id.startsWith ("snapshotSlot");
}

TormivexSound::TormivexSound (juce::AudioProcessorValueTreeState& tree, qsRandomizationManager& randomization,
                              qs::modulation::qsModulationManager& modulation, const SoundLiveObjects& live)
    : SoundDefinition (&tree, &randomization, &modulation)
{
    // The ingredients keep a copy of the resync function and references to the other live objects,
    // not to the struct itself, so a temporary SoundLiveObjects is fine as long as the objects it
    // names live on.
    addIngredient (std::make_unique<PitchShifterResync> (live.resyncPitchShifter));
    addIngredient (std::make_unique<GraphicEQSeeds> (live.eq2Graphic, live.eq1Graphic));
    addIngredient (std::make_unique<WaveshaperCurveIngredient> (live.waveshaperCurve));
    addIngredient (std::make_unique<ChainOrderIngredient> (live.inputChainOrder, live.preChainOrder,
                                                           live.postChainOrder));
    // Receives the member list by reference, which is valid here because members are constructed
    // before the constructor body runs.
    addIngredient (std::make_unique<IRFileIngredient> (live.irLoader, applyProblems));
    addIngredient (std::make_unique<qs::dsp::mathformula::Ingredient> (tree, "amp"));
}

// Must run before the ingredients apply: clearing afterwards would discard the problems they have
// just reported.
void TormivexSound::beginApply (const SoundApplyOptions&)
{
    applyProblems.clear();
}

void TormivexSound::addUnloadedIr (const juce::Result& failedLoad)
{
    // Appends without clearing, so the line stands beside those of the last apply until the next
    // beginApply removes them all.
    applyProblems.add (unloadedIrLine (failedLoad));
}

bool TormivexSound::isSoundParameter (const juce::String& id) const
{
    // Prefixes exclude whole families, so a new parameter starting with "looper", "advLoop" or
    // "limiter" stays out of the sound without a change here. Everything not named is included by
    // default.
    return !(id.startsWith ("looper") || id.startsWith ("advLoop") || id.startsWith ("limiter") ||
             id == "tunerEnabled" || isSnapshotSlotParameter (id) || isHostTriggerParameter (id) ||
             id == "randomSeed");
}

bool TormivexSound::isMomentary (const juce::String& id) const
{
    // Lists the transport ids one by one because not every looper parameter is momentary. A looper
    // id absent from this list is outside the sound yet not momentary, as is "randomSeed".
    static const juce::StringArray transport{"looperRecord",       "looperPlay",        "looperReverse",
                                             "looperHalfSpeed",    "looperDoubleSpeed", "advLoopRecord",
                                             "advLoopPlay",        "advLoopReverse",    "advLoopHalfSpeed",
                                             "advLoopDoubleSpeed", "advLoopSlotNext",   "advLoopSlotPrev"};
    return isSnapshotSlotParameter (id) || transport.contains (id) || id == "tunerEnabled" ||
           isHostTriggerParameter (id);
}

bool TormivexSound::isSoloOrListen (const juce::String& id) const
{
    // Goes by the end of the id, with case: "bandSolo" matches, "soloBand" and "bandsolo" do not.
    return id.endsWith ("Solo") || id.endsWith ("Listen");
}

juce::StringArray TormivexSound::getNonParameterChildNames() const
{
    return {"GraphicEQSeeds", "EQ2Seeds",    "WaveshaperCurve", "ChainOrder",     "MathFormula",
            "AudioPlayer",    "IRLoader",    "CabSimulatorIR",  "ParameterLocks", "Settings",
            "UIScale",        "SelectedTab", "LastDirectories"};
}

float TormivexSound::fixLoadedValue (const juce::String& id, float value) const
{
    // Replaces the value only above 9 and only for this id: 9.0 stays 9.0, 9.5 becomes 1.0. The
    // result is the fixed 1.0, not the nearest value in range.
    return id == "globalModSmoothing" && value > 9.0f ? 1.0f : value;
}
} // namespace qs::core
