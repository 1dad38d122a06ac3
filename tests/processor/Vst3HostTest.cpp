#include "processor/QsEffectAudioProcessor.h"
#include "support/ReferenceRenders.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace
{
juce::String bundlePath()
{
    std::error_code ignored;
    return std::filesystem::weakly_canonical (TORMIVEX2_VST3_BUNDLE, ignored).string();
}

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
} // namespace

TEST (Vst3Host, BuiltBundleLoadsAndPassesAudio)
{
    ASSERT_TRUE (juce::File (bundlePath()).exists()) << bundlePath();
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
    EXPECT_FALSE (instance->getBus (true, 1)->isEnabled());
    EXPECT_EQ (instance->getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    QsEffectAudioProcessor inProcess;
    const auto own = inProcess.getParameters().size();
    const auto hosted = instance->getParameters().size();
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
            const auto x = 0.25f * std::sin ((float)(block * 512 + i) * 0.05f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
            inputEnergy += x * x;
        }
        instance->processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
        {
            const auto y = buffer.getSample (0, i);
            ASSERT_TRUE (std::isfinite (y));
            outputEnergy += y * y;
        }
    }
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
    instance->setNonRealtime (true);
    instance->prepareToPlay (48000.0, c->blockSize);

    // Hosted parameters come in the processor's order; values go in as the processor normalises them.
    QsEffectAudioProcessor inProcess;
    const auto& own = inProcess.getParameters();
    for (const auto& [id, value] : c->settings)
    {
        auto* parameter = inProcess.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto index = own.indexOf (parameter);
        auto* hosted = instance->getParameters()[index];
        ASSERT_NE (hosted, nullptr) << id;
        ASSERT_EQ (hosted->getName (100), parameter->getName (100)) << id;
        hosted->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    const auto length = reference.samples.getNumSamples();
    auto buffer = qs::test::referenceTestSignal (length);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += c->blockSize)
    {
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
    EXPECT_LE (worst, 1.0e-5f);
}

TEST (Vst3Host, BundlePublishesItsProgramListWithTheSingleProgramInit)
{
    juce::PluginDescription description;
    auto instance = loadBundle (description);
    ASSERT_NE (instance, nullptr);

    // What a VST3 host reads: the unit information of the plug-in's component.
    auto* component = static_cast<Steinberg::Vst::IComponent*> (instance->getPlatformSpecificData());
    ASSERT_NE (component, nullptr);
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**)&units),
               Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    EXPECT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name{};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (
                   reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))),
               "init");
    Steinberg::Vst::UnitInfo root{};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultTrue);
    EXPECT_EQ (root.programListId, list.id);
    units->release();
}
