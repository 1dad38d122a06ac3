// Writes one PNG per control kind and state at UI scales 1 and 2, with square and rounded corners,
// into <build>/gallery, so that a reader can look at the controls, and checks that every state looks
// different from the normal one.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "gui/foundation/BarSlider.h"
#include "gui/foundation/HpLpControl.h"
#include "gui/foundation/LevelMeter.h"
#include "gui/foundation/Overlays.h"
#include "gui/foundation/SvgIconButton.h"
#include "gui/foundation/TempoSyncControl.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsComponentFader.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsFormulaEditor.h"
#include "gui/foundation/qsGradientButton.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/foundation/qsRandomizeScopeSelector.h"
#include "gui/foundation/qsTextButton.h"
#include "gui/panels/framework/EffectPresetStrip.h"
#include "gui/panels/framework/ReorderDropIndicator.h"
#include "gui/panels/framework/RoutingOverlay.h"
#include "gui/panels/framework/qsAdvancedPanel.h"
#include "support/GalleryFiles.h"
#include "support/ImageTools.h"
#include "support/MessageLoop.h"

#include <functional>
#include <map>

namespace
{
// Not every control can be modulated, so some kinds use the last state for another second look,
// such as toggled on or switched off. The normal state is what the others are compared with.
enum class State
{
    normal,
    hover,
    disabled,
    modulated
};

// The text becomes part of the file name. The switch has no default, so a compiler can warn when a
// new state is missing here; the final return only serves values outside the enum.
const char* stateName (State state)
{
    switch (state)
    {
    case State::normal:
        return "normal";
    case State::hover:
        return "hover";
    case State::disabled:
        return "disabled";
    case State::modulated:
        return "modulated";
    }
    return "";
}

// Hosts one control on the desktop, so that hovering is real: the pointer is moved over it.
class Stage
{
public:
    // The look and feel is set on the window, and controls added to it inherit it. The window's
    // place on the screen leaves room for parking the pointer: 20 pixels above and left of it is
    // still (40, 40).
    explicit Stage (qsCustomLookAndFeel& l) : laf (l)
    {
        window.setLookAndFeel (&laf);
        window.setOpaque (true);
        window.setBounds (60, 60, 10, 10);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    // Takes the look and feel off the window before it is destroyed. The look and feel belongs to
    // the caller and must outlive the stage.
    ~Stage()
    {
        window.removeAllChildren();
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    // Takes one picture: sets the scale, sizes the window around the control, brings it into the
    // state and paints both into an image. The control stays the caller's and is detached again
    // before the return, so the next one finds an empty window. The modulated state is not handled
    // here, as the kind's maker has already set it up.
    juce::Image shoot (juce::Component& control, int width, int height, float scale, State state)
    {
        // The scale must be in place before the control is sized, because layouts such as that of
        // the advanced panel read it while they run.
        laf.uiScale = scale;
        laf.invalidateFonts();
        const int w = juce::roundToInt (width * scale), h = juce::roundToInt (height * scale);
        // The margin grows with the scale. A 100 x 90 control at scale 2 becomes 200 x 180 with a
        // margin of 12, in a window of 224 x 204.
        const int margin = juce::roundToInt (6 * scale);
        window.setSize (w + 2 * margin, h + 2 * margin);
        window.addAndMakeVisible (control);
        control.sendLookAndFeelChange(); // as when the editor installs its look and feel on the tree
        control.setBounds (margin, margin, w, h);
        control.setEnabled (state != State::disabled);
        // For the other states the pointer is moved away explicitly, so that a picture does not
        // depend on where it happened to be.
        hoverOver (state == State::hover ? &control : nullptr);
        // The factor of 1 keeps the pixels as they were laid out, since the scale is already part
        // of the bounds. The margin is in the picture too.
        auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        // The pointer leaves while the control is still in the window, so the control is told
        // about it before it is detached.
        hoverOver (nullptr);
        window.removeChildComponent (&control);
        return image;
    }

    juce::Component window;

private:
    // A loaded machine (a whole suite in parallel on one display server) can take seconds.
    static constexpr int pointerWaitMs = qs::test::hangCeilingMs;

    // Moves the pointer there and feeds the window's peer the move, as the windowing system would;
    // hover tests read the pointer's real position too.
    void hoverOver (juce::Component* target)
    {
        // Without a peer there is nothing to send the event to. The assertion ends only this
        // method, and it can be used here because the method returns void.
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // Aims at the middle of the target in window coordinates, or at a point outside the window
        // when there is no target.
        const auto local = target != nullptr
                               ? window.getLocalArea (target, target->getLocalBounds()).getCentre().toFloat()
                               : juce::Point<float> (-20.0f, -20.0f);
        const auto screen = window.localPointToGlobal (local);
        // Moves the real pointer of the display, so two stages sharing a display would disturb
        // each other.
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (screen);
        // The move may take effect later, so wait until the reported position is close. Two pixels
        // are allowed because the position is read back as whole numbers.
        qs::test::pumpMessagesUntil (
            [&] { return juce::Desktop::getMousePosition().toFloat().getDistanceFrom (screen) < 2.0f; },
            pointerWaitMs);
        // The window is the top-level component, so its local coordinates are also those its peer
        // expects. No buttons are pressed, which makes this a plain move.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        // The true includes children: the middle of a composite control may belong to one of its
        // parts, and that counts as being over the control.
        const bool arrived = qs::test::pumpMessagesUntil (
            [&] { return target == nullptr ? !window.isMouseOver (true) : target->isMouseOver (true); },
            pointerWaitMs);
        EXPECT_TRUE (arrived) << "the pointer did not reach the control";
    }

    qsCustomLookAndFeel& laf;
};

// One row of the gallery. The size is given for scale 1, and the name becomes the start of the
// file name. The states must include the normal one, as the test looks up that picture for every
// comparison. The maker is called anew for each picture, so no state leaks from one to the next.
struct Kind
{
    const char* name;
    int width, height;
    std::vector<State> states;
    // Makes the control for a state (the stage sets enablement and hover).
    std::function<std::unique_ptr<juce::Component> (State)> make;
};

// Passes the state to the drawing code through component properties, so plain JUCE controls can
// carry it too. The positions are normalised to 0 to 1: the modulated value 0.8 lies within the
// reach from 0.3 to 0.95. They are set only in the modulated state and are absent otherwise.
void markModulated (juce::Component& c, State state)
{
    auto& p = c.getProperties();
    p.set ("randomizationSupported", true);
    p.set ("modulationSupported", true);
    p.set ("randomizable", state == State::modulated);
    p.set ("modRandomizable", state == State::modulated);
    if (state == State::modulated)
    {
        p.set ("hasModulation", true);
        p.set ("modulationModulatedNorm", 0.8);
        p.set ("modulationReachLowNorm", 0.3);
        p.set ("modulationReachHighNorm", 0.95);
    }
}

// Builds a slider with the same range, value and suffix for every style, so that the pictures
// differ by style and state alone. The value 6 of 10 lies at 0.6, away from the modulated position
// of 0.8, and the two marks stay apart.
std::unique_ptr<juce::Slider> makeSlider (juce::Slider::SliderStyle style, const juce::String& name,
                                          State state)
{
    auto slider = std::make_unique<juce::Slider> (style, juce::Slider::TextBoxBelow);
    slider->setName (name);
    slider->setRange (0.0, 10.0, 0.01);
    slider->setTextValueSuffix (" dB");
    slider->setValue (6.0, juce::dontSendNotification);
    // The lower and upper values exist only in the styles with several thumbs, and JUCE does not
    // allow setting them in the others.
    if (slider->isTwoValue())
    {
        slider->setMinValue (2.5, juce::dontSendNotification);
        slider->setMaxValue (7.5, juce::dontSendNotification);
    }
    markModulated (*slider, state);
    return slider;
}

// Draws through a look-and-feel operation that has no component of its own.
class Painter : public juce::Component
{
public:
    explicit Painter (std::function<void (juce::Graphics&, juce::Component&)> p) : paintWith (std::move (p))
    {
    }
    // The function must not be empty, since calling an empty std::function throws.
    void paint (juce::Graphics& g) override { paintWith (g, *this); }

private:
    std::function<void (juce::Graphics&, juce::Component&)> paintWith;
};

// Children owned by one component, laid out by a function of its size.
class Holder : public juce::Component
{
public:
    // Adds the child to this component and takes over its ownership. The reference returned stays
    // valid when the vector grows, because only the pointers move. The order of the calls decides
    // both the index in the list and the stacking: later children lie on top.
    template <typename T> T& own (std::unique_ptr<T> child)
    {
        auto& ref = *child;
        addAndMakeVisible (ref);
        owned.push_back (std::move (child));
        return ref;
    }
    // Runs when the stage sizes the holder, which is after the maker has returned. The layout may
    // be missing, as it is while the children are being added.
    void resized() override
    {
        if (layout)
            layout (*this);
    }
    std::function<void (Holder&)> layout;
    // Destroyed before the juce::Component base, so the children can still detach themselves from
    // their parent.
    std::vector<std::unique_ptr<juce::Component>> owned;
};

// The icon is compiled into the program. Its size is passed along, so the data need not end in a
// zero.
juce::String iconSvg()
{
    return juce::String::fromUTF8 (BinaryData::LinkIcon_svg, BinaryData::LinkIcon_svgSize);
}

// Bars use the common marks, but with the modulated position at 0.7 instead of 0.8. The common
// call comes first, because the later value replaces the earlier one.
void markBarModulated (juce::Component& c, State state)
{
    markModulated (c, state);
    if (state == State::modulated)
        c.getProperties().set ("modulationModulatedNorm", 0.7);
}

// Adds the program's own panel controls. Some makers keep a reference to the look and feel and run
// long after this function has returned, so the look and feel must outlive the list.
void addPanelControlKinds (std::vector<Kind>& kinds, qsCustomLookAndFeel& laf)
{
    using S = State;
    const std::vector<S> all{S::normal, S::hover, S::disabled, S::modulated};
    kinds.push_back ({"randomizable-dial", 100, 90, all,
                      [] (S s)
                      {
                          auto slider = std::make_unique<qsRandomizableSlider>();
                          slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
                          slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
                          slider->setName ("Drive");
                          slider->setRange (0.0, 10.0, 0.01);
                          slider->setValue (4.0, juce::dontSendNotification);
                          slider->updateProperties();
                          // The marks are set after updateProperties(), so that they have the last
                          // word on the properties both may write.
                          markModulated (*slider, s);
                          return slider;
                      }});
    kinds.push_back ({"vertical-bar",
                      40,
                      140,
                      {S::normal, S::hover, S::modulated},
                      [&laf] (S s)
                      {
                          auto bar = std::make_unique<qs::gui::VerticalBar> (&laf);
                          bar->setName ("Gain");
                          bar->setRange (-12.0, 12.0, 0.1);
                          bar->setTextValueSuffix (" dB");
                          // In a range from -12 to 12 the value 6 lies at 18 / 24 = 0.75, close to
                          // the modulated position of 0.7 but not on it.
                          bar->setValue (6.0, juce::dontSendNotification);
                          markBarModulated (*bar, s);
                          return bar;
                      }});
    kinds.push_back ({"bar-horizontal-two-strips",
                      200,
                      36,
                      {S::normal, S::hover, S::modulated},
                      [&laf] (S s)
                      {
                          auto bar = std::make_unique<qs::gui::BarSlider> (&laf);
                          bar->vertical = 0;
                          bar->labelMode = 2;
                          bar->setName ("Mix");
                          bar->setRange (0.0, 100.0, 1.0);
                          bar->setTextValueSuffix (" %");
                          bar->setValue (35.0, juce::dontSendNotification);
                          markBarModulated (*bar, s);
                          return bar;
                      }});
    kinds.push_back ({"bar-text-inside",
                      44,
                      140,
                      {S::normal, S::hover, S::modulated},
                      [&laf] (S s)
                      {
                          auto bar = std::make_unique<qs::gui::VerticalBar> (&laf);
                          bar->labelMode = 4;
                          bar->setName ("Q");
                          bar->setRange (0.1, 10.0, 0.01);
                          bar->setValue (0.7, juce::dontSendNotification);
                          markBarModulated (*bar, s);
                          return bar;
                      }});
    kinds.push_back ({"two-value-dial", 100, 90, all,
                      [] (S s)
                      {
                          auto dial = std::make_unique<qs::gui::TwoValueRotarySlider>();
                          dial->setName ("Delay");
                          dial->suffix = " ms";
                          dial->setRange (0.0, 20.0, 0.0, 1.0);
                          // The middle value is switched on before it is set below. The three
                          // values 4, 9 and 14 are in ascending order.
                          dial->enableMid();
                          dial->setLowAndHighValues (4.0, 14.0, 0);
                          dial->setMidValue (9.0, 0);
                          dial->getProperties().set ("randomizable", s == S::modulated);
                          dial->getProperties().set ("modRandomizable", s == S::modulated);
                          // Only the high value shows modulation here. At 14 of 20 it lies at 0.7,
                          // between the last two numbers passed, 0.55 and 0.95. The flags above
                          // are set directly because markModulated describes a control with a
                          // single value.
                          if (s == S::modulated)
                              dial->setModulationDisplay (qs::gui::TwoValueRotarySlider::ValuePart::high,
                                                          true, 0.9f, 0.55f, 0.95f);
                          return dial;
                      }});
    kinds.push_back ({"two-value-linked",
                      100,
                      90,
                      {S::normal, S::disabled},
                      [] (S)
                      {
                          auto dial = std::make_unique<qs::gui::TwoValueRotarySlider>();
                          dial->setName ("Capture");
                          dial->setRange (-100.0, 100.0, 0.0, 1.0);
                          // The dial is linked before it gets its values, so they are set under
                          // the rules of a linked dial.
                          dial->setLinked (0.0, 50.0);
                          dial->setLowAndHighValues (-80.0, 70.0, 0);
                          dial->setMidValue (20.0, 0);
                          return dial;
                      }});
    kinds.push_back ({"hp-lp-bars",
                      148,
                      90,
                      {S::normal},
                      [&laf] (S)
                      {
                          auto control = std::make_unique<qs::HpLpControl> (&laf, 1);
                          // The middle section is switched on before its value is set. The knob
                          // variant below leaves it out, so the two kinds also show the control
                          // with and without it.
                          control->enableMidSection();
                          control->filterDial.setRange (20.0, 20000.0, 0.0, 0.3);
                          control->filterDial.setLowAndHighValues (80.0, 12000.0, 0);
                          control->filterDial.setMidValue (1200.0, 0);
                          control->getQSlider().setRange (0.1, 10.0);
                          control->getQSlider().setValue (0.7, juce::dontSendNotification);
                          return control;
                      }});
    kinds.push_back ({"hp-lp-knobs",
                      158,
                      90,
                      {S::normal},
                      [&laf] (S)
                      {
                          auto control = std::make_unique<qs::HpLpControl> (&laf, 0);
                          control->filterDial.setRange (20.0, 20000.0, 0.0, 0.3);
                          control->filterDial.setLowAndHighValues (200.0, 8000.0, 0);
                          control->getQSlider().setRange (0.1, 10.0);
                          return control;
                      }});
    kinds.push_back ({"tempo-sync",
                      130,
                      60,
                      {S::normal},
                      [&laf] (S)
                      {
                          auto control = std::make_unique<qs::TempoSyncControl> (&laf, 0);
                          // Both knobs get a range and a value, so whichever of them the control
                          // shows has something to draw.
                          for (auto* knob : {&control->leftSlider, &control->rightSlider})
                          {
                              knob->setRange (0.01, 20.0);
                              knob->setValue (2.5, juce::dontSendNotification);
                          }
                          return control;
                      }});
    kinds.push_back ({"randomizable-combo-box",
                      140,
                      28,
                      {S::normal, S::disabled, S::modulated},
                      [] (S s)
                      {
                          auto box = std::make_unique<qsRandomizableComboBox>();
                          box->addItemList ({"Sine", "Triangle", "Square"}, 1);
                          // The item ids count from 1, so 3 selects "Square".
                          box->setSelectedId (3, juce::dontSendNotification);
                          box->getProperties().set ("randomizable", s == S::modulated);
                          return box;
                      }});
    kinds.push_back ({"icon-text-button",
                      40,
                      40,
                      {S::normal, S::hover},
                      [] (S)
                      {
                          auto button = std::make_unique<qsTextButton>();
                          button->setIcon (iconSvg());
                          button->iconScale = 0.6f;
                          return button;
                      }});
    kinds.push_back ({"scrolling-text-button",
                      110,
                      30,
                      {S::normal, S::disabled},
                      [] (S)
                      {
                          auto button = std::make_unique<qsTextButton> ("Warm vocal with long tail");
                          button->scrollingTextEnabled = true;
                          return button;
                      }});
    kinds.push_back ({"file-label",
                      160,
                      28,
                      {S::normal, S::hover, S::modulated},
                      [&laf] (S s)
                      {
                          auto button = std::make_unique<qsFileLabelButton>();
                          button->setButtonText ("Small room.wav");
                          // This button takes its colours by id, so they are copied from the look
                          // and feel when it is made.
                          button->setColour (qsFileLabelButton::bodyColourId, laf.trackColour);
                          button->setColour (qsFileLabelButton::textColourId, laf.buttonTextColour);
                          if (s == S::modulated)
                              button->setRandomizable (true);
                          return button;
                      }});
    kinds.push_back ({"gradient-button",
                      120,
                      26,
                      {S::normal, S::hover},
                      [&laf] (S)
                      {
                          auto button = std::make_unique<qsGradientButton> ("rnd");
                          button->lookAndFeel = &laf;
                          return button;
                      }});
    kinds.push_back ({"randomization-button", 30, 26, {S::normal, S::hover}, [] (S) {
                          return std::make_unique<qsRandomizationButton> ("r");
                      }});
    kinds.push_back ({"svg-icon-button",
                      20,
                      20,
                      {S::normal, S::hover, S::modulated},
                      [] (S s)
                      {
                          auto button = std::make_unique<qs::gui::SvgIconButton> ("link");
                          button->setSvg (iconSvg());
                          // The modulated picture is the toggled one here: the button has no
                          // modulation, but it must look different when it is on.
                          button->setToggleState (s == S::modulated, juce::dontSendNotification);
                          return button;
                      }});
    kinds.push_back ({"formula-editor",
                      200,
                      60,
                      {S::normal},
                      [] (S)
                      {
                          auto editor = std::make_unique<qsFormulaEditor>();
                          // The line break lets the picture show how the editor draws a formula of
                          // two lines.
                          editor->setText ("sin(2 * pi * t)\n  * 0.5", false);
                          return editor;
                      }});
    kinds.push_back ({"modal-overlay",
                      240,
                      140,
                      {S::normal},
                      [] (S)
                      {
                          auto holder = std::make_unique<Holder>();
                          auto& content = holder->own (std::make_unique<juce::TextButton> ("Tuner"));
                          auto overlay = qsModalOverlay::create();
                          overlay->setContent (&content, 120, 60);
                          // Kept because the owning pointer is moved into the holder on the next
                          // line. The overlay itself stays where it is, so the layout can go on
                          // using this address.
                          auto* raw = overlay.get();
                          holder->own (std::move (overlay));
                          // The overlay takes its bounds from its parent when shown, so it is
                          // shown from the layout, once the holder has its size.
                          holder->layout = [raw] (Holder& h)
                          {
                              raw->show (&h);
                              // A fade-in begins fully transparent. Ending it here puts the
                              // finished overlay in the picture instead of some moment of the
                              // fade.
                              raw->getFader().finish();
                          };
                          return holder;
                      }});
    kinds.push_back (
        {"spotlight",
         240,
         140,
         {S::normal},
         [&laf] (S)
         {
             auto holder = std::make_unique<Holder>();
             auto& a = holder->own (std::make_unique<juce::TextButton> ("Advanced"));
             auto& b = holder->own (std::make_unique<juce::TextButton> ("Close"));
             // Added last, so that it lies over both buttons. Only the second button is
             // highlighted, and the first shows the veil.
             auto& spot = holder->own (std::make_unique<qs::qsSpotlightOverlay> (&laf));
             spot.setLitComponents ({&b});
             // The bounds are fractions of the holder, so they follow the scale by themselves. At
             // 240 x 140 the buttons are 80 x 35, at (24, 35) and (120, 70).
             holder->layout = [&a, &b, &spot] (Holder& h)
             {
                 a.setBounds (h.getWidth() / 10, h.getHeight() / 4, h.getWidth() / 3, h.getHeight() / 4);
                 b.setBounds (h.getWidth() / 2, h.getHeight() / 2, h.getWidth() / 3, h.getHeight() / 4);
                 spot.setBounds (h.getLocalBounds());
             };
             return holder;
         }});
}

void addRandomizationKinds (std::vector<Kind>& kinds, qsCustomLookAndFeel& laf)
{
    using S = State;
    // The scope is also the index into the names, so the order of the names has to match the
    // meaning of 0, 1 and 2.
    for (const int scope : {0, 1, 2})
    {
        static const char* names[] = {"randomization-strip-values", "randomization-strip-both",
                                      "randomization-strip-modulation"};
        // The maker copies the scope, because it runs after the loop variable is gone. The look
        // and feel is captured by reference and has to stay alive.
        kinds.push_back ({names[scope],
                          120,
                          22,
                          {S::normal, S::hover},
                          [&laf, scope] (S)
                          {
                              auto strip = std::make_unique<qs::qsRandomizationControlStrip>();
                              strip->setCustomLookAndFeel (&laf);
                              strip->setScope (scope);
                              return strip;
                          }});
    }
    kinds.push_back ({"scope-selector",
                      22,
                      22,
                      {S::normal, S::modulated},
                      [&laf] (S s)
                      {
                          auto selector = std::make_unique<qs::qsRandomizeScopeSelector>();
                          selector->setCustomLookAndFeel (&laf);
                          // The modulated picture stands for scope 1, as the selector has no
                          // modulation of its own.
                          selector->setScope (s == S::modulated ? 1 : 0, false);
                          return selector;
                      }});
}

// An advanced panel of two knobs and a switch, as the floating panels are built.
class GalleryAdvancedPanel : public qs::qsAdvancedPanel
{
public:
    // Registers its controls with the base class, which refers to them by reference although this
    // class owns them. The different knob values, 25 and 60, make the two easy to tell apart in
    // the picture.
    explicit GalleryAdvancedPanel (qsCustomLookAndFeel* laf) : qs::qsAdvancedPanel (laf, "wah/advanced")
    {
        for (auto* knob : {&attack, &release})
        {
            knob->setRange (0.0, 100.0, 0.1);
            knob->setValue (knob == &attack ? 25.0 : 60.0, juce::dontSendNotification);
        }
        addSlider (attack, "Attack", "Attack");
        addSlider (release, "Release", "Release");
        sync.setButtonText ("Sync");
        addButton (sync, "Sync");
        applyTextBoxStyle();
    }
    // The controls are members of this class and are already gone when the base destructor runs,
    // so the bindings have to be released here.
    ~GalleryAdvancedPanel() override { releaseBindings(); }
    // Left empty because the stage decides the size.
    void updateSize() override {}
    // Multiplies fixed positions by the scale and cuts off fractions. At scale 2 the first knob
    // gets (20, 60, 180, 200). The lowest control ends at 136 + 22 = 158, within the height of 166
    // that the gallery asks for.
    void resized() override
    {
        const float s = lookAndFeel->uiScale;
        const auto cell = [s] (float v) { return (int)(v * s); };
        attack.setBounds (cell (10), cell (30), cell (90), cell (100));
        release.setBounds (cell (110), cell (30), cell (90), cell (100));
        sync.setBounds (cell (10), cell (136), cell (100), cell (22));
    }
    qsRandomizableSlider attack, release;
    qsRandomizableButton sync;
};

void addPanelFrameworkKinds (std::vector<Kind>& kinds, qsCustomLookAndFeel& laf)
{
    using S = State;
    kinds.push_back ({"preset-strip",
                      246,
                      30,
                      {S::normal, S::hover, S::modulated},
                      [&laf] (S s)
                      {
                          // The strip is given an effect and a scope, as it would have in a panel,
                          // before the paste state is chosen.
                          auto strip = std::make_unique<qs::gui::EffectPresetStrip> (&laf);
                          strip->setEffectName ("wah");
                          strip->setScope (1);
                          strip->setPasteEnabled (s != S::modulated); // "modulated": nothing to paste
                          return strip;
                      }});
    // The "modulated" shot is the effect switched off: the panel shows its veil.
    kinds.push_back ({"advanced-panel",
                      210,
                      166,
                      {S::normal, S::modulated},
                      [&laf] (S s)
                      {
                          auto panel = std::make_unique<GalleryAdvancedPanel> (&laf);
                          panel->setConnectionHighlighted (s == S::modulated);
                          return panel;
                      }});
}

// Panels of a page with the drop marker between two of them, or the signal path drawn over them.
void addReorderKinds (std::vector<Kind>& kinds, qsCustomLookAndFeel& laf)
{
    using S = State;
    // The overlay keeps a pointer to these settings and is made after this function has returned,
    // so they are static.
    static const qs::gui::RoutingOverlaySettings overlaySettings;
    // Panels must be added before anything else, since the layouts expect them at the first
    // indices of the holder's list.
    auto addPanels = [] (Holder& h, int n)
    {
        for (int i = 0; i < n; ++i)
            h.own (std::make_unique<juce::GroupComponent> ("panel", "Panel " + juce::String (i + 1)));
    };
    // Two rows of 60 x 50 panels (at scale 1) with gaps of 10; rows of `perRow`.
    auto panelBounds = [] (Holder& h, int n, int perRow)
    {
        // The scale is read back from the height, 130 at scale 1. Panel 3 with three to a row
        // starts the second row at (20, 70); at a height of 260 everything doubles, which gives
        // (40, 140, 120, 100).
        const float s = (float)h.getHeight() / 130.0f;
        std::vector<juce::Rectangle<int>> bounds;
        for (int i = 0; i < n; ++i)
            bounds.push_back (juce::Rectangle<int> (20 + (i % perRow) * 70, 10 + (i / perRow) * 60, 60, 50) *
                              s);
        return bounds;
    };
    kinds.push_back ({"drop-indicator",
                      240,
                      130,
                      {S::normal},
                      [&laf, addPanels, panelBounds] (S)
                      {
                          auto h = std::make_unique<Holder>();
                          addPanels (*h, 4);
                          auto& marker = h->own (std::make_unique<qs::gui::ReorderDropIndicator>());
                          marker.colour = laf.fillColour;
                          // Captures the marker by reference, which holds because the holder owns
                          // both the marker and this function. The panel arithmetic is copied, as
                          // the original is a local of this function.
                          h->layout = [&laf, &marker, panelBounds] (Holder& holder)
                          {
                              const auto bounds = panelBounds (holder, 4, 3);
                              // There are four bounds but five children, so the loop places the
                              // panels and leaves out the marker at index 4.
                              for (size_t i = 0; i < bounds.size(); ++i)
                                  holder.owned[i]->setBounds (bounds[i]);
                              // Must come before the bounds are computed, because they are derived
                              // from the marker's metrics. It is done on every layout, as the
                              // metrics come from the look and feel, whose scale changes between
                              // pictures.
                              qs::gui::applySectionMetrics (marker, laf);
                              // When there is no place for a marker between the two panels, it
                              // gets an empty rectangle and nothing is seen of it.
                              marker.setBounds (
                                  qs::gui::dropIndicatorBounds (bounds[0], bounds[1], marker.metrics())
                                      .value_or (juce::Rectangle<int>()));
                          };
                          return h;
                      }});
    kinds.push_back ({"routing-overlay",
                      240,
                      130,
                      {S::normal, S::modulated},
                      [&laf, addPanels, panelBounds] (S s)
                      {
                          auto h = std::make_unique<Holder>();
                          addPanels (*h, 4);
                          auto& overlay = h->own (std::make_unique<qs::gui::RoutingOverlay> (laf));
                          overlay.settings = &overlaySettings;
                          // A plain pointer is enough: the overlay that uses it belongs to this
                          // holder and cannot outlive it.
                          auto* holder = h.get();
                          // The bounds are computed on each call rather than stored, because the
                          // holder has no size yet when the overlay is made.
                          overlay.setNodeProvider ([holder, panelBounds]
                                                   { return panelBounds (*holder, 4, 3); });
                          // Only the modulated picture gets levels. They are far apart, from -60
                          // to 0, so that their effect on the drawing can be seen.
                          if (s == S::modulated)
                              overlay.setLevelProvider (
                                  [] {
                                      return std::vector<float>{-60.0f, -6.0f, -40.0f, 0.0f, -20.0f};
                                  });
                          // Called once by hand, after the providers are set, so that it can
                          // already use them.
                          overlay.tick();
                          h->layout = [panelBounds] (Holder& hh)
                          {
                              const auto bounds = panelBounds (hh, 4, 3);
                              for (size_t i = 0; i < bounds.size(); ++i)
                                  hh.owned[i]->setBounds (bounds[i]);
                              // The overlay was added last, so it is the last child. It covers the
                              // whole holder and draws over the panels.
                              hh.owned.back()->setBounds (hh.getLocalBounds());
                          };
                          return h;
                      }});
}

// Builds the whole list. It holds makers rather than controls, so it is cheap to build, and theme
// values set later still reach every control. The order of the entries is the order in which the
// pictures are written.
std::vector<Kind> makeKinds (qsCustomLookAndFeel& laf)
{
    using S = State;
    const std::vector<S> all{S::normal, S::hover, S::disabled, S::modulated};
    std::vector<Kind> kinds;
    kinds.push_back ({"rotary", 100, 90, all,
                      [] (S s) { return makeSlider (juce::Slider::RotaryVerticalDrag, "Drive", s); }});
    kinds.push_back ({"linear-horizontal", 180, 40, {S::normal, S::hover, S::modulated}, [] (S s) {
                          return makeSlider (juce::Slider::LinearHorizontal, "Mix", s);
                      }});
    kinds.push_back ({"linear-vertical", 40, 140, {S::normal, S::hover, S::modulated}, [] (S s) {
                          return makeSlider (juce::Slider::LinearVertical, "Gain", s);
                      }});
    kinds.push_back ({"two-value", 180, 40, {S::normal, S::hover, S::modulated}, [] (S s) {
                          return makeSlider (juce::Slider::TwoValueHorizontal, "Range", s);
                      }});
    kinds.push_back ({"text-button", 100, 30, all,
                      [] (S s)
                      {
                          auto b = std::make_unique<juce::TextButton> ("Randomize");
                          // Plain buttons, boxes and labels have no modulated value to show, so
                          // they carry just this one flag.
                          b->getProperties().set ("randomizable", s == S::modulated);
                          return b;
                      }});
    kinds.push_back ({"toggle-button",
                      140,
                      26,
                      {S::normal, S::disabled, S::modulated},
                      [] (S s)
                      {
                          auto b = std::make_unique<juce::ToggleButton> ("Enabled");
                          // On in all its pictures, so that the tick is visible in each.
                          b->setToggleState (true, juce::dontSendNotification);
                          b->getProperties().set ("randomizable", s == S::modulated);
                          return b;
                      }});
    kinds.push_back ({"combo-box",
                      140,
                      28,
                      {S::normal, S::disabled, S::modulated},
                      [] (S s)
                      {
                          auto box = std::make_unique<juce::ComboBox>();
                          box->addItemList ({"Sine", "Triangle", "Square"}, 1);
                          box->setSelectedId (2, juce::dontSendNotification);
                          box->getProperties().set ("randomizable", s == S::modulated);
                          return box;
                      }});
    kinds.push_back ({"label",
                      120,
                      26,
                      {S::normal, S::disabled, S::modulated},
                      [] (S s)
                      {
                          auto label = std::make_unique<juce::Label> ("l", "440 Hz");
                          label->getProperties().set ("randomizable", s == S::modulated);
                          return label;
                      }});
    kinds.push_back ({"group", 220, 120, {S::normal}, [] (S) {
                          return std::make_unique<juce::GroupComponent> ("panel", "Compressor");
                      }});
    // Apart from the caption, only the component name differs from the group above, so the name is
    // what can select the other look.
    kinds.push_back ({"group-minimal", 220, 120, {S::normal}, [] (S) {
                          return std::make_unique<juce::GroupComponent> ("eq minimal", "Bands");
                      }});
    kinds.push_back ({"disabled-panel",
                      220,
                      120,
                      {S::normal},
                      [&laf] (S)
                      {
                          // The look is made of two drawing calls of the look and feel, with no
                          // component behind them. The overlay comes second, as it has to cover
                          // the outline.
                          return std::make_unique<Painter> (
                              [&laf] (juce::Graphics& g, juce::Component& c)
                              {
                                  // Exists only during this paint call and is never shown. The
                                  // drawing operation wants a group component as an argument, so
                                  // it gets one of the right size.
                                  juce::GroupComponent group ("panel", "Switched off");
                                  group.setSize (c.getWidth(), c.getHeight());
                                  laf.drawGroupComponentOutline (g, c.getWidth(), c.getHeight(),
                                                                 "Switched off",
                                                                 juce::Justification::centredRight, group);
                                  laf.drawDisabledOverlay (g, c.getLocalBounds());
                              });
                      }});
    kinds.push_back ({"menu-item",
                      160,
                      24,
                      {S::normal, S::hover, S::disabled},
                      [&laf] (S s)
                      {
                          // The state goes into the drawing call as flags: active unless disabled,
                          // and highlighted when hovered. The real pointer has no influence on
                          // what this painter draws.
                          return std::make_unique<Painter> (
                              [&laf, s] (juce::Graphics& g, juce::Component& c)
                              {
                                  laf.drawPopupMenuBackground (g, c.getWidth(), c.getHeight());
                                  laf.drawPopupMenuItem (g, c.getLocalBounds(), false, s != S::disabled,
                                                         s == S::hover, false, true, "Load preset", {},
                                                         nullptr, nullptr);
                              });
                      }});
    kinds.push_back ({"tooltip",
                      260,
                      60,
                      {S::normal},
                      [&laf] (S)
                      {
                          return std::make_unique<Painter> (
                              [&laf] (juce::Graphics& g, juce::Component& c)
                              {
                                  laf.drawTooltip (
                                      g,
                                      "Ctrl+click opens the modulation editor; right-click marks "
                                      "the control for randomisation.",
                                      c.getWidth(), c.getHeight());
                              });
                      }});
    kinds.push_back ({"scroll-bar",
                      14,
                      120,
                      {S::normal, S::hover, S::disabled},
                      [] (S)
                      {
                          auto bar = std::make_unique<juce::ScrollBar> (true);
                          // The limits come first, because the visible range is kept within them.
                          // The thumb then covers 20 to 50 of 100.
                          bar->setRangeLimits (0.0, 100.0);
                          bar->setCurrentRange (20.0, 30.0);
                          return bar;
                      }});
    kinds.push_back ({"level-meter",
                      10,
                      100,
                      {S::normal, S::modulated},
                      [] (S s)
                      {
                          auto meter = std::make_unique<qs::qsLevelMeter>();
                          // One picture is above 0 dB and the other well below it, so the meter is
                          // seen in both conditions.
                          meter->setLevelDb (s == S::modulated ? 1.0f : -12.0f);
                          return meter;
                      }});
    kinds.push_back ({"text-editor",
                      160,
                      26,
                      {S::normal, S::disabled},
                      [] (S)
                      {
                          auto editor = std::make_unique<juce::TextEditor>();
                          editor->setText ("sin(t) * 0.5", false);
                          return editor;
                      }});
    // These calls only append, so they could be reordered without changing any picture.
    addPanelControlKinds (kinds, laf);
    addPanelFrameworkKinds (kinds, laf);
    addRandomizationKinds (kinds, laf);
    addReorderKinds (kinds, laf);
    return kinds;
}
} // namespace

// Goes through corner style, kind and scale, takes one picture per state, writes it and then
// compares the states with each other. The rotary kind, for example, has four states and yields 4
// * 2 * 2 = 16 files. A file that cannot be written ends the test, while a state that looks like
// normal is reported and the run goes on.
TEST (Gallery, WritesEveryControlKindAndStateAtScaleOneAndTwo)
{
    // Declared before the stage and the lists of kinds, which refer to it, so it is destroyed
    // last.
    qsCustomLookAndFeel laf;
    Stage stage (laf);
    const auto folder = qs::test::galleryFolder();
    ASSERT_TRUE (qs::test::makeGalleryFolder (folder));

    int written = 0;
    // Square corners (the default theme) and rounded ones.
    for (const float radius : {0.0f, 6.0f})
        for (const auto& kind : makeKinds (laf))
            for (const float scale : {1.0f, 2.0f})
            {
                // Set before any control is made or drawn in this round. The list was built
                // earlier, but it holds only makers.
                laf.cornerRadius = radius;
                laf.cornerNesting = radius > 0.0f ? 1 : 0;
                // A new map for every kind and scale, so that only pictures of the same size and
                // corner style are compared.
                std::map<State, juce::Image> shots;
                for (const auto state : kind.states)
                {
                    // Lives until the end of this round, longer than its stay on the stage, which
                    // detaches it before returning the picture.
                    auto control = kind.make (state);
                    shots[state] = stage.shoot (*control, kind.width, kind.height, scale, state);
                    // Gives names such as rotary_hover_x1.png and rotary_round_hover_x2.png. Every
                    // part that varies is in the name, so no picture replaces another one of the
                    // same run.
                    const auto file =
                        folder.getChildFile (juce::String (kind.name) + (radius > 0.0f ? "_round_" : "_") +
                                             stateName (state) + "_x" + juce::String ((int)scale) + ".png");
                    juce::FileOutputStream out (file);
                    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
                    // juce::FileOutputStream appends to an existing file. Going to the start and
                    // cutting off the rest replaces the picture of an earlier run instead of
                    // adding to it.
                    out.setPosition (0);
                    out.truncate();
                    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shots[state], out));
                    ++written;
                }
                // Runs after all states have been drawn. A single differing pixel is enough, so
                // this catches a state that is not drawn at all, not one that is merely hard to
                // see.
                for (const auto& [state, image] : shots)
                {
                    if (state != State::normal)
                    {
                        EXPECT_GT (qs::test::countDifferingPixels (image, shots[State::normal]), 0)
                            << kind.name << " " << stateName (state) << " at x" << scale
                            << " looks like normal";
                    }
                }
            }
    // Every check above sits inside a loop, so an empty list of kinds would otherwise pass
    // unnoticed.
    EXPECT_GT (written, 0);
    std::cout << "gallery: " << written << " images in " << folder.getFullPathName() << std::endl;
}
