/*
 * Checks that the effect table and context built from a live processor reach its own objects, and
 * that an effect's settings survive a trip through a preset file or the shared clipboard. The
 * round-trip tests follow one path: put the processor in a known state, capture a row into a clip,
 * hand it to passOn, change the state, paste the returned clip and undo it. values() takes the
 * pictures of the parameters compared before and after. The undo history is cleared ahead of the
 * pastes, so what is undone afterwards belongs to them alone.
 */
#include <gtest/gtest.h>

#include "formula/FormulaState.h"
#include "processor/EffectContextFromProcessor.h"
#include "state/EffectPreset.h"
#include "support/ModulationManagerRig.h"
#include "support/WavFiles.h"

#include "ProcessorTestRig.h"

#include <map>
#include <set>

using qs::core::EffectClipboard;
using qs::core::RandomizationFlags;

namespace
{
// A prepared processor with its effect table and context.
class ProcessorEffects : public ::testing::Test
{
protected:
    QsEffectAudioProcessor& processor() { return *rig; }

    // Takes a picture of the normalised 0 to 1 values, keyed by parameter id, so a test can
    // compare the whole processor before and after a step. Parameters that carry no id are left
    // out.
    std::map<juce::String, float> values()
    {
        std::map<juce::String, float> result;
        for (auto* parameter : processor().getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                result[withId->paramID] = parameter->getValue();
        return result;
    }

    // Adds both modulation ids to each id without asking whether such parameters exist. That is
    // harmless: scatter skips an id the processor does not know, and the round-trip test only
    // looks up ids that values() returned.
    static std::set<juce::String> idsWithCompanions (const qs::core::EffectIngredients& row)
    {
        std::set<juce::String> ids;
        for (const auto& id : row.parameterIds)
            for (const auto& x : {id, id + "_modRate", id + "_modDepth"})
                ids.insert (x);
        return ids;
    }

    // Moves every parameter of the row, companions included, to a random value of its range.
    void scatter (const qs::core::EffectIngredients& row)
    {
        // The detour through convertFrom0to1 snaps the random number to a value the parameter can
        // hold: on an on/off parameter 0.37 becomes 0 and 0.8 becomes 1. Unsnapped, a value could
        // differ after a round trip merely because it was never a legal one.
        for (const auto& id : idsWithCompanions (row))
            if (auto* parameter = processor().parameters.getParameter (id))
                parameter->setValueNotifyingHost (
                    parameter->convertTo0to1 (parameter->convertFrom0to1 (random.nextFloat())));
    }

    // Through an effect preset file or through the shared clipboard.
    std::optional<EffectClipboard::Clip> passOn (const EffectClipboard::Clip& clip, bool throughFile,
                                                 const juce::String& type)
    {
        if (!throughFile)
        {
            // The lookup names the effect type and the same product tag that the round-trip tests
            // capture with, so the clip just stored is the one expected back.
            clipboard->setClip (clip);
            return clipboard->getClipFor (type, "tormivex2");
        }
        const auto file = scratch.file ("preset." + qs::core::getEffectPresetExtension());
        // A failed write is reported as an empty optional, so callers assert has_value() before
        // using the result. The file name is the same on each call, which means a later call
        // replaces the preset of an earlier one.
        if (!qs::core::writeEffectPresetFile (clip, file))
            return std::nullopt;
        return qs::core::readEffectPresetFile (file);
    }

    // Must stay the first of these members: the initialisers of table and context call
    // processor(), which dereferences the rig. Members are destroyed in reverse order, so the
    // context's pointers into the processor are gone before the processor is.
    qs::test::ProcessorRig rig;
    qs::core::EffectIngredientTable table = qs::core::buildEffectIngredientTable (processor());
    qs::core::EffectContext context = qs::core::makeEffectContext (processor());
    std::shared_ptr<EffectClipboard> clipboard = EffectClipboard::getShared();
    qs::test::ScratchFolder scratch;
    // The fixed seed makes scatter draw the same sequence of values in each run, so a failure can
    // be repeated.
    juce::Random random{7};
};
} // namespace

TEST_F (ProcessorEffects, ContextAndTableReachTheProcessorsLiveObjects)
{
    EXPECT_EQ (context.parameters, &processor().parameters);
    EXPECT_EQ (context.modulationManager, &processor().modulationManager);
    EXPECT_EQ (context.randomizationManager, &processor().randomizationManager);
    EXPECT_EQ (context.undoManager, &processor().undoManager);
    EXPECT_EQ (context.uiProperties, &processor().editorViewProperties);

    int boundaries = 0;
    // The context was built before this callback existed, so the count reaches 1 only if
    // notifyActionBoundary looks the callback up when it is called instead of keeping the one it
    // found at construction.
    processor().randomizationController.onActionBoundary = [&boundaries] { ++boundaries; };
    context.notifyActionBoundary();
    processor().randomizationController.onActionBoundary = nullptr;
    context.notifyActionBoundary(); // nothing set: nothing happens
    EXPECT_EQ (boundaries, 1);

    ASSERT_EQ (table.size(), 31u);
    // Collects the ids of all rows; insert reports false for an id that is already there. Rows
    // must not share a parameter, or pasting one effect would also change another.
    std::set<juce::String> taken;
    for (const auto& [id, row] : table)
    {
        EXPECT_FALSE (row.parameterIds.isEmpty()) << id;
        for (const auto& parameterId : row.parameterIds)
        {
            EXPECT_NE (processor().parameters.getParameter (parameterId), nullptr) << parameterId;
            EXPECT_TRUE (taken.insert (parameterId).second) << parameterId << " is in two rows";
        }
    }

    // The keys are compared as vectors, so their order counts as well as their names. The delay
    // row stands for an effect without extras and must give an empty list.
    const struct
    {
        const char* row;
        std::vector<juce::String> keys;
    } extras[] = {
        {"eq1", {"graphicCurve"}},
        {"eq2", {"graphicCurve"}},
        {"saturator", {"waveshaperCurve", "ampFormulaText"}},
        {"irLoader", {"irFile"}},
        {"delay", {}},
    };
    for (const auto& c : extras)
    {
        std::vector<juce::String> keys;
        for (const auto& entry : qs::core::findEffectIngredients (table, c.row).extras)
            keys.push_back (entry.key);
        EXPECT_EQ (keys, c.keys) << c.row;
    }
}

TEST_F (ProcessorEffects, EveryRowRoundTripsThroughItsPresetAndTheClipboardAndTouchesNoOtherRow)
{
    auto& modulation = processor().modulationManager;
    auto& flags = processor().randomizationManager;
    // Moves the whole table away from its defaults first. A paste that wrongly reset a foreign row
    // to its defaults would otherwise go unnoticed.
    for (const auto& [id, row] : table)
        scatter (row);

    for (const auto& [id, row] : table)
    {
        const auto rowIds = idsWithCompanions (row);
        const auto& first = row.parameterIds[0];
        for (const bool throughFile : {true, false})
        {
            SCOPED_TRACE (id + (throughFile ? " (preset file)" : " (clipboard)"));
            scatter (row);
            // Modulation and flags are set on the row's first parameter only, as a sample. Depth
            // 0.37 and the flags {false, true} are the opposite of what is set after the capture,
            // so each of them has to come from the clip.
            modulation.setSettings (first, qs::test::lfoSettings (0.37f));
            flags.setRandomizable (first, false);
            flags.setModRandomizable (first, true);
            const auto saved = values();

            EffectClipboard::Clip clip;
            clip.capture (row, context, "tormivex2");
            const auto back = passOn (clip, throughFile, row.type);
            ASSERT_TRUE (back.has_value());
            EXPECT_EQ (qs::core::describeEffectPresetMismatch (back, row.type), "");

            // Undoes the captured state on purpose: new values, no modulation and swapped flags.
            // The paste must bring back the saved picture, and the undo must return to this one.
            scatter (row);
            modulation.removeSettings (first);
            flags.setRandomizable (first, true);
            flags.setModRandomizable (first, false);
            const auto changed = values();

            // The scattering above may have left steps in the history. With them gone, the single
            // undo() below can only take back the paste.
            processor().undoManager.clearUndoHistory();
            ASSERT_TRUE (back->pasteTo (row, context, 1, "Load " + row.type + " preset"));
            // Parameters of the row must match the saved picture and the others the changed one,
            // which shows that the paste stayed inside its row. The tolerance leaves room for
            // rounding when values are written as text and converted between ranges.
            for (const auto& [parameterId, value] : values())
                ASSERT_NEAR (value, (rowIds.count (parameterId) > 0 ? saved : changed).at (parameterId),
                             1.0e-5f)
                    << parameterId;
            ASSERT_TRUE (modulation.hasSettings (first));
            EXPECT_FLOAT_EQ (modulation.getSettings (first).lfoDepth, 0.37f);
            EXPECT_EQ (flags.getFlags (first), (RandomizationFlags{false, true}));

            // One undo step takes the whole paste back.
            ASSERT_TRUE (processor().undoManager.undo());
            for (const auto& [parameterId, value] : values())
                ASSERT_NEAR (value, changed.at (parameterId), 1.0e-5f) << parameterId << " after undo";
            // The modulation had been removed before the paste, so after the undo getSettings must
            // show the LFO switched off again.
            EXPECT_FALSE (modulation.getSettings (first).lfoEnabled);
            EXPECT_EQ (flags.getFlags (first), (RandomizationFlags{true, false}));
        }
    }
}

TEST_F (ProcessorEffects, ExtraStatesRoundTripThroughPresetAndClipboard)
{
    auto& chain = processor().dspChain;
    auto& curve = chain.saturator.getCurve();
    auto& state = processor().parameters.state;
    auto& flags = processor().randomizationManager;
    const auto irA = scratch.file ("roomA.wav");
    const auto irB = scratch.file ("roomB.wav");
    // The two impulse responses differ only in the left channel, where the peak sits at sample 0
    // in roomA and at sample 10 in roomB. The test tells them apart by path.
    for (const auto& file : {irA, irB})
    {
        juce::AudioBuffer<float> impulse (2, 256);
        impulse.clear();
        impulse.setSample (0, file == irA ? 0 : 10, 1.0f);
        impulse.setSample (1, 3, 0.5f);
        ASSERT_TRUE (qs::test::writeWav (file, impulse, 48000.0));
    }
    const juce::StringArray rows{"eq1", "eq2", "saturator", "irLoader"};
    const juce::StringArray flagIds{"geq1CurveSeeds", "geq2CurveSeeds", "ampFormulaFile", "irFile"};

    // The state of the four rows that lives outside the plain parameters. current() fills it by
    // position, so the order of the fields must match the order of its initialisers; two swapped
    // strings would still compile.
    struct Extras
    {
        juce::String eq1, eq2, curve, formula, formulaFile, irPath;
        int editMode = 0;
    };
    // Compares field by field, so that a failure names the extra that was lost.
    const auto expectSame = [] (const Extras& a, const Extras& b)
    {
        EXPECT_EQ (a.eq1, b.eq1);
        EXPECT_EQ (a.eq2, b.eq2);
        EXPECT_EQ (a.curve, b.curve);
        EXPECT_EQ (a.editMode, b.editMode);
        EXPECT_EQ (a.formula, b.formula);
        EXPECT_EQ (a.formulaFile, b.formulaFile);
        EXPECT_EQ (a.irPath, b.irPath);
    };
    const auto current = [&]
    {
        return Extras{chain.eq1Graphic.getBandSeeds(),
                      chain.eq2Graphic.getBandSeeds(),
                      curve.toString(),
                      qs::dsp::mathformula::getFormulaText (state, "amp"),
                      qs::dsp::mathformula::getFormulaFile (state, "amp"),
                      chain.irLoader.getIrFilePath(),
                      curve.editMode};
    };
    // Switches between two states that differ in each extra: curve preset 5 or 2, edit mode 1 or
    // 0, another formula, formula file and impulse response, and flags all false or all true. The
    // first state is the one captured, the second the one pasted over.
    const auto setUp = [&] (bool first)
    {
        if (first)
        {
            chain.eq1Graphic.randomiseBandSeeds (1.0f);
            chain.eq2Graphic.randomiseBandSeeds (0.5f);
        }
        else
        {
            chain.eq1Graphic.resetBandSeeds();
            chain.eq2Graphic.resetBandSeeds();
        }
        curve.setPreset (first ? 5 : 2);
        curve.editMode = first ? 1 : 0;
        qs::dsp::mathformula::setFormula (state, "amp", first ? "x * 0.5" : "tanh(x)",
                                          first ? "/formulas/half.txt" : "", nullptr);
        ASSERT_TRUE (chain.irLoader.loadIrFile ((first ? irA : irB).getFullPathName()).wasOk());
        for (const auto& id : flagIds)
        {
            flags.setRandomizable (id, !first);
            flags.setModRandomizable (id, !first);
        }
    };

    for (const bool throughFile : {true, false})
    {
        SCOPED_TRACE (throughFile ? "preset file" : "clipboard");
        setUp (true);
        const auto saved = current();
        // All four rows are captured and passed on before anything is changed, so the clips
        // describe one common state. They are kept as copies because the next row replaces the
        // file or the clipboard content.
        std::vector<EffectClipboard::Clip> clips;
        for (const auto& id : rows)
        {
            const auto row = qs::core::findEffectIngredients (table, id);
            EffectClipboard::Clip clip;
            clip.capture (row, context, "tormivex2");
            ASSERT_EQ (clip.extras.size(), row.extras.size()) << id;
            const auto back = passOn (clip, throughFile, row.type);
            ASSERT_TRUE (back.has_value()) << id;
            clips.push_back (*back);
        }

        setUp (false);
        const auto changed = current();
        // The seeds are random in one state and reset in the other. If they happened to be equal,
        // the comparison after the paste would prove nothing, so the test stops here.
        ASSERT_NE (changed.eq1, saved.eq1);
        ASSERT_NE (changed.curve, saved.curve);
        processor().undoManager.clearUndoHistory();
        for (int i = 0; i < rows.size(); ++i)
            ASSERT_TRUE (clips[(size_t)i].pasteTo (qs::core::findEffectIngredients (table, rows[i]), context,
                                                   1, "Paste"))
                << rows[i];
        expectSame (current(), saved);
        for (const auto& id : flagIds)
            EXPECT_EQ (flags.getFlags (id), (RandomizationFlags{false, false})) << id;

        // Four pastes were made on an empty history, so undoing until nothing is left must lead
        // back to the state before the first of them, however many steps they took.
        while (processor().undoManager.canUndo())
            processor().undoManager.undo();
        expectSame (current(), changed);
        for (const auto& id : flagIds)
            EXPECT_EQ (flags.getFlags (id), (RandomizationFlags{true, true})) << id;
    }
}

TEST_F (ProcessorEffects, BrokenOrForeignPresetGivesItsMessageAndChangesNothing)
{
    const auto flanger = qs::core::findEffectIngredients (table, "preFlanger");
    const auto wah = qs::core::findEffectIngredients (table, "preWah");
    EffectClipboard::Clip wahClip;
    wahClip.capture (wah, context, "tormivex2");
    const auto wahFile = scratch.file ("wah.tormivex2fx");
    ASSERT_TRUE (qs::core::writeEffectPresetFile (wahClip, wahFile));
    // Captured under another product tag and written to a file. Loading it must still succeed,
    // unlike the other cases.
    EffectClipboard::Clip otherProduct;
    otherProduct.capture (flanger, context, "another product");
    const auto otherFile = scratch.file ("other.tormivex2fx");
    ASSERT_TRUE (qs::core::writeEffectPresetFile (otherProduct, otherFile));

    // An empty content means that no file is written here: absent.tormivex2fx stays missing, while
    // the wah and other-product files already exist. An empty message means that the load is
    // expected to work.
    const struct
    {
        juce::File file;
        juce::String content;
        juce::String message;
    } cases[] = {
        {scratch.file ("cut.tormivex2fx"), "<QsEffectSettings type=\"flanger\"><Param key=\"Rate\"",
         "This file is not a preset this panel can read."},
        {scratch.file ("untyped.tormivex2fx"),
         "<QsEffectSettings><Param key=\"Rate\" value=\"1\"/></QsEffectSettings>",
         "This file is not a preset this panel can read."},
        {scratch.file ("empty.tormivex2fx"), "<QsEffectSettings type=\"flanger\"/>",
         "This file is not a preset this panel can read."},
        {scratch.file ("absent.tormivex2fx"), {}, "This file is not a preset this panel can read."},
        {wahFile, {}, "This file holds a wah preset, not a flanger one."},
        {otherFile, {}, ""}, // the product tag plays no part in loading
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        if (c.content.isNotEmpty())
            c.file.replaceWithText (c.content);
        // Both effects are moved after their clips were captured. A wah preset that slipped
        // through would then show up in the values, and the valid flanger preset has something to
        // change.
        scatter (flanger);
        scatter (wah);
        const auto before = values();
        processor().undoManager.clearUndoHistory();

        const auto clip = qs::core::readEffectPresetFile (c.file);
        EXPECT_EQ (qs::core::describeEffectPresetMismatch (clip, flanger.type), c.message);
        if (c.message.isNotEmpty())
        {
            // A file of the wrong type can still be read into a clip, as the wah preset shows. The
            // refusal must then come from pasteTo itself, not just from the message shown to the
            // user.
            if (clip.has_value())
            {
                EXPECT_FALSE (clip->pasteTo (flanger, context, 1, "Load flanger preset"));
            }
            // Compared without tolerance, because a refused preset must not write to any
            // parameter, and it must leave no undo step either.
            EXPECT_EQ (values(), before);
            EXPECT_FALSE (processor().undoManager.canUndo());
        }
        else
        {
            ASSERT_TRUE (clip.has_value());
            EXPECT_TRUE (clip->pasteTo (flanger, context, 1, "Load flanger preset"));
            EXPECT_NE (values(), before);
        }
    }
}
