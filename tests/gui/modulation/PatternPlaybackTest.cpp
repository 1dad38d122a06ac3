// Patterns drawn in the editors with the mouse, played by the processor: the level of a tone
// through the input gain follows what was drawn.
#include "gui/modulation/AdsrEnvelopeEditor.h"
#include "gui/modulation/StepSequencerBarEditor.h"
#include "modulation/ModulationEngine.h"
#include "processor/ProcessorTestRig.h"
#include "support/MouseEvents.h"
#include "support/SignalTools.h"

#include <gtest/gtest.h>

using qs::modulation::ModulationSettings;
using qs::test::leftButton;
using qs::test::mouseEventAt;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float toneAmplitude = 0.05f;
// Amount 0.1 of the input gain's 96 dB range: a level of 1 raises the gain by 9.6 dB.
constexpr float amount = 0.1f;
constexpr double dbPerLevel = 9.6;

void modulate (qs::test::ProcessorRig& rig, const juce::String& id, const ModulationSettings& settings)
{
    auto& engine = rig->modulationManager.getEngine();
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (rig->parameters.getParameter (id));
    ASSERT_NE (parameter, nullptr) << id;
    engine.registerParameter (
        id, parameter->getNormalisableRange(), false,
        rig->parameters.getRawParameterValue (qs::modulation::modRateParameterId (id)),
        rig->parameters.getRawParameterValue (qs::modulation::modDepthParameterId (id)));
    engine.postSettings (id, settings);
}

// Gain in dB of a window of the output centred on a sample, against the plain tone.
double gainDbAround (const juce::AudioBuffer<float>& out, int centre, int half = 240)
{
    const double rms = qs::test::rmsOf (out.getReadPointer (0) + centre - half, 2 * half);
    return qs::test::toDb (rms / (toneAmplitude / std::sqrt (2.0)));
}

// Renders a tone through the processor, with note-ons at the given samples (each at a block start).
juce::AudioBuffer<float> renderTone (qs::test::ProcessorRig& rig, int total, const std::vector<int>& noteOns)
{
    const auto tone = qs::test::makeSine (1000.0, rate, total, toneAmplitude);
    juce::AudioBuffer<float> out (2, total);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start + blockSize <= total; start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, tone.data() + start, blockSize);
        midi.clear();
        for (const int on : noteOns)
            if (on >= start && on < start + blockSize)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), on - start);
        rig->processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, blockSize);
    }
    return out;
}
} // namespace

TEST (PatternPlayback, StepPatternDrawnWithTheMouseIsWhatTheSequencerPlays)
{
    using Editor = qs::gui::StepSequencerBarEditor;
    // Four steps of 100 pixels in a plot at (6, 6, 400, 200).
    auto point = [] (float u, float v)
    { return juce::Point<float> (6.0f + 400.0f * u, 206.0f - 200.0f * v); };
    struct Case
    {
        const char* name;
        int mode;
        std::function<void (Editor&)> draw;
        float levels[4];
    };
    const Case cases[] = {
        {"bars drawn in one stroke",
         Editor::Bar,
         [&] (Editor& e) { qs::test::dragThrough (e, point (0.125f, 0.0f), {point (0.875f, 0.75f)}); },
         {0.0f, 0.25f, 0.5f, 0.75f}},
        {"pencil stamped with the Step brush",
         Editor::Pencil,
         [&] (Editor& e)
         {
             e.setBrush (1);
             e.setPencilGrid (4);
             const float levels[] = {1.0f, 0.2f, 0.6f, 0.0f};
             for (int i = 0; i < 4; ++i)
                 qs::test::dragThrough (e, point (((float)i + 0.5f) / 4.0f, levels[i]), {});
         },
         {1.0f, 0.2f, 0.6f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        Editor editor;
        editor.setBounds (0, 0, 407, 207);
        editor.setNumSteps (4);
        editor.setPolarity (0);
        editor.setMode (c.mode);
        c.draw (editor);

        ModulationSettings s;
        s.stepEnabled = true;
        s.stepMode = c.mode;
        s.stepLength = 4;
        s.stepPolarity = 0;
        s.stepAmount = amount;
        s.stepRate = 4.0f / 7.83f; // four steps a second
        for (int i = 0; i < qs::modulation::numSteps; ++i)
            s.steps[i] = editor.getStep (i);
        for (int i = 0; i < qs::modulation::numPencilPoints; ++i)
            s.stepPencil[i] = editor.getPencilValue (i);

        qs::test::ProcessorRig rig (rate, blockSize);
        rig.set ("inputGain_modRate", 1.0f);
        rig.set ("inputGain_modDepth", 1.0f);
        modulate (rig, "inputGain", s);
        const auto out = renderTone (rig, (int)rate * 2, {});

        // The second cycle, in the middle of each step.
        const int stepLength = (int)rate / 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (gainDbAround (out, (4 + i) * stepLength + stepLength / 2, 1200),
                         dbPerLevel * c.levels[i], 0.6)
                << c.name << ", step " << i + 1;
    }
}

TEST (PatternPlayback, DrawnMsegEnvelopeRetriggeredByNotesShapesTheLevel)
{
    qs::gui::AdsrEnvelopeEditor editor;
    ModulationSettings s;
    s.keyEnvEnabled = true;
    s.keyEnvMode = 2;
    s.keyEnvAmount = amount;
    editor.settings = &s;
    editor.setSize (393, 109); // plot (7, 7, 384, 88): columns of 64

    // Each node dragged from where it is to its new level.
    const float levels[] = {0.0f, 1.0f, 0.25f, 0.75f, 0.5f, 1.0f, 0.0f};
    auto y = [] (float v) { return 7.0f + 88.0f * (1.0f - v); };
    for (int i = 0; i < 7; ++i)
    {
        const float x = 7.0f + 64.0f * (float)i;
        editor.mouseDown (mouseEventAt (editor, {x, y (s.keyEnvMsegLevel[i])}, leftButton));
        editor.mouseDrag (mouseEventAt (editor, {x, y (levels[i])}, leftButton, 1, true));
    }
    for (int i = 0; i < 7; ++i)
        ASSERT_NEAR (s.keyEnvMsegLevel[i], levels[i], 1e-4f) << i;

    qs::test::ProcessorRig rig (rate, blockSize);
    rig.set ("inputGain_modRate", 1.0f);
    rig.set ("inputGain_modDepth", 1.0f);
    rig->modulationManager.getEngine().keySourcesEnabled = true; // as a host that sends notes
    modulate (rig, "inputGain", s);

    const int first = 47 * blockSize;   // about 0.5 s
    const int second = 200 * blockSize; // about 2.1 s, after the shape has ended, while the first key is held
    const auto out = renderTone (rig, 340 * blockSize, {first, second});

    EXPECT_NEAR (gainDbAround (out, first / 2), 0.0, 0.3) << "no note, no envelope";
    const int segment = (int)(0.2 * rate); // 200 ms each
    for (const int on : {first, second})
        for (int i = 1; i < 7; ++i)
            EXPECT_NEAR (gainDbAround (out, on + i * segment), dbPerLevel * levels[i], 0.7)
                << (on == first ? "first" : "retriggered") << " note, boundary " << i;
    EXPECT_NEAR (gainDbAround (out, first + 5 * segment / 2), dbPerLevel * 0.5, 0.7)
        << "half-way from 0.25 to 0.75";
}
