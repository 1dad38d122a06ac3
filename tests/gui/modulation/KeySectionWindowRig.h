#pragma once

// A modulator window over a processor that offers the key-triggered sections (as a host that sends
// notes would find it), the user's gestures on its controls, and a tone rendered through the
// processor with the notes and gestures placed in time.
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/qsModulatorModal.h"
#include "processor/ProcessorTestRig.h"
#include "support/SignalTools.h"

#include <functional>
#include <memory>

namespace qs::test
{
struct KeySectionWindow
{
    explicit KeySectionWindow (const juce::String& id = "outputGain", float scale = 1.0f)
    {
        laf.uiScale = scale;
        laf.invalidateFonts();
        processor()->undoManager.clearUndoHistory();
        open (id);
    }

    void open (const juce::String& id)
    {
        parameterId = id;
        // Prepared processors clear the flag; the window reads it when it attaches.
        manager().getEngine().keySourcesEnabled = true;
        window = std::make_unique<qs::gui::qsModulatorModal> (&laf);
        window->attachToParameter (id, "Param", &manager(), &rig->randomizationManager, &rig->parameters);
    }

    ProcessorRig& processor() { return rig; }
    qs::modulation::qsModulationManager& manager() { return rig->modulationManager; }
    qs::modulation::ModulationSettings stored() { return manager().getSettings (parameterId); }
    qs::gui::qsModulatorModal& operator*() { return *window; }
    qs::gui::qsModulatorModal* operator->() { return window.get(); }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            window->timerCallback();
    }

    // A control's place in its section's frame.
    static juce::Rectangle<int> inFrame (const juce::Component& c, const juce::Component& frame)
    {
        return c.getBounds() - frame.getPosition();
    }

    ProcessorRig rig;
    qsCustomLookAndFeel laf;
    juce::String parameterId;
    std::unique_ptr<qs::gui::qsModulatorModal> window;
};

// What a user does to a control.
inline void turn (juce::Slider& knob, double value)
{
    knob.setValue (value, juce::sendNotificationSync);
}

inline void pick (juce::ComboBox& box, int itemId)
{
    box.setSelectedId (itemId, juce::sendNotificationSync);
}

inline void press (juce::Button& toggle)
{
    toggle.setToggleState (!toggle.getToggleState(), juce::sendNotificationSync);
}

constexpr double toneRate = 48000.0;
constexpr int toneBlock = 512;
constexpr float toneAmplitude = 0.05f;

// A 1 kHz tone through the processor; before each block the callback may add MIDI at offsets
// within the block or work the window's controls.
inline juce::AudioBuffer<float>
renderTone (ProcessorRig& rig, int total,
            const std::function<void (int blockStart, juce::MidiBuffer&)>& atBlock)
{
    const auto tone = makeSine (1000.0, toneRate, total, toneAmplitude);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (2, toneBlock);
    juce::MidiBuffer midi;
    for (int start = 0; start + toneBlock <= total; start += toneBlock)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, tone.data() + start, toneBlock);
        midi.clear();
        if (atBlock)
            atBlock (start, midi);
        rig->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, toneBlock);
    }
    return out;
}

// Gain in dB of 10 ms of the output centred on a time, against the plain tone.
inline double gainDbAt (const juce::AudioBuffer<float>& out, double seconds)
{
    constexpr int half = 240;
    const int centre = (int)(seconds * toneRate);
    const double rms = rmsOf (out.getReadPointer (0) + centre - half, 2 * half);
    return toDb (rms / (toneAmplitude / std::sqrt (2.0)));
}
} // namespace qs::test
