/*
 * Checks the child elements that a StateSerializer writes beside the parameters, and what it does
 * with them on restore. LoggingRig connects the serializer to hooks whose getters give fixed
 * values and whose setters append to a log, so one string comparison covers which setters ran,
 * with what value and in what order. Writing is checked through the tags and attributes of the
 * resulting XML, reading by restoring short hand-written fragments. The last two tests put real
 * files behind the hooks, and one of them a real IRLoader.
 */
#include <gtest/gtest.h>

#include "dsp/modulation_space/IRLoader.h"
#include "support/EffectTestRegistry.h"
#include "support/ScopedControlSmoothing.h"
#include "support/SerializerRig.h"
#include "support/WavFiles.h"

#include <vector>

using qs::core::StateSerializer;

namespace
{
// Joins the tags in document order, so one comparison finds a missing, an extra and a misplaced
// element.
juce::String childTags (const juce::XmlElement& state)
{
    juce::StringArray tags;
    for (auto* child : state.getChildIterator())
        tags.add (child->getTagName());
    return tags.joinIntoString (" ");
}

// A null element gives the same empty text as an element without attributes. Check the element's
// presence separately, as the first test does through childTags.
juce::String attributesOf (const juce::XmlElement* element)
{
    juce::StringArray texts;
    if (element != nullptr)
        for (int i = 0; i < element->getNumAttributes(); ++i)
            texts.add (element->getAttributeName (i) + "=" + element->getAttributeValue (i));
    return texts.joinIntoString (" ");
}

// A serializer whose hooks log every setter call as "name=value", in call order.
struct LoggingRig : qs::test::SerializerRig
{
    // The hooks capture this, so the rig must not be copied or moved once built. Most setters only
    // log: a restore does not change what the next write puts out.
    LoggingRig()
    {
        const auto text = [this] (const char* name, juce::String value) -> StateSerializer::TextHook
        {
            // The getter holds its own copy of the value; name is kept as a bare pointer, so pass
            // string literals only.
            return {[value] { return value; },
                    [this, name] (juce::String v) { log.add (juce::String (name) + "=" + v); }};
        };
        const auto flag = [this] (const char* name, bool value) -> StateSerializer::BoolHook
        {
            return {[value] { return value; },
                    [this, name] (bool v) { log.add (juce::String (name) + "=" + (v ? "1" : "0")); }};
        };
        const auto number = [this] (const char* name, int value) -> StateSerializer::IntHook
        {
            return {[value] { return value; },
                    [this, name] (int v) { log.add (juce::String (name) + "=" + juce::String (v)); }};
        };
        // Each folder gets a different value so that swapped hooks show up. The theme is empty on
        // purpose: its attribute must still be written.
        serializer.setFolderHooks (text ("preset", "/p"), text ("theme", ""), text ("randomizable", "/r"),
                                   text ("ir", "/i"), text ("looper", "/l"), text ("audioPlayer", "/a"));
        serializer.setSettingsHooks (flag ("parameterArtEnabled", true), flag ("adaaEnabled", false),
                                     number ("oversamplingFactor", 3), flag ("displaySignalLevels", true),
                                     number ("looperMode", 0));
        serializer.setVisualizerViewHooks (text ("visualizerView", "Spectrum"));
        // Reads the member, unlike the fixed getters above, so that a test can switch suspension
        // off between two writes.
        serializer.suspendWhenSilent = {[this] { return suspend; }, [this] (bool v)
                                        { log.add (juce::String ("suspendWhenSilent=") + (v ? "1" : "0")); }};
        // The cast selects a juce::String constructor that prints decimal digits, so the hex
        // attribute F4240 appears in the log as 1000000.
        serializer.setRandomSeed = [this] (juce::uint64 seed)
        { log.add ("randomSeed=" + juce::String ((juce::int64)seed)); };
        serializer.onRestored = [this] { log.add ("restored"); };
        serializer.getUiScale = [this] { return scale; };
        // Stored instead of logged, so a UIScale element leaves no trace in the log; tests read
        // the scale member.
        serializer.setUiScale = [this] (float factor) { scale = factor; };
    }

    // Clears the log first, so the result holds only the calls made by this restore.
    juce::String restoreAndLog (const juce::String& children)
    {
        log.clear();
        const auto state = stateWith (children);
        restore (*state);
        return log.joinIntoString (" ");
    }

    juce::StringArray log;
    bool suspend = true;
    float scale = 1.25f;
};
} // namespace

TEST (ProductStateChildren, WrittenAroundTheSlotsInOrderWithTheirAttributes)
{
    LoggingRig rig;
    auto state = rig.write();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (childTags (*state), "PARAM AudioPlayer IRLoader UIScale LastDirectories Settings");
    // Neither a test player nor a loader: the elements stand without a path.
    EXPECT_EQ (attributesOf (state->getChildByName ("AudioPlayer")), "");
    EXPECT_EQ (attributesOf (state->getChildByName ("IRLoader")), "");
    EXPECT_EQ (attributesOf (state->getChildByName ("LastDirectories")),
               "preset=/p theme= randomizable=/r ir=/i looper=/l audioPlayer=/a");
    // Neither suspendWhenSilent nor randomSeed appears here: suspension is on and no seed getter
    // is set.
    EXPECT_EQ (attributesOf (state->getChildByName ("Settings")),
               "parameterArtEnabled=1 adaaEnabled=0 oversamplingFactor=3 displaySignalLevels=1 looperMode=0 "
               "visualizerView=Spectrum");

    // Suspension is written only when off; a seed only when its getter gives one, in lowercase hex.
    rig.suspend = false;
    // The value needs 40 bits, so cutting it to 32 would leave cdef0123 and fail.
    rig.serializer.getRandomSeed = [] { return std::optional<juce::uint64> (0xABCDEF0123ull); };
    state = rig.write();
    EXPECT_EQ (state->getChildByName ("Settings")->getStringAttribute ("suspendWhenSilent"), "0");
    EXPECT_EQ (state->getChildByName ("Settings")->getStringAttribute ("randomSeed"), "abcdef0123");
    // The getter exists but returns no value, which must drop the attribute instead of writing a
    // zero.
    rig.serializer.getRandomSeed = [] { return std::optional<juce::uint64>(); };
    EXPECT_FALSE (rig.write()->getChildByName ("Settings")->hasAttribute ("randomSeed"));
}

TEST (ProductStateChildren, ReadInFixedOrderOnlyWhatIsPresent)
{
    LoggingRig rig;
    // Without a Settings element not even suspension is set, while an empty one sets it to its
    // default of 1. Other absent attributes cause no call, but present empty ones, such as
    // visualizerView and preset, are passed on. The texts " yes" and "T" count as true, "false"
    // and "no" as false, and -3 reaches the setter unlimited. Seeds are hex, so "10" gives 16.
    const struct
    {
        const char* children;
        // The order is fixed by the serializer, not by the XML: attributes listed backwards still
        // come out in this order, and LastDirectories is applied before Settings even when it
        // stands after it. "restored" is always last.
        const char* calls;
    } cases[] = {
        {"", "restored"},
        {"<Settings/>", "suspendWhenSilent=1 restored"},
        {"<Settings suspendWhenSilent=\"0\"/>", "suspendWhenSilent=0 restored"},
        {"<Settings randomSeed=\"F4240\" looperMode=\"5\" oversamplingFactor=\"-3\" adaaEnabled=\" yes\" "
         "parameterArtEnabled=\"false\" displaySignalLevels=\"T\" visualizerView=\"\"/>",
         "parameterArtEnabled=0 adaaEnabled=1 oversamplingFactor=-3 displaySignalLevels=1 looperMode=5 "
         "visualizerView= suspendWhenSilent=1 randomSeed=1000000 restored"},
        {"<Settings randomSeed=\"10\" suspendWhenSilent=\"no\"/>",
         "suspendWhenSilent=0 randomSeed=16 restored"},
        {"<Settings/><LastDirectories audioPlayer=\"/x\" preset=\"\"/>",
         "preset= audioPlayer=/x suspendWhenSilent=1 restored"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (rig.restoreAndLog (c.children), c.calls) << c.children;

    // Empty setters read nothing.
    rig.serializer.setSettingsHooks ({}, {}, {}, {}, {});
    rig.serializer.suspendWhenSilent = {};
    EXPECT_EQ (rig.restoreAndLog ("<Settings adaaEnabled=\"1\" looperMode=\"1\"/>"), "restored");
}

TEST (ProductStateChildren, EditorScaleIsTakenOnlyWhenPositive)
{
    // The rig starts at 1.25, so that number means the setter was not used. A missing factor
    // counts as 1.0 and is taken; zero, a negative number and one too large for a double are
    // refused.
    const struct
    {
        const char* children;
        float scale;
    } cases[] = {
        {"", 1.25f},
        {"<UIScale factor=\"1.5\"/>", 1.5f},
        {"<UIScale/>", 1.0f},
        {"<UIScale factor=\"0\"/>", 1.25f},
        {"<UIScale factor=\"-2\"/>", 1.25f},
        {"<UIScale factor=\"1e999\"/>", 1.25f},
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, because a scale taken by one case would otherwise be the
        // starting value of the next.
        LoggingRig rig;
        rig.restoreAndLog (c.children);
        EXPECT_FLOAT_EQ (rig.scale, c.scale) << c.children;
    }
}

TEST (ProductStateChildren, PlayerLoadsOnlyAnExistingAbsoluteFile)
{
    qs::test::ScratchFolder scratch;
    const auto take = scratch.file ("take.wav");
    juce::AudioBuffer<float> samples (1, 64);
    samples.clear();
    ASSERT_TRUE (qs::test::writeWav (take, samples, 48000.0));

    LoggingRig rig;
    juce::File current;
    std::vector<juce::File> loads;
    rig.serializer.testPlayerFile = {[&current] { return current; },
                                     [&loads] (juce::File file) { loads.push_back (file); }};

    current = take;
    EXPECT_EQ (rig.write()->getChildByName ("AudioPlayer")->getStringAttribute ("path"),
               take.getFullPathName());

    // In turn: a file that does not exist, a folder, a relative name and an empty path. The
    // relative name matches a real file in the scratch folder, but must not be looked up.
    for (const auto& path : {scratch.file ("gone.wav").getFullPathName(), scratch.get().getFullPathName(),
                             juce::String ("take.wav"), juce::String()})
        rig.restoreAndLog ("<AudioPlayer path=\"" + path + "\"/>");
    EXPECT_TRUE (loads.empty());
    rig.restoreAndLog ("<AudioPlayer path=\"" + take.getFullPathName() + "\"/>");
    ASSERT_EQ (loads.size(), 1u);
    EXPECT_EQ (loads[0], take);
}

TEST (ProductStateChildren, ImpulseResponseIsNotLoadedTwiceAndAMissingFileKeepsTheLoadedOne)
{
    qs::test::ScopedControlSmoothing immediateChanges{0.0f};
    qs::test::ParameterTreeHolder holder{qs::test::productLayout()};
    holder.setValue ("irEnabled", 1.0f);
    qs::dsp::IRLoader loader;
    // The loader gets a pointer to the tree; the holder is declared first and so outlives it.
    loader.setState (&holder.tree());

    qs::test::ScratchFolder scratch;
    // Each file gets its own length, so the size reported by the loader tells which file it holds.
    const auto writeIr = [&scratch] (const char* name, int length)
    {
        juce::AudioBuffer<float> ir (1, length);
        for (int i = 0; i < length; ++i)
            ir.setSample (0, i, 0.5f); // nothing for the convolution to trim
        EXPECT_TRUE (qs::test::writeWav (scratch.file (name), ir, 48000.0, 32));
        return scratch.file (name).getFullPathName();
    };
    const auto first = writeIr ("first.wav", 1);
    ASSERT_TRUE (loader.loadIrFile (first).wasOk());
    // The file was loaded before prepare, and its size is expected right after it, with no block
    // processed yet.
    loader.prepare (48000.0, 1024);
    ASSERT_EQ (loader.getCurrentIrSize(), 1);

    LoggingRig rig;
    rig.serializer.irLoader = &loader;
    EXPECT_EQ (rig.write()->getChildByName ("IRLoader")->getStringAttribute ("path"), first);

    // Runs the loader until the convolution holds a response of that length, or gives up.
    const auto runUntilSize = [&loader] (int length, int attempts)
    {
        std::vector<float> left (512, 0.0f), right (512, 0.0f);
        // Ends as soon as the size matches. The 5 ms sleep after each block gives a load running
        // in the background time to finish.
        for (int attempt = 0; attempt < attempts && loader.getCurrentIrSize() != length; ++attempt)
        {
            loader.processStereo (left.data(), right.data(), 512);
            juce::Thread::sleep (5);
        }
        return loader.getCurrentIrSize() == length;
    };

    // The path stays the same while the content grows from 1 to 3 samples, so a size of 3 would
    // give away a second load.
    writeIr ("first.wav", 3); // a reload of the same path would bring this one in
    rig.restoreAndLog ("<IRLoader path=\"" + first + "\"/>");
    rig.restoreAndLog ("<IRLoader path=\"" + scratch.file ("deleted.wav").getFullPathName() + "\"/>");
    // Waits through 40 rounds, at least 200 ms, before taking it that no reload is coming.
    EXPECT_FALSE (runUntilSize (3, 40));
    EXPECT_EQ (loader.getExistingIrFilePath(), first);

    // Two samples differ from both earlier lengths, so reaching size 2 can only mean the new file.
    const auto second = writeIr ("second.wav", 2);
    rig.restoreAndLog ("<IRLoader path=\"" + second + "\"/>");
    EXPECT_TRUE (runUntilSize (2, 6000)); // 30 s at most: only a stuck loader needs it
    EXPECT_EQ (loader.getExistingIrFilePath(), second);
}
