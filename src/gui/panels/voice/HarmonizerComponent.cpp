/*
 * Builds three bars for each of four voices and seven shared bars, binds them to the tree by
 * suffix and shows the notes in a readout. Attaching stores pointers to the mode and level values.
 * The timer reads the mode through them to pick the unit of the interval bars, and effectTicked
 * combines the levels with the effect's notes into the text. Two orders matter: the bars must
 * exist before the tables are built, and the unit must be set after the parameters are attached.
 */
#include "gui/panels/voice/HarmonizerComponent.h"

#include "dsp/voice/Harmonizer.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/VoicePanelLayouts.h"
#include "gui/panels/voice/VoicePanelRules.h"
#include "gui/panels/voice/VoiceReadouts.h"

namespace qs::gui
{
namespace
{
struct SharedBar
{
    const char* suffix;
    const char* name;
    const char* tooltip;
};

// Paired by index with the panel's array of shared bars, so the order here decides which bar gets
// which parameter. Both hold 7 entries and must grow together.
const SharedBar sharedBars[7] = {
    {"Correction", "Cor",
     "Pitch correction of the harmony voices, 0 to 1: how far each voice is pulled exactly onto its "
     "note.\n0 moves each voice by its interval from the pitch you sing, so it follows your vibrato "
     "and\nslides (natural); 1 locks each voice on its note (tight, in tune). 0.4-0.7 is a good middle."},
    {"Glide", "Gld",
     "How long a voice takes to move to its next note, 0-200 ms. 0 jumps; 20-60 ms sounds sung."},
    {"Humanize", "Hum",
     "Humanize: makes the voices sound like separate singers - a little detune, slow pitch drift,\nlate "
     "and loose timing (15-45 ms), scoops into some notes and level movement, all different\nper voice. "
     "Reduces the phasey sound of voices made from one source. 0.3-0.7 is natural."},
    {"Formant", "Fmt",
     "Formant variation, 0 to 1: shifts each voice's formants so it sounds like a different singer -\nvoices "
     "above you up (a smaller throat, brighter), voices below down (a bigger one, darker),\nby up to 1.5 "
     "semitones, each with its own small offset. 0 keeps your own formants on every voice."},
    {"Width", "Wid", "Stereo width of the voices: 0 puts them all in the centre, 1 at their pans, 1.5 wider"},
    {"Dry", "Dry", "Level of your own voice, 0 to 1. Never delayed."},
    {"Wet", "Wet", "Level of all the harmony voices together, 0 to 1"},
};
} // namespace

HarmonizerComponent::HarmonizerComponent (qsCustomLookAndFeel* lookAndFeelToUse)
    : VoicePanel (lookAndFeelToUse, "harmonizer", "harm", "Enable/disable harmonizer", 764)
{
    for (int k = 0; k < 4; ++k)
    {
        auto& frameOfVoice = voiceFrames[(size_t)k];
        frameOfVoice.setText ("voice " + juce::String (k + 1));
        frameOfVoice.setName ("minimal");
        // The frame is decoration only, and lets clicks pass to whatever lies beneath it.
        frameOfVoice.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (frameOfVoice);
        auto& bars = voices[(size_t)k];
        // These pointers start out null and getSliderTable dereferences them, so they have to be
        // filled before finishConstruction.
        bars.interval = std::make_unique<IntervalBar> (lookAndFeelToUse);
        bars.level = std::make_unique<VerticalBar> (lookAndFeelToUse);
        bars.pan = std::make_unique<VerticalBar> (lookAndFeelToUse);
    }
    for (auto& bar : shared)
        bar = std::make_unique<VerticalBar> (lookAndFeelToUse);
    finishConstruction();
    for (auto& bars : voices)
        withoutModulation ({bars.interval.get()});
}

// Gives the typed text straight to the unit's function once updateIntervalSuffix has set one.
// Until then the reading of VerticalBar applies.
double HarmonizerComponent::IntervalBar::getValueFromText (const juce::String& text)
{
    if (valueFromTextFunction != nullptr)
        return valueFromTextFunction (text);
    return VerticalBar::getValueFromText (text);
}

HarmonizerComponent::~HarmonizerComponent()
{
    // The bars and the mode box are still alive at this point; they are gone by the time the base
    // destructor runs.
    releaseBindings();
}

// Yields 19 rows: 4 voices with 3 bars each, then the 7 shared bars.
std::vector<ControlRow> HarmonizerComponent::getSliderTable()
{
    std::vector<ControlRow> rows;
    for (int k = 0; k < 4; ++k)
    {
        // The suffix of a voice's parameter starts with this prefix. attachToState builds the
        // level names with the same helper, so the two stay in step.
        const auto voice = qs::dsp::Harmonizer::getVoicePrefix (k);
        const auto head = "Voice " + juce::String (k + 1);
        auto& bars = voices[(size_t)k];
        rows.push_back (ControlRow::bar (
            *bars.interval, voice + "Interval", "Int",
            head +
                " interval, -24 to +24.\nScale mode: in degrees of the key's scale (+2 = the third above, +4 "
                "= the fifth,\n-3 = the fourth below, +7 = the octave), so each third is major or minor as "
                "the "
                "key wants.\nSemitones mode: a fixed interval in semitones (+7 = a fifth)."));
        rows.push_back (ControlRow::bar (*bars.level, voice + "Level", "Lvl",
                                         head + " level, 0 to 1. At 0 the voice is off and costs nothing."));
        rows.push_back (
            ControlRow::bar (*bars.pan, voice + "Pan", "Pan",
                             head + " pan, left (-1) to right (+1). Width scales every voice's pan."));
    }
    for (size_t i = 0; i < shared.size(); ++i)
        rows.push_back (
            ControlRow::bar (*shared[i], sharedBars[i].suffix, sharedBars[i].name, sharedBars[i].tooltip));
    return rows;
}

// Scale must stay first, since isScaleMode takes the value 0 for it. layoutControls calls this
// too, to count the boxes and reach their controls.
std::vector<ControlRow> HarmonizerComponent::getComboTable()
{
    return {ControlRow::combo (
        modeBox, "Mode", {"Scale", "Semitones"},
        "How the intervals count:\nScale - in degrees of the scale (diatonic harmony: thirds "
        "major or minor as the key wants)\nSemitones - fixed intervals (parallel harmony, the "
        "same shape on every note)")};
}

juce::StringArray HarmonizerComponent::attachToState (qs::dsp::EffectBase* effectToShow,
                                                      juce::AudioProcessorValueTreeState* state,
                                                      const juce::String& idPrefix)
{
    // Goes first because the lines below use the tree and prefix of the base class, and because
    // the unit's text functions must be set after the attachments.
    auto missing = VoicePanel::attachToState (effectToShow, state, idPrefix);
    // The tree owns this value, so the pointer is good only as long as the tree is. Null is
    // allowed and counts as Scale.
    modeValue = tree != nullptr ? tree->getRawParameterValue (prefix + "Mode") : nullptr;
    for (int k = 0; k < 4; ++k)
        levelValues[(size_t)k] =
            tree != nullptr
                ? tree->getRawParameterValue (prefix + qs::dsp::Harmonizer::getVoicePrefix (k) + "Level")
                : nullptr;
    // The attachments gave the interval bars the parameter's texts; the unit's replace them.
    intervalUnit = -1;
    // The -1 matches neither unit (0 or 1), so this call always does its work. Without it,
    // attaching again in an unchanged mode would return early and leave the parameter's own texts
    // on the bars.
    updateIntervalSuffix (isScaleMode());
    return missing;
}

bool HarmonizerComponent::isScaleMode() const
{
    // The value is stored as a float, so it is rounded before the test: 0.0 is Scale and 1.0 is
    // Semitones.
    return modeValue == nullptr || (int)std::nearbyint (modeValue->load()) == 0;
}

void HarmonizerComponent::updateIntervalSuffix (bool scaleMode)
{
    // The timer asks for this again and again, so an unchanged unit ends here without touching the
    // bars.
    const int wanted = scaleMode ? 0 : 1;
    if (wanted == intervalUnit)
        return;
    intervalUnit = wanted;
    const juce::String unit = scaleMode ? " deg" : " st";
    for (auto& bars : voices)
    {
        auto& bar = *bars.interval;
        // The unit is captured by value because the function outlives this call. Only the text
        // changes with the mode: a bar at 4 goes from "+4 deg" to "+4 st".
        bar.textFromValueFunction = [unit] (double value) { return voice::intervalText (value, unit); };
        bar.valueFromTextFunction = [] (const juce::String& text)
        { return (double)voice::parseInterval (text); };
        // The bar's value has not changed, so its shown text has to be renewed explicitly.
        bar.refreshValueText();
    }
}

void HarmonizerComponent::timerCallback()
{
    // The unit follows the mode from anywhere (automation, presets), effect or not.
    if (tree != nullptr)
        updateIntervalSuffix (isScaleMode());
    VoicePanel::timerCallback();
}

void HarmonizerComponent::effectTicked()
{
    // Used without a null test, so a Harmonizer must be attached whenever this is called.
    auto* harmonizer = static_cast<qs::dsp::Harmonizer*> (getEffect());
    const bool on = harmonizer->enableFade.enabled.load (std::memory_order_relaxed);
    // Levels start at 0, and a voice whose level parameter was not found stays there, the same as
    // a voice turned fully down.
    std::array<int, 4> notes{};
    std::array<float, 4> levels{};
    for (int k = 0; k < 4; ++k)
    {
        notes[(size_t)k] = harmonizer->voiceTargetNotes[(size_t)k];
        if (const auto* level = levelValues[(size_t)k])
            levels[(size_t)k] = level->load();
    }
    const auto text =
        voice::harmonizerReadout (on, harmonizer->detectedNote, harmonizer->referenceNote, notes, levels);
    // Comparing the finished text covers every input at once: a held note or a level change that
    // leaves the words alone causes no repaint.
    if (text != readoutText)
    {
        readoutText = text;
        repaint (readoutArea);
    }
}

void HarmonizerComponent::layoutControls (Scaled scaled)
{
    const int titleBar = laf != nullptr ? scaled (laf->titleBarHeight) : scaled (30.0f);
    const float fontHeight = laf != nullptr ? laf->getScaledFont().getHeight() : (float)scaled.fontHeight();
    // This fresh table gives the number of boxes and their controls. Boxes are placed by position,
    // so Mode takes "combo0", while the voice frames take "frame0" to "frame3".
    const auto combos = getComboTable();
    const auto b = layoutHarmonizer (scaled, getHeight(), titleBar, fontHeight, (int)combos.size());
    for (const auto& row : binding.getRows())
        if (b.contains (row.suffix))
            row.control->setBounds (b[row.suffix]);
    for (size_t i = 0; i < combos.size(); ++i)
        combos[i].control->setBounds (b["combo" + juce::String ((int)i)]);
    for (int k = 0; k < 4; ++k)
        voiceFrames[(size_t)k].setBounds (b["frame" + juce::String (k)]);
    readoutArea = b["readout"];
}

void HarmonizerComponent::paintReadouts (juce::Graphics& g)
{
    // The font and the text colour both come from the look and feel, so nothing is drawn without
    // it.
    if (laf == nullptr)
        return;
    g.setFont (laf->getScaledFont());
    g.setColour (laf->textColour);
    drawFittedTextMeasured (g, this, readoutText, readoutArea, juce::Justification::topLeft, 3, 1.0f);
}
} // namespace qs::gui
