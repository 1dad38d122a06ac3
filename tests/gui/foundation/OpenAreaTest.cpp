/*
 * Checks findOpenArea, which returns the part of a component that stays uncovered, in that
 * component's own coordinates. Every case builds a fresh Window, changes one thing about it, and
 * compares the answer with the back component's bounds minus the rectangles listed as covered.
 * Painting order, visibility, clipping by parents and the setDrawsNothingItself mark decide what
 * covers. In the last three cases the whole answer must be empty.
 */
#include <gtest/gtest.h>

#include "gui/foundation/OpenArea.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
using qs::gui::findOpenArea;
using qs::gui::setDrawsNothingItself;
using Rects = std::vector<juce::Rectangle<int>>;

// An overlay over the whole window that draws two marks.
struct Marks : juce::Component, qs::gui::PartlyDrawnComponent
{
    juce::RectangleList<int> getDrawnArea() const override
    {
        // The second mark runs from 390 to 420 and from 290 to 320, past the 400 by 300 window, so
        // the expectation for it shrinks to a 10 by 10 corner.
        juce::RectangleList<int> drawn;
        drawn.add ({5, 5, 10, 10});
        drawn.add ({390, 290, 30, 30});
        return drawn;
    }
};

// A window's parts: the back component behind a holder of panels and a part outside the holder.
struct Window
{
    juce::Component top, behind, back, holder, panel, hidden, inner, innerPanel, outside;
    Marks marks;

    Window()
    {
        top.setBounds (0, 0, 400, 300);
        // The order of adding is the painting order: behind overlaps back's top left corner but is
        // painted before it, so it appears in no list of covered parts.
        for (auto* c : {&behind, &back, &holder, &outside})
            top.addAndMakeVisible (c);
        behind.setBounds (0, 0, 50, 50);
        back.setBounds (0, 0, 400, 300);
        holder.setBounds (0, 0, 400, 300);
        setDrawsNothingItself (holder);
        for (auto* c : {&panel, &inner})
            holder.addAndMakeVisible (c);
        // Added without being shown, so its bounds count for nothing until a case makes it
        // visible.
        holder.addChildComponent (hidden);
        panel.setBounds (10, 10, 100, 50);
        hidden.setBounds (200, 10, 50, 50);
        inner.setBounds (0, 100, 400, 200);
        setDrawsNothingItself (inner);
        inner.addAndMakeVisible (innerPanel);
        innerPanel.setBounds (50, 50, 20, 20);
        outside.setBounds (300, 200, 200, 200);
    }
};

// Compares areas, not lists, because the same area can be cut into different rectangles: one 10 by
// 10 square equals its two 5 by 10 halves. The areas are equal when nothing is left of either
// after subtracting the other.
bool sameArea (juce::RectangleList<int> a, const juce::RectangleList<int>& b)
{
    auto rest = b;
    rest.subtract (a);
    a.subtract (b);
    return a.isEmpty() && rest.isEmpty();
}
} // namespace

// What covers a component: shown parts painted after it, within their parents, the holders that
// draw nothing seen through; and no open area at all where the window would not show its pixels
// as they are.
TEST (OpenArea, IsWhatNothingPaintedAfterTheComponentCovers)
{
    struct Case
    {
        const char* name;
        std::function<void (Window&)> change;
        Rects covered; // the back component's coordinates; null change: none of it is open
        bool open = true;
    };
    // innerPanel sits at 50, 50 inside inner, which starts at y 100, giving 50, 150. outside is
    // 200 by 200 at 300, 200, but the window ends at 400, 300, so 100 by 100 of it counts.
    const Rects usual{{10, 10, 100, 50}, {50, 150, 20, 20}, {300, 200, 100, 100}};
    const std::vector<Case> cases{
        {"as built", [] (Window&) {}, usual},
        {"a holder that draws covers all it holds",
         [] (Window& w) { setDrawsNothingItself (w.holder, false); },
         {{0, 0, 400, 300}}},
        {"a shown part once hidden",
         [] (Window& w) { w.hidden.setVisible (true); },
         {{10, 10, 100, 50}, {200, 10, 50, 50}, {50, 150, 20, 20}, {300, 200, 100, 100}}},
        {"an overlay of marks covers its marks and what it holds",
         [] (Window& w)
         {
             w.top.addAndMakeVisible (w.marks);
             w.marks.setBounds (0, 0, 400, 300);
             // Adding hidden here takes it out of holder. It keeps its bounds, and as the overlay
             // starts at 0, 0 they mean the same place in the window.
             w.marks.addAndMakeVisible (w.hidden);
             w.hidden.setVisible (true);
         },
         {{5, 5, 10, 10},
          {390, 290, 10, 10},
          {10, 10, 100, 50},
          {200, 10, 50, 50},
          {50, 150, 20, 20},
          {300, 200, 100, 100}}},
        {"a part moved behind the component",
         [] (Window& w) { w.outside.toBack(); },
         {{10, 10, 100, 50}, {50, 150, 20, 20}}},
        {"a part of the component's own",
         [] (Window& w)
         {
             w.back.addAndMakeVisible (w.hidden);
             w.hidden.setVisible (true);
             // A child is painted after its parent, so it covers it. Of its 50 pixels of width,
             // the 20 up to back's right edge at 400 count.
             w.hidden.setBounds (380, 0, 50, 30);
         },
         {{10, 10, 100, 50}, {50, 150, 20, 20}, {300, 200, 100, 100}, {380, 0, 20, 30}}},
        {"a part clipped by its holder",
         [] (Window& w) { w.innerPanel.setBounds (-20, 190, 40, 40); },
         {{10, 10, 100, 50}, {0, 290, 20, 10}, {300, 200, 100, 100}}},
        {"a holder transformed covers its bounds",
         [] (Window& w) { w.inner.setTransform (juce::AffineTransform::translation (0.0f, 10.0f)); },
         {{10, 10, 100, 50}, {0, 110, 400, 190}}},
        {"the component moved within a smaller window",
         [] (Window& w)
         {
             w.top.setSize (300, 300);
             // With back 100 pixels up, its first 100 rows lie above the window and its columns
             // from 300 on lie beyond the narrower right edge. The other parts stay put, so in
             // back's coordinates they move 100 down: the panel from y 10 to 110.
             w.back.setTopLeftPosition (0, -100);
         },
         {{0, 0, 300, 100}, {10, 110, 100, 50}, {50, 250, 20, 20}, {300, 0, 100, 400}}},
        {"the component half see-through", [] (Window& w) { w.back.setAlpha (0.5f); }, {}, false},
        {"a parent drawn from a picture", [] (Window& w) { w.top.setBufferedToImage (true); }, {}, false},
        {"a parent transformed",
         [] (Window& w) { w.top.setTransform (juce::AffineTransform::scale (2.0f)); },
         {},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Window w;
        c.change (w);
        const auto open = findOpenArea (w.back);
        if (!c.open)
        {
            EXPECT_TRUE (open.isEmpty()) << open.getBounds().toString();
            continue;
        }
        // Starting from back's own bounds lets a covered rectangle reach past them harmlessly,
        // such as the one 400 high on a component 300 high.
        juce::RectangleList<int> expected (w.back.getLocalBounds());
        for (const auto& r : c.covered)
            expected.subtract (r);
        EXPECT_TRUE (sameArea (open, expected))
            << "open " << open.getBounds().toString() << " in " << open.getNumRectangles() << " parts";
    }
}
