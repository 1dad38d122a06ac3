// The longest texts the vocoder's, harmonizer's and formant shifter's readouts can show fit their
// areas in the panels' own font at both scales.
#include <gtest/gtest.h>

#include "gui/foundation/TextFitting.h"
#include "gui/panels/voice/HarmonizerComponent.h"
#include "gui/panels/voice/ThroatComponent.h"
#include "gui/panels/voice/VocoderComponent.h"
#include "gui/panels/voice/VoicePanelRig.h"
#include "gui/panels/voice/VoiceReadouts.h"

namespace
{
using namespace qs::gui;
using qs::test::PanelCheckRig;

// Every line of the text within the area's width, and as many lines as the area holds.
void expectFits (qsCustomLookAndFeel& laf, const juce::String& text, juce::Rectangle<int> area,
                 const char* row, float scale)
{
    // The line count comes from the text itself, so a readout with more line breaks than the area
    // has room for fails the second check even when each line is narrow enough.
    const auto lines = juce::StringArray::fromLines (text);
    const auto drawn = measureDrawnText (laf.getScaledFont(), nullptr, text, area, lines.size());
    EXPECT_LE (drawn.width, (float)area.getWidth() + 0.5f) << row << " at scale " << scale << ": " << text;
    EXPECT_GE (drawn.maxLines, lines.size()) << row << " at scale " << scale << ": " << text;
}
} // namespace

TEST (VoiceReadouts, TheLongestReadoutsFitAtBothScales)
{
    PanelCheckRig rig;
    const std::array<int, 4> highest{116, 116, 116, 116}; // G#8 on every voice
    const std::array<float, 4> sounding{1.0f, 1.0f, 1.0f, 1.0f};
    // Font and area must belong to the same scale: the text is measured with this look-and-feel's
    // scaled font against the area of a panel built at that scale.
    for (const float scale : {1.0f, 2.0f})
    {
        auto& laf = rig.lookAndFeel (scale);
        {
            auto panel = rig.build (*findPanelRow ("vocoder"), scale);
            // The cast is to a reference, so a row that builds another panel type throws
            // std::bad_cast here instead of yielding a null pointer.
            const auto area = dynamic_cast<VocoderComponent&> (*panel).getReadoutArea();
            expectFits (laf, voice::vocoderReadout (true, 116.0f, -1.0f), area, "vocoder", scale);
            expectFits (laf, voice::vocoderReadout (true, 116.0f, 116.0f), area, "vocoder", scale);
            PanelCheckRig::destroy (panel);
        }
        {
            auto panel = rig.build (*findPanelRow ("harmonizer"), scale);
            const auto area = dynamic_cast<HarmonizerComponent&> (*panel).getReadoutArea();
            expectFits (laf, voice::harmonizerReadout (true, 115.5f, 116, highest, sounding), area,
                        "harmonizer", scale);
            PanelCheckRig::destroy (panel);
        }
        {
            auto panel = rig.build (*findPanelRow ("formantShifter"), scale);
            auto area = dynamic_cast<ThroatComponent&> (*panel).getReadoutArea();
            // The note line and the factor line are each measured against half the area's height.
            // Integer division rounds down, so an odd height makes the check slightly stricter: 45
            // leaves 22 for one line.
            area.setHeight (area.getHeight() / 2);
            expectFits (laf, voice::throatNoteLine (true, 116.5f), area, "formantShifter", scale);
            expectFits (laf, voice::throatFactorLine (true, 1.7f), area, "formantShifter", scale);
            PanelCheckRig::destroy (panel);
        }
    }
}
