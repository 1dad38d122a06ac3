/*
 * Builds a grid of 33 dials, eleven columns of three, from one column table that supplies
 * identifiers, names and labels. The index 3 * column + row ties everything together: the
 * identifier list, the dial array and the layout's "dial" keys all use it, so a change of order
 * must reach each of them. The constructor ties dials to identifiers, and attachToState and
 * attachRandomisation connect them later. resized places the dials and paint repeats the same
 * layout to set the column labels.
 */
#include "gui/panels/modulation_space/CabSimulator2AdvancedPanel.h"

#include "gui/foundation/TextFitting.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/panels/modulation_space/CabinetPanelLayouts.h"

namespace qs::gui
{
namespace
{
// The text pieces of one column. A stem plus a row suffix gives the full string: "cabPeak3" and
// "Gain" make the identifier "cabPeak3Gain", "P3 " and "Gain" the name "P3 Gain".
struct Column
{
    juce::String label, idStem, nameStem, tipStem;
};

// The shelves sit at 0 and 10, so for the peaks in between the index is also the peak number.
std::array<Column, 11> columns()
{
    std::array<Column, 11> c;
    c[0] = {"LS", "cabLowShelf", "LS ", ""};
    for (int n = 1; n <= 9; ++n)
        c[(size_t)n] = {"P" + juce::String (n), "cabPeak" + juce::String (n), "P" + juce::String (n) + " ",
                        "Peak " + juce::String (n)};
    c[10] = {"HS", "cabHighShelf", "HS ", ""};
    return c;
}

// The row order of the grid; the tooltips in tooltipFor follow it by position.
const char* const rowSuffixes[] = {"Freq", "Gain", "Q"};

juce::String tooltipFor (int column, int row)
{
    if (column == 0)
        return juce::StringArray{"Low shelf frequency - bass shaping", "Low shelf gain - bass boost/cut",
                                 "Low shelf Q - slope steepness"}[row];
    if (column == 10)
        return juce::StringArray{"High shelf frequency - brightness control",
                                 "High shelf gain - brightness boost/cut",
                                 "High shelf Q - slope steepness"}[row];
    const auto peak = "Peak " + juce::String (column);
    return juce::StringArray{peak + " frequency", peak + " gain - boost/cut", peak + " Q - bandwidth"}[row];
}
} // namespace

const std::array<juce::String, CabSimulator2AdvancedPanel::numDials>&
CabSimulator2AdvancedPanel::parameterIds()
{
    // Built once, on the first call, and returned by reference. Entry 7 is 3 * 2 + 1, so column 2,
    // row 1: "cabPeak2Gain".
    static const auto ids = []
    {
        std::array<juce::String, numDials> list;
        const auto c = columns();
        for (size_t col = 0; col < c.size(); ++col)
            for (size_t r = 0; r < 3; ++r)
                list[3 * col + r] = c[col].idStem + rowSuffixes[r];
        return list;
    }();
    return ids;
}

// The cabinet panel registers its group hook with this same list, so a change here affects both.
const juce::StringArray& CabSimulator2AdvancedPanel::groups()
{
    static const juce::StringArray list{"global", "cabsim2-advanced", "cabsim2", "tone"};
    return list;
}

CabSimulator2AdvancedPanel::CabSimulator2AdvancedPanel (qsCustomLookAndFeel* lookAndFeelToUse)
    : qsAdvancedPanel (lookAndFeelToUse, "cab sim/advanced")
{
    addAndMakeVisible (strip);
    strip.setCustomLookAndFeel (lookAndFeel);
    strip.groupKeys = {"cabsim2-advanced"};
    strip.refreshScope();
    strip.setOnInitialised ([this] { resetToDefaults(); });

    const auto c = columns();
    for (size_t col = 0; col < c.size(); ++col)
        for (size_t r = 0; r < 3; ++r)
        {
            auto& dial = dials[3 * col + r];
            // Bound to the whole identifier: the base's prefix stays empty.
            addSlider (dial, parameterIds()[3 * col + r], c[col].nameStem + rowSuffixes[r]);
            dial.setTooltip (tooltipFor ((int)col, (int)r));
        }
    // Comes last because the layout asks the strip for its preferred size and places every dial.
    updateSize();
}

// The dials belong to this class and are destroyed before the base, so the bindings are released
// while the dials still exist.
CabSimulator2AdvancedPanel::~CabSimulator2AdvancedPanel()
{
    releaseBindings();
    strip.setCustomLookAndFeel (nullptr);
}

// The effect pointer is not used: the dials work on the parameter state alone.
void CabSimulator2AdvancedPanel::attachToState (qs::dsp::CabSimulator2*,
                                                juce::AudioProcessorValueTreeState& state)
{
    qsAdvancedPanel::attachToState (state, {});
}

// A null controller leaves the strip's present one in place, but is still passed on to the base.
void CabSimulator2AdvancedPanel::attachRandomisation (qsRandomizationManager* manager,
                                                      qsRandomizationController* controller)
{
    if (controller != nullptr)
        strip.setController (controller);
    qsAdvancedPanel::attachRandomisation (manager, controller, groups());
}

void CabSimulator2AdvancedPanel::updateSize()
{
    const auto size = cabinetAdvancedSize (Scaled (lookAndFeel));
    setSize (size.x, size.y);
    // setSize calls resized only when the size changes; this lays the children out in the other
    // case too.
    resized();
}

void CabSimulator2AdvancedPanel::resized()
{
    const auto b =
        layoutCabinetAdvanced (Scaled (lookAndFeel), {strip.getPreferredWidth(), strip.getPreferredHeight()});
    strip.setBounds (b["strip"]);
    for (int i = 0; i < numDials; ++i)
        dials[(size_t)i].setBounds (b["dial" + juce::String (i)]);
}

void CabSimulator2AdvancedPanel::paint (juce::Graphics& g)
{
    qsAdvancedPanel::paint (g);
    if (lookAndFeel == nullptr)
        return;
    // Same inputs as in resized, which keeps each label in line with its dials.
    const auto b =
        layoutCabinetAdvanced (Scaled (lookAndFeel), {strip.getPreferredWidth(), strip.getPreferredHeight()});
    g.setColour (lookAndFeel->textColour.withAlpha ((juce::uint8)178));
    g.setFont (lookAndFeel->getScaledFont());
    const auto c = columns();
    for (size_t col = 0; col < c.size(); ++col)
        drawTextMeasured (g, this, c[col].label, b["label" + juce::String ((int)col)],
                          juce::Justification::centred, false);
}
} // namespace qs::gui
