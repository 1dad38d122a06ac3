#include "gui/panels/voice/ThroatComponent.h"

#include "dsp/voice/Throat.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoiceReadouts.h"

namespace qs::gui
{
ThroatComponent::ThroatComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "formant", "throat", "Enable/disable the throat (formant shifter)", 205)
{
    finishConstruction();
}

ThroatComponent::~ThroatComponent()
{
    releaseBindings();
}

std::vector<ControlRow> ThroatComponent::getSliderTable()
{
    return {
        ControlRow::rotary (
            formant, "Formant", "Formant",
            "Throat length, in semitones: moves the voice's formants without moving its pitch.\nNegative = a "
            "longer, bigger throat (darker, larger); positive = a shorter, smaller one.\n+/-3 is subtle, "
            "+/-12 a different creature. The total shift is limited to about\n-9..+9 semitones (with Link, "
            "the pitch included), where the sound would smear.",
            {60, 20}),
        ControlRow::rotary (pitch, "Pitch", "Pitch",
                            "Moves the pitch by up to an octave either way, in semitones,\nkeeping the "
                            "formants where they are (unless Link is on)",
                            {60, 14}),
        ControlRow::rotary (mix, "Mix", "Mix",
                            "The shifted voice against the dry one: 0 = dry only, 1 = shifted only.\nThe dry "
                            "is delayed to line up with the shifted voice, so in between is a blend.",
                            {60, 14}),
    };
}

std::vector<ControlRow> ThroatComponent::getExtraRows()
{
    return {
        ControlRow::toggle (linkButton, "Link", "Link",
                            "Formants follow the pitch, as when a recording is sped up or slowed down\n(the "
                            "chipmunk sound). Off: Pitch keeps the throat as it is.")};
}

void ThroatComponent::layoutControls (Scaled scaled)
{
    const int tick = scaled.toggle();
    const int linkWidth = laf != nullptr ? laf->getWidthForText (linkButton.getButtonText(), tick) : tick;
    const auto b = layoutThroat (scaled, linkWidth);
    for (const auto& row : binding.getRows())
        if (b.contains (row.suffix))
            row.control->setBounds (b[row.suffix]);
    readoutArea = b["readout"];
}

void ThroatComponent::effectTicked()
{
    auto* throat = static_cast<qs::dsp::Throat*> (getEffect());
    const bool on = throat->enableFade.enabled.load (std::memory_order_relaxed);
    auto note = voice::throatNoteLine (on, throat->detectedNote);
    auto factor = voice::throatFactorLine (on, throat->displayFormantRatio);
    if (note != noteLine || factor != factorLine)
    {
        noteLine = std::move (note);
        factorLine = std::move (factor);
        repaint (readoutArea);
    }
}

void ThroatComponent::paintReadouts (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    g.setFont (laf->getScaledFont());
    g.setColour (laf->textColour);
    const auto area = readoutArea;
    const int half = std::max (area.getHeight() / 2, 0);
    const int rest = std::max (area.getHeight() - half, 0);
    drawTextMeasured (g, this, noteLine, area.withHeight (half), juce::Justification::centredLeft, true);
    drawTextMeasured (g, this, factorLine, {area.getX(), area.getY() + half, area.getWidth(), rest},
                      juce::Justification::centredLeft, true);
}
} // namespace qs::gui
