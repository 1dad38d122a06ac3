// Writes the step-sequencer and envelope editors with drawn patterns at UI scales 1 and 2 into
// <build>/gallery/modulation, so that a reader can look.
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/modulation/AdsrEnvelopeEditor.h"
#include "gui/modulation/StepSequencerBarEditor.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"

#include <gtest/gtest.h>

#include <cmath>

using qs::gui::AdsrEnvelopeEditor;
using qs::gui::StepSequencerBarEditor;

namespace
{
// ASSERT_TRUE returns from this helper only, so a failed write marks the test as failed while the
// calling loop goes on to the next picture.
void writePng (const juce::Image& image, const juce::String& name)
{
    ASSERT_TRUE (qs::test::writeGalleryPng ("modulation", image, name + ".png")) << name;
}

// The colours the sections give their editors, from the look and feel's palette.
void themeColours (StepSequencerBarEditor& e, const qsCustomLookAndFeel& lf)
{
    // The cast to uint8 picks the withAlpha overload that takes 0 to 255; a float would be read as
    // 0 to 1. 0x47 is about 28 % opaque, 0x59 about 35 % and 0xB2 about 70 %.
    e.setColours (lf.trackColour, lf.fillColour, lf.fillColour.withAlpha ((juce::uint8)0x47),
                  lf.modulationColour, lf.textColour.withAlpha ((juce::uint8)0x59),
                  lf.randomizableColour.withAlpha ((juce::uint8)0xB2));
}

void themeColours (AdsrEnvelopeEditor& e, const qsCustomLookAndFeel& lf)
{
    // The argument order differs from the step editor's: here the text colour, at 0xE6 or about 90
    // %, comes before the modulation colour.
    e.setColours (lf.trackColour, lf.fillColour, lf.fillColour.withAlpha ((juce::uint8)0x47),
                  lf.textColour.withAlpha ((juce::uint8)0xE6), lf.modulationColour);
}

// A pattern for each mode of the step editor.
void drawStepPattern (StepSequencerBarEditor& e, int mode)
{
    // The steps, pencil cells and nodes are filled whatever the mode, so the mode chosen here
    // decides which of them shows. Smoothing and quantizing at the end depend on the mode too.
    e.setMode (mode);
    e.setNumSteps (8);
    // Labels turn the stored 0..1 into -1..1 with two decimals: 0.9 reads 0.80.
    e.setValueFormatter ([] (int, float v) { return juce::String (2.0f * v - 1.0f, 2); });
    const float levels[] = {0.9f, 0.3f, 0.65f, 0.15f, 0.8f, 0.5f, 0.35f, 1.0f};
    for (int i = 0; i < 8; ++i)
    {
        auto s = e.getStep (i);
        s.start = levels[i];
        // Each ramp ends at the level three steps further on, wrapping past the last: step 6 ends
        // at levels[1], 0.3.
        s.end = levels[(i + 3) % 8];
        // The sign alternates so that both bend directions appear in one picture.
        s.curve = i % 2 == 0 ? 0.6f : -0.6f;
        // One divided step among undivided ones shows how pieces are drawn; each piece ends where
        // the next begins, and the last returns to the first at 0.2.
        if (i == 5)
        {
            s.split = 3;
            const float pieces[] = {0.2f, 0.7f, 0.45f};
            for (int k = 0; k < 3; ++k)
            {
                s.pieceStart[k] = pieces[k];
                s.pieceEnd[k] = pieces[(k + 1) % 3];
            }
        }
        e.setStep (i, s);
    }
    // Two full sine cycles across the 128 cells, between 0.1 and 0.9.
    for (int i = 0; i < 128; ++i)
        e.setPencilValue (
            i, 0.5f + 0.4f * std::sin ((float)i / 127.0f * juce::MathConstants<float>::twoPi * 2.0f));
    // A flat run over cells 96 to 111 gives the smooth curve two hard edges.
    for (int i = 96; i < 112; ++i)
        e.setPencilValue (i, 0.9f);
    qs::modulation::CurveNode nodes[qs::modulation::maxCurveNodes];
    // Node x values rise from 0 to 1, and both ends have level 0.2 because the ends are linked
    // below.
    nodes[0] = {0.0f, 0.2f, 0.0f};
    nodes[1] = {0.25f, 0.9f, 0.7f};
    nodes[2] = {0.6f, 0.35f, -0.5f};
    nodes[3] = {1.0f, 0.2f, 0.0f};
    e.setNodes (nodes, 4, true);
    e.setPlayhead (0.3f);
    if (mode == StepSequencerBarEditor::Ramp)
        e.setSmoothing (1.5f);
    if (mode == StepSequencerBarEditor::Bar)
        e.setQuantize (true, 1, 12);
}

// Fills the fields of the three envelope modes together; keyEnvMode picks the one to draw.
void drawEnvelope (qs::modulation::ModulationSettings& s, int mode)
{
    s.keyEnvMode = mode;
    s.keyEnvAttackCurve = 0.6f;
    s.keyEnvDecayCurve = -0.4f;
    s.keyEnvReleaseCurve = 0.5f;
    s.keyEnvSustain = 0.55f;
    // One and a half sine cycles between 0.05 and 0.95, so the drawn curve starts at 0.5 and ends
    // there.
    for (int i = 0; i < 128; ++i)
        s.keyEnvPixel[i] =
            0.5f + 0.45f * std::sin ((float)i / 127.0f * juce::MathConstants<float>::pi * 3.0f);
    const float levels[] = {0.0f, 1.0f, 0.4f, 0.7f, 0.3f, 0.8f, 0.0f};
    for (int i = 0; i < 7; ++i)
        s.keyEnvMsegLevel[i] = levels[i];
    s.keyEnvMsegCurve[1] = 0.6f;
    s.keyEnvMsegCurve[4] = -0.5f;
    s.keyEnvMsegSmoothing = 0.3f;
    // Modes 1 and 2 get a loop, the same modes for which keyEnvelopeVisibility shows the loop
    // toggle.
    s.keyEnvLoopEnabled = mode != 0;
    s.keyEnvLoopStart = 0.25f;
    s.keyEnvLoopEnd = 0.7f;
}
} // namespace

TEST (PatternEditorGallery, WritesEachEditorWithADrawnPatternAtScaleOneAndTwo)
{
    const char* stepNames[] = {"step-bar", "step-ramp", "step-pencil", "step-nodes"};
    const char* envelopeNames[] = {"envelope-dahdsr", "envelope-pixel", "envelope-mseg"};
    int written = 0;
    for (const int scale : {1, 2})
    {
        // Declared outside the mode loops so that it outlives the editors that are handed its
        // address.
        qsCustomLookAndFeel lf;
        lf.uiScale = (float)scale;
        // Rebuilt for each scale, in drawing order: indices 0 to 3 are the step modes and 4 to 6
        // the envelope modes. The comparisons below rely on that order.
        std::vector<juce::Image> images;
        for (int mode = 0; mode < 4; ++mode)
        {
            StepSequencerBarEditor editor;
            editor.setCustomLookAndFeel (&lf);
            themeColours (editor, lf);
            editor.setSize (739 * scale, 125 * scale); // its place in the step-sequencer section
            drawStepPattern (editor, mode);
            const auto image = qs::test::drawInto (editor.getWidth(), editor.getHeight(),
                                                   [&] (juce::Graphics& g) { editor.paint (g); });
            writePng (image, juce::String (stepNames[mode]) + "@" + juce::String (scale) + "x");
            images.push_back (image);
            ++written;
        }
        for (int mode = 0; mode < 3; ++mode)
        {
            // Declared before the editor, which is given a pointer to it, so that the settings are
            // destroyed after the editor.
            qs::modulation::ModulationSettings s;
            drawEnvelope (s, mode);
            s.keyEnvMsegConnected = true;
            AdsrEnvelopeEditor editor;
            editor.setCustomLookAndFeel (&lf);
            themeColours (editor, lf);
            editor.settings = &s;
            editor.setSize (6 * 64 * scale, (mode == 0 ? 80 : 92) * scale);
            const auto image = qs::test::drawInto (editor.getWidth(), editor.getHeight(),
                                                   [&] (juce::Graphics& g) { editor.paint (g); });
            writePng (image, juce::String (envelopeNames[mode]) + "@" + juce::String (scale) + "x");
            images.push_back (image);
            ++written;
        }
        // Each later step mode must differ from the bar picture by more than 500 pixels; a mode
        // that was ignored would draw much the same picture again.
        for (size_t i = 1; i < 4; ++i)
            EXPECT_GT (qs::test::countDifferingPixels (images[0], images[i]), 500) << stepNames[i];
        EXPECT_GT (qs::test::countDifferingPixels (images[4], images[6]), 500);
    }
    // Two scales times four step modes plus three envelope modes make 14.
    EXPECT_EQ (written, 14);
}
