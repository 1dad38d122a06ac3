#pragma once

#include "core/BinaryXml.h"
#include "state/SoundDefinition.h"
#include "state/StateEnvelope.h"
#include "state/StateSerializer.h"
#include "support/ParameterTreeHolder.h"

#include <memory>

namespace qs::test
{
// A sound of every parameter, none momentary, solo or listen.
class EveryParameterSound : public qs::core::SoundDefinition
{
public:
    explicit EveryParameterSound (juce::AudioProcessorValueTreeState& tree)
        : SoundDefinition (&tree, nullptr, nullptr)
    {
    }
    bool isSoundParameter (const juce::String&) const override { return true; }
    bool isMomentary (const juce::String&) const override { return false; }
    bool isSoloOrListen (const juce::String&) const override { return false; }
    int getLoadSoloListenMode() const override { return 0; }
};

// The product's serializer over a tree of one parameter, for tests of what the host state keeps
// besides the sound.
struct SerializerRig
{
    SerializerRig()
    {
        serializer.parameterTree = &holder.tree();
        serializer.soundDefinition = &sound;
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout result;
        result.add (makeFloatParameter ("gain", 0.0f, 1.0f, 0.5f));
        return result;
    }

    // The host state as the serializer writes it.
    std::unique_ptr<juce::XmlElement> write()
    {
        juce::MemoryBlock block;
        serializer.getStateInformation (block);
        return qs::core::readStateBlob (block.getData(), (juce::int64)block.getSize());
    }

    // Hands the element to the serializer in the plain framing, which it takes like a host state.
    void restore (const juce::XmlElement& state)
    {
        juce::MemoryBlock block;
        qs::core::writeBinaryXml (state, block);
        serializer.setStateInformation (block.getData(), (int)block.getSize());
    }

    // A host state of this rig's sound with the given children, parsed from XML text.
    std::unique_ptr<juce::XmlElement> stateWith (const juce::String& children)
    {
        auto state = write();
        if (state != nullptr)
            if (auto extra = juce::parseXML ("<Extra>" + children + "</Extra>"))
            {
                for (const auto* tag : {"AudioPlayer", "IRLoader", "LastDirectories", "Settings", "UIScale"})
                    while (auto* old = state->getChildByName (tag))
                        state->removeChildElement (old, true);
                while (auto* child = extra->getFirstChildElement())
                {
                    extra->removeChildElement (child, false);
                    state->addChildElement (child);
                }
            }
        return state;
    }

    ParameterTreeHolder holder{layout()};
    EveryParameterSound sound{holder.tree()};
    qs::core::StateSerializer serializer;
};
} // namespace qs::test
