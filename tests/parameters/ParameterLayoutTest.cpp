/*
 * Checks the layout as a whole: the order of parameters and groups, the uniqueness of identifiers,
 * and the register that turns a flat parameter list into groups. The order is read from the host's
 * view, once from the full processor against a stored list and otherwise mostly from the shared
 * host. The last test builds a small layout of its own, so it can cover stray parameters and empty
 * groups without touching the shared tree.
 */
#include "parameters/ParameterExpectations.h"
#include "parameters/ParameterFactory.h"
#include "parameters/ParameterGroupRegister.h"
#include "parameters/ParameterHost.h"
#include "processor/QsEffectAudioProcessor.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qs::test;

namespace
{
// Every group of the layout in host order (the "Randomization" entry stays empty and is left out).
const std::pair<const char*, const char*> allGroups[] = {
    {"global", "Global"},
    {"flt0", "Pre Filter"},
    {"denoise", "Noise Gate"},
    {"comp", "Pre Compressor"},
    {"flanger", "Pre Flanger"},
    {"phaser", "Pre Phaser"},
    {"wah", "Pre Wah"},
    {"tremolo", "Tremolo"},
    {"comp2", "Post Compressor"},
    {"flanger2", "Post Flanger"},
    {"phaser2", "Post Phaser"},
    {"wah2", "Post Wah"},
    {"ps", "Pitch Shifter"},
    {"flt1", "Tone Filter 1"},
    {"eq1", "EQ 1"},
    {"amp", "Amp"},
    {"flt2", "Tone Filter 2"},
    {"peq2", "EQ 2 Parametric"},
    {"cab", "Cab Sim"},
    {"ir", "IR Loader"},
    {"eq2", "EQ 2"},
    {"testAudio", "Test Audio"},
    {"reverb", "Reverb"},
    {"delay", "Delay"},
    {"looper", "Looper"},
    {"globalModulation", "Global Modulation"},
    {"limiter", "Limiter"},
    {"snapshots", "Snapshots"},
    {"psPeaks", "Pitch Shifter Peaks"},
    {"atune", "Pitch Correction"},
    {"breath", "Breath Control"},
    {"throat", "Formant Shifter"},
    {"harm", "Harmonizer"},
    {"deess", "De-Esser"},
    {"air", "Air"},
    {"dbl", "Doubler"},
    {"voc", "Vocoder"},
    {"flt3", "Input Filter"},
    {"pitchDetection", "Pitch Detection"},
    {"flt4", "Post Filter"},
    {"ampFormula", "Amp Formula"},
    {"atuneVoice", "Pitch Correction Voice and Capture"},
    {"ampAutoGain", "Amp Auto Gain"},
    {"outputHP", "Output High-Pass"},
    {"panelModulation", "Modulation Rate and Depth"},
    {"host", "Host Triggers"},
    {"seed", "Seed"},
};

// Flattens the processor's parameters in the order a host indexes them. The cast to a reference
// throws std::bad_cast for a parameter without an identifier, so such a parameter fails the test
// instead of being skipped.
juce::StringArray hostOrderIds (const juce::AudioProcessor& processor)
{
    juce::StringArray ids;
    for (const auto* parameter : processor.getParameters())
        ids.add (dynamic_cast<const juce::AudioProcessorParameterWithID&> (*parameter).paramID);
    return ids;
}

// The range and default are arbitrary here; the register test looks at identifiers and placement
// alone, so the identifier doubles as the name.
std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id)
{
    return std::make_unique<juce::AudioParameterFloat> (qs::core::makeParameterId (id), id,
                                                        qs::core::makeRange (0.0f, 1.0f), 0.0f);
}
} // namespace

TEST (ParameterLayout, HostOrderMatchesTheGoldenList)
{
    // Uses the complete processor and not the shared host, so the list covers what the plugin
    // itself registers.
    QsEffectAudioProcessor processor;
    const auto ids = hostOrderIds (processor);

    const auto golden = juce::File (TORMIVEX2_TEST_DATA_DIR).getChildFile ("parameter_ids.txt");
    juce::StringArray expected;
    expected.addLines (golden.loadFileAsString());
    // Blank lines in the stored file do not count as identifiers.
    expected.removeEmptyStrings();

    // The lists are compared in order, so two swapped identifiers fail even though both are
    // present. Adding, removing or moving a parameter on purpose means updating the stored list as
    // well.
    if (ids != expected)
    {
        // Leave the actual list beside the test binary for review.
        const auto actual =
            juce::File::getCurrentWorkingDirectory().getChildFile ("parameter_ids.actual.txt");
        actual.replaceWithText (ids.joinIntoString ("\n") + "\n");
        ADD_FAILURE() << "host order differs from " << golden.getFullPathName() << "; actual list written to "
                      << actual.getFullPathName();
    }
    // ADD_FAILURE does not end the test, so a mismatch in length is also reported with both
    // counts.
    EXPECT_EQ (ids.size(), expected.size());
}

TEST (ParameterLayout, GroupsFollowTheRegisterOrder)
{
    // Both sides become pairs of juce::String so that identifier and display name are compared by
    // content, in one step and in order.
    std::vector<std::pair<juce::String, juce::String>> actual;
    for (const auto* group : sharedParameterHost().getParameterTree().getSubgroups (false))
        actual.emplace_back (group->getID(), group->getName());

    std::vector<std::pair<juce::String, juce::String>> expected;
    for (const auto& [id, name] : allGroups)
        expected.emplace_back (id, name);

    // The fixed count guards the table itself: removing a group from both the layout and allGroups
    // would still fail here.
    EXPECT_EQ (actual.size(), 47u);
    EXPECT_EQ (actual, expected);
    // With false, getParameters returns those directly under the root, which are exactly the ones
    // outside any group.
    EXPECT_TRUE (sharedParameterHost().getParameterTree().getParameters (false).isEmpty())
        << "every parameter belongs to a group";
    for (const auto* group : sharedParameterHost().getParameterTree().getSubgroups (false))
        EXPECT_EQ (group->getSeparator(), "|");
}

TEST (ParameterLayout, HostOrderStartsWithInputGainAndEndsWithTheSeed)
{
    const auto ids = hostOrderIds (sharedParameterHost());
    // Stops before the indexing below, where an empty list would make size() - 1 equal to -1.
    ASSERT_FALSE (ids.isEmpty());
    EXPECT_EQ (ids[0], "inputGain");
    EXPECT_EQ (ids[ids.size() - 1], "randomSeed");
    EXPECT_EQ (idsOfGroup ("seed"), juce::StringArray ("randomSeed"));
    // An empty result fits both a group that is absent and one without parameters; the comparison
    // with allGroups settles that it is absent.
    EXPECT_TRUE (idsOfGroup ("randomization").isEmpty());
}

TEST (ParameterLayout, EverySlotGroupHoldsItsBuildersInCallOrder)
{
    const auto eq1 = idsOfGroup ("eq1");
    // Indices 0 to 6 cover the two leading blocks, so the fixed lookups below need at least seven
    // entries.
    ASSERT_GE (eq1.size(), 7);
    EXPECT_EQ (eq1[0], "eq1Enabled");
    EXPECT_EQ (eq1[3], "geq1Strength");
    // The group is three runs in a fixed order: indices 0 to 2 start with eq1, 3 to 6 with geq1,
    // and all from 7 on with peq1. A builder called too early or too late shifts an identifier
    // into the wrong run; index 3 must be geq1Strength, for example.
    for (int i = 0; i < eq1.size(); ++i)
        EXPECT_TRUE (i < 3   ? eq1[i].startsWith ("eq1")
                     : i < 7 ? eq1[i].startsWith ("geq1")
                             : eq1[i].startsWith ("peq1"))
            << eq1[i];

    const auto eq2 = idsOfGroup ("eq2");
    EXPECT_EQ (eq2, juce::StringArray ({"eq2Enabled", "eq2Mode", "eq2FFTMode", "geq2Strength", "geq2Q",
                                        "geq2Output", "geq2Bands"}));

    // The two groups share the prefix "ps", so a psPeaks parameter placed in the wrong group would
    // look plausible by name; both sides are checked.
    for (const auto& id : idsOfGroup ("ps"))
        EXPECT_FALSE (id.startsWith ("psPeaks")) << id;
    EXPECT_EQ (idsOfGroup ("psPeaks"), juce::StringArray ({"psPeaksLatencyMs", "psPeaksTransientReset",
                                                           "psPeaksTonalityLimit", "psPeaksTimbre"}));
}

TEST (ParameterLayout, EveryIdentifierIsUniqueAndCarriesVersionHintOne)
{
    juce::StringArray seen;
    // Goes through the flat list, so parameters are compared across groups and not merely within
    // one.
    for (const auto* parameter : sharedParameterHost().getParameters())
    {
        const auto& withId = dynamic_cast<const juce::AudioProcessorParameterWithID&> (*parameter);
        EXPECT_EQ (withId.getVersionHint(), 1) << withId.paramID;
        // The comparison is case sensitive, so identifiers that differ in case alone count as
        // distinct.
        EXPECT_FALSE (seen.contains (withId.paramID)) << withId.paramID;
        seen.add (withId.paramID);
    }
}

// A group takes in the parameters pushed after its addGroup call, up to the next call. Here "a"
// and "b" fall into "first", "empty" gets none because "second" follows at once, and "c" falls
// into "second".
TEST (ParameterGroupRegister, KeepsStrayParametersAtTheirPlaceAndSkipsEmptyGroups)
{
    qs::core::ParameterList list;
    qs::core::ParameterGroupRegister groups (list);

    // Pushed before any group is opened, so it has no group to belong to.
    list.push_back (makeFloat ("before"));
    groups.addGroup ("first", "First");
    list.push_back (makeFloat ("a"));
    list.push_back (makeFloat ("b"));
    groups.addGroup ("empty", "Empty");
    groups.addGroup ("second", "Second");
    list.push_back (makeFloat ("c"));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    groups.buildLayout (layout, list);
    // Building the layout takes the parameters out of the list, so the list cannot be used for a
    // second layout.
    EXPECT_TRUE (list.empty());

    // The tree keeps a reference to the processor, so the processor is declared first and
    // destroyed last.
    BareProcessor processor;
    juce::AudioProcessorValueTreeState tree (processor, nullptr, "Parameters", std::move (layout));

    // Grouping must not disturb the host order, which stays the order of the pushes.
    EXPECT_EQ (hostOrderIds (processor), juce::StringArray ({"before", "a", "b", "c"}));
    EXPECT_EQ (processor.getParameterTree().getParameters (false).size(), 1) << "\"before\" stays top-level";

    juce::StringArray groupIds;
    for (const auto* group : processor.getParameterTree().getSubgroups (false))
        groupIds.add (group->getID());
    // "empty" leaves no trace in the tree, although it was registered between the other two.
    EXPECT_EQ (groupIds, juce::StringArray ({"first", "second"}));
    EXPECT_EQ (processor.getParameterTree().getSubgroups (false)[0]->getName(), "First");
}
