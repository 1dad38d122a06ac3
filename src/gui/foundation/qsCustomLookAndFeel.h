/*
 * Declares the drawing side of the editor: one object holds the palette, size metrics, switches
 * and cached fonts as public state, and the framework's paint callbacks read that state on each
 * paint. The callbacks build on shared panel, mark and dial helpers, so a change in a helper
 * reaches many controls at once. Colours get in through applyTheme, and a new uiScale has to be
 * followed by invalidateFonts before text is measured or painted again. The slider's value label
 * and the corner radii are small types beside it, and findCustomLookAndFeel leads from a component
 * back to this object.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The value box of a slider; its editing behaviour belongs to the randomizable slider. Paints
// nothing while its text, background and outline are all transparent.
class SliderTextBoxLabel : public juce::Label
{
public:
    // Without an owner the label holds a null slider, so its handlers must cope with having no
    // slider at all.
    explicit SliderTextBoxLabel (juce::Slider* owner = nullptr) : slider (owner) {}
    ~SliderTextBoxLabel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    // Does not own the slider. A SafePointer turns null by itself when the slider is deleted, so
    // it has to be tested at each use and not kept as a raw pointer across calls.
    juce::Component::SafePointer<juce::Slider> slider;
};

// Corner radii from the theme's radius and nesting (all in pixels at the given scale).
struct CornerRadii
{
    float control, mark, panel;
};
CornerRadii computeCornerRadii (float cornerRadius, int cornerNesting, float uiScale, float gap);

// The one look and feel of the editor: the theme's palette, the size metrics (all times uiScale),
// the embedded typeface and the shared drawing operations of panels and controls.
class qsCustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Components keep only a plain pointer to their look and feel and never own it, so this object
    // has to outlive the components that use it, or they must be given another one first.
    qsCustomLookAndFeel();
    ~qsCustomLookAndFeel() override;

    // Windows paint with qs::gui::WindowGraphicsContext.
    std::unique_ptr<juce::LowLevelGraphicsContext>
    createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                           const juce::RectangleList<int>& clip) override;

    // Copies the palette from the process theme and sets the framework's colour ids.
    void applyTheme();

    float getCornerRadius() const;
    float getPanelCornerRadius() const;
    float getMarkRadius (float gap) const;

    // Returns by value, and is not const because asking for the font may rebuild the cache. The
    // button, combo box and menu code uses it both for measuring and for painting, which keeps the
    // measured width and the painted text in step.
    juce::Font getScaledFont();
    juce::Font getFontWithHeight (float height);
    // After a change of uiScale: both cached fonts are rebuilt on next use.
    void invalidateFonts();
    juce::Typeface::Ptr getEmbeddedTypeface();

    // Bit flags, joined with | to name the corners to be rounded; 0 leaves all four square. A
    // button joined to a neighbour on its left passes topRight | bottomRight, which is 2 + 8 = 10.
    enum CornerFlags
    {
        topLeft = 1,
        topRight = 2,
        bottomLeft = 4,
        bottomRight = 8,
        allCorners = 15
    };

    juce::Path makePanelPath (juce::Rectangle<float> area, int cornerFlags, float radius) const;
    void clipToPanel (juce::Graphics& g, juce::Rectangle<float> area) const;
    // Takes no colour: it fills with what the caller last set on g, so setColour has to come
    // first. Callers pass -1.0f when they have no radius of their own, and a value of zero or more
    // to fix it, as the toggle button does for its tick.
    void fillPanelCorners (juce::Graphics& g, juce::Rectangle<float> area, int cornerFlags,
                           float radius) const;
    // Draws in the current colour of g too. When a fill and an outline belong together, both need
    // the same corner flags and radius, or the line leaves the edge of the fill;
    // drawPopupMenuBackground computes the radius once for that reason.
    void drawPanelWithOutline (juce::Graphics& g, juce::Rectangle<float> area, float lineThickness,
                               int cornerFlags = allCorners, float radius = -1.0f) const;
    void drawSectionPanels (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& tabs,
                            juce::Rectangle<int> selectedTab, juce::Rectangle<int> page) const;
    void drawEditorBackground (juce::Graphics& g, const std::vector<juce::Rectangle<int>>& tabs,
                               juce::Rectangle<int> selectedTab, juce::Rectangle<int> page) const;
    juce::Image makeDisabledPattern() const;
    void fillDisabledPattern (juce::Graphics& g, juce::Rectangle<float> area) const;
    void drawDisabledOverlay (juce::Graphics& g, juce::Rectangle<int> panel) const;
    // Whether the panel's frame (a group component over its whole area) paints every pixel of it:
    // square corners and opaque face, title bar and outline colours. Nothing behind such a panel
    // shows.
    bool paintsOpaquePanelFace (const juce::Component& panel) const;
    juce::Rectangle<int> getTitleBounds (juce::Component& component);
    int getWidthForText (const juce::String& text, int base);
    int getWidthForTextPadded (const juce::String& text, int minimum);
    void drawArcBand (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                      float angle1, float angle2) const;
    void drawRandomizeMark (juce::Graphics& g, juce::Rectangle<float> area, float gap, float thickness,
                            float radius, const juce::AffineTransform& transform) const;
    // The area is that of the whole control, not of its inset body, and gap is the width of the
    // strip between the two. Buttons, toggle boxes and combo boxes pass the same 4 * uiScale that
    // they inset the body by, so the two numbers must change together.
    void drawCornerRandomizeMark (juce::Graphics& g, juce::Rectangle<float> area, float gap, float thickness,
                                  float radius) const;

    // Dial geometry of one paint.
    struct DialGeometry
    {
        // Computed once by computeDialGeometry and handed on to drawRotaryRings and
        // drawModulationArc, so the rings, the arc and the text box of one paint agree on centre
        // and radius.
        juce::Point<float> centre;
        float radius = 0.0f, thickness = 0.0f, angle = 0.0f;
        juce::Rectangle<int> textBox;
    };
    static constexpr float sweep = 2.34f;
    // A knob name wider than its box is squeezed down to this horizontal scale before it is cut.
    static constexpr float rotaryNameMinimumSqueeze = 0.9f;
    // For the squeeze limit above: a name 105 pixels wide in a 100 pixel box needs a scale of
    // about 0.95 and is only squeezed, while one of 125 pixels would need 0.8, so it stops at 0.9
    // and is cut.
    DialGeometry computeDialGeometry (int x, int y, int width, int height, float sliderPos,
                                      juce::Slider& slider);
    void drawRotaryRings (juce::Graphics& g, const DialGeometry& dial, juce::Slider& slider);
    void drawRandomizableRings (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                                float angle1, float angle2, bool randomizable, bool modRandomizable,
                                bool modulationSupported) const;
    void drawModulationArc (juce::Graphics& g, const DialGeometry& dial, juce::Slider& slider) const;
    juce::Colour getLabelTextColour (juce::Label& label) const;

    // Tooltips.
    juce::TextLayout layoutTooltipText (const juce::String& text, float maxWidth, juce::Colour colour);
    juce::Point<int> getTooltipSize (const juce::String& text, int maxWidth);

    //==============================================================================
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    // A text button calls this first and drawButtonText after it, so the text lies on top. The
    // background argument matters only while the button is neither held down nor toggled on.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background,
                               bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    // Paints the whole control in one call: box, randomize mark, tick and label text.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver,
                           bool isButtonDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // The framework calls this variant, which passes on to the plain one. A change of the menu
    // background therefore belongs in drawPopupMenuBackground.
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    // Both sizes are results written through the references. getOptionsForComboBoxPopupMenu adds
    // up these heights to predict the menu's size, so they must match what the menu really uses
    // for its rows.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    // May return null, in which case the menu opens as a window of its own on the desktop.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    // Returns a new label whose ownership passes to the combo box.
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    // Places the menu so that the selected row lies over the box, and keeps the whole menu on the
    // screen where it fits.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    // Returns a new label whose ownership passes to the slider.
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawCornerResizer (juce::Graphics&, int width, int height, bool isMouseOver,
                            bool isMouseDragging) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&,
                                   juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
    float getCallOutBoxCornerSize (const juce::CallOutBox&) override;

    //==============================================================================
    juce::Colour backgroundColour{0xFF444444}, fillColour{0xFFE76942}, trackColour{0xFF222222},
        randomizableColour{0xFF007DC0}, textColour{0xFFBBBBBB}, outlineColour{0xFF111111},
        groupTitleBarColour{0xFF555555}, groupTitleBarTextColour{0xFF111111}, groupBkgColour{0xFF444444},
        buttonTextColour{0xFFBBBBBB}, graphLineColour{0xFF007DC0}, modulationColour{0xFF00BFAF},
        graphGridColour{0xFFBBBBBB};
    // The alpha is kept apart from graphGridColour, so the theme can change how strong the grid is
    // without touching its colour.
    float graphGridAlpha = 0.1f;
    juce::Colour visualizerLeftColour{0xFF007DC0}, visualizerRightColour{0xFFE76942};
    bool visualizerOutline = false;
    juce::Colour tabBackgroundColour{0xFF333333};
    float disabledOverlayAlpha = 0.7f;
    bool disabledOverlayDither = true;
    float cornerRadius = 0.0f;
    int cornerNesting = 0;
    bool splitRings = true;
    float ringGapAngle = 0.12f;
    bool showOffRings = false;
    float offRingAlpha = 0.22f;
    float offRingThicknessFactor = 0.7f;
    bool drawRandomizableRingsEnabled = true; // tweak "draw randomizable rings"
    bool drawRotaryNames = true;
    // A global switch. In buttons, toggle buttons and combo boxes a mark needs both this and the
    // control's own "randomizable" property.
    bool showRandomizeMarks = true;
    // Zero alpha by default, so it is fully transparent until a colour is set.
    juce::Colour modulationRingColour{0x00000000};
    float baseFontHeight = 14.0f;
    float outlineWidth = 1.0f;
    float markThickness = 2.0f;
    float titleBarHeight = 30.0f;
    float rowHeight = 22.0f;
    float knobSize = 60.0f;
    float knobCellWidth = 100.0f, knobCellHeight = 90.0f;
    float rotaryNameOffset = 5.0f;
    juce::PathStrokeType::JointStyle strokeJointStyle = juce::PathStrokeType::mitered;
    juce::PathStrokeType::EndCapStyle strokeEndCap = juce::PathStrokeType::butt;
    // Multiplies the metrics at paint time: a 4 pixel inset becomes 6 at a scale of 1.5. Setting
    // it does not refresh the cached fonts; invalidateFonts has to follow.
    float uiScale = 1.0f;
    juce::Rectangle<int> editorScreenArea;

private:
    void setColourIds (bool menuMayBeTranslucent);
    // The radius the theme gives a panel of this size. It is called directly where the number
    // itself is needed, either to share it between a fill and its outline or to derive the radius
    // of a nested shape.
    float automaticRadius (juce::Rectangle<float> area) const;
    // Line thickness handed to the randomize marks.
    float markWidth() const;
    void drawTrackSegment (juce::Graphics& g, juce::Point<float> start, juce::Point<float> end,
                           float thickness) const;

    juce::Typeface::Ptr typeface;
    juce::Font baseFont;
    // Belongs to the font cache together with the scaled font and its height below. Code that
    // changes what the fonts depend on has to go through invalidateFonts instead of setting single
    // members.
    bool baseFontValid = false;
    juce::Font scaledFont;
    float cachedScaledHeight = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (qsCustomLookAndFeel)
};

// The program's look and feel of a component, found up its parents; null for any other.
qsCustomLookAndFeel* findCustomLookAndFeel (juce::Component& component);
