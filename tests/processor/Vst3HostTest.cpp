/*
 * Loads the built VST3 bundle through the framework's own host and compares it with a processor
 * created directly in the test. The helpers find and load the bundle, choose parameter values, and
 * take the plug-in's state out of the host's wrapping or put it back in. The tests then check
 * layout and audio, a stored reference render, states that are restored, refused or saved again
 * byte for byte, and the published program list. Repeated loading runs in a separate program.
 * Hosted parameters are matched to the direct processor's by index, so both lists must keep the
 * same order.
 */
#include "processor/QsEffectAudioProcessor.h"
#include "state/StateEnvelope.h"
#include "support/CorruptStates.h"
#include "support/ProgramRunner.h"
#include "support/ReferenceRenders.h"
#include "support/StateRoundTrips.h"
#include "support/WavFiles.h"
#include "support/XmlFramings.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
// The overload with an error code does not throw: if the path cannot be resolved the result is
// empty, and the tests fail on their own checks with a message.
juce::String bundlePath()
{
    std::error_code ignored;
    return std::filesystem::weakly_canonical (TORMIVEX2_VST3_BUNDLE, ignored).string();
}

// Takes the first plug-in type found in the bundle, copies its description to the caller's
// variable and returns an instance the caller owns. The result is null when nothing is found, so
// callers assert on it before use; an error text during creation is also recorded as a test
// failure here.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::PluginDescription& description)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());
    if (found.isEmpty())
        return nullptr;
    description = *found[0];
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

// A legal value other than the default, the same on every run: the next step for a discrete
// parameter, a point far from the default for a continuous one.
float otherValue (const juce::AudioProcessorParameter& parameter, int index)
{
    // A parameter without steps of its own reports the framework's default step count, so a count
    // different from that marks a discrete parameter.
    const auto fallback = juce::AudioProcessor::getDefaultNumParameterSteps();
    const auto steps = parameter.getNumSteps();
    const auto defaultValue = parameter.getDefaultValue();
    if (steps > 1 && steps != fallback)
    {
        const auto last = steps - 1;
        // The amount added is between 1 and last, less than a full round of steps, so the default
        // step cannot come up again. With 3 steps, default step 0 and index 5: (0 + 1 + 5 % 2) % 3
        // = 2, which gives 2 / 2 = 1.0.
        const auto step = (juce::roundToInt (defaultValue * (float)last) + 1 + index % last) % steps;
        return (float)step / (float)last;
    }
    // The shift runs from 0.3 to about 0.64 and wraps at 1, so the result stays at least 0.3 from
    // the default on either side. Default 0.5 with index 6 gives 0.5 + 0.3 + 0.343 = 1.143,
    // wrapped to 0.143.
    return std::fmod (defaultValue + 0.3f + 0.4f * (float)(index % 7) / 7.0f, 1.0f);
}

// The plug-in's own state inside a host state of the framework's VST3 host: the component's
// chunk without the framework's private data at its end.
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};
    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    const juce::String marker = "JUCEPrivateData";
    const auto markerSize = (size_t)marker.length();
    // The size test has to come first: it keeps the subtraction from reaching before the start of
    // a short chunk. A chunk that does not end in the marker carries no private data and is
    // returned whole, which is also what happens to one built by hostStateAround.
    if (chunk.getSize() < markerSize + 16 ||
        juce::String::fromUTF8 (chunk.begin() + chunk.getSize() - markerSize, (int)markerSize) != marker)
        return chunk;
    juce::uint64 privateSize = 0;
    // The eight bytes before the marker hold the length of the private data. They are copied out
    // because their position need not be aligned for a 64-bit read.
    std::memcpy (&privateSize, chunk.begin() + chunk.getSize() - markerSize - 8, 8);
    // The 16 bytes are the length field and eight more that stand between the plug-in's state and
    // the private data. A chunk of 1000 bytes with 60 private ones leaves 1000 - 15 - 16 - 60 =
    // 909 for the plug-in.
    const auto pluginSize = chunk.getSize() - markerSize - 16 - (size_t)privateSize;
    return juce::MemoryBlock (chunk.getData(), pluginSize);
}

// A host state of the framework's VST3 host whose component chunk is the given blob.
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component)
{
    // Uses the same tag and Base64 form that componentState reads, so the two undo each other. The
    // blob goes in as it is, valid or not, which lets a test damage the plug-in's part while the
    // host's wrapping stays readable.
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (head, block);
    return block;
}

// Saves the instance, unwraps the component chunk and parses it with the plug-in's own state
// reader. Callers check for null before comparing, since a blob that cannot be read has no
// element.
std::unique_ptr<juce::XmlElement> pluginElement (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto component = componentState (state);
    return qs::core::readStateBlob (component.getData(), (juce::int64)component.getSize());
}

// Reads the first count parameters by index. The count comes from the direct processor because the
// hosted list may be one longer.
std::vector<float> valuesOf (juce::AudioProcessor& instance, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (instance.getParameters()[i]->getValue());
    return values;
}
// Where two elements differ first (tag, attribute or child, depth first), for a failure message.
juce::String firstDifference (const juce::XmlElement& a, const juce::XmlElement& b,
                              const juce::String& path = {})
{
    const auto here = path + "/" + a.getTagName();
    if (a.getTagName() != b.getTagName())
        return here + ": tag " + b.getTagName();
    // Runs to the longer attribute list and takes the name from whichever side still has one. The
    // hasAttribute comparison is needed because a missing attribute and an empty one both read as
    // an empty string.
    for (int i = 0; i < std::max (a.getNumAttributes(), b.getNumAttributes()); ++i)
    {
        const auto name = i < a.getNumAttributes() ? a.getAttributeName (i) : b.getAttributeName (i);
        if (a.getStringAttribute (name) != b.getStringAttribute (name) ||
            a.hasAttribute (name) != b.hasAttribute (name))
            return here + " " + name + ": \"" + a.getStringAttribute (name) + "\" / \"" +
                   b.getStringAttribute (name) + "\"";
    }
    if (a.getNumAttributes() != b.getNumAttributes())
        return here + ": " + juce::String (a.getNumAttributes()) + " / " +
               juce::String (b.getNumAttributes()) + " attributes";
    // Walks both child lists in step and descends into the first pair that differs, so the path
    // grows by one tag per level and ends at the innermost difference.
    auto* x = a.getFirstChildElement();
    auto* y = b.getFirstChildElement();
    for (; x != nullptr && y != nullptr; x = x->getNextElement(), y = y->getNextElement())
        if (!x->isEquivalentTo (y, false))
            return firstDifference (*x, *y, here);
    // One list ended before the other while the pairs up to there were equivalent.
    if (x != nullptr || y != nullptr)
        return here + ": a child more on one side";
    return a.isTextElement() ? here + ": text" : juce::String();
}
} // namespace

TEST (Vst3Host, BuiltBundleLoadsAndPassesAudio)
{
#if defined(_WIN32)
    // On Windows the plug-in path names a single file; on the other platforms it is a folder.
    ASSERT_TRUE (juce::File (bundlePath()).existsAsFile()) << bundlePath();
#else
    ASSERT_TRUE (juce::File (bundlePath()).isDirectory()) << bundlePath();
#endif
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (description.name, "tormivex2");
    EXPECT_EQ (description.manufacturerName, "quelbrin sposkel");
    EXPECT_EQ (description.version, "2.21");
    EXPECT_EQ (instance->getName(), "tormivex2");

    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    // The second input exists but starts disabled. Its default layout is still stereo, which is
    // what a host gets when it switches the bus on.
    EXPECT_FALSE (instance->getBus (true, 1)->isEnabled());
    EXPECT_EQ (instance->getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    QsEffectAudioProcessor inProcess;
    const auto own = inProcess.getParameters().size();
    const auto hosted = instance->getParameters().size();
    // The hosted list may have one parameter more than the processor itself. In that case a bypass
    // parameter must be present.
    EXPECT_TRUE (hosted == own || hosted == own + 1)
        << hosted << " parameters hosted, " << own << " in process";
    if (hosted == own + 1)
    {
        EXPECT_NE (instance->getBypassParameter(), nullptr);
    }

    // The framework's VST3 wrapper publishes the list ("init") through the unit information (next
    // test) but adds its program-change parameter only for two or more programs; the framework's
    // host finds programs through that parameter, so it sees none here.
    EXPECT_EQ (inProcess.getNumPrograms(), 1);
    EXPECT_EQ (inProcess.getProgramName (0), "init");
    EXPECT_LE (instance->getNumPrograms(), 1);
    if (instance->getNumPrograms() == 1)
    {
        EXPECT_EQ (instance->getProgramName (0), "init");
    }
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 3.0);

    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double inputEnergy = 0.0, outputEnergy = 0.0;
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The phase counts samples across blocks, so the sine of about 382 Hz runs on without
            // a jump at each block start.
            const auto x = 0.25f * std::sin ((float)(block * 512 + i) * 0.05f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            inputEnergy += x * x;
        }
        instance->processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
        {
            const auto y = buffer.getSample (0, i);
            // Stops at the first sample that is not finite, before it can spoil the energy sum.
            ASSERT_TRUE (std::isfinite (y));
            outputEnergy += y * y;
        }
    }
    // Both sums cover the 4096 samples of the left channel. A tenth of the energy allows a loss of
    // up to 10 dB, so this detects silence or a near mute and says nothing exact about the sound.
    EXPECT_GT (outputEnergy, 0.1 * inputEnergy) << "audio passes the hosted plug-in";
    instance->releaseResources();
}

// The hosted bundle renders fixed settings as the processor itself does: the stored reference
// render (made on Linux) within float error, on every platform the bundle is built for.
TEST (Vst3Host, HostedBundleRendersTheStoredReference)
{
    const auto& cases = qs::test::renderCases();
    const auto c = std::find_if (cases.begin(), cases.end(),
                                 [] (const auto& entry) { return juce::String (entry.name) == "filters"; });
    ASSERT_NE (c, cases.end());
    const auto reference = qs::test::readWav (qs::test::referenceRenderFile (c->name));
    ASSERT_TRUE (reference.ok);

    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);
    // Set before prepareToPlay, so the plug-in is already prepared for offline processing.
    instance->setNonRealtime (true);
    instance->prepareToPlay (48000.0, c->blockSize);

    // Hosted parameters come in the processor's order; values go in as the processor normalises them.
    QsEffectAudioProcessor inProcess;
    const auto& own = inProcess.getParameters();
    for (const auto& [id, value] : c->settings)
    {
        auto* parameter = inProcess.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The hosted instance does not offer the processor's parameter IDs here, so the position
        // in the direct processor's list leads to the hosted parameter. Comparing the names
        // catches a shifted order before a value lands on the wrong control.
        const auto index = own.indexOf (parameter);
        auto* hosted = instance->getParameters()[index];
        ASSERT_NE (hosted, nullptr) << id;
        ASSERT_EQ (hosted->getName (100), parameter->getName (100)) << id;
        // The stored settings are in real units, while a hosted parameter takes 0 to 1. The direct
        // processor's parameter does the conversion with its own range.
        hosted->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    const auto length = reference.samples.getNumSamples();
    auto buffer = qs::test::referenceTestSignal (length);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += c->blockSize)
    {
        // The block refers to the samples in the long buffer and copies none, so the output
        // replaces the input in place. The last block may be shorter: 1000 samples in blocks of
        // 512 end with one of 488.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                        std::min (c->blockSize, length - start));
        instance->processBlock (block, midi);
    }
    instance->releaseResources();

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            worst =
                std::max (worst, std::abs (buffer.getSample (ch, i) - reference.samples.getSample (ch, i)));
    // The largest error of a single sample in either channel, not an average: 1.0e-5 is 100 dB
    // below full scale.
    EXPECT_LE (worst, 1.0e-5f);
}

TEST (Vst3Host, StateThroughTheBundleRestoresEveryParameterAndRefusesCorruptStates)
{
    juce::PluginDescription description;
    auto source = loadBundle (description);
    ASSERT_NE (source, nullptr);

    // The same values set in process show what the plug-in keeps of each (ranges snap them).
    QsEffectAudioProcessor mirror;
    const auto& definition = *mirror.soundDefinition;
    const auto count = mirror.getParameters().size();
    ASSERT_GE (source->getParameters().size(), count);
    std::vector<bool> restorable;
    for (int i = 0; i < count; ++i)
    {
        auto* own = dynamic_cast<juce::RangedAudioParameter*> (mirror.getParameters()[i]);
        ASSERT_NE (own, nullptr);
        ASSERT_EQ (source->getParameters()[i]->getName (1024), own->getName (1024)) << i;
        // Momentary parameters are left at their defaults and out of the value comparison. The
        // flag is stored for them too, so that restorable keeps the same indices as the parameter
        // lists.
        restorable.push_back (!definition.isMomentary (own->getParameterID()));
        if (!restorable.back())
            continue;
        const auto value = otherValue (*own, i);
        // The same value goes to the hosted plug-in and to the mirror. What is expected later is
        // the mirror's value after its range has snapped it, not the raw number.
        source->getParameters()[i]->setValue (value);
        own->setValueNotifyingHost (value);
        // If snapping led back to the default, a restore that did nothing would pass for this
        // parameter, so that counts as a failure of the setup.
        if (own->getValue() == own->getDefaultValue())
            ADD_FAILURE() << own->getParameterID() << " kept its default";
    }
    const auto expected = valuesOf (mirror, count);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    const auto sourceElement = pluginElement (*source);
    ASSERT_NE (sourceElement, nullptr);

    auto target = loadBundle (description);
    ASSERT_NE (target, nullptr);
    // The target gets the host's complete state, with the framework's private data still in it, as
    // in a real session.
    target->setStateInformation (state.getData(), (int)state.getSize());
    const auto restored = valuesOf (*target, count);
    for (int i = 0; i < count; ++i)
        if (restorable[(size_t)i])
        {
            EXPECT_EQ (restored[(size_t)i], expected[(size_t)i]) << mirror.getParameters()[i]->getName (1024);
        }

    // The reloaded plug-in writes the same state again, children in the same order.
    const auto targetElement = pluginElement (*target);
    ASSERT_NE (targetElement, nullptr);
    // Tag and id of each child in order give a short list to read when the order differs; the full
    // comparison after it covers attributes and nested content too.
    juce::StringArray sourceTags, targetTags;
    for (auto* child : sourceElement->getChildIterator())
        sourceTags.add (child->getTagName() + " " + child->getStringAttribute ("id"));
    for (auto* child : targetElement->getChildIterator())
        targetTags.add (child->getTagName() + " " + child->getStringAttribute ("id"));
    EXPECT_EQ (targetTags, sourceTags);
    // False means that the order of attributes counts as well.
    EXPECT_TRUE (targetElement->isEquivalentTo (sourceElement.get(), false))
        << firstDifference (*targetElement, *sourceElement);

    // The damaged blobs are made from the good component state. One target serves all cases: each
    // must leave it exactly as it was restored, so the next one starts from the same values.
    for (const auto& c : qs::test::corruptHostStates (componentState (state)))
    {
        SCOPED_TRACE (c.name);
        const auto hostState = hostStateAround (c.blob);
        target->setStateInformation (hostState.getData(), (int)hostState.getSize());
        EXPECT_EQ (valuesOf (*target, count), restored);
        // Equal parameter values are not enough, because the state also holds content outside the
        // parameters. The whole saved element must be unchanged.
        const auto after = pluginElement (*target);
        ASSERT_NE (after, nullptr);
        EXPECT_TRUE (after->isEquivalentTo (targetElement.get(), false))
            << firstDifference (*after, *targetElement);
    }

    // The same road carries a good state to the plug-in.
    const auto threshold = qs::test::framingOfText (
        "<Parameters formatVersion=\"1\"><PARAM id=\"compThreshold\" value=\"-3\"/></Parameters>");
    // Guards the loop above against passing for the wrong reason: if hostStateAround built
    // something the host drops, each refusal would look right although nothing had reached the
    // plug-in.
    const auto hostState = hostStateAround (threshold);
    target->setStateInformation (hostState.getData(), (int)hostState.getSize());
    auto* own = mirror.parameters.getParameter ("compThreshold");
    // The state text holds -3 in real units, so it is normalised through the mirror's range before
    // it is compared with the hosted value.
    EXPECT_EQ (target->getParameters()[own->getParameterIndex()]->getValue(), own->convertTo0to1 (-3.0f));
}

// A host compares saved states to tell a changed session: a state restored and saved again gives
// the same bytes, for a fresh instance as for one that holds a changed state (made in process).
TEST (Vst3Host, RestoredStateSavesTheSameBytesThroughTheBundle)
{
    QsEffectAudioProcessor changed;
    qs::test::moveAwayFromDefaults (changed);
    juce::MemoryBlock changedState;
    changed.getStateInformation (changedState);

    juce::PluginDescription description;
    // The null entry stands for an instance that keeps its starting state; the other one is loaded
    // with the changed state first.
    const juce::MemoryBlock* const starts[] = {nullptr, &changedState};
    for (const auto* start : starts)
    {
        SCOPED_TRACE (start == nullptr ? "fresh" : "changed");
        auto source = loadBundle (description);
        ASSERT_NE (source, nullptr);
        if (start != nullptr)
        {
            const auto hostState = hostStateAround (*start);
            source->setStateInformation (hostState.getData(), (int)hostState.getSize());
        }
        juce::MemoryBlock first;
        source->getStateInformation (first);
        if (start != nullptr)
        {
            // Without this check a plug-in that ignored the changed state would save its defaults
            // twice and still pass the byte comparison below.
            EXPECT_EQ (componentState (first), *start) << "the hosted plug-in took the changed state";
        }

        auto target = loadBundle (description);
        ASSERT_NE (target, nullptr);
        target->setStateInformation (first.getData(), (int)first.getSize());
        juce::MemoryBlock second;
        target->getStateInformation (second);
        // Compares the entire host state, private data included. The unwrapped texts are used for
        // the message alone, to show the first line that differs.
        EXPECT_EQ (second, first) << first.getSize() << " then " << second.getSize() << " bytes, "
                                  << qs::test::firstDifferentLine (
                                         qs::test::stateText (componentState (first)),
                                         qs::test::stateText (componentState (second)));
    }
}

#if !defined(_WIN32)
// A host process of its own loads the bundle, plays audio through it, destroys the instance and
// unloads the module twenty times; it checks on the way that the plug-in's fatal-signal handlers
// live as long as its processors, that the module really goes and that the process's handlers and
// alternate stack are as before. It must end with status 0: a crash, also at exit, fails.
TEST (Vst3Host, TwentyLoadsAndUnloadsInOneProcessLeaveItsSignalHandlingAsItWas)
{
    qs::test::ProgramRun run;
    run.program = TORMIVEX2_BUNDLE_CYCLES;
    run.arguments = {bundlePath().toStdString()};
    // Four minutes for the whole run, which is 12 seconds for each of the twenty cycles.
    run.timeoutMs = 240000;
    const auto result = qs::test::runProgram (run);
    EXPECT_EQ (result.exitCode, 0) << result.err;
    // The exit status alone would not show that the program went through its cycles, so its
    // closing count is checked too.
    EXPECT_NE (result.out.find ("20 cycles, 0 failures"), std::string::npos) << result.out << result.err;
}
#endif

TEST (Vst3Host, BundlePublishesItsProgramListWithTheSingleProgramInit)
{
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);

    // What a VST3 host reads: the unit information of the plug-in's component.
    struct ComponentVisitor : juce::ExtensionsVisitor
    {
        // The visitor only notes the pointer. The component still belongs to the instance, which
        // therefore has to outlive its use, and it is not released here.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };
    ComponentVisitor visitor;
    instance->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface adds a reference to the object it hands out; the release at the
    // end of the test gives it back.
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**)&units),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    EXPECT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name{};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    // A VST3 name is a fixed array of 128 UTF-16 units, so it is read through the matching
    // character pointer up to its terminating zero.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (
                   reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "init");
    Steinberg::Vst::UnitInfo root{};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultTrue);
    // The first unit must refer to the list by its id; that link is how a host gets from the unit
    // to its programs.
    EXPECT_EQ (root.programListId, list.id);
    units->release();
}
