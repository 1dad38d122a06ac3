/*
 * Supplies the air effect's panel with its tables of knobs and boxes, places them, and keeps a
 * text readout of the shelf boost. Each table row ties a control to a suffix, and layoutControls
 * uses that suffix to find the control's bounds in the result of layoutAir. The readout is cached:
 * effectTicked reads the effect, stores changed text and asks for a repaint, and paintReadouts
 * draws the stored text without touching the effect.
 */
#include "gui/panels/voice/AirComponent.h"

#include "dsp/voice/Air.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRules.h"

namespace qs::gui
{
AirComponent::AirComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "air", "air", "Enable/disable air (exciter and air shelf)", 570)
{
    // Called from this body because virtual calls made in a base class constructor do not reach
    // the overrides here, and the sliders and boxes do not exist yet at that point.
    finishConstruction();
    withoutModulation ({&q, &highCut, &dynThreshold});
}

AirComponent::~AirComponent()
{
    // The bindings go while the controls still exist: members of this class are destroyed after
    // this body but before the base class destructor runs, and the rows hold pointers to them.
    releaseBindings();
}

std::vector<ControlRow> AirComponent::getSliderTable()
{
    // The two gain knobs, Harmonics and Air Gain, get the box that is 20 high; the other ten use
    // 14.
    const TextBox box{60, 14}, tall{60, 20};
    // The rows refer to this panel's own sliders, so they must not outlive it. A suffix changed
    // here has to change in layoutAir as well, or the knob gets no bounds.
    return {
        ControlRow::rotary (
            frequency, "Frequency", "Freq",
            "Exciter frequency: a high-pass at this frequency picks the band that is "
            "excited\n(700 Hz to 12 kHz). 2-5 kHz for presence on a voice, 6-10 kHz for sheen.",
            box),
        ControlRow::rotary (q, "Q", "Q",
                            "Exciter Q: the resonance of that high-pass at its corner (0.5 to 2.5).\nHigher "
                            "leans the harmonics onto the frequencies just above Frequency.",
                            box),
        ControlRow::rotary (drive, "Drive", "Drive",
                            "Exciter drive (0 to 24 dB): how hard the band drives the harmonics "
                            "generator.\nAbove -Drive dBFS the band is compressed by Density; below, the "
                            "harmonics fall with the level.",
                            box),
        ControlRow::rotary (evenOdd, "EvenOdd", "Even/Odd",
                            "Even/Odd harmonics: -1 even (2nd: warm, smooth) to +1 odd (3rd: edgy, "
                            "present).\n0 is half of each.",
                            box),
        ControlRow::rotary (
            density, "Density", "Density",
            "Exciter density (0 to 1): 0 lets the harmonics rise with the level, as an analog "
            "exciter's;\n1 keeps them a constant texture on everything louder than -Drive dBFS.",
            box),
        ControlRow::rotary (
            highCut, "HighCut", "High Cut",
            "Exciter high cut: a low-pass filter on the harmonics (8 to 20 kHz), so they add no "
            "fizz above it",
            box),
        ControlRow::rotary (
            harmonics, "Harmonics", "Harmonic",
            "Harmonics: how much of the exciter is added, in dB (-60 = off).\n-25 to -12 dB is "
            "a usual range.",
            tall),
        ControlRow::rotary (airFreq, "AirFreq", "Air Freq",
                            "Air frequency: the shelf's corner, 2 to 40 kHz.\nAbove 20 kHz the shelf is only "
                            "its lower slope: a gentle lift of the top octave.",
                            box),
        ControlRow::rotary (airGain, "AirGain", "Air Gain",
                            "Air gain: the shelf's boost, 0 to +15 dB (it only boosts)", tall),
        ControlRow::rotary (dynamics, "Dynamics", "Dynamic",
                            "Dynamic air (0 to 1): 0 is a static shelf; 1 gives less air where the top end "
                            "is\nalready loud (esses, cymbals) and the full amount where it is not",
                            box),
        ControlRow::rotary (dynThreshold, "DynThreshold", "Thresh",
                            "Dynamic air threshold (-30 to 0 dB): how loud the air band may be against the "
                            "whole\nsignal before the air is turned down (3:1). Lower turns it down sooner.",
                            box),
        ControlRow::rotary (
            deEss, "DeEss", "De-ess",
            "De-ess (0 to 1): how much less air an ess gets\n(a sound with most of its energy "
            "above 5 kHz). Needs Dynamic above 0.",
            box),
    };
}

std::vector<ControlRow> AirComponent::getComboTable()
{
    // The order of the texts is the order of the choices in the box, so inserting one in the
    // middle shifts the meaning of those after it.
    return {
        ControlRow::combo (
            listenBox, "Listen", {"Off", "Added"},
            "Listen:\nOff - the processed sound\nAdded - only what the exciter and the shelf add, "
            "to hear exactly what they do"),
        ControlRow::combo (shapeBox, "Shape", {"Tight", "Diffuse"},
                           "Air shelf shape:\nTight - 2nd order, a focused rise around the corner\nDiffuse - "
                           "1st order, wider and gentler, starting lower"),
    };
}

void AirComponent::layoutControls (Scaled scaled)
{
    const auto b = layoutAir (scaled, getWidth());
    // Sliders and boxes go through the same loop. A control whose suffix has no entry in the
    // layout keeps the bounds it had.
    for (const auto& row : binding.getRows())
        if (b.contains (row.suffix))
            row.control->setBounds (b[row.suffix]);
    // The readout and the divider are painted, not child components, so their areas are stored for
    // paintReadouts and for the partial repaint in effectTicked.
    readoutArea = b["readout"];
    divider = b["divider"];
}

void AirComponent::effectTicked()
{
    // The cast is unchecked and the pointer is used at once, so this must run only while an Air
    // effect is bound.
    auto* air = static_cast<qs::dsp::Air*> (getEffect());
    const auto text = voice::airBoostText (air->enableFade.enabled.load (std::memory_order_relaxed),
                                           air->currentShelfGainDb);
    // Comparing the finished text means that a gain change too small to alter the text costs no
    // repaint.
    if (text != readoutText)
    {
        readoutText = text;
        // Counts changes of the text, not calls to paint; several repaint requests may be merged
        // into one.
        ++readoutRepaints;
        repaint (readoutArea);
    }
}

void AirComponent::paintReadouts (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    // Before the first layout the divider is an empty rectangle and is skipped.
    if (divider.getHeight() > 0)
    {
        const auto outline = laf->outlineColour;
        // Half of the outline's own opacity: an alpha of 255 gives 127.5, which nearbyint takes to
        // the even 128 in the default rounding mode.
        g.setColour (
            outline.withAlpha ((juce::uint8)std::min (255, (int)std::nearbyint (outline.getAlpha() * 0.5f))));
        g.fillRect (divider);
    }
    g.setFont (laf->getScaledFont());
    g.setColour (laf->textColour);
    // The text is empty until the first effectTicked has stored one. Right alignment holds its end
    // in place when its length changes.
    drawTextMeasured (g, this, readoutText, readoutArea, juce::Justification::centredRight, true);
}
} // namespace qs::gui
