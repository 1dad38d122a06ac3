/*
 * Checks how an effect's settings travel: captured from a row into a clip, carried by the shared
 * clipboard or as preset XML, and pasted into a row of the same type. Rows come from a table built
 * over live DSP objects or, for modulation, from a small layout with two flangers. A context hands
 * each paste the parameter tree, the undo manager and the managers it may change. Snapshots of
 * values taken before and after a paste show what moved and what stayed. The last tests call the
 * extra states and the flag changes directly, then undo them.
 */
#include <gtest/gtest.h>

#include "dsp/dynamics_eq/GraphicEQ.h"
#include "dsp/dynamics_eq/WaveshaperCurve.h"
#include "dsp/modulation_space/IRLoader.h"
#include "modulation/qsModulationManager.h"
#include "parameters/ParameterLayout.h"
#include "state/EffectPreset.h"
#include "support/ModulationManagerRig.h"

#include <set>

using qs::core::EffectClipboard;
using qs::core::RandomizationFlags;

namespace
{
// The whole product layout in a bare processor, with the live objects of the extra states.
struct ProductRig
{
    // Both structs hold pointers into this rig, so it must stay where it was built. The context
    // gets no modulation manager here; FlangerRig covers that side.
    ProductRig()
    {
        objects.processor = &holder;
        objects.parameters = &holder.tree();
        objects.eq1Graphic = &eq1;
        objects.eq2Graphic = &eq2;
        objects.waveshaper = &curve;
        objects.irLoader = &ir;
        // Title and message are joined with a bar so that one string comparison checks both.
        objects.warn = [this] (const juce::String& title, const juce::String& message)
        { warnings.add (title + "|" + message); };
        context.parameters = &holder.tree();
        context.undoManager = &undo;
        context.randomizationManager = &randomization;
        context.notifyActionBoundary = [this] { ++boundaries; };
    }

    void resetAll()
    {
        for (auto* parameter : holder.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    // Normalised values by parameter ID; a parameter without an ID is left out. The map is a copy,
    // so it serves as a snapshot that later changes do not touch.
    std::map<juce::String, float> values() const
    {
        std::map<juce::String, float> result;
        for (auto* parameter : holder.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                result[withId->paramID] = parameter->getValue();
        return result;
    }

    // The order of these members matters: the holder is given the address of the undo manager when
    // it is built, and being declared later it is also destroyed first.
    juce::UndoManager undo;
    qs::test::ParameterTreeHolder holder{qs::core::createParameterLayout(), &undo};
    qs::dsp::GraphicEQ eq1, eq2;
    qs::dsp::WaveshaperCurve curve;
    qs::dsp::IRLoader ir;
    qsRandomizationManager randomization;
    qs::core::EffectObjects objects;
    qs::core::EffectContext context;
    juce::StringArray warnings;
    int boundaries = 0;
};

// Moves every parameter of the row (companions included) away from its default.
void moveRow (juce::AudioProcessorValueTreeState& tree, const qs::core::EffectIngredients& row)
{
    // A companion that the layout lacks is skipped. A normalised default below 0.5 goes to 1 and
    // any other to 0, so the move spans at least half the range: 0.2 becomes 1, 0.5 becomes 0.
    for (const auto& id : row.parameterIds)
        for (const auto& x : {id, id + "_modRate", id + "_modDepth"})
            if (auto* parameter = tree.getParameter (x))
                parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
}
} // namespace

TEST (EffectIngredientTable, RowsHoldTheirEffectsParametersAndNothingOfOthers)
{
    ProductRig rig;
    const auto table = qs::core::buildEffectIngredientTable (rig.objects);
    ASSERT_EQ (table.size(), 31u);
    // The order of the rows is part of what is checked, not just their number.
    EXPECT_EQ (table.front().first, "inputFilter");
    EXPECT_EQ (table.back().first, "postFilter");

    for (const auto& [id, row] : table)
    {
        EXPECT_FALSE (row.parameterIds.isEmpty()) << id;
        for (const auto& parameterId : row.parameterIds)
        {
            // Rows list base IDs only; whoever needs the companions appends the two suffixes, as
            // moveRow does.
            EXPECT_FALSE (parameterId.endsWith ("_modRate") || parameterId.endsWith ("_modDepth"))
                << parameterId;
            // The effect's own on/off switch stays out of its row, so a paste cannot turn the
            // target on or off.
            EXPECT_NE (parameterId, row.prefixes.front().first + "Enabled") << id;
        }
    }

    // Many of these pairs share the start of their IDs: "flanger" also begins "flanger2Rate", so
    // matching by prefix alone would pull the second flanger into the first one's row. Others are
    // switches of the effect itself, such as solo and listen.
    const struct
    {
        const char* row;
        const char* forbiddenPrefix;
    } excluded[] = {
        {"preFlanger", "flanger2"},
        {"prePhaser", "phaser2"},
        {"preWah", "wah2"},
        {"cabSimulator", "cabb"},
        {"preCompressor", "comp2"},
        {"preCompressor", "compEnabled"},
        {"preCompressor", "compLowSolo"},
        {"postCompressor", "comp2HighSolo"},
        {"postCompressor", "comp2Enabled"},
        {"delay", "delayRightSamples"},
        {"breathControl", "breathListen"},
        {"air", "airListen"},
        {"deEsser", "deessListen"},
        {"eq1", "eq1Enabled"},
    };
    for (const auto& c : excluded)
    {
        const auto row = qs::core::findEffectIngredients (table, c.row);
        for (const auto& parameterId : row.parameterIds)
            EXPECT_FALSE (parameterId.startsWith (c.forbiddenPrefix)) << c.row << ": " << parameterId;
    }

    // The instance number drops out of the key while the family name stays, so eq2Mode becomes
    // eqMode and geq2Output becomes geqOutput. Keys without the number are what lets settings fit
    // another instance of the same effect.
    const auto eq2 = qs::core::findEffectIngredients (table, "eq2");
    EXPECT_TRUE (eq2.parameterIds.contains ("eq2Mode"));
    EXPECT_EQ (eq2.keyForParameterId ("eq2Mode"), "eqMode");
    EXPECT_EQ (eq2.keyForParameterId ("geq2Output"), "geqOutput");
    // With a single prefix the whole prefix goes, and airDrive is stored as Drive.
    EXPECT_EQ (qs::core::findEffectIngredients (table, "air").keyForParameterId ("airDrive"), "Drive");

    // An unknown name gives an empty row instead of an error; callers can tell by the empty type.
    const auto missing = qs::core::findEffectIngredients (table, "looper");
    EXPECT_TRUE (missing.type.isEmpty());
    EXPECT_TRUE (missing.parameterIds.isEmpty() && missing.prefixes.empty() && missing.extras.empty());
}

TEST (EffectIngredientTable, EveryRowRoundTripsThroughPresetAndClipboardWithoutTouchingOthers)
{
    ProductRig rig;
    const auto table = qs::core::buildEffectIngredientTable (rig.objects);
    // Held for the whole test, because the shared clipboard loses its clip when its last holder
    // goes.
    auto clipboard = EffectClipboard::getShared();

    for (const auto& [id, row] : table)
    {
        // The first pass goes through preset XML in memory, without a file on disk; the second
        // goes through the shared clipboard.
        for (const bool throughFile : {true, false})
        {
            // Starting from defaults, the snapshot taken after moveRow differs from them in this
            // row alone, unaffected by the row tested before.
            rig.resetAll();
            moveRow (rig.holder.tree(), row);
            const auto moved = rig.values();

            EffectClipboard::Clip clip;
            clip.capture (row, rig.context, "tormivex2");
            std::optional<EffectClipboard::Clip> back;
            if (throughFile)
                back = qs::core::readEffectPreset (
                    juce::ValueTree::fromXml (*qs::core::writeEffectPreset (clip).createXml()));
            else
            {
                clipboard->setClip (clip);
                back = clipboard->getClipFor (row.type, "tormivex2");
            }
            ASSERT_TRUE (back.has_value()) << id;

            // The source values are wiped before the paste, so the values found afterwards can
            // only have come from the clip.
            rig.resetAll();
            const auto defaults = rig.values();
            // Scope 1 carries the companions as well as the values; scope 0 would leave them at
            // their defaults and the comparison below would fail.
            ASSERT_TRUE (back->pasteTo (row, rig.context, 1, "Paste " + row.type)) << id;

            // This set may name companions that do not exist. That does no harm, as it is only
            // asked about IDs found in the snapshot.
            std::set<juce::String> rowIds;
            for (const auto& p : row.parameterIds)
                for (const auto& x : {p, p + "_modRate", p + "_modDepth"})
                    rowIds.insert (x);
            // Goes through the whole product layout, not just the row, so a paste that spills into
            // another effect is caught: IDs of the row must match the moved snapshot, the rest
            // their defaults.
            for (const auto& [parameterId, value] : rig.values())
            {
                const auto expected =
                    rowIds.count (parameterId) > 0 ? moved.at (parameterId) : defaults.at (parameterId);
                ASSERT_FLOAT_EQ (value, expected)
                    << id << " " << parameterId << (throughFile ? " (file)" : "");
            }
        }
    }
}

TEST (EffectIngredientTable, PreFlangerSettingsFitThePostFlangerButNoCompressor)
{
    ProductRig rig;
    const auto table = qs::core::buildEffectIngredientTable (rig.objects);
    const auto pre = qs::core::findEffectIngredients (table, "preFlanger");
    const auto post = qs::core::findEffectIngredients (table, "postFlanger");
    const auto compressor = qs::core::findEffectIngredients (table, "preCompressor");
    moveRow (rig.holder.tree(), pre);
    const auto moved = rig.values();

    EffectClipboard::Clip clip;
    clip.capture (pre, rig.context, "tormivex2");
    // Zeroed so that the counts below belong to the pastes alone.
    rig.boundaries = 0;
    // The types differ, so the paste is refused before it has any effect: no action boundary, no
    // undo step, no changed value.
    EXPECT_FALSE (clip.pasteTo (compressor, rig.context, 1, "Paste flanger"));
    EXPECT_EQ (rig.boundaries, 0);
    EXPECT_FALSE (rig.undo.canUndo());
    EXPECT_EQ (rig.values(), moved);

    ASSERT_TRUE (clip.pasteTo (post, rig.context, 0, "Paste flanger"));
    // Each target ID is mapped back to its source: flanger2Rate loses "flanger2", leaving Rate,
    // and is compared with flangerRate in the snapshot. A target without such a counterpart makes
    // at() throw.
    for (const auto& parameterId : post.parameterIds)
        EXPECT_FLOAT_EQ (rig.values().at (parameterId),
                         moved.at ("flanger" + parameterId.fromFirstOccurrenceOf ("flanger2", false, false)))
            << parameterId;
    // One accepted paste signals two boundaries; the refused one above added none.
    EXPECT_EQ (rig.boundaries, 2);

    // A matching type is not enough: a clip that holds no entries is refused too.
    EffectClipboard::Clip empty;
    empty.type = "flanger";
    EXPECT_FALSE (empty.pasteTo (post, rig.context, 1, "Paste flanger"));
}

namespace
{
// Two flangers and a manager, for the modulation side of a paste.
struct FlangerRig
{
    // Static because the holder's initialiser calls it while the rig is still being built. Only
    // Rate has companions, so the other two names also cover parameters without them.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        for (const auto* prefix : {"flanger", "flanger2"})
            for (const auto* name : {"Rate", "Rate_modRate", "Rate_modDepth", "Mix", "Depth"})
                l.add (qs::test::makeFloatParameter (juce::String (prefix) + name, 0.0f, 1.0f, 0.5f));
        return l;
    }

    FlangerRig()
    {
        manager.attach (holder.tree());
        context.parameters = &holder.tree();
        context.modulationManager = &manager;
        context.randomizationManager = &randomization;
        context.undoManager = &undo;
    }

    // The ID must be one of those in layout(), as the lookup result is used without a null check.
    float value (const juce::String& id) { return holder.tree().getParameter (id)->getValue(); }

    // Members are built from top to bottom: the holder needs the undo manager, and the manager and
    // both rows need the holder.
    juce::UndoManager undo;
    qs::test::ParameterTreeHolder holder{layout(), &undo};
    qs::modulation::qsModulationManager manager{holder};
    qsRandomizationManager randomization;
    qs::core::EffectContext context;
    // The first flanger has to name "flanger2" as foreign, since its own prefix also begins those
    // IDs. The second has no such overlap.
    qs::core::EffectIngredients pre =
        qs::core::makeEffectIngredients (holder, "flanger", "flanger", {"flanger2"}, {});
    qs::core::EffectIngredients post =
        qs::core::makeEffectIngredients (holder, "flanger", "flanger2", {}, {});
};
} // namespace

TEST (EffectClipboardPaste, ScopeDecidesWhatMoves)
{
    // Scope 0 moves the values and their randomizable flag, scope 2 the modulation side with its
    // own flag, and scope 1 both.
    const struct
    {
        int scope;
        bool values, companions, modulation, randomizable, modRandomizable;
    } cases[] = {
        {0, true, false, false, true, false},
        {1, true, true, true, true, true},
        {2, false, true, true, false, true},
    };
    for (const auto& c : cases)
    {
        FlangerRig rig;
        // The source is set well away from the defaults of 0.5 and of true flags, so the limits
        // 0.85 and 0.15 below tell a pasted value from an untouched one.
        rig.holder.setValue ("flangerRate", 0.9f);
        rig.holder.setValue ("flangerRate_modRate", 0.1f);
        rig.manager.setSettings ("flangerRate", qs::test::lfoSettings (0.8f));
        rig.randomization.setRandomizable ("flangerRate", false);
        rig.randomization.setModRandomizable ("flangerRate", false);
        // The source's Mix has no modulation, so this setting on the target shows whether a paste
        // also clears what the clip lacks.
        rig.manager.setSettings ("flanger2Mix", qs::test::lfoSettings (0.3f));

        EffectClipboard::Clip clip;
        clip.capture (rig.pre, rig.context, "tormivex2");
        ASSERT_TRUE (clip.pasteTo (rig.post, rig.context, c.scope, "Paste flanger"));

        SCOPED_TRACE (c.scope);
        EXPECT_EQ (rig.value ("flanger2Rate") > 0.85f, c.values);
        EXPECT_EQ (rig.value ("flanger2Rate_modRate") < 0.15f, c.companions);
        EXPECT_EQ (rig.manager.hasSettings ("flanger2Rate"), c.modulation);
        if (c.modulation)
        {
            EXPECT_FLOAT_EQ (rig.manager.getSettings ("flanger2Rate").lfoDepth, 0.8f);
        }
        EXPECT_EQ (rig.manager.hasSettings ("flanger2Mix"), !c.modulation); // lost: the clip's Mix has none
        // The source flags are false and the target's start as true, so a flag that was carried
        // over reads false; hence the negation.
        EXPECT_EQ (rig.randomization.getFlags ("flanger2Rate").randomizable, !c.randomizable);
        EXPECT_EQ (rig.randomization.getFlags ("flanger2Rate").modRandomizable, !c.modRandomizable);

        // Unwinds the whole history, however many steps the paste took. The setting on flanger2Mix
        // must be back afterwards, so the setup above must not be on that history itself.
        while (rig.undo.canUndo())
            rig.undo.undo();
        EXPECT_FALSE (rig.manager.getSettings ("flanger2Rate").lfoEnabled);
        EXPECT_TRUE (rig.manager.hasSettings ("flanger2Mix"));
        EXPECT_EQ (rig.randomization.getFlags ("flanger2Rate"), (RandomizationFlags{true, true}));
    }
}

TEST (EffectClipboardPaste, LinkGroupsStayInTheSameInstanceAndBecomeNewGroupsElsewhere)
{
    FlangerRig rig;
    // Rate and Mix share one group and Depth has another, which lets the test check both that
    // partners stay together and that separate groups stay apart.
    for (const auto* id : {"flangerRate", "flangerMix", "flangerDepth"})
        rig.manager.setSettings (id, qs::test::lfoSettings());
    const auto g = rig.manager.createLinkGroup ("G");
    const auto h = rig.manager.createLinkGroup ("H");
    rig.manager.setLinkGroup ("flangerRate", g);
    rig.manager.setLinkGroup ("flangerMix", g);
    rig.manager.setLinkGroup ("flangerDepth", h);

    EffectClipboard::Clip clip;
    clip.capture (rig.pre, rig.context, "tormivex2");
    ASSERT_TRUE (clip.pasteTo (rig.post, rig.context, 1, "Paste flanger"));
    // The clip came from this very manager, so the target joins the existing groups.
    EXPECT_EQ (rig.manager.getLinkGroup ("flanger2Rate"), g);
    EXPECT_EQ (rig.manager.getLinkGroup ("flanger2Depth"), h);

    // A clip read from a preset has modulationInstance 0, so it no longer counts as coming from
    // this manager, and its group names cannot be taken as the groups that exist here.
    const auto fromFile = qs::core::readEffectPreset (
        juce::ValueTree::fromXml (*qs::core::writeEffectPreset (clip).createXml()));
    ASSERT_TRUE (fromFile.has_value());
    ASSERT_TRUE (fromFile->pasteTo (rig.post, rig.context, 1, "Load flanger preset"));
    const auto rate = rig.manager.getLinkGroup ("flanger2Rate");
    const auto depth = rig.manager.getLinkGroup ("flanger2Depth");
    EXPECT_EQ (rig.manager.getLinkGroup ("flanger2Mix"), rate);
    // Two lost groups would both be empty and would still differ from g and h, so this is checked
    // before the inequalities.
    EXPECT_TRUE (rate.isNotEmpty() && depth.isNotEmpty());
    EXPECT_NE (rate, g);
    EXPECT_NE (depth, h);
    EXPECT_NE (rate, depth);
}

TEST (EffectClipboardPaste, WithoutAnUndoManagerEverythingAppliesAtOnce)
{
    FlangerRig rig;
    // Only the context loses its undo manager; the parameter tree still has one, which is why the
    // history is checked at the end.
    rig.context.undoManager = nullptr;
    rig.holder.setValue ("flangerRate", 0.9f);
    rig.manager.setSettings ("flangerRate", qs::test::lfoSettings());
    EffectClipboard::Clip clip;
    clip.capture (rig.pre, rig.context, "tormivex2");
    // Drops whatever the setup recorded, leaving the last check to judge the paste alone.
    rig.undo.clearUndoHistory();
    ASSERT_TRUE (clip.pasteTo (rig.post, rig.context, 1, "Paste flanger"));
    EXPECT_GT (rig.value ("flanger2Rate"), 0.85f);
    EXPECT_TRUE (rig.manager.hasSettings ("flanger2Rate"));
    EXPECT_FALSE (rig.undo.canUndo());
}

TEST (EffectClipboardShared, ClipLivesWhileAHolderDoesAndMatchesTypeAndProduct)
{
    {
        // The clipboard is shared among its current holders. Both pointers end with this block,
        // and the clip with them, so the call after it gets an empty clipboard.
        auto first = EffectClipboard::getShared();
        EffectClipboard::Clip clip;
        clip.plugin = "tormivex2";
        clip.type = "wah";
        clip.parameters.push_back ({"Mix", 0.5f, {}, {}, {}});
        first->setClip (clip);
        auto second = EffectClipboard::getShared();
        EXPECT_EQ (first, second);
        EXPECT_TRUE (second->getClipFor ("wah", "tormivex2").has_value());
        EXPECT_FALSE (second->getClipFor ("flanger", "tormivex2").has_value());
        EXPECT_FALSE (second->getClipFor ("wah", "other").has_value());
    }
    EXPECT_FALSE (EffectClipboard::getShared()->getClipFor ("wah", "tormivex2").has_value());
}

TEST (EffectExtraStates, ApplyingKeepsTheirRulesAndUndoSteps)
{
    ProductRig rig;
    const auto table = qs::core::buildEffectIngredientTable (rig.objects);
    // Returns a copy of the entry. If the row has no such key, the result is a default entry whose
    // apply is empty, which the assertion below would catch.
    const auto extra = [&table] (const char* row, const char* key)
    {
        for (const auto& entry : qs::core::findEffectIngredients (table, row).extras)
            if (entry.key == key)
                return entry;
        return qs::core::ExtraStateEntry{};
    };

    const auto shaper = extra ("saturator", "waveshaperCurve");
    ASSERT_TRUE (shaper.apply != nullptr);
    // A tree without the curve itself is ignored as a whole: even its editMode of 1 is not taken,
    // and no undo step appears.
    juce::ValueTree noCurve ("WaveshaperCurve");
    noCurve.setProperty ("editMode", 1, nullptr);
    shaper.apply (noCurve, &rig.undo);
    EXPECT_FALSE (rig.undo.canUndo());
    EXPECT_EQ (rig.curve.editMode, 0);
    auto withCurve = shaper.capture();
    // With a curve present the tree is applied, and the out-of-range mode 7 ends up as 1.
    withCurve.setProperty ("editMode", 7, nullptr);
    shaper.apply (withCurve, &rig.undo);
    EXPECT_EQ (rig.curve.editMode, 1);
    rig.undo.undo();
    EXPECT_EQ (rig.curve.editMode, 0);

    const auto seeds = extra ("eq1", "graphicCurve");
    EXPECT_EQ (seeds.randomizationId, "geq1CurveSeeds");
    rig.eq1.randomiseBandSeeds (1.0f);
    const auto randomised = rig.eq1.getBandSeeds();
    // The second equaliser serves only as a reference for what flat seeds look like.
    rig.eq2.resetBandSeeds();
    const auto flat = rig.eq2.getBandSeeds();
    ASSERT_NE (randomised, flat);
    // Unlike the waveshaper, this state treats missing content as a reset: the seeds go flat, in a
    // step that can be undone.
    seeds.apply (juce::ValueTree ("GraphicEQCurve"), &rig.undo);
    EXPECT_EQ (rig.eq1.getBandSeeds(), flat);
    rig.undo.undo();
    EXPECT_EQ (rig.eq1.getBandSeeds(), randomised);

    const auto ir = extra ("irLoader", "irFile");
    EXPECT_FALSE (ir.capture().isValid()); // nothing loaded, nothing stored
    // Empties the history so that the checks below show whether the loader adds a step.
    rig.undo.clearUndoHistory();
    juce::ValueTree gone ("IRFile");
    // A path that leads nowhere warns once and changes nothing, so there is nothing to undo. A
    // tree without any path, further down, is passed over without a warning.
    gone.setProperty ("path", "/nowhere/room.wav", nullptr);
    ir.apply (gone, &rig.undo);
    ASSERT_EQ (rig.warnings.size(), 1);
    EXPECT_EQ (rig.warnings[0],
               "Impulse response not found|The impulse response this preset uses is not there any "
               "more:\n\n/nowhere/room.wav\n\nThe one already loaded stays.");
    EXPECT_FALSE (rig.undo.canUndo());
    ir.apply (juce::ValueTree ("IRFile"), &rig.undo);
    EXPECT_FALSE (rig.undo.canUndo());
    EXPECT_EQ (rig.warnings.size(), 1);
}

TEST (EffectContextFlags, OnlyTheFlagsOfTheScopeChangeAndEqualFlagsRecordNothing)
{
    ProductRig rig;
    const struct
    {
        bool applyRandomizable, applyModRandomizable;
        RandomizationFlags expected;
    } cases[] = {
        {true, false, {false, true}},
        {false, true, {true, false}},
        {true, true, {false, false}},
    };
    // The rig is shared by the cases, so both flags are set back to true and the history is
    // cleared at the start of each one.
    for (const auto& c : cases)
    {
        rig.randomization.setRandomizable ("mix", true);
        rig.randomization.setModRandomizable ("mix", true);
        rig.undo.clearUndoHistory();
        // Both new flags are false; the two switches decide which is written. With true and false
        // the result is {false, true}: the second flag keeps its old value.
        rig.context.applyRandomizationFlags ("mix", {false, false}, c.applyRandomizable,
                                             c.applyModRandomizable);
        EXPECT_EQ (rig.randomization.getFlags ("mix"), c.expected);
        EXPECT_TRUE (rig.undo.canUndo());
        rig.undo.undo();
        EXPECT_EQ (rig.randomization.getFlags ("mix"), (RandomizationFlags{true, true}));
    }
    rig.undo.clearUndoHistory();
    // The flags already have these values, so no empty undo step may appear.
    rig.context.applyRandomizationFlags ("mix", {true, true}, true, true);
    EXPECT_FALSE (rig.undo.canUndo());
}
