/*
 * Tests how a sound is captured from a processor, written out and applied again, in the host
 * state, in a preset and in a slot element. A typical test changes a source processor, saves it,
 * loads the result into a fresh target and compares parameters, chain orders and other parts of
 * the sound. The comparing helper works on normalised values by ID and passes over momentary
 * parameters, which are written but not restored. Further tests feed in damaged, partial or older
 * data and check what is kept, corrected or set to defaults. The last two cover the impulse
 * response file and the pitch shifter's own copy of its parameters.
 */
#include <gtest/gtest.h>

#include "core/BinaryXml.h"
#include "core/ChainOrder.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/Sound.h"
#include "state/StateEnvelope.h"
#include "state/TormivexSound.h"
#include "support/CorruptStates.h"
#include "support/StateRoundTrips.h"
#include "support/WavFiles.h"

#include <map>

namespace
{
using Values = std::map<juce::String, float>;

// Collects normalised values keyed by ID, so two processors can be compared without relying on
// parameter order. A parameter that is not a RangedAudioParameter is left out by the cast.
Values valuesOf (QsEffectAudioProcessor& processor)
{
    Values values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = ranged->getValue();
    return values;
}

// Moves every parameter that is restored from a host state to a random legal value.
void scramble (QsEffectAudioProcessor& processor, int seed)
{
    // A fixed seed gives the same values on each run, and different seeds keep two processors
    // apart.
    juce::Random random (seed);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (!processor.soundDefinition->isMomentary (ranged->getParameterID()))
            {
                const auto& range = ranged->getNormalisableRange();
                // The random position becomes a plain value and is snapped to the range's steps
                // first. A position between two steps could come back changed from a state that
                // stores plain values, and the comparison would fail.
                const auto plain = range.snapToLegalValue (range.convertFrom0to1 (random.nextFloat()));
                ranged->setValueNotifyingHost (range.convertTo0to1 (plain));
            }
    // A packed order holds one stage per hex digit, with the first stage in the lowest digit. This
    // one reads 7 1 2 3 4 8 5 6 9 0, and the input order below reads 7 6 5 4 3 2 1 0.
    processor.dspChain.postChainOrder = 0x0965843217ull;
    processor.dspChain.inputChainOrder = 0x01234567ull;
}

// Compares two maps made by valuesOf. The size check comes first because at() throws for a missing
// ID. A failed ASSERT ends this helper but not the test that called it.
void expectSameValues (const Values& expected, const Values& actual,
                       const qs::core::SoundDefinition& definition)
{
    ASSERT_EQ (expected.size(), actual.size());
    for (const auto& [id, value] : expected)
        if (!definition.isMomentary (id))
        {
            EXPECT_FLOAT_EQ (actual.at (id), value) << id;
        }
}

juce::MemoryBlock hostState (QsEffectAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

TEST (SoundState, HostStateRestoresEveryParameterAndTheChainOrder)
{
    QsEffectAudioProcessor source;
    scramble (source, 7);
    // The scale factor and the tab belong to the instance and not to the sound, yet the host state
    // carries them.
    source.instanceSettings.uiScaleFactor = 1.25f;
    source.instanceSettings.selectedTab = 3;
    const auto state = hostState (source);
    // The blob starts with an envelope header, so a state with content must be longer than that
    // header.
    ASSERT_GT (state.getSize(), qs::core::stateEnvelopeHeaderSize);

    QsEffectAudioProcessor target;
    target.setStateInformation (state.getData(), (int)state.getSize());
    expectSameValues (valuesOf (source), valuesOf (target), *source.soundDefinition);
    EXPECT_EQ (target.dspChain.postChainOrder, 0x0965843217ull);
    EXPECT_EQ (target.dspChain.inputChainOrder, 0x01234567ull);
    EXPECT_FLOAT_EQ (target.instanceSettings.uiScaleFactor, 1.25f);
    EXPECT_EQ (target.instanceSettings.selectedTab, 3);

    // The element keeps its child order: sound parameters, ingredients, outside parameters, the rest.
    auto element = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Parameters");
    EXPECT_EQ (element->getIntAttribute ("formatVersion"), 1);
    // Neighbouring children with the same tag are folded into one entry. PARAM still appears twice
    // in the result, once for the sound parameters and once for those outside the sound.
    juce::StringArray tags;
    for (auto* child : element->getChildIterator())
        if (tags.isEmpty() || tags[tags.size() - 1] != child->getTagName())
            tags.add (child->getTagName());
    EXPECT_EQ (tags.joinIntoString (" "),
               juce::String (
                   "PARAM RandomizableStates GraphicEQSeeds WaveshaperCurve ChainOrder Modulation PARAM "
                   "RandomizeScopes AudioPlayer IRLoader ComparisonSlots UIScale SelectedTab LastDirectories "
                   "Settings"));
}

// A host tells a changed session by its saved state: restoring a state and saving it again gives
// the same bytes, for a fresh processor as for a changed one.
TEST (SoundState, RestoredStateSavesTheSameBytes)
{
    for (const bool changed : {false, true})
    {
        SCOPED_TRACE (changed ? "changed" : "fresh");
        QsEffectAudioProcessor source;
        if (changed)
            qs::test::moveAwayFromDefaults (source);
        const auto first = hostState (source);

        QsEffectAudioProcessor target;
        target.setStateInformation (first.getData(), (int)first.getSize());
        const auto second = hostState (target);
        EXPECT_EQ (second, first) << first.getSize() << " then " << second.getSize() << " bytes, "
                                  << qs::test::firstDifferentLine (qs::test::stateText (first),
                                                                   qs::test::stateText (second));
        // Saving must not alter the processor: a value rounded or refreshed while the state is
        // written would show up here.
        EXPECT_EQ (hostState (source), first) << "a second save of the source";
    }
}

TEST (SoundState, MomentaryParametersAreWrittenButNeverRestored)
{
    // A slot selection is momentary too, but a state saved after it holds the selected slot, which
    // sets its parameter again: the tuner's switch shows the rule alone.
    QsEffectAudioProcessor source;
    source.parameters.getParameter ("tunerEnabled")->setValueNotifyingHost (1.0f);
    const auto state = hostState (source);
    auto element = qs::core::readStateBlob (state.getData(), (juce::int64)state.getSize());
    ASSERT_NE (element, nullptr);
    // Shows that the state does hold the switch, so the 0 found in the target comes from the
    // loading side and not from a gap in the state.
    bool written = false;
    for (auto* child : element->getChildWithTagNameIterator ("PARAM"))
        written = written || child->getStringAttribute ("id") == "tunerEnabled";
    EXPECT_TRUE (written);

    QsEffectAudioProcessor target;
    target.setStateInformation (state.getData(), (int)state.getSize());
    EXPECT_EQ (target.parameters.getParameter ("tunerEnabled")->getValue(), 0.0f);
}

TEST (SoundState, UnusableStatesChangeNothing)
{
    QsEffectAudioProcessor source;
    scramble (source, 11);
    const auto good = hostState (source);

    for (const auto& c : qs::test::corruptHostStates (good))
    {
        // A new target per case keeps one case from hiding the effect of another. Its seed differs
        // from the source's, so values taken over from a damaged blob would show.
        QsEffectAudioProcessor target;
        scramble (target, 23);
        const auto before = valuesOf (target);
        target.setStateInformation (c.blob.getData(), (int)c.blob.getSize());
        SCOPED_TRACE (c.name);
        expectSameValues (before, valuesOf (target), *target.soundDefinition);
        EXPECT_EQ (target.dspChain.postChainOrder, 0x0965843217ull) << c.name;
        // The same blobs are refused as presets too. Here the return value tells the caller, which
        // setStateInformation cannot do.
        EXPECT_FALSE (target.loadPresetData (c.blob.getData(), (int)c.blob.getSize())) << c.name;
    }
}

TEST (SoundState, PresetCarriesTheSoundWithSoloAndListenOff)
{
    QsEffectAudioProcessor source;
    scramble (source, 3);
    // The random value may have left this switch at 0, so it is turned on to give the preset a
    // listen switch that loading must turn off.
    source.parameters.getParameter ("deessListen")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock preset;
    ASSERT_TRUE (source.savePresetData (preset));
    // A preset is bare binary XML without the envelope of the host state, and it carries no format
    // version.
    auto element = qs::core::readBinaryXml (preset.getData(), preset.getSize());
    ASSERT_NE (element, nullptr);
    EXPECT_FALSE (element->hasAttribute ("formatVersion"));

    QsEffectAudioProcessor target;
    // The limiter threshold lies outside the sound, so the target must keep its own value when the
    // preset is loaded.
    const auto limiterBefore = target.parameters.getParameter ("limiterThreshold")->getValue();
    ASSERT_TRUE (target.loadPresetData (preset.getData(), (int)preset.getSize()));
    const auto& definition = *target.soundDefinition;
    const auto expected = valuesOf (source);
    for (const auto& [id, value] : valuesOf (target))
    {
        // Solo and listen parameters are sound parameters too, so this check has to come first.
        // Otherwise deessListen would be compared with the source, where it is 1.
        if (definition.isSoloOrListen (id))
        {
            EXPECT_EQ (value, 0.0f) << id;
        }
        else if (definition.isSoundParameter (id))
        {
            EXPECT_FLOAT_EQ (value, expected.at (id)) << id;
        }
    }
    EXPECT_EQ (target.parameters.getParameter ("limiterThreshold")->getValue(), limiterBefore);
    EXPECT_EQ (target.dspChain.postChainOrder, 0x0965843217ull);

    // A host state also loads as a preset: only its sound is taken.
    QsEffectAudioProcessor third;
    const auto state = hostState (source);
    ASSERT_TRUE (third.loadPresetData (state.getData(), (int)state.getSize()));
    EXPECT_FLOAT_EQ (third.parameters.getParameter ("compThreshold")->getValue(),
                     expected.at ("compThreshold"));
}

TEST (SoundState, SoundXmlAndSlotFormsRoundTrip)
{
    QsEffectAudioProcessor source;
    scramble (source, 5);
    // The parts of the sound that are not parameters are changed as well, so that the comparisons
    // below cannot pass on an untouched processor.
    source.modulationManager.getEngine().setGlobalRate (3.25f);
    source.dspChain.eq2Graphic.randomiseBandSeeds (1.0f);
    source.dspChain.eq1Graphic.randomiseBandSeeds (0.5f);
    auto& curve = source.dspChain.saturator.getCurve();
    curve.editMode = 1;
    curve.setPreset (7);
    auto& definition = *source.soundDefinition;
    const auto sound = qs::core::Sound::capture (definition);
    // An ingredient keeps its place in the list even when it has nothing to store: index 0 then
    // holds an invalid tree, and the chain order stays at index 3.
    ASSERT_EQ (sound.ingredientStates.size(), 6u);
    EXPECT_FALSE (sound.ingredientStates[0].isValid());
    // The text lists the stages from the lowest hex digit up, so 0x0965843217 starts with 7 and
    // ends with 0.
    EXPECT_EQ (sound.ingredientStates[3]["post"].toString(), "7 1 2 3 4 8 5 6 9 0");

    const auto xml = sound.toXml (definition);
    const auto slot = sound.toSlotXml ("Slot2", definition);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getTagName(), "Slot2");

    QsEffectAudioProcessor viaXml, viaSlot;
    // fromXml can refuse an element and returns an optional, while fromSlotXml gives a sound
    // directly.
    const auto read = qs::core::Sound::fromXml (*xml, *viaXml.soundDefinition);
    ASSERT_TRUE (read.has_value());
    // The full state option takes solo and listen values over as they are, unlike a preset load,
    // so the loop below can compare the sound parameters without an exception.
    const auto full = qs::core::Sound::makeApplyOptions (definition, qs::core::SoundApplyOptions::fullState);
    read->applyTo (*viaXml.soundDefinition, full);
    qs::core::Sound::fromSlotXml (*slot, *viaSlot.soundDefinition).applyTo (*viaSlot.soundDefinition, full);

    const auto expected = valuesOf (source);
    for (auto* target : {&viaXml, &viaSlot})
    {
        for (const auto& [id, value] : valuesOf (*target))
            if (definition.isSoundParameter (id))
            {
                EXPECT_FLOAT_EQ (value, expected.at (id)) << id;
            }
        EXPECT_EQ (target->dspChain.postChainOrder, 0x0965843217ull);
        EXPECT_EQ (target->dspChain.inputChainOrder, 0x01234567ull);
        EXPECT_FLOAT_EQ (target->modulationManager.getEngine().globalRate, 3.25f);
        EXPECT_EQ (target->dspChain.eq2Graphic.getBandSeeds(), source.dspChain.eq2Graphic.getBandSeeds());
        EXPECT_EQ (target->dspChain.eq1Graphic.getBandSeeds(), source.dspChain.eq1Graphic.getBandSeeds());
        const auto& copied = target->dspChain.saturator.getCurve();
        EXPECT_EQ (copied.presetType, 7);
        EXPECT_EQ (copied.editMode, 1);
        EXPECT_TRUE (copied.getPoints() == curve.getPoints());
    }

    // An element with a foreign tag name gives no sound at all, not an empty or default one.
    EXPECT_FALSE (qs::core::Sound::fromXml (juce::XmlElement ("Other"), definition).has_value());

    // Plain values in the framework's double text form.
    source.parameters.getParameter ("compThreshold")
        ->setValueNotifyingHost (
            source.parameters.getParameterRange ("compThreshold").convertTo0to1 (-31.0f));
    // 0.4 has no exact float. The nearest one, widened to double, is 0.4000000059604645, the text
    // expected below; -31 is exact and is written as -31.0.
    source.parameters.getParameter ("delayMix")->setValueNotifyingHost (0.4f);
    const auto texts = qs::core::Sound::capture (definition).toXml (definition);
    std::map<juce::String, juce::String> valueTexts;
    for (auto* child : texts->getChildWithTagNameIterator ("PARAM"))
        valueTexts[child->getStringAttribute ("id")] = child->getStringAttribute ("value");
    EXPECT_EQ (valueTexts["compThreshold"], "-31.0");
    EXPECT_EQ (valueTexts["delayMix"], "0.4000000059604645");

    // The default sound restores the chain orders and the defaults of the sound parameters.
    qs::core::Sound::makeDefault (definition)
        .applyTo (definition,
                  qs::core::Sound::makeApplyOptions (definition, qs::core::SoundApplyOptions::preset));
    // The order was still the scrambled one before this sound was applied, so the default sound
    // does set an order and does not leave the old one in place.
    EXPECT_EQ (source.dspChain.postChainOrder, qs::core::PackedChainOrders::defaultPost);
    auto* threshold = source.parameters.getParameter ("compThreshold");
    EXPECT_FLOAT_EQ (threshold->getValue(), threshold->getDefaultValue());
}

TEST (SoundState, StoredEntriesSkipReservedChildrenAndFixOldValues)
{
    QsEffectAudioProcessor processor;
    const auto& definition = *processor.soundDefinition;
    juce::ValueTree tree ("Parameters");
    // An empty id or a void value leaves that property out, which is how the incomplete children
    // below are built.
    const auto add = [&] (const juce::String& type, const juce::String& id, const juce::var& value)
    {
        juce::ValueTree child (type);
        if (id.isNotEmpty())
            child.setProperty ("id", id, nullptr);
        if (!value.isVoid())
            child.setProperty ("value", value, nullptr);
        tree.appendChild (child, nullptr);
    };
    // Two forms are read: a PARAM child that names the parameter in its id, and a child whose tag
    // is the ID itself, as compRatio in the next line.
    add ("PARAM", "compThreshold", -12.0);
    add ("compRatio", {}, 4.0);
    // These three tags are reserved for other parts of the state, so they are not taken for
    // parameter IDs even though they carry a value.
    add ("Modulation", {}, 1.0);
    add ("Settings", {}, 1.0);
    add ("RandomizeScopes", {}, 1.0);
    // A PARAM without an id or without a value is passed over and reports nothing.
    add ("PARAM", {}, 1.0);
    add ("PARAM", "compAttack", {});
    // This 9.5 is handed on as 1.0, while the 9.0 in the other form comes through unchanged.
    add ("PARAM", "globalModSmoothing", 9.5);
    add ("globalModSmoothing", {}, 9.0);

    // A vector keeps order and duplicates, so an ID stored twice must be reported twice, in the
    // order of the tree.
    std::vector<std::pair<juce::String, float>> seen;
    definition.forEachStoredParameter (tree,
                                       [&] (const juce::String& id, float v) { seen.emplace_back (id, v); });
    const std::vector<std::pair<juce::String, float>> expected{{"compThreshold", -12.0f},
                                                               {"compRatio", 4.0f},
                                                               {"globalModSmoothing", 1.0f},
                                                               {"globalModSmoothing", 9.0f}};
    EXPECT_EQ (seen, expected);
}

TEST (SoundState, StoredValuesThatAreNoFiniteNumbersTakeTheirDefaultsAndAreNamed)
{
    QsEffectAudioProcessor processor;
    auto* threshold = processor.parameters.getParameter ("compThreshold");
    auto* limiter = processor.parameters.getParameter ("limiterThreshold");
    threshold->setValueNotifyingHost (0.3f);
    limiter->setValueNotifyingHost (0.6f);

    juce::XmlElement state ("Parameters");
    // The text 1e999 is beyond the range of a double and overflows to infinity. limiterThreshold
    // is not part of the sound, so the rule is tested for both kinds of parameter.
    for (const auto& [id, value] : {std::pair{"compThreshold", "nan"}, std::pair{"compRatio", "1e999"},
                                    std::pair{"limiterThreshold", "nan"}})
    {
        auto* child = state.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    juce::MemoryBlock blob;
    // The blob has no envelope header: setStateInformation accepts bare binary XML as well.
    ASSERT_TRUE (qs::core::writeBinaryXml (state, blob));
    processor.setStateInformation (blob.getData(), (int)blob.getSize());
    // Each takes its default, as a value that is no number at all; none keeps the value before.
    for (const auto* id : {"compThreshold", "compRatio", "limiterThreshold"})
    {
        auto* parameter = processor.parameters.getParameter (id);
        EXPECT_FLOAT_EQ (parameter->getValue(), processor.soundDefinition->getDefaultValue (*parameter))
            << id;
    }
    // One note for each value that was replaced, and none for parameters the state does not
    // mention.
    EXPECT_EQ (processor.getPresetLoadNotes().size(), 3)
        << processor.getPresetLoadNotes().joinIntoString ("\n");

    // A slot element holds normalised values in attributes named by ID. The unusable value is
    // dropped here instead of being replaced, which leaves compRatio alone in the sound.
    const auto slot = juce::parseXML ("<Slot0 compThreshold=\"nan\" compRatio=\"0.25\"/>");
    const auto sound = qs::core::Sound::fromSlotXml (*slot, *processor.soundDefinition);
    const std::vector<std::pair<juce::String, float>> expected{{"compRatio", 0.25f}};
    EXPECT_EQ (sound.parameters, expected);
}

TEST (SoundState, ParameterClassesOfTheProduct)
{
    QsEffectAudioProcessor processor;
    const auto& d = *processor.soundDefinition;
    struct Case
    {
        const char* id;
        // The classes are not exclusive: a solo or listen switch is a sound parameter as well.
        // Three times false means a parameter that belongs to none of them, such as
        // limiterThreshold, which a preset leaves alone.
        bool sound, momentary, soloOrListen;
    };
    // Some IDs are near misses that guard the matching of names: looper and looperRecordX are not
    // momentary although looperRecord is, and mbSoloGain is no solo switch although it contains
    // Solo.
    const Case cases[]{
        {"looperRecord", false, true, false},      {"advLoopSlotPrev", false, true, false},
        {"snapshotSlotNext", false, true, false},  {"selectSlotC", false, true, false},
        {"tunerEnabled", false, true, false},      {"undo", false, true, false},
        {"limiterThreshold", false, false, false}, {"looperGain", false, false, false},
        {"randomSeed", false, false, false},       {"looper", false, false, false},
        {"looperRecordX", false, false, false},    {"compThreshold", true, false, false},
        {"deessListen", true, false, true},        {"mbHighSolo", true, false, true},
        {"mbSoloGain", true, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (d.isSoundParameter (c.id), c.sound) << c.id;
        EXPECT_EQ (d.isMomentary (c.id), c.momentary) << c.id;
        EXPECT_EQ (d.isSoloOrListen (c.id), c.soloOrListen) << c.id;
    }
}

TEST (SoundState, NearestNormalisedValueOnASkewedRange)
{
    // With a skew of 0.3 the conversion takes powers: plain 0.3 is 0.03 of the range, and 0.03 to
    // the power 0.3 is about 0.349. Rounding to float on the way there and back can miss the plain
    // value.
    juce::AudioParameterFloat skewed (juce::ParameterID{"x", 1}, "X",
                                      juce::NormalisableRange<float> (0.0f, 10.0f, 0.0f, 0.3f), 1.0f);
    for (const float plain : {0.3f, 2.5f, 7.77f, 10.0f, 0.0f})
    {
        const auto normalised = qs::core::toNearestNormalisedValue (skewed, plain);
        const auto direct = skewed.convertTo0to1 (plain);
        // The error is measured in plain units after converting back, because two normalised
        // values that lie close together can differ more once the skew is undone.
        const auto errorOf = [&] (float n) { return std::abs (skewed.convertFrom0to1 (n) - plain); };
        EXPECT_LE (errorOf (normalised), errorOf (direct)) << plain;
        EXPECT_NEAR (skewed.convertFrom0to1 (normalised), plain, 1.0e-5f) << plain;
    }
    // Three choices span the indices 0 to 2, so index 2 is the top of the range and normalises to
    // 1.
    juce::AudioParameterChoice choice (juce::ParameterID{"c", 1}, "C", {"a", "b", "c"}, 0);
    EXPECT_FLOAT_EQ (qs::core::toNearestNormalisedValue (choice, 2.0f), 1.0f);
}

TEST (SoundState, IngredientsReadOlderAndPartialSoundElements)
{
    QsEffectAudioProcessor processor;
    auto& chain = processor.dspChain;
    auto& curve = chain.saturator.getCurve();
    auto& definition = *processor.soundDefinition;
    // Gives a set of seeds that differs from the reset state, to be written into the first case.
    // The loop resets both equalisers before they are compared.
    chain.eq1Graphic.randomiseBandSeeds (1.0f);
    const auto otherSeeds = chain.eq1Graphic.getBandSeeds();

    struct Case
    {
        const char* what;
        juce::String children;
        // True where the element brings seeds for eq2. Elsewhere the seeds from before the load
        // must stay.
        bool eq2Set;
        int editMode; // the curve itself is kept in every case
        const char* post;
    };
    // Stage 0 is the compressor. The older position setting moves this one stage and leaves the
    // sequence of the others as it is.
    const char* const defaultPost = "0 7 1 2 3 4 8 5 6 9";
    // Edit modes are limited to 0 and 1: 3 becomes 1, while -2 and a missing attribute become 0.
    // Without a curve element the mode stays at 1. The compressor position loses its fraction, so
    // 1.9 counts as 1 and 0.5 as 0, and 1e30 gives the last place just as 2 does. In the final row
    // the stored order wins over the position: 2, 0 and 1 keep their sequence, the missing 7 goes
    // in before 1, and 3 4 8 5 6 9 follow.
    const Case cases[]{
        {"only the older EQ element", "<EQ2Seeds seeds=\"" + otherSeeds + "\"/>", true, 1, defaultPost},
        {"edit mode above 1", "<WaveshaperCurve curve=\"\" editMode=\"3\"/>", false, 1, defaultPost},
        {"negative edit mode", "<WaveshaperCurve curve=\"\" editMode=\"-2\"/>", false, 0, defaultPost},
        {"no edit mode", "<WaveshaperCurve curve=\"\"/>", false, 0, defaultPost},
        {"compressor after the wah", "<PARAM id=\"postCompPosition\" value=\"1.9\"/>", false, 1,
         "7 1 2 3 0 4 8 5 6 9"},
        {"compressor last", "<PARAM id=\"postCompPosition\" value=\"2\"/>", false, 1, "7 1 2 3 4 8 5 6 9 0"},
        {"a huge compressor position", "<PARAM id=\"postCompPosition\" value=\"1e30\"/>", false, 1,
         "7 1 2 3 4 8 5 6 9 0"},
        {"compressor position below 1", "<PARAM id=\"postCompPosition\" value=\"0.5\"/>", false, 1,
         defaultPost},
        {"an order beside the older position",
         "<PARAM id=\"postCompPosition\" value=\"1\"/><ChainOrder input=\"1 0\" post=\"2 0 1\"/>", false, 1,
         "2 0 7 1 3 4 8 5 6 9"},
    };
    for (const auto& c : cases)
    {
        // A case may change seeds, edit mode and order, so these are set again before the next
        // one, and the values to compare with are taken after that.
        chain.eq2Graphic.resetBandSeeds();
        chain.eq1Graphic.resetBandSeeds();
        const auto eq2Before = chain.eq2Graphic.getBandSeeds();
        const auto eq1Before = chain.eq1Graphic.getBandSeeds();
        curve.setPreset (5);
        curve.editMode = 1;
        const auto pointsBefore = curve.getPoints();
        // Reads 9 8 7 6 5 4 3 2 1 0, unlike the default, so the rows that expect the default show
        // that a sound without an order puts it back.
        chain.postChainOrder = 0x0123456789ull;

        const auto element = juce::parseXML ("<Parameters>" + c.children + "</Parameters>");
        ASSERT_NE (element, nullptr) << c.what;
        const auto sound = qs::core::Sound::fromXml (*element, definition);
        ASSERT_TRUE (sound.has_value()) << c.what;
        sound->applyTo (definition,
                        qs::core::Sound::makeApplyOptions (definition, qs::core::SoundApplyOptions::preset));

        EXPECT_EQ (chain.eq2Graphic.getBandSeeds(), c.eq2Set ? otherSeeds : eq2Before) << c.what;
        EXPECT_EQ (chain.eq1Graphic.getBandSeeds(), eq1Before) << c.what;
        EXPECT_EQ (curve.editMode, c.editMode) << c.what;
        EXPECT_TRUE (curve.presetType == 5 && curve.getPoints() == pointsBefore) << c.what;
        EXPECT_EQ (qs::core::chainOrderText (chain.postChainOrder, 10), juce::String (c.post)) << c.what;
    }
}

TEST (SoundState, ImpulseResponseFileTravelsWithTheSoundAlsoWhenItIsGone)
{
    qs::test::ScratchFolder folder;
    juce::AudioBuffer<float> impulse (2, 64);
    impulse.clear();
    // A unit impulse on both channels is enough as a response, since the test compares paths and
    // not audio.
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    const auto first = folder.file ("first.wav");
    const auto second = folder.file ("second.wav");
    ASSERT_TRUE (qs::test::writeWav (first, impulse, 48000.0, 24));
    ASSERT_TRUE (qs::test::writeWav (second, impulse, 48000.0, 24));

    QsEffectAudioProcessor processor;
    auto& loader = processor.dspChain.irLoader;
    auto& definition = *processor.soundDefinition;
    const auto preset = qs::core::Sound::makeApplyOptions (definition, qs::core::SoundApplyOptions::preset);
    ASSERT_TRUE (loader.loadIrFile (first.getFullPathName()).wasOk());
    const auto withFirst = qs::core::Sound::capture (definition);
    const auto element = withFirst.toXml (definition);
    ASSERT_NE (element->getChildByName ("IRFile"), nullptr);
    EXPECT_EQ (element->getChildByName ("IRFile")->getStringAttribute ("path"), first.getFullPathName());

    // Loads the other file so that applying the first sound has a path to change back.
    ASSERT_TRUE (loader.loadIrFile (second.getFullPathName()).wasOk());
    withFirst.applyTo (definition, preset);
    EXPECT_EQ (loader.getExistingIrFilePath(), first.getFullPathName());

    // The default sound keeps the response. A sound naming a deleted file goes on without a response
    // and keeps naming the file, as the next capture shows.
    qs::core::Sound::makeDefault (definition).applyTo (definition, preset);
    EXPECT_EQ (loader.getExistingIrFilePath(), first.getFullPathName());
    ASSERT_TRUE (loader.loadIrFile (second.getFullPathName()).wasOk());
    // The file goes away while the second one is loaded, so the sound applied next names a
    // response that can no longer be read.
    ASSERT_TRUE (first.deleteFile());
    qs::core::Sound::fromXml (*element, definition)->applyTo (definition, preset);
    // The two getters part here: getIrFilePath gives the path the sound names, while
    // getExistingIrFilePath is empty when no such file exists.
    EXPECT_EQ (loader.getIrFilePath(), first.getFullPathName());
    EXPECT_TRUE (loader.getExistingIrFilePath().isEmpty());
    // Captures anew on each call, so it shows what the next save would write. The path is returned
    // as a string of its own, because the captured element is destroyed on return. Without an
    // IRFile child the result is empty.
    const auto pathOf = [&definition]
    {
        const auto captured = qs::core::Sound::capture (definition).toXml (definition);
        const auto* child = captured->getChildByName ("IRFile");
        return child != nullptr ? child->getStringAttribute ("path") : juce::String();
    };
    EXPECT_EQ (pathOf(), first.getFullPathName());

    // A loaded file that goes away is still the sound's.
    ASSERT_TRUE (loader.loadIrFile (second.getFullPathName()).wasOk());
    ASSERT_TRUE (second.deleteFile());
    EXPECT_EQ (pathOf(), second.getFullPathName());
}

TEST (SoundState, LoadedSoundMakesThePitchShifterReadItsParametersAgain)
{
    QsEffectAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto set = [&] (const char* id, float plain)
    {
        // A parameter is set by its normalised value, so the plain one is converted through the
        // parameter's own range first.
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    set ("psEnabled", 1.0f);
    set ("psAlgorithm", (float)qs::dsp::PitchShifter::smooth);
    auto& shifter = processor.dspChain.pitchShifter;
    const auto smoothLatency = shifter.getLatencySamples();

    // The preset is taken while the parameter tree and the shifter still agree on the smooth
    // algorithm.
    juce::MemoryBlock preset;
    ASSERT_TRUE (processor.savePresetDataCopy (preset));

    // The shifter misses a change: its own copy says splice while the tree still says smooth.
    shifter.parameterChanged ("psAlgorithm", (float)qs::dsp::PitchShifter::splice);
    // Makes sure that the two algorithms differ in latency. If they did not, the last check would
    // pass without the shifter reading anything again.
    ASSERT_NE (shifter.getLatencySamples(), smoothLatency);

    // The preset sets psAlgorithm to the value the tree already has, so a change of the parameter
    // cannot be relied on to correct the shifter. The load itself has to make it read its
    // parameters again.
    ASSERT_TRUE (processor.loadPresetData (preset.getData(), (int)preset.getSize()));
    EXPECT_EQ (shifter.getLatencySamples(), smoothLatency);
}
