// Every window the editor opens (the flow settings, the theme editor, the settings, the about box,
// the modulator window and the performance monitor), painted in the light and in the dark theme:
// each text stands on one of the theme's colours and passes the theme's contrast check against it.
#include <gtest/gtest.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/PerformanceMonitorWindow.h"
#include "gui/foundation/TextFitting.h"
#include "gui/foundation/Theme.h"
#include "gui/header/ContrastRules.h"
#include "gui/modulation/qsModulationModalHost.h"
#include "processor/ProcessorTestRig.h"
#include "support/FindSlider.h"
#include "support/ImageTools.h"
#include "support/LargeDisplay.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"

#include <map>
#include <memory>

namespace
{
using Editor = QsEffectAudioProcessorEditor;
using qs::gui::Theme;

// The process-wide theme set to the light (built-in) or the dark (default) colours while it lives.
struct ScopedTheme
{
    // The current theme is saved as JSON before the body changes it, since member initialisers run
    // first. Both variants then begin from the defaults, whatever theme was set before: dark stops
    // there, light reads the built-in text on top. No listener is told here, so a component that
    // must show these colours is to be built afterwards.
    explicit ScopedTheme (bool light) : saved (Theme::current().toJsonString())
    {
        auto& theme = Theme::current();
        theme.resetToDefaults();
        if (light)
            theme.parseJson (Theme::builtInThemeText());
    }
    // Reading the saved text back changes the colours, and notifying afterwards lets listeners
    // that outlive this object pick them up.
    ~ScopedTheme()
    {
        Theme::current().parseJson (saved);
        Theme::current().notifyListeners();
    }
    juce::String saved;
};

using qs::test::findSlider;

// One text as the window shows it: the colour most of its area has, and of its pixels the one
// that stands out most from that.
struct MeasuredText
{
    juce::String text;
    juce::Rectangle<int> area;
    // Opposite ends of one measurement: ink is chosen by its contrast against background, so
    // background has to be known first.
    juce::Colour background, ink;
};

// Renders the window once while an observer notes each text drawn, then reads the colours back
// from the pixels. What is judged is therefore what was painted, not what a component says its
// colours are.
std::vector<MeasuredText> measureTexts (juce::Component& window)
{
    constexpr float scale = 2.0f; // glyph stems cover whole pixels
    std::vector<qs::gui::DrawnText> drawn;
    juce::Image image;
    {
        // The observer lives only in this block, so the list holds the texts of this one rendering
        // and nothing drawn later.
        const qs::gui::ScopedDrawnTextObserver observer ([&] (const qs::gui::DrawnText& text)
                                                         { drawn.push_back (text); });
        image = qs::test::renderComponent (window, scale);
    }
    std::vector<MeasuredText> measured;
    for (const auto& text : drawn)
    {
        if (text.component == nullptr || text.text.trim().isEmpty())
            continue;
        // A text's area is in its own component's coordinates. It is moved to the window's, then
        // scaled to image pixels and clipped to the image: (5, 5, 10, 20) in the window becomes
        // (10, 10, 20, 40) in the image.
        const auto inWindow = window.getLocalArea (text.component, text.area);
        const auto area =
            (inWindow.toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        // Four image pixels are two units of the window. This also drops a text whose area lies
        // outside the image, because its intersection is empty.
        if (area.getWidth() < 4 || area.getHeight() < 4)
            continue;
        std::map<juce::uint32, int> counts;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];
        juce::uint32 mostCommon = 0;
        int most = 0;
        // The map runs in ascending ARGB order and only a larger count replaces the leader, so a
        // tie goes to the lower value and the result does not depend on where pixels lie.
        for (const auto& [argb, count] : counts)
            if (count > most)
                std::tie (mostCommon, most) = std::tie (argb, count);
        const auto background = juce::Colour (mostCommon);
        // Starting from the background itself gives a ratio of 1, which any other luminance beats.
        // Blended edge pixels lie between the two colours, so the fully covered ones win.
        auto ink = background;
        for (const auto& [argb, count] : counts)
            if (qs::gui::contrastRatio (juce::Colour (argb), background) >
                qs::gui::contrastRatio (ink, background))
                ink = juce::Colour (argb);
        // An area of one single colour has no ink to compare and gives no entry.
        if (ink != background)
            measured.push_back ({text.text, inWindow, background, ink});
    }
    return measured;
}

// The theme's own check of the measured colours: by the rule between the roles they are the
// colours of (an accent-coloured heading is held to the accent's rule), else as text on background.
bool passesTheThemesCheck (const MeasuredText& text)
{
    const auto theme = Theme::current().getRoleColours();
    const auto& rules = qs::gui::contrastRules();
    // Puts the measured pair in place of the rule's two roles in a copy of the theme's colours,
    // leaving the other roles as they are, and asks the theme's rule code for the verdict.
    const auto checkedBy = [&] (const qs::gui::ContrastRule& rule)
    {
        auto colours = theme;
        colours[(size_t)rule.foreground] = text.ink;
        colours[(size_t)rule.background] = text.background;
        return !qs::gui::isRuleBroken (rule, colours, qs::gui::ContrastSettings{});
    };
    // The tolerance of 2 lets a painted colour that differs slightly from the role's still count
    // as it.
    const auto isRole = [&] (juce::Colour colour, int role)
    { return qs::test::looksLike (colour, theme[(size_t)role], 2); };
    bool ruled = false;
    // Several roles may share a colour, so one measured pair can match several rules. One that
    // holds is enough; the pair fails only when it matched at least one and broke every one it
    // matched.
    for (const auto& rule : rules)
        if (rule.kind != qs::gui::ContrastRuleKind::distanceOnly && isRole (text.ink, rule.foreground) &&
            isRole (text.background, rule.background))
        {
            if (checkedBy (rule))
                return true;
            ruled = true;
        }
    if (ruled)
        return false;
    // Reached only when no rule fits the pair, as for ink that is no role's colour. Should the
    // rule's name ever change, the expectation reports it and the text fails, without reading past
    // the end of the list.
    const auto fallback =
        std::find_if (rules.begin(), rules.end(),
                      [] (const qs::gui::ContrastRule& r) { return r.name == "text on background"; });
    EXPECT_NE (fallback, rules.end());
    return fallback != rules.end() && checkedBy (*fallback);
}

bool isAThemeColour (juce::Colour colour)
{
    for (const auto& role : Theme::current().getRoleColours())
        if (qs::test::looksLike (colour, role, 2))
            return true;
    return false;
}

// A window's name for the failure trace, and a function that opens it and returns it, or null when
// it did not come up.
struct OpenedWindow
{
    const char* name;
    std::function<juce::Component*(Editor&)> open;
};

class EditorWindowsContrast : public ::testing::TestWithParam<bool>
{
};

TEST_P (EditorWindowsContrast, EveryWindowsTextIsReadableOnTheThemesColours)
{
    qs::test::LargeDisplay display;
    qs::test::ProcessorRig rig;
    // Set before the editor is made, so the editor and all its windows are built with these
    // colours.
    const ScopedTheme theme (GetParam());
    auto editor = std::make_unique<Editor> (*rig);
    editor->setUiScale (1.0f);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->populatePostPage();
    editor->selectTab (Editor::postTab);
    // The modulator window below is opened from a slider on this page, so the page has to be
    // filled first.
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return editor->isPagePopulated (Editor::postTab); }));

    const OpenedWindow windows[] = {
        {"flow settings",
         [] (Editor& e) -> juce::Component*
         {
             e.openFlowSettings();
             return e.getFlowSettingsWindow();
         }},
        {"theme editor",
         [] (Editor& e)
         {
             e.openThemeEditor();
             return e.getThemeEditorWindow();
         }},
        {"settings",
         [] (Editor& e) -> juce::Component*
         {
             e.getHeader().showSettings();
             return e.getHeader().settingsPanel.get();
         }},
        {"about box",
         [] (Editor& e) -> juce::Component*
         {
             e.getHeader().showAbout();
             return e.getHeader().about.get();
         }},
        {"modulator window",
         [] (Editor& e) -> juce::Component*
         {
             auto* gain = findSlider (*e.getPage (Editor::postTab), "outputGain");
             if (gain == nullptr)
                 return nullptr;
             // A left press with ctrl held, at the middle of the slider, is what opens the
             // modulator window. It is looked up only after the message loop has run.
             const auto mods = qs::test::with (qs::test::leftButton, juce::ModifierKeys::ctrlModifier);
             gain->mouseDown (
                 qs::test::mouseEventAt (*gain, gain->getLocalBounds().getCentre().toFloat(), mods));
             qs::test::pumpMessagesFor (30);
             return e.getModulationHost()->getCurrentCallOut();
         }},
        {"performance monitor",
         [] (Editor& e) -> juce::Component*
         {
             e.openPerformanceMonitor();
             return qs::perf::PerformanceMonitor::instance().getWindow();
         }},
    };
    for (const auto& window : windows)
    {
        SCOPED_TRACE (window.name);
        auto* shown = window.open (*editor);
        ASSERT_NE (shown, nullptr);
        // Measured once it has faded in.
        EXPECT_TRUE (qs::test::pumpMessagesUntil (
            [&]
            {
                // A half-faded window would mix its colours with what lies behind it, so both the
                // window and its direct children must be fully opaque.
                for (auto* child : shown->getChildren())
                    if (child->getAlpha() < 1.0f)
                        return false;
                return shown->getAlpha() >= 1.0f;
            }));
        qs::test::pumpMessagesFor (20);
        const auto texts = measureTexts (*shown);
        // Without this, a window that drew no text would pass, as the loop below would have
        // nothing to check.
        EXPECT_FALSE (texts.empty()) << "no text measured";
        for (const auto& text : texts)
        {
            const auto where =
                ("\"" + text.text + "\" at " + text.area.toString() + ": " +
                 text.ink.toDisplayString (false) + " on " + text.background.toDisplayString (false))
                    .toStdString();
            EXPECT_TRUE (isAThemeColour (text.background)) << where << ", no colour of the theme";
            EXPECT_TRUE (passesTheThemesCheck (text))
                << where << ", contrast " << qs::gui::contrastRatio (text.ink, text.background);
        }
    }
    // The windows stay open through the loop and are closed here while the editor can still be
    // asked for them. The monitor belongs to a process-wide instance, so it is closed by itself.
    // The last pump runs what the closing queued before the theme, the rig and the display go.
    qs::perf::PerformanceMonitor::instance().closeWindow();
    delete editor->getThemeEditorWindow();
    editor->getModulationHost()->closeAll();
    editor->removeFromDesktop();
    editor.reset();
    qs::test::pumpMessagesFor (50);
}

INSTANTIATE_TEST_SUITE_P (, EditorWindowsContrast, ::testing::Values (true, false),
                          [] (const auto& instance) { return instance.param ? "LightTheme" : "DarkTheme"; });
} // namespace
