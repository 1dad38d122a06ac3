#pragma once

#include "gui/foundation/qsRandomizableSlider.h"

class qsCustomLookAndFeel;

namespace qs::gui
{
// A randomizable slider drawn as a flat bar: a track, a value band growing from the bottom, the left
// or zero, modulation bands, corner marks and a label strip with the name or, while hovered, the value.
class BarSlider : public qsRandomizableSlider, private juce::Timer
{
public:
    // The invisible typing field over the label area; the bar paints the texts.
    class ValueLabel : public juce::Label
    {
    public:
        explicit ValueLabel (BarSlider& owner) : bar (owner) {}
        ~ValueLabel() override;
        void mouseEnter (const juce::MouseEvent&) override { bar.repaint(); }
        void mouseExit (const juce::MouseEvent&) override { bar.repaint(); }
        void mouseDown (const juce::MouseEvent&) override;
        void editorAboutToBeHidden (juce::TextEditor*) override;

    private:
        BarSlider& bar;
    };

    struct Layout
    {
        juce::Rectangle<int> before, bar, after;
    };

    explicit BarSlider (qsCustomLookAndFeel* lookAndFeel);
    ~BarSlider() override;

    void refreshValueText();
    void applyLabelColours();

    Layout layout() const;
    juce::Rectangle<int> getBarArea() const;
    juce::Rectangle<int> getTrackArea() const;
    juce::Rectangle<int> getInnerArea() const;
    juce::Rectangle<int> getInsideTextArea() const;
    juce::Rectangle<int> getLabelTextArea() const;
    juce::Justification getLabelJustification() const;
    static juce::Rectangle<float> getBandArea (juce::Rectangle<float> area, float p1, float p2,
                                               float widthFactor, bool vertical);
    void drawValueText (juce::Graphics& g, juce::Rectangle<int> area, juce::Justification justification);

    ValueLabel& getValueLabel() noexcept { return valueLabel; }
    bool isClickTimerRunning() const { return isTimerRunning(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged() override { refreshValueText(); }

    int vertical = 1;
    int labelMode = 0;
    int labelAfter = 0;
    int labelSize = 34;
    int barThickness = 22;
    bool halfThicknessMarks = false;
    juce::Justification labelJustificationOverride{juce::Justification::centred};
    bool useLabelJustificationOverride = false;

    static constexpr int editDelayMs = 410;

private:
    void timerCallback() override;
    float scale() const;
    int innerInset() const;
    juce::Rectangle<int> horizontalTextStrip (juce::Rectangle<int> strip) const;
    bool isHovered() const;

    qsCustomLookAndFeel* laf;
    ValueLabel valueLabel{*this};
};

// The bar every panel uses: a smaller label strip.
class VerticalBar : public BarSlider
{
public:
    explicit VerticalBar (qsCustomLookAndFeel* lookAndFeel);
};
} // namespace qs::gui
