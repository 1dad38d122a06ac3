/*
 * Gives a test a modulation manager on a tree of six float parameters, with a listener that logs
 * the identifiers it is notified of, so that the order of notifications can be compared.
 */
#pragma once

#include "modulation/qsModulationManager.h"
#include "support/ParameterTreeHolder.h"

#include <memory>
#include <vector>

namespace qs::test
{
// Records every notification of a modulation manager, in order.
struct RecordingListener : qs::modulation::qsModulationManager::Listener
{
    void modulationSettingsChanged (const juce::String& id) override { calls.add (id); }
    juce::StringArray calls;
};

// A small parameter tree with a manager attached to it.
struct ManagerRig
{
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add (makeFloatParameter ("A", 0.0f, 1.0f, 0.5f));
        l.add (makeFloatParameter ("B", 0.0f, 1.0f, 0.5f));
        l.add (makeFloatParameter ("C", 0.0f, 1.0f, 0.5f));
        l.add (makeFloatParameter ("D", 0.0f, 1.0f, 0.5f));
        // The one range here that is not 0 to 1: a value of 10 is 0.75 normalised. Its text is
        // rounded, so 3.4 reads "3".
        l.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID ("gain", 1), "gain", juce::NormalisableRange<float> (-20.0f, 20.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (
                [] (float v, int) { return juce::String (juce::roundToInt (v)); })));
        l.add (makeFloatParameter ("gain_modDepth", 0.0f, 1.0f, 1.0f));
        return l;
    }

    explicit ManagerRig (bool attachTree = true)
    {
        // Attached before the listener is added, so the log holds nothing that attaching might
        // send.
        if (attachTree)
            manager->attach (holder->tree());
        manager->addListener (&listener);
    }
    // The listener is declared last and so destroyed first; without this the manager would outlive
    // it while still registered.
    ~ManagerRig() { manager->removeListener (&listener); }

    // Declared before the manager, which is built from it and is destroyed before it.
    std::unique_ptr<ParameterTreeHolder> holder = std::make_unique<ParameterTreeHolder> (layout());
    std::unique_ptr<qs::modulation::qsModulationManager> manager =
        std::make_unique<qs::modulation::qsModulationManager> (*holder);
    RecordingListener listener;
};

// A setup with an LFO of the given depth.
inline qs::modulation::ModulationSettings lfoSettings (float depth = 0.5f)
{
    qs::modulation::ModulationSettings s;
    s.lfoEnabled = true;
    s.lfoDepth = depth;
    return s;
}
} // namespace qs::test
