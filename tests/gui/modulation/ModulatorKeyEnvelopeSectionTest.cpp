// The modulator window's keyed-envelope section, worked as a user would: each control stores its
// field, the shape mode decides which controls show and how tall the editor is (also when a paste
// or an undo changes the mode), the controls sit where the layout puts them, and what the section
// sets is what a MIDI note renders.
#include <gtest/gtest.h>

#include "gui/modulation/KeySectionWindowRig.h"
#include "gui/modulation/ModulatorWindowRules.h"
#include "support/ImageTools.h"
#include "support/MouseEvents.h"

namespace
{
using qs::gui::KeyedEnvelopeSection;
using qs::modulation::ModulationSettings;
using qs::test::KeySectionWindow;
using qs::test::pick;
using qs::test::press;
using qs::test::turn;

// The ids count from 1, since a juce::ComboBox keeps 0 for "nothing selected", while the stored
// keyEnvMode counts from 0. Picking mseg (3) therefore stores 2, and a test that reads the
// settings has to expect one less than the id.
enum Mode
{
    dahdsr = 1,
    pixel = 2,
    mseg = 3
}; // the shape choice's item ids

// Which of the four groups of controls that depend on the shape mode are on show.
struct Shown
{
    bool stages, length, segments, loop;
};

// Reads each control's own visible flag, which does not depend on the window being on screen.
// Groups of several controls go through the lambda, which also fails the test when a group is only
// partly shown.
Shown shownControls (KeyedEnvelopeSection& k)
{
    const auto all = [] (auto&& range)
    {
        // The two flags differ exactly when some controls are shown and others are not. An empty
        // range leaves any false and every true, so it fails the check too and cannot pass
        // unnoticed. EXPECT is needed here, as ASSERT cannot return from a lambda that yields a
        // value.
        bool any = false, every = true;
        for (auto* c : range)
        {
            any = any || c->isVisible();
            every = every && c->isVisible();
        }
        EXPECT_EQ (any, every) << "a group shows whole";
        return every;
    };
    std::vector<juce::Component*> segments{&k.keyEnvMsegSmoothSlider, &k.keyEnvConnectButton};
    // The knobs are held by value in an array, so their addresses are collected to give the lambda
    // the same kind of range as stageKnobs().
    for (auto& knob : k.keyEnvSegmentSliders)
        segments.push_back (&knob);
    return {all (k.stageKnobs()), k.keyEnvLengthSlider.isVisible(), all (segments),
            k.keyEnvLoopButton.isVisible()};
}

// Calls paint() straight into an image, so the picture shows the editor's present state whether or
// not a repaint was requested. Tests compare two such pictures pixel by pixel.
juce::Image renderEditor (qs::gui::qsModulatorModal& window)
{
    auto& editor = window.envelopeEditor;
    return qs::test::drawInto (editor.getWidth(), editor.getHeight(),
                               [&] (juce::Graphics& g) { editor.paint (g); });
}
} // namespace

TEST (ModulatorKeyEnvelopeSection, ShapeChoiceShowsItsControlsAndSizesTheEditor)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    struct Case
    {
        int item;
        Shown shown;
        int editorHeight;
    };
    // The stage shape comes last because a new window starts with it, so every pick is a real
    // change. The two shapes with a loop button get an editor 12 pixels taller, 92 against 80,
    // which leaves room for the loop bar.
    const Case cases[] = {
        {mseg, {false, false, true, true}, 92},
        {pixel, {false, true, false, true}, 92},
        {dahdsr, {true, false, false, false}, 80},
    };
    for (const auto& c : cases)
    {
        pick (k.keyEnvModeBox, c.item);
        EXPECT_EQ (w.stored().keyEnvMode, c.item - 1);
        const auto shown = shownControls (k);
        EXPECT_EQ (shown.stages, c.shown.stages) << c.item;
        EXPECT_EQ (shown.length, c.shown.length) << c.item;
        EXPECT_EQ (shown.segments, c.shown.segments) << c.item;
        EXPECT_EQ (shown.loop, c.shown.loop) << c.item;
        EXPECT_EQ (w->envelopeEditor.getHeight(), c.editorHeight) << c.item;
        // The list type is spelled out because the pointers have different types, and a bare
        // braced list of them would not compile. These controls have to stay visible in every
        // mode.
        for (const juce::Component* always : std::initializer_list<const juce::Component*>{
                 &k.keyEnvStrip, &k.keyEnvEnableButton, &k.keyEnvAmountSlider, &k.keyEnvModeBox,
                 &k.keyEnvCombineBox, &w->keyEnvNoteButton, &w->envelopeEditor})
            EXPECT_TRUE (always->isVisible()) << c.item;
    }
}

TEST (ModulatorKeyEnvelopeSection, EachControlStoresItsField)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    struct Case
    {
        const char* gesture;
        std::function<void()> act;
        std::function<bool (const ModulationSettings&)> stored;
    };
    // The cases share one window, so the order counts. From the "mseg" case on the segment shape
    // is active, yet the last case still turns Length, which that shape hides: a knob stores its
    // field whether it is shown or not. The Len3 case also checks that its neighbour Len2 keeps
    // 200 ms.
    const Case cases[] = {
        {"switch on", [&] { press (k.keyEnvEnableButton); },
         [] (const ModulationSettings& s) { return s.keyEnvEnabled; }},
        {"Delay 40", [&] { turn (k.keyEnvDelaySlider, 40.0); },
         [] (const ModulationSettings& s) { return s.keyEnvDelayMs == 40.0f; }},
        {"Attack 30", [&] { turn (k.keyEnvAttackSlider, 30.0); },
         [] (const ModulationSettings& s) { return s.keyEnvAttackMs == 30.0f; }},
        {"Hold 20", [&] { turn (k.keyEnvHoldSlider, 20.0); },
         [] (const ModulationSettings& s) { return s.keyEnvHoldMs == 20.0f; }},
        {"Decay 300", [&] { turn (k.keyEnvDecaySlider, 300.0); },
         [] (const ModulationSettings& s) { return s.keyEnvDecayMs == 300.0f; }},
        {"Sustain 0.4", [&] { turn (k.keyEnvSustainSlider, 0.4); },
         [] (const ModulationSettings& s) { return std::abs (s.keyEnvSustain - 0.4f) < 1e-6f; }},
        {"Release 900", [&] { turn (k.keyEnvReleaseSlider, 900.0); },
         [] (const ModulationSettings& s) { return s.keyEnvReleaseMs == 900.0f; }},
        {"Amount 0.5", [&] { turn (k.keyEnvAmountSlider, 0.5); },
         [] (const ModulationSettings& s) { return s.keyEnvAmount == 0.5f; }},
        {"combine by multiplying", [&] { pick (k.keyEnvCombineBox, 3); },
         [] (const ModulationSettings& s) { return s.keyEnvCombineMode == 2; }},
        {"mseg", [&] { pick (k.keyEnvModeBox, mseg); },
         [] (const ModulationSettings& s) { return s.keyEnvMode == 2; }},
        {"Loop on", [&] { press (k.keyEnvLoopButton); },
         [] (const ModulationSettings& s) { return s.keyEnvLoopEnabled; }},
        {"Connect off", [&] { press (k.keyEnvConnectButton); },
         [] (const ModulationSettings& s) { return !s.keyEnvMsegConnected; }},
        {"Len3 450", [&] { turn (k.keyEnvSegmentSliders[2], 450.0); },
         [] (const ModulationSettings& s)
         { return s.keyEnvMsegLength[2] == 450.0f && s.keyEnvMsegLength[1] == 200.0f; }},
        {"Smooth 0.3", [&] { turn (k.keyEnvMsegSmoothSlider, 0.3); },
         [] (const ModulationSettings& s) { return std::abs (s.keyEnvMsegSmoothing - 0.3f) < 1e-6f; }},
        {"Length 2500", [&] { turn (k.keyEnvLengthSlider, 2500.0); },
         [] (const ModulationSettings& s) { return s.keyEnvLengthMs == 2500.0f; }},
    };
    for (const auto& c : cases)
    {
        c.act();
        EXPECT_TRUE (c.stored (w.stored())) << c.gesture;
    }
    // The item's text is not ASCII, so the expected string is built with fromUTF8; the plain
    // constructor of juce::String expects ASCII.
    EXPECT_EQ (k.keyEnvCombineBox.getText(), juce::String::fromUTF8 ("\xc3\x97"));
    EXPECT_EQ (k.keyEnvDelaySlider.getTextFromValue (40.0), "40 ms");
    // The array counts from 0 and the names from 1.
    EXPECT_EQ (k.keyEnvSegmentSliders[5].getName(), "Len6");

    // What the window finds stored is what the controls show.
    ModulationSettings s;
    // Mode, times, sustain and combine choice all differ from what the gestures above left, so a
    // control that did not follow would be caught. Loop and Connect already had these states.
    s.keyEnvMode = 1;
    s.keyEnvAttackMs = 77.0f;
    s.keyEnvSustain = 0.25f;
    s.keyEnvLengthMs = 4321.0f;
    s.keyEnvMsegLength[4] = 12.0f;
    s.keyEnvLoopEnabled = true;
    s.keyEnvMsegConnected = false;
    s.keyEnvCombineMode = 4;
    // Stored past the window, with no tick before the checks, so the controls have to follow
    // within this call.
    w.manager().setSettings (w.parameterId, s);
    EXPECT_EQ (k.keyEnvModeBox.getSelectedId(), pixel);
    // The pixel shape hides the stage and segment knobs, but they have to carry the stored values
    // all the same, ready for a later change of mode.
    EXPECT_DOUBLE_EQ (k.keyEnvAttackSlider.getValue(), 77.0);
    EXPECT_DOUBLE_EQ (k.keyEnvSustainSlider.getValue(), 0.25);
    EXPECT_DOUBLE_EQ (k.keyEnvLengthSlider.getValue(), 4321.0);
    EXPECT_DOUBLE_EQ (k.keyEnvSegmentSliders[4].getValue(), 12.0);
    EXPECT_TRUE (k.keyEnvLoopButton.getToggleState());
    EXPECT_FALSE (k.keyEnvConnectButton.getToggleState());
    // Stored 4 is item 5, the same offset of one as for the shape.
    EXPECT_EQ (k.keyEnvCombineBox.getSelectedId(), 5);
    EXPECT_TRUE (w.stored().isEquivalentTo (s)) << "showing a setup stores nothing";
}

// The mode can change without the shape choice: the editor and the knobs follow at once.
TEST (ModulatorKeyEnvelopeSection, AnUndoOrAPasteOfAnotherShapeModeRelaysTheSectionAtOnce)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    pick (k.keyEnvModeBox, mseg);
    // Lets the window run for a while so that the pick ends up in the undo history. The assertion
    // below makes sure of it, since without an entry the undo button would prove nothing.
    w.ticks (12);
    ASSERT_TRUE (w.processor()->undoManager.canUndo());
    // Runs the button's handler directly. The checks follow without a tick, so the relayout has to
    // be part of the undo itself and not wait for the timer.
    w->undoButton.onClick();
    EXPECT_EQ (w.stored().keyEnvMode, 0);
    EXPECT_EQ (k.keyEnvModeBox.getSelectedId(), dahdsr);
    EXPECT_EQ (w->envelopeEditor.getHeight(), 80);
    EXPECT_TRUE (shownControls (k).stages);

    // A pixel shape copied from another parameter.
    ModulationSettings other;
    other.keyEnvMode = 1;
    // The shape is stored under outputPan, copied from there and pasted into the window's
    // parameter, so the new mode arrives without the shape choice being touched.
    w.manager().setSettings ("outputPan", other);
    w.manager().copyToClipboard ("outputPan");
    w->pasteSetup();
    EXPECT_EQ (w.stored().keyEnvMode, 1);
    EXPECT_EQ (w->envelopeEditor.getHeight(), 92);
    EXPECT_TRUE (shownControls (k).length);
    EXPECT_FALSE (shownControls (k).stages);
}

// The six segment knobs share one randomize flag: marking one marks them all, in one mask bit.
TEST (ModulatorKeyEnvelopeSection, SegmentKnobsShareOneRandomizeFlag)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    pick (k.keyEnvModeBox, mseg);
    // Marks through the id of the fourth knob; the loop below then expects the mark on all six.
    w.rig->randomizationManager.toggleRandomizable (k.keyEnvSegmentSliders[3].getParameterId());
    // The mark was made in the randomization manager. One tick gives the window the chance to
    // carry it into the stored mask, which is read next.
    w.ticks (1);
    const auto s = w.stored();
    const int bit = qs::gui::modulator::randomizeIdIndex ("MOD_KEYENV_MSEGLEN");
    // The mask stores positions and not names, so an id that moved would change the meaning of
    // masks already stored. That is why the number itself is pinned.
    ASSERT_EQ (bit, 38);
    // Bit 38 lies beyond a 32-bit int, so the 1 has to be 64 bits wide before it is shifted. The
    // mask lists what must not be randomized: a set bit matches a "randomizable" property of
    // false.
    EXPECT_NE (s.nonRandomizableMask & (std::uint64_t{1} << bit), 0u);
    w.manager().setSettings (w.parameterId, s); // reopened or echoed: the marks are shown
    for (auto& knob : k.keyEnvSegmentSliders)
        EXPECT_FALSE ((bool)knob.getProperties()["randomizable"]) << knob.getName();
    // The counter-check: the smoothing knob belongs to the same shape but has its own id, so it
    // stays unmarked.
    EXPECT_TRUE ((bool)k.keyEnvMsegSmoothSlider.getProperties()["randomizable"]);
}

// Sustain and smoothing are drawn by the editor and repaint it at once; times are not drawn.
TEST (ModulatorKeyEnvelopeSection, SustainAndSmoothingChangeThePictureTimesDoNot)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    auto before = renderEditor (*w);
    // Even a long attack must leave the picture alone. Because of that the same "before" picture
    // can serve again for the sustain check below.
    turn (k.keyEnvAttackSlider, 2000.0);
    EXPECT_EQ (qs::test::countDifferingPixels (before, renderEditor (*w)), 0)
        << "the columns are always equal";
    turn (k.keyEnvSustainSlider, 0.2);
    EXPECT_GT (qs::test::countDifferingPixels (before, renderEditor (*w)), 300);

    pick (k.keyEnvModeBox, mseg);
    // A reference to the window's working copy, so the levels written through it reach the editor
    // without a gesture.
    auto& s = w->editingCopy();
    // Seven levels bound the six segments. They alternate between 0 and 1 to give the sharpest
    // corners, since smoothing a flat shape would hardly change the picture.
    const float levels[] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    std::copy (std::begin (levels), std::end (levels), std::begin (s.keyEnvMsegLevel));
    // Taken again because mode and levels have changed since the first picture; only the smoothing
    // may account for the difference counted below.
    before = renderEditor (*w);
    turn (k.keyEnvMsegSmoothSlider, 0.8);
    EXPECT_GT (qs::test::countDifferingPixels (before, renderEditor (*w)), 100) << "the smoothing preview";
}

TEST (ModulatorKeyEnvelopeSection, InitializeFromItsStripResetsTheShapeAndKeepsModeAndSwitch)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    // Everything is moved before the reset: the switch and the mode, which should survive it, the
    // values that should go back, and finally the LFO depth, which belongs to another source.
    press (k.keyEnvEnableButton);
    pick (k.keyEnvModeBox, mseg);
    turn (k.keyEnvSegmentSliders[0], 900.0);
    turn (k.keyEnvAmountSlider, 0.3);
    press (k.keyEnvLoopButton);
    // Levels are drawn in the editor and have no knob in this section, so this one is written into
    // the working copy directly.
    w->editingCopy().keyEnvMsegLevel[3] = 0.95f;
    turn (w->lfoDepthSlider, 0.9);

    k.keyEnvStrip.initializeClicked();
    const auto s = w.stored();
    // Default-constructed settings supply the expected values, so a changed default does not break
    // these comparisons. The 200 ms read from the knob below is the exception and would have to be
    // changed along with it.
    const ModulationSettings d;
    EXPECT_EQ (s.keyEnvMsegLength[0], d.keyEnvMsegLength[0]);
    EXPECT_EQ (s.keyEnvMsegLevel[3], d.keyEnvMsegLevel[3]) << "the drawn shape too";
    EXPECT_EQ (s.keyEnvAmount, d.keyEnvAmount);
    EXPECT_FALSE (s.keyEnvLoopEnabled);
    EXPECT_EQ (s.keyEnvMode, 2);
    EXPECT_TRUE (s.keyEnvEnabled);
    EXPECT_FLOAT_EQ (s.lfoDepth, 0.9f);
    EXPECT_DOUBLE_EQ (k.keyEnvSegmentSliders[0].getValue(), 200.0);
    EXPECT_FALSE (k.keyEnvLoopButton.getToggleState());
}

TEST (ModulatorKeyEnvelopeSection, HiddenKeySectionsHideEveryControlAndShowingBringsBackTheModes)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    // With the pixel shape chosen, Length and Loop are on show when the sections are hidden, so
    // hiding has something to take away from the controls that depend on the mode.
    pick (k.keyEnvModeBox, pixel);
    w->setKeySectionsShown (false);
    // Holds the controls of all three shapes, and also the editor, the note button and the frame,
    // which are members of the window and not of the section and so could be forgotten separately.
    std::vector<const juce::Component*> all{
        &k.keyEnvStrip,         &k.keyEnvEnableButton, &k.keyEnvAmountSlider,
        &k.keyEnvModeBox,       &k.keyEnvCombineBox,   &k.keyEnvLoopButton,
        &k.keyEnvConnectButton, &k.keyEnvLengthSlider, &k.keyEnvMsegSmoothSlider,
        &w->envelopeEditor,     &w->keyEnvNoteButton,  &w->frames[3]};
    for (auto* knob : k.stageKnobs())
        all.push_back (knob);
    for (auto& knob : k.keyEnvSegmentSliders)
        all.push_back (&knob);
    for (const auto* c : all)
        EXPECT_FALSE (c->isVisible()) << c->getName();

    // A mode change while hidden shows nothing.
    w->editingCopy().keyEnvMode = 2;
    w->refreshAllControls();
    EXPECT_FALSE (k.keyEnvSegmentSliders[0].isVisible());

    // Showing has to go by the mode as it is now and not by the one in force when the sections
    // were hidden: the segment controls appear, and the pixel shape's Length stays away.
    w->setKeySectionsShown (true);
    const auto shown = shownControls (k);
    EXPECT_TRUE (shown.segments);
    EXPECT_TRUE (shown.loop);
    EXPECT_FALSE (shown.stages);
    EXPECT_FALSE (shown.length);
}

TEST (ModulatorKeyEnvelopeSection, ControlsSitInTheFrameAtScaleOneAndTwo)
{
    using Pick = juce::Component* (*)(qs::gui::qsModulatorModal&);
    // A control, the shape to pick before looking at it, and its place relative to the frame at
    // both scales. The function finds the control in whichever window is passed, as each scale
    // builds a new one.
    struct Place
    {
        const char* control;
        int item;
        Pick of;
        juce::Rectangle<int> one, two;
    };
// Two macros because the controls have two owners: the editor and the note button belong to the
// window, the rest to its section. KEY only adds the section to the path that WINDOW takes.
#define WINDOW(member)                                                                                       \
    [] (qs::gui::qsModulatorModal& m) -> juce::Component* { return &m.member; }
#define KEY(member) WINDOW (keyEnvelopeSection.member)
    // The knobs below the editor fit a step of 62.5 pixels from x = 81. Sustain, the fifth, is at
    // 81 + 4 * 62.5 = 331. Release, the sixth, comes to 393.5, which gives 393 at scale 1 but 787
    // at scale 2. Doubling the first column would therefore be wrong by a pixel, and both are
    // written out.
    const Place places[] = {
        {"enable", dahdsr, KEY (keyEnvEnableButton), {4, 5, 22, 22}, {8, 11, 44, 44}},
        {"shape", dahdsr, KEY (keyEnvModeBox), {8, 32, 96, 22}, {16, 64, 192, 44}},
        {"note", dahdsr, WINDOW (keyEnvNoteButton), {449, 32, 64, 22}, {898, 64, 128, 44}},
        {"editor", dahdsr, WINDOW (envelopeEditor), {73, 62, 384, 80}, {146, 124, 768, 160}},
        {"Amount", dahdsr, KEY (keyEnvAmountSlider), {8, 162, 60, 60}, {16, 324, 120, 120}},
        {"Delay", dahdsr, KEY (keyEnvDelaySlider), {81, 162, 60, 60}, {162, 324, 120, 120}},
        {"Sustain", dahdsr, KEY (keyEnvSustainSlider), {331, 162, 60, 60}, {662, 324, 120, 120}},
        {"Release", dahdsr, KEY (keyEnvReleaseSlider), {393, 162, 60, 60}, {787, 324, 120, 120}},
        {"combine", dahdsr, KEY (keyEnvCombineBox), {465, 200, 48, 22}, {930, 400, 96, 44}},
        {"editor with loop bar", pixel, WINDOW (envelopeEditor), {73, 62, 384, 92}, {146, 124, 768, 184}},
        {"Length", pixel, KEY (keyEnvLengthSlider), {235, 162, 60, 60}, {470, 324, 120, 120}},
        {"Loop", pixel, KEY (keyEnvLoopButton), {109, 32, 56, 22}, {218, 64, 112, 44}},
        {"Connect", mseg, KEY (keyEnvConnectButton), {170, 32, 100, 22}, {340, 64, 200, 44}},
        {"Smooth", mseg, KEY (keyEnvMsegSmoothSlider), {8, 72, 60, 60}, {16, 144, 120, 120}},
        {"Len1", mseg, KEY (keyEnvSegmentSliders[0]), {81, 162, 60, 60}, {162, 324, 120, 120}},
        {"Len4", mseg, KEY (keyEnvSegmentSliders[3]), {268, 162, 60, 60}, {537, 324, 120, 120}},
    };
#undef KEY
#undef WINDOW
    for (const float scale : {1.0f, 2.0f})
    {
        KeySectionWindow w ("outputGain", scale);
        const auto& frame = w->frames[3];
        // Moving the copy to 0, 0 leaves only the size to compare. The width agrees with the
        // table: the combine box ends at 465 + 48 = 513, 8 pixels short of 521.
        EXPECT_EQ (frame.getBounds().withPosition (0, 0),
                   scale == 1.0f ? juce::Rectangle<int> (521, 238) : juce::Rectangle<int> (1042, 476));
        for (const auto& p : places)
        {
            // The shape is picked before each measurement because it decides the editor's height
            // and which controls show. The visibility check below also catches a table row with
            // the wrong shape.
            pick (w->keyEnvelopeSection.keyEnvModeBox, p.item);
            EXPECT_EQ (KeySectionWindow::inFrame (*p.of (*w), frame), scale == 1.0f ? p.one : p.two)
                << p.control << " at scale " << scale;
            EXPECT_TRUE (p.of (*w)->isVisible()) << p.control;
        }
    }
}

// A note played through the processor: the stage knobs, the amount and the shape choice decide
// the level at each moment.
TEST (ModulatorKeyEnvelopeSection, KnobsAndShapeChoiceChangeWhatANoteRenders)
{
    constexpr double dbPerUnit = 96.0; // the input gain's range
    KeySectionWindow w ("inputGain");
    w.rig.set ("inputGain_modRate", 1.0f);
    w.rig.set ("inputGain_modDepth", 1.0f);
    auto& k = w->keyEnvelopeSection;
    // The stages give this timeline after the key: silent for 100 ms, full level until 300 ms,
    // then 50 ms down to half. Attack and release are 0, so the level jumps there and the readings
    // fall on flat stretches.
    press (k.keyEnvEnableButton);
    turn (k.keyEnvAmountSlider, 0.1);
    turn (k.keyEnvDelaySlider, 100.0);
    turn (k.keyEnvAttackSlider, 0.0);
    turn (k.keyEnvHoldSlider, 200.0);
    turn (k.keyEnvDecaySlider, 50.0);
    turn (k.keyEnvSustainSlider, 0.5);
    turn (k.keyEnvReleaseSlider, 0.0);

    // Rounds down to a block boundary, because the callback finds the note's place by comparing
    // block starts for equality.
    const auto block = [] (double t)
    { return (int)(t * qs::test::toneRate) / qs::test::toneBlock * qs::test::toneBlock; };
    const int on = block (0.2), off = block (1.0);
    // Plays the same note with whatever the knobs say at the time. The key is released half a
    // second before the end of each run, so the second call does not begin with a held note.
    const auto play = [&]
    {
        return qs::test::renderTone (w.rig, block (1.5),
                                     [&] (int start, juce::MidiBuffer& midi)
                                     {
                                         if (start == on)
                                             midi.addEvent (
                                                 juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
                                         if (start == off)
                                             midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
                                     });
    };
    // Taken from the rounded positions and not from 0.2 and 1.0, so the readings keep their
    // distance to the real start and end of the note.
    const double t0 = (double)on / qs::test::toneRate, t1 = (double)off / qs::test::toneRate;
    auto out = play();
    struct Moment
    {
        const char* stage;
        double at, level;
    };
    // Times in seconds and levels as a share of the full envelope. With an amount of 0.1, level 1
    // means 96 * 0.1 = 9.6 dB and the sustain of 0.5 means 4.8 dB. Each reading lies at least 50
    // ms from the nearest change of stage.
    const Moment dahdsrMoments[] = {{"before the note", 0.1, 0.0},
                                    {"delay", t0 + 0.05, 0.0},
                                    {"hold", t0 + 0.2, 1.0},
                                    {"sustain", t0 + 0.6, 0.5},
                                    {"after the release", t1 + 0.2, 0.0}};
    for (const auto& m : dahdsrMoments)
        EXPECT_NEAR (qs::test::gainDbAt (out, m.at), dbPerUnit * 0.1 * m.level, 0.3) << "dahdsr, " << m.stage;

    // The segment shape: 0 rising to 0.5 over Len1, then 0.5; cut at the release.
    pick (k.keyEnvModeBox, mseg);
    // With 400 ms for the first segment, the reading 0.2 s after the key falls half-way up it, at
    // level 0.25. The amount is now 0.2, so this is 96 * 0.2 * 0.25 = 4.8 dB, and 9.6 dB once the
    // segment has reached 0.5.
    turn (k.keyEnvSegmentSliders[0], 400.0);
    turn (k.keyEnvAmountSlider, 0.2);
    out = play();
    const Moment msegMoments[] = {{"half-way up the first segment", t0 + 0.2, 0.25},
                                  {"after it", t0 + 0.6, 0.5},
                                  {"released", t1 + 0.1, 0.0}};
    for (const auto& m : msegMoments)
        EXPECT_NEAR (qs::test::gainDbAt (out, m.at), dbPerUnit * 0.2 * m.level, 0.4) << "mseg, " << m.stage;
}

// Alt + right-click on the editor draws a new shape, unless the shape is marked as kept.
TEST (ModulatorKeyEnvelopeSection, AltRightClickOnTheEditorRandomisesOnlyTheShape)
{
    KeySectionWindow w;
    auto& k = w->keyEnvelopeSection;
    press (k.keyEnvEnableButton);
    pick (k.keyEnvModeBox, mseg);
    turn (k.keyEnvSegmentSliders[0], 321.0);
    auto& editor = w->envelopeEditor;
    const auto altRight = qs::test::with (qs::test::rightButton, juce::ModifierKeys::altModifier);
    // Sends the press straight to the editor, in the middle of its plot. The plain right-click
    // further down uses the same point, so only the modifier tells the two gestures apart.
    const auto click = [&]
    { editor.mouseDown (qs::test::mouseEventAt (editor, editor.plotArea().getCentre(), altRight)); };

    // A copy, as are the two snapshots further down, so later clicks cannot change what has been
    // kept for comparison.
    const auto before = w.stored();
    click();
    const auto after = w.stored();
    EXPECT_FALSE (std::equal (std::begin (before.keyEnvMsegLevel), std::end (before.keyEnvMsegLevel),
                              std::begin (after.keyEnvMsegLevel)))
        << "a new shape";
    // The length was turned to 321 ms above, so an unchanged value shows that neither a draw nor a
    // reset touched the times.
    EXPECT_EQ (after.keyEnvMsegLength[0], 321.0f) << "the times stay";
    EXPECT_TRUE (after.keyEnvEnabled);
    EXPECT_TRUE (w->isEditGroupPending());

    // A plain right-click marks the shape as kept: the next alt + right-click changes nothing.
    editor.mouseDown (qs::test::mouseEventAt (editor, editor.plotArea().getCentre(), qs::test::rightButton));
    click();
    // Compared with the shape from the first draw, not with the one before it. Levels and curves
    // are both checked, as a draw that changed only the bends would leave the levels equal.
    const auto kept = w.stored();
    EXPECT_TRUE (std::equal (std::begin (after.keyEnvMsegLevel), std::end (after.keyEnvMsegLevel),
                             std::begin (kept.keyEnvMsegLevel)));
    EXPECT_TRUE (std::equal (std::begin (after.keyEnvMsegCurve), std::end (after.keyEnvMsegCurve),
                             std::begin (kept.keyEnvMsegCurve)));
}
