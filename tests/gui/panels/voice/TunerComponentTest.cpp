// The tuner display: smoothing, colours and status words, which controls show, the callbacks, and
// readings of a real processor drawn as texts.
#include <gtest/gtest.h>

#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/voice/TunerComponent.h"
#include "processor/ProcessorTestRig.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"
#include "support/SignalTools.h"

#include <cmath>

namespace
{
using qs::gui::TunerComponent;

// A tuner display with its look and feel, callbacks that record what they are given, and the last
// render.
struct Shown
{
    explicit Shown (float scale = 1.0f)
    {
        // The scale goes in before the tuner is built on this look and feel; the size is 600 x 400
        // times the scale.
        laf.uiScale = scale;
        tuner = std::make_unique<TunerComponent> (&laf);
        tuner->setLookAndFeel (&laf);
        tuner->setSize ((int)(600 * scale), (int)(400 * scale));
        tuner->onModeChanged = [this] (bool poly) { modes.push_back (poly); };
        tuner->onTuningChanged = [this] (const qs::dsp::TunerSettings& t) { tunings.push_back (t); };
    }
    // Detaches the look and feel while both objects live. laf is declared before tuner, so it is
    // also destroyed after it.
    ~Shown() { tuner->setLookAndFeel (nullptr); }

    // Every text the component draws in one render.
    juce::StringArray texts()
    {
        juce::StringArray seen;
        // The observer hears text drawing only while in scope, so the list is from this one
        // render. The picture stays in image for the gallery.
        qs::gui::ScopedDrawnTextObserver observer ([&] (const qs::gui::DrawnText& t) { seen.add (t.text); });
        image = qs::test::renderComponent (*tuner);
        return seen;
    }

    qsCustomLookAndFeel laf;
    std::unique_ptr<TunerComponent> tuner;
    std::vector<bool> modes;
    std::vector<qs::dsp::TunerSettings> tunings;
    juce::Image image;
};

// Cents and frequency are set apart: 440 Hz stays whatever the cents, so a test can vary the
// deviation alone.
qs::dsp::TunerReading monoReading (float cents, bool valid = true)
{
    qs::dsp::TunerReading r;
    r.noteName = "A";
    r.octave = 4;
    r.cents = cents;
    r.frequency = 440.0f;
    r.valid = valid;
    return r;
}
} // namespace

TEST (TunerDisplay, NoteNamesColoursAndStatusWords)
{
    const std::pair<int, const char*> names[] = {{40, "E2"}, {16, "E0"}, {76, "E5"}, {58, "A#3"}, {69, "A4"}};
    for (const auto& [note, name] : names)
        EXPECT_EQ (TunerComponent::noteName (note), name);

    const juce::Colour fill (0xFFE76942);
    struct Case
    {
        float cents;
        juce::uint32 colour;
        const char* status;
    };
    // The limits belong to the outer band: 4.99 is in tune while 5 is already sharp and takes the
    // caller's fill colour, and 15 is already too sharp.
    const Case cases[] = {{4.99f, 0xFF7FDE00, "IN TUNE"},   {5.0f, fill.getARGB(), "SHARP"},
                          {15.0f, 0xFFFF5050, "TOO SHARP"}, {-5.0f, fill.getARGB(), "FLAT"},
                          {-20.0f, 0xFFFF5050, "TOO FLAT"}, {0.0f, 0xFF7FDE00, "IN TUNE"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (TunerComponent::deviationColour (c.cents, fill).getARGB(), c.colour) << c.cents;
        EXPECT_EQ (TunerComponent::statusText (c.cents), c.status) << c.cents;
    }
    EXPECT_EQ (TunerComponent::centsText (0.0f, true), "0.0 cents");
    EXPECT_EQ (TunerComponent::centsText (3.2f, true), "+3.2 cents");
    EXPECT_EQ (TunerComponent::centsText (-7.26f, false), "-7.3");
    // Rounds to zero, so the minus sign goes too.
    EXPECT_EQ (TunerComponent::centsText (-0.02f, true), "0.0 cents");
}

TEST (TunerDisplay, SmoothingAndTheInvalidReset)
{
    Shown s;
    s.tuner->setMonoReading (monoReading (10.0f));
    // A tick covers 30% of the distance left, starting from 0: 0.3 x 10 = 3, then 3 + 0.3 x 7 =
    // 5.1, then 5.1 + 0.3 x 4.9 = 6.57.
    const float expected[] = {3.0f, 5.1f, 6.57f};
    for (const float e : expected)
    {
        s.tuner->timerCallback();
        EXPECT_NEAR (s.tuner->getDisplayedMonoReading().cents, e, 1e-4f);
    }
    EXPECT_TRUE (s.texts().contains ("+6.6 cents"));
    // Only the valid flag differs from the reading before, so the prompt and the missing frequency
    // come from it alone.
    s.tuner->setMonoReading (monoReading (10.0f, false));
    s.tuner->timerCallback();
    auto texts = s.texts();
    EXPECT_TRUE (texts.contains ("Play a note..."));
    EXPECT_FALSE (texts.contains ("440.0 Hz"));
    s.tuner->setMonoReading (monoReading (10.0f));
    s.tuner->timerCallback();
    // The invalid reading cleared the smoothing: it starts from 0 again and gives 3.0, where going
    // on from 6.57 would give 7.6.
    EXPECT_NEAR (s.tuner->getDisplayedMonoReading().cents, 3.0f, 1e-4f);
    // Beyond 50 cents the text keeps the value.
    s.tuner->setMonoReading (monoReading (80.0f));
    for (int i = 0; i < 40; ++i)
        s.tuner->timerCallback();
    EXPECT_TRUE (s.texts().contains ("+80.0 cents"));
}

TEST (TunerDisplay, ControlsShowByModeAndTuningAndCallBackOncePerUserEdit)
{
    Shown s;
    auto& t = *s.tuner;
    EXPECT_FALSE (t.tuningBox.isVisible() || t.capoBox.isVisible() || t.stringCountBox.isVisible());

    // The owner's calls never call back.
    t.setPolyMode (true);
    qs::dsp::TunerSettings stored;
    stored.tuning = 16; // "Bass: Standard (EADG)"
    stored.capo = 2;
    t.setTuning (stored);
    EXPECT_TRUE (s.modes.empty() && s.tunings.empty());
    EXPECT_TRUE (t.tuningBox.isVisible() && t.capoBox.isVisible());
    // Box ids are the stored value plus one, as an id of 0 means no selection in JUCE: tuning 16
    // is id 17, capo 2 is id 3.
    EXPECT_EQ (t.tuningBox.getSelectedId(), 17);
    EXPECT_EQ (t.tuningBox.getText(), "Bass: Standard (EADG)");
    EXPECT_EQ (t.capoBox.getSelectedId(), 3);
    auto texts = s.texts();
    // Capo 2 raises the open strings E1, A1, D2 and G2 by two semitones.
    for (const auto* name : {"F#1", "B1", "E2", "A2"})
        EXPECT_TRUE (texts.contains (name)) << name;
    EXPECT_TRUE (texts.contains ("Strum all the strings..."));

    // Custom: the hint goes, the string count and as many note boxes as strings show.
    const int custom = 20;
    EXPECT_EQ (t.tuningBox.getNumItems(), 21);
    EXPECT_EQ (t.tuningBox.getItemText (0), "Guitar: Standard (EADGBE)");
    EXPECT_EQ (t.tuningBox.getItemText (19), "6-string bass (BEADGC)");
    t.tuningBox.setSelectedId (custom + 1, juce::sendNotificationSync);
    ASSERT_EQ (s.tunings.size(), 1u);
    EXPECT_EQ (s.tunings.back().tuning, custom);
    EXPECT_EQ (t.tuningBox.getItemText (custom), "Custom");
    EXPECT_TRUE (t.stringCountBox.isVisible());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (t.noteBoxes[(size_t)i].isVisible(), i < 6) << i;
    EXPECT_FALSE (s.texts().contains ("Strum all the strings..."));
    // Here the id is the string count itself, not an index plus one.
    t.stringCountBox.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (s.tunings.size(), 2u);
    EXPECT_TRUE (t.noteBoxes[7].isVisible());
    // A note box uses the MIDI note as its id, so 38, which is D2, is stored as it is.
    t.noteBoxes[0].setSelectedId (38, juce::sendNotificationSync);
    EXPECT_EQ (s.tunings.back().customNotes[0], 38);
    EXPECT_EQ (s.tunings.size(), 3u);

    // A six-string reading against eight strings draws eight undetected columns.
    qs::dsp::PolyTunerReading six;
    six.stringCount = 6;
    six.anyDetected = 1;
    for (auto& string : six.strings)
        string = {40, 1, 3.0f};
    t.setPolyReadings (six);
    t.timerCallback();
    texts = s.texts();
    EXPECT_TRUE (texts.contains ("D2"));
    // The text +0.9 would be the first 30% step towards the reading's 3 cents; its absence shows
    // that the mismatched reading is not drawn.
    EXPECT_FALSE (texts.contains ("+0.9"));

    // Mode buttons: the one already on calls nothing, the other calls once.
    t.polyButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_TRUE (s.modes.empty());
    t.monoButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    ASSERT_EQ (s.modes.size(), 1u);
    EXPECT_FALSE (s.modes[0]);
    EXPECT_FALSE (t.isPolyMode());
    // Mono hides the custom controls too, though the tuning last picked is Custom with eight
    // strings.
    EXPECT_FALSE (t.tuningBox.isVisible() || t.stringCountBox.isVisible() || t.noteBoxes[0].isVisible());
    t.polyButton.triggerClick();
    qs::test::pumpMessagesFor (5);
    EXPECT_EQ (s.modes, std::vector<bool> ({false, true}));
}

TEST (TunerDisplay, ProcessorReadingsShowAsTexts)
{
    qs::test::ProcessorRig rig;
    rig->setTunerEnabled (true);
    rig.render (qs::test::makeSine (440.0, 48000.0, 24000, 0.5f), 512);
    rig->analyseTuner();
    rig->analyseTuner();
    for (const float scale : {1.0f, 2.0f})
    {
        Shown s (scale);
        s.tuner->setMonoReading (rig->getTuner().getReading());
        // The ticks let the smoothing settle from 0; what is left of the distance is 0.7^20, under
        // 0.1%.
        for (int i = 0; i < 20; ++i)
            s.tuner->timerCallback();
        const auto texts = s.texts();
        EXPECT_TRUE (texts.contains ("A4")) << texts.joinIntoString ("|");
        EXPECT_TRUE (texts.contains ("IN TUNE"));
        EXPECT_LT (std::abs (s.tuner->getDisplayedMonoReading().cents), 1.0f);
        // texts() above made the render that image holds, so it has to come first.
        qs::test::writeGalleryPng ("panels", s.image,
                                   juce::String ("tuner-mono-a4@") + juce::String ((int)scale) + "x.png");
    }

    rig->setTunerPolyphonic (true);
    const int notes[] = {40, 45, 50, 55, 59, 64};
    const float offsets[] = {5, -5, 10, 0, -10, 3};
    std::vector<float> chord (48000, 0.0f);
    for (int string = 0; string < 6; ++string)
    {
        // Offsets are in hundredths of a semitone: string 1 is A2 (45) at -5 cents, 440 x
        // 2^(-24.05 / 12), about 109.68 Hz.
        const auto f = 440.0 * std::pow (2.0, (notes[string] - 69 + offsets[string] / 100.0) / 12.0);
        // Six tones of 0.1 add up to 0.6 at most, so the chord stays below full scale.
        const auto tone = qs::test::makeSine (f, 48000.0, 48000, 0.1f);
        for (size_t i = 0; i < chord.size(); ++i)
            chord[i] += tone[i];
    }
    rig.render (chord, 512);
    rig->analyseTuner();
    for (const float scale : {1.0f, 2.0f})
    {
        // A new display for each scale, so the smoothing starts afresh and takes nothing from the
        // other pass.
        Shown s (scale);
        s.tuner->setPolyMode (true);
        s.tuner->setPolyReadings (rig->getTuner().getPolyReading());
        for (int i = 0; i < 30; ++i)
            s.tuner->timerCallback();
        const auto texts = s.texts();
        for (int string = 0; string < 6; ++string)
        {
            EXPECT_TRUE (texts.contains (TunerComponent::noteName (notes[string]))) << string;
            EXPECT_NEAR (s.tuner->getSmoothedStringCents (string), offsets[string], 2.0f) << string;
        }
        EXPECT_FALSE (texts.contains ("Strum all the strings..."));
        qs::test::writeGalleryPng ("panels", s.image,
                                   juce::String ("tuner-poly@") + juce::String ((int)scale) + "x.png");
    }
}
