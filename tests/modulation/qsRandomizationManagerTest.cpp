/*
 * Checks the manager on its own: the pair of switches kept for each identifier, the rules, the
 * stored scopes, and how switches and scopes travel through value trees and state files. Flags are
 * written as a pair, value randomization first and modulation second, and an identifier without an
 * entry counts as on for both. Round trips write from one state and read into a table that already
 * differs, so leftovers would be noticed. Change messages are asynchronous and merge until
 * delivered, so tests dispatch them before reading a counter.
 */
#include <gtest/gtest.h>

#include "support/ScopedRandomizationDistribution.h"

#include "core/BinaryXml.h"
#include "modulation/qsRandomizationManager.h"
#include "parameters/DefaultRandomization.h"

#include <juce_events/juce_events.h>

#include <cstring>

namespace
{
// Counts deliveries, not the calls that caused them: several changes before one delivery add 1.
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

// Delivers a pending asynchronous change message at once.
void deliverMessages (qsRandomizationManager& manager)
{
    // Without this the count would be read before the posted message had arrived.
    manager.dispatchPendingMessages();
}
} // namespace

TEST (RandomizationManager, UnknownAndEmptyIdentifiersAreRandomizable)
{
    qsRandomizationManager manager;
    EXPECT_EQ (manager.getFlags ("reverbMix"), (qs::core::RandomizationFlags{true, true}));
    EXPECT_EQ (manager.getFlags (""), (qs::core::RandomizationFlags{true, true}));
}

TEST (RandomizationManager, ResetFlagsToDefaultsReplacesEveryEarlierSwitch)
{
    qsRandomizationManager manager;
    manager.setRandomizable ("reverbMix", false);
    manager.setModRandomizable ("delayMix", false);

    // The first list switches both flags off, the second only the value flag. "both" is in each of
    // them and ends as off and on, because the second list is applied over the first. Empty
    // entries are skipped.
    manager.resetFlagsToDefaults ({"mix", "", "both"}, {"valueOnly", "both", ""});

    EXPECT_EQ (manager.getFlags ("mix"), (qs::core::RandomizationFlags{false, false}));
    EXPECT_EQ (manager.getFlags ("valueOnly"), (qs::core::RandomizationFlags{false, true}));
    EXPECT_EQ (manager.getFlags ("both"), (qs::core::RandomizationFlags{false, true}))
        << "the second list wins";
    EXPECT_EQ (manager.getFlags ("reverbMix"), (qs::core::RandomizationFlags{true, true}));
    EXPECT_EQ (manager.getFlags ("delayMix"), (qs::core::RandomizationFlags{true, true}));
    EXPECT_EQ (manager.getFlags (""), (qs::core::RandomizationFlags{true, true}));
}

TEST (RandomizationManager, SettersChangeOneSwitchAndIgnoreEmptyIds)
{
    qsRandomizationManager manager;
    // The steps go off/on, off/off, on/off, so a setter that touched the other half of the pair
    // would be caught.
    manager.setRandomizable ("outputGain", false);
    EXPECT_EQ (manager.getFlags ("outputGain"), (qs::core::RandomizationFlags{false, true}));
    manager.setModRandomizable ("outputGain", false);
    EXPECT_EQ (manager.getFlags ("outputGain"), (qs::core::RandomizationFlags{false, false}));
    manager.setRandomizable ("outputGain", true);
    EXPECT_TRUE (manager.isRandomizable ("outputGain"));
    EXPECT_FALSE (manager.isModRandomizable ("outputGain"));

    manager.setRandomizable ("", false);
    EXPECT_TRUE (manager.isRandomizable (""));
}

TEST (RandomizationManager, ResetSendsAChangeMessageOnlyWhileNotificationsAreOn)
{
    qsRandomizationManager manager;
    ChangeCounter counter;
    manager.addChangeListener (&counter);

    manager.resetFlagsToDefaults ({"mix"}, {});
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 1);

    // This silences the message only. The reset itself still takes place.
    manager.setChangeNotificationsEnabled (false);
    manager.resetFlagsToDefaults ({"mix"}, {});
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 1);

    // The broadcaster keeps a plain pointer, and the counter is destroyed before the manager, so
    // it has to be removed first.
    manager.removeChangeListener (&counter);
}

TEST (RandomizationManager, SetRuleKeepsTheOldRuleWhenTheNewOneIsInvalid)
{
    qsRandomizationManager manager;
    const qs::test::ScopedRandomizationDistribution curated (0);

    manager.setRule ("outputGain", qs::RandomizationRule::range (-3, 0));
    // Built as a valid rule and then given a power of 0, so the power alone is what makes it
    // unacceptable.
    auto broken = qs::RandomizationRule::range (0, 1);
    broken.power = 0;
    manager.setRule ("outputGain", broken);
    manager.setRule ("", qs::RandomizationRule::range (0, 1));

    // Has to stop the test on failure, as the next line dereferences the result.
    ASSERT_NE (manager.findRule ("outputGain"), nullptr);
    EXPECT_EQ (manager.findRule ("outputGain")->min, -3);
    // Neither the refused rule nor the one with an empty id added an entry.
    EXPECT_EQ (manager.getNumRules(), 1);

    manager.setRule ("outputGain", qs::RandomizationRule::range (-6, -1));
    EXPECT_EQ (manager.findRule ("outputGain")->min, -6);
    EXPECT_EQ (manager.findRule ("reverbMix"), nullptr);
}

TEST (RandomizationManager, RulesAreFoundOnlyWithTheCuratedDistribution)
{
    qsRandomizationManager manager;
    manager.setRule ("mix", qs::RandomizationRule::range (0.6, 1));

    // The rule stays stored under the uniform setting and is merely not handed out, so it is found
    // again after the switch below without being set anew.
    const qs::test::ScopedRandomizationDistribution uniform (1);
    EXPECT_EQ (manager.findRule ("mix"), nullptr);

    qs::SettingsManager::getInstance().setRandomizationDistribution (0);
    EXPECT_NE (manager.findRule ("mix"), nullptr) << "the setting is read on every call";
    EXPECT_EQ (manager.findRule ("reverbMix"), nullptr);
}

TEST (RandomizationManager, EmptyRuleTableFindsNothing)
{
    const qs::test::ScopedRandomizationDistribution curated (0);
    qsRandomizationManager manager;
    EXPECT_EQ (manager.findRule ("mix"), nullptr);
}

namespace
{
// A void value leaves the property out altogether. The reading tests need this, as a missing
// switch is not treated like one that is false.
juce::ValueTree stateChild (const juce::String& id, const juce::var& randomizable,
                            const juce::var& modRandomizable)
{
    juce::ValueTree child ("State");
    if (id.isNotEmpty())
        child.setProperty ("paramID", id, nullptr);
    if (!randomizable.isVoid())
        child.setProperty ("randomizable", randomizable, nullptr);
    if (!modRandomizable.isVoid())
        child.setProperty ("modRandomizable", modRandomizable, nullptr);
    return child;
}

// Wraps the states in a sound tree the way the reader expects them. A void version leaves the
// attribute out, which selects the legacy form.
juce::ValueTree soundWithStates (const juce::var& version, std::initializer_list<juce::ValueTree> children)
{
    juce::ValueTree states ("RandomizableStates");
    if (!version.isVoid())
        states.setProperty ("version", version, nullptr);
    for (auto child : children)
        states.appendChild (child, nullptr);
    juce::ValueTree sound ("TormivexSound");
    sound.appendChild (states, nullptr);
    return sound;
}

using Flags = qs::core::RandomizationFlags;
} // namespace

TEST (RandomizationManager, TogglesAddUnknownIdsAndAlwaysAnnounceTheChange)
{
    qsRandomizationManager manager;
    ChangeCounter counter;
    manager.addChangeListener (&counter);

    // An unknown id counts as on for both, so the first toggle creates the entry with the value
    // switch off.
    manager.toggleRandomizable ("reverbMix");
    EXPECT_EQ (manager.getFlags ("reverbMix"), (Flags{false, true}));
    manager.toggleModRandomizable ("reverbMix");
    EXPECT_EQ (manager.getFlags ("reverbMix"), (Flags{false, false}));
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 1) << "sends before delivery coalesce";

    manager.setRandomizable ("reverbMix", false);
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 2) << "setting the value it already has still announces";

    // Toggling an empty id neither stores anything nor posts a message, unlike setting a known id
    // to the value it already has.
    manager.toggleRandomizable ("");
    manager.toggleModRandomizable ("");
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (manager.getFlags (""), (Flags{true, true}));

    manager.removeChangeListener (&counter);
}

TEST (RandomizationManager, RandomizableStatesAreWrittenInIdentifierOrderAndReadBack)
{
    qsRandomizationManager manager;
    // Set in an order that is not alphabetical, so the order found in the tree must come from the
    // writer.
    manager.setRandomizable ("zeta", false);
    manager.setModRandomizable ("alpha", false);
    manager.setRandomizable ("mid", true); // the default pair is written too

    juce::ValueTree sound ("TormivexSound");
    // An older element placed before another child. Writing must remove it and append the new one,
    // which leaves "Other" at index 0 and the states at index 1.
    sound.appendChild (juce::ValueTree ("RandomizableStates"), nullptr);
    sound.appendChild (juce::ValueTree ("Other"), nullptr);
    manager.writeRandomizableStates (sound);

    ASSERT_EQ (sound.getNumChildren(), 2) << "the old child is replaced";
    const auto states = sound.getChild (1);
    ASSERT_TRUE (states.hasType ("RandomizableStates")) << "appended last";
    EXPECT_EQ ((int)states["version"], 2);
    ASSERT_EQ (states.getNumChildren(), 3);
    EXPECT_EQ (states.getChild (0)["paramID"].toString(), "alpha");
    EXPECT_EQ (states.getChild (1)["paramID"].toString(), "mid");
    EXPECT_EQ (states.getChild (2)["paramID"].toString(), "zeta");

    const auto xml = states.createXml();
    // Switches appear in the text as 0 and 1, not as words.
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("modRandomizable"), "0");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("randomizable"), "0");
    EXPECT_EQ (xml->getChildElement (2)->getStringAttribute ("modRandomizable"), "1");

    qsRandomizationManager reader;
    reader.setRandomizable ("leftover", false);
    // Going through XML turns every property into text, so the reader must also cope with "0" and
    // "1" as strings.
    reader.readRandomizableStates (juce::ValueTree::fromXml (*sound.createXml()));
    EXPECT_EQ (reader.getFlags ("alpha"), (Flags{true, false}));
    EXPECT_EQ (reader.getFlags ("zeta"), (Flags{false, true}));
    EXPECT_EQ (reader.getFlags ("leftover"), (Flags{true, true})) << "reading replaces the table";
}

TEST (RandomizationManager, ReadingStatesFollowsTheElementsVersion)
{
    struct Case
    {
        const char* what;
        juce::ValueTree sound;
        std::vector<std::pair<const char*, Flags>> expected;
    };

    // In version 2 each switch stands alone and a missing one counts as on; empty ids and children
    // of another type are skipped, and the last entry for an id wins. In the legacy form, without
    // a version or with version 1, one attribute sets both flags, a missing one means off, and the
    // modulation attribute is ignored: "1" with modulation false still gives on and on. For a
    // higher version no entry is taken over.
    const Case cases[] = {
        {"version 2",
         soundWithStates (2, {stateChild ("a", false, {}), stateChild ("b", {}, false),
                              stateChild ("", false, false),
                              juce::ValueTree ("Other").setProperty ("paramID", "c", nullptr),
                              stateChild ("d", false, false), stateChild ("d", true, false)}),
         {{"a", {false, true}}, {"b", {true, false}}, {"c", {true, true}}, {"d", {true, false}}}},
        {"no version reads the legacy form",
         soundWithStates ({}, {stateChild ("a", "0", {}), stateChild ("b", {}, {}),
                               stateChild ("c", "1", false), stateChild ("", false, {})}),
         {{"a", {false, false}}, {"b", {false, false}}, {"c", {true, true}}}},
        {"version 1", soundWithStates (1, {stateChild ("a", true, false)}), {{"a", {true, true}}}},
        {"version 3 reads nothing",
         soundWithStates (3, {stateChild ("a", false, false)}),
         {{"a", {true, true}}}},
        {"no element", juce::ValueTree ("TormivexSound"), {{"x", {true, true}}}},
    };

    for (const auto& c : cases)
    {
        qsRandomizationManager manager;
        // An earlier entry for the last row: a sound without the element still clears the table,
        // so "x" returns to on and on.
        manager.setRandomizable ("x", false);
        ChangeCounter counter;
        // Added after the switch was set. A broadcaster without listeners posts nothing, so the
        // single message counted below comes from reading.
        manager.addChangeListener (&counter);

        manager.readRandomizableStates (c.sound);
        deliverMessages (manager);

        EXPECT_EQ (counter.count, 1) << c.what;
        for (const auto& [id, flags] : c.expected)
            EXPECT_EQ (manager.getFlags (id), flags) << c.what << ": " << id;
        manager.removeChangeListener (&counter);
    }
}

TEST (RandomizationManager, ScopesAreStoredAsSetAndClampedOnReading)
{
    qsRandomizationManager manager;
    manager.setScope ("pre|tone", 1);
    manager.setScope ("a", 7);
    manager.setScope ("", 2);
    EXPECT_EQ (manager.getScope ("pre|tone", 0), 1);
    EXPECT_EQ (manager.getScope ("a", 0), 7) << "stored as set; readers clamp";
    EXPECT_EQ (manager.getScope ("", -1), -1) << "an empty key is never stored";
    EXPECT_EQ (manager.getScope ("missing", 2), 2);

    juce::ValueTree state ("State");
    // An old element in front of another child, to see that writing replaces it and appends the
    // new one at the end.
    state.appendChild (juce::ValueTree ("RandomizeScopes"), nullptr);
    state.appendChild (juce::ValueTree ("Snapshots"), nullptr);
    manager.writeScopes (state);
    ASSERT_EQ (state.getNumChildren(), 2);
    const auto scopes = state.getChild (1);
    ASSERT_TRUE (scopes.hasType ("RandomizeScopes"));
    ASSERT_EQ (scopes.getNumChildren(), 2);
    EXPECT_EQ (scopes.getChild (0)["key"].toString(), "a");
    EXPECT_EQ ((int)scopes.getChild (0)["scope"], 7);
    EXPECT_EQ (scopes.getChild (1)["key"].toString(), "pre|tone");

    juce::ValueTree stored ("RandomizeScopes");
    // Void arguments leave the property out, so that a missing key or value can be told from an
    // empty one.
    const auto scope = [] (const juce::var& key, const juce::var& value)
    {
        juce::ValueTree child ("Scope");
        if (!key.isVoid())
            child.setProperty ("key", key, nullptr);
        if (!value.isVoid())
            child.setProperty ("scope", value, nullptr);
        return child;
    };
    // Reading limits the scope to 0 to 2, so 7 becomes 2 and -1 becomes 0, and a missing value
    // reads as 0. Entries with an empty or missing key and children of another type are dropped,
    // and of two equal keys the later one counts.
    for (auto child :
         {scope ("high", 7), scope ("low", -1), scope ("none", {}), scope ("", 1), scope ({}, 1),
          juce::ValueTree ("Other").setProperty ("key", "other", nullptr).setProperty ("scope", 1, nullptr),
          scope ("twice", 1), scope ("twice", 2)})
        stored.appendChild (child, nullptr);
    juce::ValueTree loaded ("State");
    loaded.appendChild (stored, nullptr);

    qsRandomizationManager reader;
    reader.setScope ("old", 1);
    ChangeCounter counter;
    reader.addChangeListener (&counter);

    reader.readScopes (juce::ValueTree::fromXml (*loaded.createXml()));
    deliverMessages (reader);
    EXPECT_EQ (counter.count, 1);
    // The fallback of -9 lies outside the valid range, so a key that was not stored cannot be
    // mistaken for a clamped value.
    EXPECT_EQ (reader.getScope ("high", -9), 2);
    EXPECT_EQ (reader.getScope ("low", -9), 0);
    EXPECT_EQ (reader.getScope ("none", -9), 0);
    EXPECT_EQ (reader.getScope ("other", -9), -9);
    EXPECT_EQ (reader.getScope ("twice", -9), 2);
    EXPECT_EQ (reader.getScope ("old", -9), -9) << "the table is replaced";

    reader.setScope ("kept", 1);
    // Unlike the switches, the scopes are left alone when the element is absent. The unchanged
    // count also shows that setScope itself posts no message.
    reader.readScopes (juce::ValueTree ("State"));
    deliverMessages (reader);
    EXPECT_EQ (counter.count, 1) << "no child: nothing changes, nothing is announced";
    EXPECT_EQ (reader.getScope ("kept", -9), 1);
    reader.removeChangeListener (&counter);
}

TEST (RandomizationManager, StateFileRoundTripsAndResetRestoresTheExclusions)
{
    const auto excluded = qs::core::getDefaultExcludedIds();
    qsRandomizationManager manager;
    manager.resetFlagsToDefaults (excluded, {});
    // Turns the first exclusion half back on, a pair that neither the defaults nor a reset would
    // give, so finding it after reading proves that it came from the file.
    manager.setRandomizable (excluded[0], true);
    manager.setModRandomizable ("reverbMix", false);

    const auto file = manager.writeStateFile ({});
    // Makes sure there are enough bytes for the comparison of the first four that follows.
    ASSERT_GT (file.getSize(), 9u);
    EXPECT_EQ (std::memcmp (file.getData(), "VC2!", 4), 0);
    const auto root = qs::core::readBinaryXml (file.getData(), file.getSize());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "RandomizableStateFile");
    EXPECT_EQ (root->getIntAttribute ("formatVersion"), 1);
    ASSERT_EQ (root->getNumChildElements(), 1);
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "RandomizableStates");
    // One element for each entry in the table: the default exclusions and "reverbMix". With 32 in
    // total that is 31 exclusions, so a change to the default list means changing this number.
    EXPECT_EQ (root->getChildElement (0)->getNumChildElements(), 32);

    // Wipes the two deviations before reading, so the flags checked at the end can only come from
    // the file.
    manager.resetFlagsToDefaults (excluded, {});
    for (const auto& id : excluded)
        EXPECT_EQ (manager.getFlags (id), (Flags{false, false})) << id;
    EXPECT_EQ (manager.getFlags ("reverbMix"), (Flags{true, true}));

    ChangeCounter counter;
    manager.addChangeListener (&counter);
    ASSERT_TRUE (manager.readStateFile ({}, file.getData(), file.getSize()));
    deliverMessages (manager);
    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (manager.getFlags (excluded[0]), (Flags{true, false}));
    EXPECT_EQ (manager.getFlags (excluded[1]), (Flags{false, false}));
    EXPECT_EQ (manager.getFlags ("reverbMix"), (Flags{true, false}));
    manager.removeChangeListener (&counter);
}

TEST (RandomizationManager, StateFileReaderRefusesWrongBytesAndKeepsTheSwitches)
{
    qsRandomizationManager writer;
    writer.setRandomizable ("mix", false);
    const auto binary = writer.writeStateFile ({});

    qsRandomizationManager::StateFileOptions text;
    // Format 1 stands for XML text. Options left at their defaults use the binary framing.
    text.format = 1;
    const auto textFile = writer.writeStateFile (text);
    const auto textString = textFile.toString();
    EXPECT_TRUE (textString.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (textString.endsWith (">\r\n"));

    qsRandomizationManager::StateFileOptions otherRoot;
    // The root tag is used when writing and is also what a reader with the same options expects.
    otherRoot.rootTag = "SomethingElse";
    const auto otherFile = writer.writeStateFile (otherRoot);

    struct Case
    {
        const char* what;
        qsRandomizationManager::StateFileOptions options;
        juce::MemoryBlock bytes;
    };
    // Each row pairs options with bytes that do not fit them. In the third, the tag takes 23 bytes
    // and the 24th opens a multi-byte character that never continues, so the length has to be
    // given explicitly.
    const Case cases[] = {
        {"text bytes read as framing", {}, textFile},
        {"framing read as text", text, binary},
        {"broken UTF-8 text", text, juce::MemoryBlock ("<RandomizableStateFile>\xf0", 24)},
        {"another root tag", {}, otherFile},
        {"empty", {}, {}},
    };

    for (const auto& c : cases)
    {
        qsRandomizationManager reader;
        // A deviation from the defaults, which would be lost if a refused file had already cleared
        // the table.
        reader.setModRandomizable ("kept", false);
        EXPECT_FALSE (reader.readStateFile (c.options, c.bytes.getData(), c.bytes.getSize())) << c.what;
        EXPECT_EQ (reader.getFlags ("kept"), (Flags{true, false})) << c.what;
    }

    qsRandomizationManager lenient;
    otherRoot.requireRootTag = false;
    EXPECT_TRUE (lenient.readStateFile (otherRoot, otherFile.getData(), otherFile.getSize()));
    EXPECT_EQ (lenient.getFlags ("mix"), (Flags{false, true}));
}

TEST (RandomizationManager, TextStateFilesReadInEveryEncodingAndAnyFormatVersion)
{
    // The format version of the file is far above the one the writer uses and must not lead to
    // refusal. The version on the inner element is a separate number and does decide how the
    // states are read.
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<RandomizableStateFile formatVersion=\"99\"><RandomizableStates version=\"2\">"
                             "<State paramID=\"mix\" randomizable=\"0\" modRandomizable=\"1\"/>"
                             "</RandomizableStates></RandomizableStateFile>\r\n";

    // Writes the byte order mark and then two bytes for each character: "<" is 3c 00 in
    // little-endian and 00 3c in big-endian order. The cast to 16 bits suffices because the text
    // is plain ASCII; characters that need surrogate pairs would be cut off.
    const auto utf16 = [&] (bool bigEndian)
    {
        juce::MemoryBlock bytes;
        bytes.append (bigEndian ? "\xfe\xff" : "\xff\xfe", 2);
        for (auto p = xml.getCharPointer(); !p.isEmpty();)
        {
            const auto c = (juce::uint16)p.getAndAdvance();
            const char pair[2] = {(char)(bigEndian ? c >> 8 : c & 0xff),
                                  (char)(bigEndian ? c & 0xff : c >> 8)};
            bytes.append (pair, 2);
        }
        return bytes;
    };
    juce::MemoryBlock utf8WithMark ("\xef\xbb\xbf", 3);
    // The byte count leaves out the terminating zero, so none ends up in the file.
    utf8WithMark.append (xml.toRawUTF8(), xml.getNumBytesAsUTF8());

    // Builds the framing from the same document, so the binary reader meets the high format
    // version as well.
    juce::XmlElement element (*juce::parseXML (xml));
    juce::MemoryBlock framing;
    qs::core::writeBinaryXml (element, framing);

    qsRandomizationManager::StateFileOptions text;
    text.format = 1;

    const std::pair<const char*, std::pair<qsRandomizationManager::StateFileOptions, juce::MemoryBlock>>
        cases[] = {
            {"utf-8", {text, juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8())}},
            {"utf-8 with mark", {text, utf8WithMark}},
            {"utf-16 little-endian", {text, utf16 (false)}},
            {"utf-16 big-endian", {text, utf16 (true)}},
            {"framing with format version 99", {{}, framing}},
        };

    for (const auto& [what, input] : cases)
    {
        qsRandomizationManager reader;
        EXPECT_TRUE (reader.readStateFile (input.first, input.second.getData(), input.second.getSize()))
            << what;
        EXPECT_EQ (reader.getFlags ("mix"), (Flags{false, true})) << what;
    }
}

TEST (RandomizationManager, DeeplyNestedTextStateFileIsRefused)
{
    // The text is well formed and has the expected root tag. A parser that recurses once for each
    // level would need 100000 nested calls here, so the reader must give up with false before the
    // stack runs out.
    const auto text = "<RandomizableStateFile>" + juce::String::repeatedString ("<a>", 100000) +
                      juce::String::repeatedString ("</a>", 100000) + "</RandomizableStateFile>";
    qsRandomizationManager::StateFileOptions options;
    options.format = 1;
    qsRandomizationManager manager;
    manager.setRandomizable ("kept", false);
    EXPECT_FALSE (manager.readStateFile (options, text.toRawUTF8(), text.getNumBytesAsUTF8()));
    // A refusal during parsing must come before the table is touched.
    EXPECT_EQ (manager.getFlags ("kept"), (qs::core::RandomizationFlags{false, true}));
}
