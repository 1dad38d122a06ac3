#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace qs::gui
{
// Draws a text that is too wide for its area sliding back and forth: 1.5 s still at the start,
// forward at the speed, 1.5 s still at the end, back.
class ScrollingText : private juce::Timer
{
public:
    explicit ScrollingText (juce::Component& ownerToRepaint) : owner (ownerToRepaint) {}
    ~ScrollingText() override { stopTimer(); }

    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               const juce::Font& font, juce::Justification justification);

    // Offset in px after the given seconds of a text overflowing by the given px at the given speed.
    static float offsetAt (double seconds, float overflow, float speed);
    static constexpr double pauseSeconds = 1.5;
    static constexpr int frameIntervalMs = 33;

    bool isScrolling() const { return isTimerRunning(); }
    float getOverflow() const noexcept { return overflow; }
    float getSpeed() const noexcept { return speed; }
    void stop() { stopTimer(); }

private:
    void timerCallback() override;
    float currentOffset() const;

    juce::Component& owner;
    juce::String text;
    double startTime = 0.0;
    float overflow = 0.0f, speed = 8.0f, lastOffset = 0.0f;
};
} // namespace qs::gui

// The panels' text button: an optional recoloured SVG icon instead of its text, optional scrolling
// text, and right-clicks and alt+clicks reported through callbacks instead of clicking.
class qsTextButton : public juce::TextButton
{
public:
    qsTextButton();
    explicit qsTextButton (const juce::String& buttonText);
    ~qsTextButton() override;

    void setIcon (const juce::String& svgText);
    bool hasIcon() const noexcept { return icon != nullptr; }
    void clearHighlight();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    std::function<void()> rightClickPlainCallback;
    std::function<void (juce::Point<int>)> rightClickAtCallback;
    std::function<void (juce::Point<int>)> altClickCallback;
    juce::Colour highlightIconColour{0xFFFFFFFF};
    bool iconColourOverride = false;
    bool iconUsesTextColour = false;
    float iconScale = 0.34f;
    bool scrollingTextEnabled = false;

private:
    bool rightClickInProgress = false;
    std::unique_ptr<juce::Drawable> icon;
    qs::gui::ScrollingText scrollingText{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsTextButton)
};

// A file name shown on a button body with the randomizable corner mark; long names scroll.
class qsFileLabelButton : public juce::TextButton
{
public:
    enum ColourIds
    {
        bodyColourId = 0x1000300,
        textColourId = 0x1000301
    };

    qsFileLabelButton();
    ~qsFileLabelButton() override;

    void setRandomizable (bool shouldBeRandomizable);
    bool isRandomizable() const noexcept { return randomizable; }
    void setFont (const juce::Font& font);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    std::function<void (const juce::MouseEvent&)> rightClickCallback;

private:
    bool randomizable = true;
    bool rightClickInProgress = false;
    bool customFont = false;
    juce::Font font;
    qs::gui::ScrollingText scrollingText{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (qsFileLabelButton)
};
