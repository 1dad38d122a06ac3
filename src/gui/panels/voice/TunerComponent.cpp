#include "gui/panels/voice/TunerComponent.h"

#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

#include <cmath>

namespace qs::gui
{
namespace
{
constexpr juce::uint32 inTuneGreen = 0xFF7FDE00, farOffRed = 0xFFFF5050;

juce::Colour towardsWhite (juce::Colour c, float keep)
{
    const auto channel = [keep] (juce::uint8 v)
    { return (juce::uint8) (255.0f - (255.0f - (float)v) * keep); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}
} // namespace

TunerComponent::TunerComponent (qsCustomLookAndFeel* lookAndFeelToUse) : laf (lookAndFeelToUse)
{
    monoButton.setTooltip ("Mono: one note at a time, any instrument and any tuning");
    polyButton.setTooltip (
        "Poly: strum all the strings and each one's tuning shows at once,\nagainst the tuning "
        "chosen beside it");
    for (auto* button : {&monoButton, &polyButton})
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
        addAndMakeVisible (*button);
    }
    monoButton.onClick = [this]
    {
        if (monoButton.getToggleState() && polyMode)
        {
            setPolyMode (false);
            if (onModeChanged)
                onModeChanged (false);
        }
    };
    polyButton.onClick = [this]
    {
        if (polyButton.getToggleState() && !polyMode)
        {
            setPolyMode (true);
            if (onModeChanged)
                onModeChanged (true);
        }
    };

    const auto& table = qs::dsp::getTuningTable();
    for (int i = 0; i < (int)table.size(); ++i)
        tuningBox.addItem (table[(size_t)i].name, i + 1);
    tuningBox.addSeparator();
    tuningBox.addItem ("Custom", (int)table.size() + 1);
    tuningBox.setName ("tuning");
    tuningBox.setTooltip ("The tuning the strum is checked against");
    tuningBox.onChange = [this]
    {
        tuning.tuning = tuningBox.getSelectedId() - 1;
        userEditedTuning();
    };

    capoBox.addItem ("no capo", 1);
    for (int capo = 1; capo <= 12; ++capo)
        capoBox.addItem ("capo " + juce::String (capo), capo + 1);
    capoBox.setName ("capo");
    capoBox.setTooltip ("A capo: every string that many semitones up");
    capoBox.onChange = [this]
    {
        tuning.capo = capoBox.getSelectedId() - 1;
        userEditedTuning();
    };

    for (int count = 4; count <= 8; ++count)
        stringCountBox.addItem (juce::String (count) + " strings", count);
    stringCountBox.setTooltip ("How many strings the custom tuning has");
    stringCountBox.onChange = [this]
    {
        tuning.customStringCount = stringCountBox.getSelectedId();
        userEditedTuning();
    };

    for (size_t i = 0; i < noteBoxes.size(); ++i)
    {
        auto& box = noteBoxes[i];
        for (int note = 16; note <= 76; ++note)
            box.addItem (noteName (note), note);
        box.setTooltip ("This string's note, low string on the left");
        box.onChange = [this, i]
        {
            tuning.customNotes[i] = noteBoxes[i].getSelectedId();
            userEditedTuning();
        };
    }
    for (auto* box : {&tuningBox, &capoBox, &stringCountBox})
        addChildComponent (*box);
    for (auto& box : noteBoxes)
        addChildComponent (box);

    monoButton.setToggleState (true, juce::dontSendNotification);
    polyButton.setToggleState (false, juce::dontSendNotification);
    refreshControls();
    repaint();
    start (33, false);
}

TunerComponent::~TunerComponent()
{
    stopTimer();
}

void TunerComponent::attachToState (juce::AudioProcessorValueTreeState* tree)
{
    if (tree != nullptr)
        binding.bind (*tree, {});
}

float TunerComponent::scale() const
{
    return laf != nullptr ? laf->uiScale : 1.0f;
}

juce::String TunerComponent::noteName (int midiNote)
{
    static const std::array<juce::String, 12> names{"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};
    const int octave = (midiNote >= 0 ? midiNote / 12 : -((-midiNote + 11) / 12)) - 1;
    return names[(size_t)(((midiNote % 12) + 12) % 12)] + juce::String (octave);
}

juce::Colour TunerComponent::deviationColour (float cents, juce::Colour fillColour)
{
    const float a = std::abs (cents);
    if (a < 5.0f)
        return juce::Colour (inTuneGreen);
    if (a < 15.0f)
        return fillColour;
    return juce::Colour (farOffRed);
}

juce::String TunerComponent::statusText (float cents)
{
    const float a = std::abs (cents);
    if (a < 5.0f)
        return "IN TUNE";
    if (cents > 0.0f)
        return a >= 15.0f ? "TOO SHARP" : "SHARP";
    return a >= 15.0f ? "TOO FLAT" : "FLAT";
}

juce::String TunerComponent::centsText (float cents, bool withUnit)
{
    // Signed as shown: a value that rounds to zero reads "0.0", never "-0.0" or "+0.0".
    const float shown = std::round (cents * 10.0f) / 10.0f;
    const auto number = shown == 0.0f ? juce::String ("0.0") : juce::String (shown, 1);
    return (shown > 0.0f ? "+" : "") + number + (withUnit ? " cents" : "");
}

void TunerComponent::setTuning (const qs::dsp::TunerSettings& newTuning)
{
    tuning = newTuning;
    refreshControls();
    repaint();
}

void TunerComponent::setPolyMode (bool poly)
{
    polyMode = poly;
    monoButton.setToggleState (!poly, juce::dontSendNotification);
    polyButton.setToggleState (poly, juce::dontSendNotification);
    refreshControls();
    repaint();
}

void TunerComponent::resetReadings()
{
    polyReading = {};
    smoothedStrings.fill (0.0f);
    refreshControls();
    repaint();
    if (onTuningChanged)
        onTuningChanged (tuning);
}

void TunerComponent::userEditedTuning()
{
    resetReadings();
}

void TunerComponent::refreshControls()
{
    tuningBox.setSelectedId (tuning.tuning + 1, juce::dontSendNotification);
    capoBox.setSelectedId (tuning.capo + 1, juce::dontSendNotification);
    stringCountBox.setSelectedId (tuning.customStringCount, juce::dontSendNotification);
    for (size_t i = 0; i < noteBoxes.size(); ++i)
        noteBoxes[i].setSelectedId (tuning.customNotes[i], juce::dontSendNotification);
    tuningBox.setVisible (polyMode);
    capoBox.setVisible (polyMode);
    const bool custom = polyMode && tuning.tuning >= (int)qs::dsp::getTuningTable().size();
    stringCountBox.setVisible (custom);
    for (int i = 0; i < (int)noteBoxes.size(); ++i)
        noteBoxes[(size_t)i].setVisible (custom && tuning.customStringCount > i);
}

void TunerComponent::timerCallback()
{
    if (incomingMono.valid)
    {
        smoothedMono = 0.7f * smoothedMono + 0.3f * incomingMono.cents;
        displayedMono = incomingMono;
        displayedMono.cents = smoothedMono;
    }
    else
    {
        displayedMono = incomingMono;
        smoothedMono = 0.0f;
    }
    for (size_t i = 0; i < smoothedStrings.size(); ++i)
        smoothedStrings[i] = polyReading.strings[i].detected != 0
                                 ? 0.7f * smoothedStrings[i] + 0.3f * polyReading.strings[i].cents
                                 : 0.0f;
    repaint();
}

juce::Colour TunerComponent::mutedColour() const
{
    return towardsWhite (laf != nullptr ? laf->trackColour : juce::Colour (0xFF222222), 0.6666667f);
}

void TunerComponent::fillPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) const
{
    area.setWidth (std::max (0.0f, area.getWidth()));
    area.setHeight (std::max (0.0f, area.getHeight()));
    g.setColour (colour);
    const float radius =
        laf != nullptr ? std::min ({laf->getCornerRadius(), area.getWidth() / 2.0f, area.getHeight() / 2.0f})
                       : 0.0f;
    if (radius > 0.0f && laf != nullptr)
        g.fillPath (laf->makePanelPath (area, qsCustomLookAndFeel::allCorners, radius));
    else
        g.fillRect (area);
}

void TunerComponent::drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                               float height, juce::Colour colour, float kerning)
{
    auto font = laf != nullptr ? laf->getFontWithHeight (height) : juce::Font (height);
    if (kerning != 0.0f)
        font.setExtraKerningFactor (kerning);
    g.setFont (font);
    g.setColour (colour);
    drawTextMeasured (g, this, text, area.toNearestInt(), juce::Justification::centred, true);
}

void TunerComponent::paint (juce::Graphics& g)
{
    if (polyMode)
        paintPolyPage (g);
    else
        paintMonoPage (g);
}

void TunerComponent::paintMonoPage (juce::Graphics& g)
{
    const float s = scale();
    const auto px = [s] (float v) { return (float)(int)(v * s); };
    const auto outline = laf != nullptr ? laf->outlineColour : juce::Colours::black;
    const auto track = laf != nullptr ? laf->trackColour : juce::Colours::darkgrey;
    const auto background = laf != nullptr ? laf->backgroundColour : juce::Colours::grey;
    const auto fill = laf != nullptr ? laf->fillColour : juce::Colours::orange;
    fillPanel (g, getLocalBounds().toFloat(), outline);

    auto inner = getLocalBounds().toFloat().reduced (px (20.0f));
    inner.setWidth (std::max (0.0f, inner.getWidth()));
    inner.setHeight (std::max (0.0f, inner.getHeight()));
    const float x = inner.getX() + px (10.0f), w = std::max (0.0f, inner.getWidth() - 2.0f * px (10.0f));
    float y = inner.getY(), left = inner.getHeight();
    const auto row = [&] (float gap, float height)
    {
        gap = std::min (left, gap);
        y += gap;
        left -= gap;
        const float h = std::min (left, height);
        juce::Rectangle<float> r (x, y, w, h);
        y += h;
        left -= h;
        return r;
    };
    const bool valid = displayedMono.valid;
    const float c = displayedMono.cents;
    const auto colour = deviationColour (c, fill);

    const auto noteBox = row (0.0f, px (110.0f));
    fillPanel (g, noteBox, track);
    if (valid)
        drawText (g, displayedMono.noteName + juce::String (displayedMono.octave), noteBox, px (72.0f),
                  background, 0.1f);
    else
        drawText (g, "Play a note...", noteBox, px (24.0f), mutedColour());

    const auto frequencyRow = row (px (10.0f), px (32.0f));
    fillPanel (g, frequencyRow, track.withAlpha ((juce::uint8)0x99));
    if (valid)
        drawText (g, juce::String (displayedMono.frequency, 1) + " Hz", frequencyRow, px (16.0f),
                  mutedColour());

    const auto meterRow = row (px (12.0f), px (80.0f));
    const auto meter = meterRow.withTrimmedTop (px (5.0f)).withTrimmedBottom (px (5.0f));
    fillPanel (g, meter, track);
    const float centre = meter.getX() + meter.getWidth() / 2.0f;
    g.setColour (background.withAlpha ((juce::uint8)0x4C));
    g.drawLine (centre, meter.getY() + px (8.0f), centre, meter.getBottom() - px (8.0f),
                std::max (1.5f * s, 1.0f));
    g.setColour (background.withAlpha ((juce::uint8)0x33));
    for (const float tick : {-25.0f, 25.0f})
    {
        const float tx = centre + (meter.getWidth() / 2.0f) * 0.85f * (tick / 50.0f);
        g.drawLine (tx, meter.getY() + px (12.0f), tx, meter.getBottom() - px (12.0f), std::max (s, 1.0f));
    }
    if (valid)
        paintCentsMarker (g, meter, c);

    const auto centsRow = row (px (10.0f), px (50.0f));
    fillPanel (g, centsRow, track.withAlpha ((juce::uint8)0xB2));
    if (valid)
        drawText (g, centsText (c, true), centsRow, px (28.0f), colour);

    const auto pill = row (px (10.0f), px (30.0f));
    if (valid)
    {
        fillPanel (g, pill, colour.withAlpha ((juce::uint8)0x33));
        drawText (g, statusText (c), pill, px (14.0f), colour);
    }
}

void TunerComponent::paintCentsMarker (juce::Graphics& g, juce::Rectangle<float> meter, float cents)
{
    const float s = scale();
    const auto px = [s] (float v) { return (float)(int)(v * s); };
    const auto k = deviationColour (cents, laf != nullptr ? laf->fillColour : juce::Colours::orange);
    const float x = meter.getX() + (float)((int)meter.getWidth() / 2) +
                    meter.getWidth() * 0.5f * 0.85f * juce::jlimit (-50.0f, 50.0f, cents) / 50.0f;
    const float top = meter.getY() + px (10.0f), length = meter.getHeight() - px (20.0f);
    fillPanel (g, {x - px (2.0f) - px (2.0f), top - px (2.0f), px (4.0f) + px (4.0f), length + px (4.0f)},
               k.withAlpha ((juce::uint8)0x4C));
    fillPanel (g, {x - px (2.0f), top, px (4.0f), length}, k);
    const float knob = px (8.0f), dot = std::max (0.0f, px (8.0f) - 2.0f * 2.5f * s);
    g.setColour (towardsWhite (k, 0.7692308f));
    g.fillEllipse (x - knob / 2.0f, top - knob / 2.0f, knob, knob);
    g.setColour (
        (laf != nullptr ? laf->backgroundColour : juce::Colours::grey).withAlpha ((juce::uint8)0x99));
    g.fillEllipse (x - dot / 2.0f, top - dot / 2.0f, dot, dot);
}

void TunerComponent::paintPolyPage (juce::Graphics& g)
{
    const float s = scale();
    const auto px = [s] (float v) { return (int)(v * s); };
    const auto outline = laf != nullptr ? laf->outlineColour : juce::Colours::black;
    const auto track = laf != nullptr ? laf->trackColour : juce::Colours::darkgrey;
    const auto background = laf != nullptr ? laf->backgroundColour : juce::Colours::grey;
    const auto fill = laf != nullptr ? laf->fillColour : juce::Colours::orange;
    fillPanel (g, getLocalBounds().toFloat(), outline);

    auto inner = getLocalBounds().reduced (px (20.0f));
    // The columns end above the mode buttons and the tuning boxes.
    inner.setBottom (std::min (inner.getBottom(), monoButton.getY() - px (4.0f)));
    const int x1 = inner.getX(), y1 = inner.getY(), w1 = std::max (0, inner.getWidth()),
              h1 = std::max (0, inner.getHeight());
    int left = h1 - std::min (h1, px (16.0f));
    const int hh = std::min (left, px (30.0f));
    left -= hh;
    const bool custom = tuning.tuning >= (int)qs::dsp::getTuningTable().size();
    if (polyReading.anyDetected == 0 && !custom)
        drawText (g, "Strum all the strings...", juce::Rectangle<int> (x1, y1, w1, hh).toFloat(),
                  (float)px (18.0f), mutedColour());

    const auto notes = qs::dsp::getTuningNotes (tuning);
    const int n = (int)notes.size();
    if (n == 0)
        return;
    const int gap = std::min (left, px (10.0f));
    left -= gap;
    const int t = y1 + hh + gap;
    const int lh = std::min (left, px (22.0f));
    const int centsY = y1 + h1 - lh;
    left -= lh;
    const int ch = std::min (left, px (30.0f));
    const int nameY = t + left - ch;

    const int g10 = px (10.0f);
    const int cw = (w1 - (n - 1) * g10) / n;
    const bool fromReading = polyReading.stringCount == n;
    for (int i = 0; i < n; ++i)
    {
        const int cx = x1 + i * (cw + g10);
        juce::Rectangle<int> bar (cx + px (8.0f), t + px (4.0f), std::max (0, cw - px (16.0f)),
                                  std::max (0, left - px (8.0f) - ch));
        fillPanel (g, bar.toFloat(), track);
        const int centreY = bar.getY() + bar.getHeight() / 2;
        g.setColour (background.withAlpha ((juce::uint8)0x4C));
        g.drawLine ((float)bar.getX(), (float)centreY, (float)bar.getRight(), (float)centreY,
                    std::max (1.5f * s, 1.0f));

        const bool detected = fromReading && polyReading.strings[(size_t)i].detected != 0;
        const int note = fromReading ? polyReading.strings[(size_t)i].note : notes[(size_t)i];
        const float c = smoothedStrings[(size_t)i];
        if (detected)
        {
            const float markerY =
                (float)centreY - (bar.getHeight() / 2.0f) * 0.9f * juce::jlimit (-50.0f, 50.0f, c) / 50.0f;
            const float height = std::max (std::abs (markerY - (float)centreY), (float)px (4.0f));
            float top = std::min (markerY, (float)centreY);
            if (std::abs (c) < 1.0f)
                top -= height / 2.0f;
            fillPanel (g,
                       {(float)(bar.getX() + px (4.0f)), top,
                        (float)std::max (0, bar.getWidth() - 2 * px (4.0f)), height},
                       deviationColour (c, fill));
        }
        drawText (g, noteName (note), juce::Rectangle<int> (cx, nameY, cw, ch).toFloat(),
                  (float)(n < 7 ? px (22.0f) : px (18.0f)), detected ? background : mutedColour());
        if (detected)
            drawText (g, centsText (c, false), juce::Rectangle<int> (cx, centsY, cw, lh).toFloat(),
                      (float)px (14.0f), deviationColour (c, fill));
    }
}

void TunerComponent::resized()
{
    const float s = scale();
    const auto px = [s] (float v) { return (int)(v * s); };
    const int h = px (22.0f);
    int buttonWidth = h;
    if (laf != nullptr)
    {
        const int mono = (int)std::ceil (laf->getScaledFont().getStringWidthFloat ("mono")) + 2 * px (4.0f) +
                         2 * px (2.0f);
        buttonWidth = std::max ({h, mono, laf->getWidthForTextPadded ("poly", h)});
    }
    const int y0 = getHeight() - px (8.0f) - h;
    monoButton.setBounds (px (20.0f), y0, buttonWidth, h);
    polyButton.setBounds (monoButton.getRight() + px (2.0f), y0, buttonWidth, h);
    const int comboY = y0 + (h - px (22.0f)) / 2;
    tuningBox.setBounds (polyButton.getRight() + px (15.0f), comboY, px (250.0f), px (22.0f));
    capoBox.setBounds (tuningBox.getRight() + px (5.0f), comboY, px (80.0f), px (22.0f));
    const int topY = px (20.0f) + (px (30.0f) - px (22.0f)) / 2;
    stringCountBox.setBounds (px (20.0f), topY, px (85.0f), px (22.0f));
    int x = stringCountBox.getRight() + px (8.0f);
    for (auto& box : noteBoxes)
    {
        box.setBounds (x, topY, px (52.0f), px (22.0f));
        x += px (52.0f) + px (4.0f);
    }
}
} // namespace qs::gui
