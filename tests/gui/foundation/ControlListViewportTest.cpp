// The wheel over a control in a scrolled list of controls scrolls the list; elsewhere (as on the
// effect panels, whose page viewport is no such list) the control still takes the wheel.
#include <gtest/gtest.h>

#include "gui/foundation/ControlListViewport.h"
#include "gui/foundation/TwoValueRotarySlider.h"
#include "gui/foundation/qsComboBox.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "support/MouseEvents.h"

#include <functional>
#include <memory>

using qs::gui::ControlListViewport;

namespace
{
struct ControlKind
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<double (juce::Component&)> value;
};

double sliderValue (juce::Component& c)
{
    return dynamic_cast<juce::Slider&> (c).getValue();
}

std::unique_ptr<juce::Component> makeSlider (juce::Slider::SliderStyle style)
{
    auto slider = std::make_unique<juce::Slider> (style, juce::Slider::TextBoxRight);
    slider->setRange (0.0, 10.0, 0.1);
    slider->setValue (5.0, juce::dontSendNotification);
    return slider;
}

std::vector<ControlKind> controlKinds()
{
    return {
        {"linear slider", [] { return makeSlider (juce::Slider::LinearHorizontal); }, sliderValue},
        {"rotary slider", [] { return makeSlider (juce::Slider::RotaryHorizontalVerticalDrag); },
         sliderValue},
        {"randomizable slider",
         []
         {
             auto slider = std::make_unique<qsRandomizableSlider>();
             slider->setRange (0.0, 10.0, 0.1);
             slider->setValue (5.0, juce::dontSendNotification);
             return std::unique_ptr<juce::Component> (std::move (slider));
         },
         sliderValue},
        {"two-value dial",
         []
         {
             auto dial = std::make_unique<qs::gui::TwoValueRotarySlider>();
             dial->setRange (0.0, 10.0, 0.1, 1.0);
             dial->setLowAndHighValues (2.0, 8.0, 0);
             return std::unique_ptr<juce::Component> (std::move (dial));
         },
         [] (juce::Component& c)
         {
             auto& dial = dynamic_cast<qs::gui::TwoValueRotarySlider&> (c);
             return dial.getLowValue() * 100.0 + dial.getHighValue();
         }},
        {"program combo box",
         []
         {
             auto box = std::make_unique<qsComboBox>();
             box->addItemList ({"One", "Two", "Three"}, 1);
             box->setSelectedId (2, juce::dontSendNotification);
             return std::unique_ptr<juce::Component> (std::move (box));
         },
         [] (juce::Component& c) { return (double)dynamic_cast<juce::ComboBox&> (c).getSelectedId(); }},
    };
}

// A column 160 high of a filler, then the control, then another filler: three times the height of
// its 150-high view. The control lies in a holder added after the view was set, so the list must
// follow controls added to it later and at any depth.
struct Column
{
    Column (juce::Viewport& view, std::unique_ptr<juce::Component> made)
        : viewport (view), control (std::move (made))
    {
        host.setLookAndFeel (&laf);
        host.setSize (240, 150);
        host.addAndMakeVisible (viewport);
        viewport.setBounds (host.getLocalBounds());
        viewport.setViewedComponent (&content, false);
        viewport.setScrollBarsShown (true, false);
        content.setSize (220, 450);
        content.addAndMakeVisible (holder);
        holder.setBounds (0, 0, 220, 450);
        holder.addAndMakeVisible (*control);
        control->setBounds (10, 60, 200, 60);
    }
    ~Column()
    {
        holder.removeAllChildren();
        host.setLookAndFeel (nullptr);
    }

    qsCustomLookAndFeel laf;
    juce::Component host, content, holder;
    juce::Viewport& viewport;
    std::unique_ptr<juce::Component> control;
};
} // namespace

TEST (ControlListViewport, TheWheelOverAControlScrollsTheListAndLeavesTheValue)
{
    for (const auto& kind : controlKinds())
    {
        ControlListViewport list;
        Column column (list, kind.make());
        qs::test::OnDesktop shown (column.host);
        const double before = kind.value (*column.control);
        qs::test::wheelOver (*column.control, -0.5f);
        EXPECT_EQ (kind.value (*column.control), before) << kind.name;
        EXPECT_GT (list.getViewPositionY(), 0) << kind.name << ": the list did not scroll";
        // At the top of the list an upward turn has nothing to scroll and still changes nothing.
        list.setViewPosition (0, 0);
        qs::test::wheelOver (*column.control, 0.5f);
        EXPECT_EQ (kind.value (*column.control), before) << kind.name;
    }
}

TEST (ControlListViewport, ControlsOutsideAListKeepTheirWheel)
{
    for (const auto& kind : controlKinds())
    {
        juce::Viewport page; // as the editor's page viewport around the effect panels
        Column column (page, kind.make());
        qs::test::OnDesktop shown (column.host);
        const double before = kind.value (*column.control);
        qs::test::wheelOver (*column.control, -0.5f);
        EXPECT_NE (kind.value (*column.control), before) << kind.name;
        EXPECT_EQ (page.getViewPositionY(), 0) << kind.name;
    }
}
