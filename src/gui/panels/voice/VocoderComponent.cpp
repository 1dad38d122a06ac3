/*
 * Fills the vocoder panel with its controls and keeps its picture in step with the running effect.
 * VoicePanel joins the two tables, binds them and calls updateModeControls when Mode or Carrier
 * changes, while layoutControls places the same rows by suffix. effectTicked turns the effect's
 * state into a readout line and 32 bar values, and repaints only what differs from the stored
 * copies. paintReadouts and BandDisplay::paint draw from those copies, not from the effect.
 */
#include "gui/panels/voice/VocoderComponent.h"

#include "dsp/voice/ScaleTables.h"
#include "dsp/voice/Vocoder.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoiceReadouts.h"

namespace qs::gui
{
// The display is a member of the panel, so the panel is still under construction when this runs:
// the reference is only kept here and first used in paint.
VocoderComponent::BandDisplay::BandDisplay (VocoderComponent& owner) : panel (owner)
{
    setTooltip ("Each band's level, low to high (Vocoder mode)");
    setInterceptsMouseClicks (false, false);
}

bool VocoderComponent::BandDisplay::setLevels (const std::array<float, 32>& values, int count)
{
    bool changed = count != shownCount;
    // Each value is compared with the last one stored, not with the last tick's, so slow drift
    // still shows: from 0.50, a value of 0.506 is ignored and not stored, then 0.512 differs by
    // 0.012 and is taken.
    for (size_t i = 0; i < shown.size(); ++i)
        if (std::abs (values[i] - shown[i]) > 0.01f)
        {
            shown[i] = values[i];
            changed = true;
        }
    shownCount = count;
    if (changed)
        repaint();
    return changed;
}

void VocoderComponent::BandDisplay::paint (juce::Graphics& g)
{
    auto* laf = panel.laf;
    if (laf == nullptr)
        return;
    const float s = laf->uiScale, f = std::max (s, 1.0f);
    const auto area = getLocalBounds().toFloat();
    const float w = area.getWidth(), h = area.getHeight();
    const float radius = std::min ({laf->getCornerRadius(), w / 2.0f, h / 2.0f});
    g.setColour (laf->trackColour);
    if (radius > 0.0f)
        g.fillPath (laf->makePanelPath (area, qsCustomLookAndFeel::allCorners, radius));
    else
        g.fillRect (area);

    g.setColour (laf->fillColour);
    for (const auto& [band, bar] : voice::bandBars (w, h, s, shown.data(), shownCount))
        g.fillRect (bar);

    // Drawn after the bars so that they cannot cover it.
    g.setColour (laf->outlineColour);
    laf->drawPanelWithOutline (g, area, f);
}

VocoderComponent::VocoderComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "vocoder", "voc", "Enable/disable the vocoder", 605)
{
    addAndMakeVisible (bandDisplay);
    // The tables come from virtual functions, which reach this class's versions only once its own
    // constructor body runs, not from a base constructor.
    finishConstruction();
    withoutModulation ({&bands, &octave});
}

VocoderComponent::~VocoderComponent()
{
    // The bound sliders and boxes are members of this class and are gone before a base destructor
    // runs, so their bindings have to be released here.
    releaseBindings();
}

// A row's first string is its suffix, the second its caption; they differ for Sibilance, shown as
// "Sibilant". The suffix completes the parameter identifier and also finds the knob's place in
// layoutVocoder, so a new name has to match in both.
std::vector<ControlRow> VocoderComponent::getSliderTable()
{
    const TextBox box{60, 14};
    return {
        ControlRow::rotary (bands, "Bands", "Bands",
                            "Vocoder: how many bands the voice is split into (8-32).\nFew bands is the "
                            "classic robotic sound; 16-24 is clearest; 32 is smooth.",
                            box),
        ControlRow::rotary (release, "Release", "Release",
                            "Vocoder: the release time of each band's envelope follower (5-200 ms): how long "
                            "a band\ntakes to let go. Short follows every consonant; long smears syllables "
                            "into a pad.",
                            box),
        ControlRow::rotary (formant, "Formant", "Formant",
                            "Vocoder: formant shift - moves the carrier's bands up or down against the "
                            "voice's,\n-1 to +1 octave. Up for a smaller, younger throat; down for a bigger "
                            "one. 0 = as sung.",
                            box),
        ControlRow::rotary (unvoiced, "Unvoiced", "Unvoiced",
                            "Vocoder and Talkbox: how far the carrier turns to noise on consonants and "
                            "breaths.\nMakes words clearer; 0 keeps the synth even through an \"s\".",
                            box),
        ControlRow::rotary (sibilance, "Sibilance", "Sibilant",
                            "Vocoder and Talkbox: mixes in the voice itself, high-passed above 6 kHz, so "
                            "sibilants\n(\"s\", \"t\") stay crisp. 0 = none; 0.3-0.6 is natural.",
                            box),
        ControlRow::rotary (detune, "Detune", "Detune",
                            "Carrier: how far apart the supersaw's three saws are, in cents (0-30).\n0 is a "
                            "plain saw; 8-15 is wide and lush.",
                            box),
        ControlRow::rotary (octave, "Octave", "Octave",
                            "The octave of Note (1-6): the carrier's note, the chord's root,\nor the pitch "
                            "Robot holds. C4 is middle C.",
                            box),
        ControlRow::rotary (mix, "Mix", "Mix", "Dry/wet: 0 = the voice only, 1 = the effect only", box),
    };
}

// The selected ids of Mode and Carrier go to voice::vocoderUse, so a change to the entries of
// these two lists has to agree with the rules there.
std::vector<ControlRow> VocoderComponent::getComboTable()
{
    return {
        ControlRow::combo (
            modeBox, "Mode", {"Vocoder", "Talkbox", "Robot"},
            "Vocoder - the voice's bands played by the carrier (the classic sound)\nTalkbox - "
            "the voice's mouth shape on the carrier, smoother and more vowel-like\nRobot - the "
            "voice itself held on one pitch (Note and Octave); adds latency"),
        ControlRow::combo (
            carrierBox, "Carrier", {"Voice", "Note", "Chord", "Noise"},
            "What the voice shapes (Vocoder and Talkbox):\nVoice - a synth following the pitch "
            "you sing\nNote - a synth on Note and Octave\nChord - a chord on Note and "
            "Octave\nNoise - a whisper"),
        ControlRow::combo (noteBox, "Note", qs::dsp::getNoteChoices(),
                           "The carrier's note, the chord's root, or the note Robot holds"),
        ControlRow::combo (chordBox, "Chord", {"Major", "Minor", "Sus4", "7", "Maj7", "Min7"},
                           "The chord the Chord carrier plays on Note"),
    };
}

void VocoderComponent::updateModeControls()
{
    // A box without a selection gives id 0, so vocoderUse can be asked about 0 too. Mix and the
    // Mode box belong to no group below and stay as they are whatever is chosen.
    const auto use = voice::vocoderUse (modeBox.getSelectedId(), carrierBox.getSelectedId());
    for (auto* control : std::initializer_list<juce::Component*>{&bands, &release, &formant, &bandDisplay})
        setControlActive (*control, use.bandControls);
    for (auto* control : std::initializer_list<juce::Component*>{&carrierBox, &unvoiced, &sibilance})
        setControlActive (*control, use.carrierControls);
    setControlActive (detune, use.detune);
    setControlActive (chordBox, use.chord);
    setControlActive (noteBox, use.noteAndOctave);
    setControlActive (octave, use.noteAndOctave);
}

void VocoderComponent::layoutControls (Scaled scaled)
{
    const auto b = layoutVocoder (scaled);
    // A row whose suffix has no entry in the layout keeps its old bounds. Names must differ by
    // case: "Bands" is the knob, "bands" the display.
    for (const auto& row : binding.getRows())
        if (b.contains (row.suffix))
            row.control->setBounds (b[row.suffix]);
    bandDisplay.setBounds (b["bands"]);
    readoutArea = b["readout"];
}

void VocoderComponent::effectTicked()
{
    auto* vocoder = static_cast<qs::dsp::Vocoder*> (getEffect());
    const bool on = vocoder->enableFade.enabled.load (std::memory_order_relaxed);
    const auto text = voice::vocoderReadout (on, vocoder->voiceNote, vocoder->carrierNote);
    if (text != readoutText)
    {
        readoutText = text;
        repaint (readoutArea);
    }

    // The clamp keeps the count within the 32-entry arrays. An effect that is off counts as 0
    // bands. With 16 bands running, entries 16 to 31 are sent as 0; when it is switched off all 32
    // are, and the changed count alone forces a repaint.
    const int count = on ? std::clamp ((int)vocoder->bandCount, 0, 32) : 0;
    std::array<float, 32> values{};
    for (int i = 0; i < (int)values.size(); ++i)
        values[(size_t)i] = i < count ? voice::bandBarValue (vocoder->bandLevels[(size_t)i]) : 0.0f;
    bandDisplay.setLevels (values, count);
}

void VocoderComponent::paintReadouts (juce::Graphics& g)
{
    if (laf == nullptr)
        return;
    g.setFont (laf->getScaledFont());
    g.setColour (laf->textColour);
    drawTextMeasured (g, this, readoutText, readoutArea, juce::Justification::centredLeft, true);
}
} // namespace qs::gui
