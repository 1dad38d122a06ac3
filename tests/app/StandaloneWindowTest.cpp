// The standalone window on displays of the sizes people have: at every offered scale, chosen in the
// settings or stored by the last run, it keeps to the display with its frame, its own bars show
// their buttons' texts and the settings' UI Scale box lies where it can be seen.
#include "app/StandaloneApp.h"
#include "app/StandaloneWindowFit.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "gui/foundation/TextFitting.h"
#include "processor/QsEffectAudioProcessor.h"
#include "state/SettingsManager.h"
#include "state/StateEnvelope.h"
#include "support/MessageLoop.h"
#include "support/RunsUnderWine.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using Editor = QsEffectAudioProcessorEditor;
using qs::cli::StandaloneWindow;

const juce::Rectangle<int> workAreas[] = {{0, 0, 1280, 800}, {0, 0, 1366, 768}, {0, 0, 1920, 1080}};
const float offeredScales[] = {0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f};

// While it lives, the window keeps to this work area and the editor takes it for the main display.
struct StandInDisplay
{
    explicit StandInDisplay (juce::Rectangle<int> area)
        : previousWorkArea (StandaloneWindow::workArea), previousMainArea (Editor::mainDisplayArea)
    {
        StandaloneWindow::workArea = [area] (juce::Rectangle<int>) { return std::optional (area); };
        Editor::mainDisplayArea = [area] { return std::optional (area); };
        qs::SettingsManager::getInstance().setUIScaleFactor (qs::SettingsManager::scaleAutomatic);
    }
    ~StandInDisplay()
    {
        // The window's holder made its processor as the standalone wrapper: the tests after go on as before.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            juce::AudioProcessor::wrapperType_Undefined;
        StandaloneWindow::workArea = previousWorkArea;
        Editor::mainDisplayArea = previousMainArea;
        qs::SettingsManager::getInstance().setUIScaleFactor (qs::SettingsManager::scaleAutomatic);
    }
    decltype (StandaloneWindow::workArea) previousWorkArea;
    decltype (Editor::mainDisplayArea) previousMainArea;
};

Editor& editorOf (StandaloneWindow& window)
{
    auto* editor = dynamic_cast<Editor*> (window.getAudioProcessor()->getActiveEditor());
    EXPECT_NE (editor, nullptr);
    return *editor;
}

// The settings the last run left: the processor's state with its scale, as the window saves it.
void storeScale (juce::PropertySet& settings, float scale)
{
    auto processor = qs::cli::createStandaloneProcessor();
    dynamic_cast<QsEffectAudioProcessor&> (*processor).instanceSettings.uiScaleFactor = scale;
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    settings.setValue ("filterState", state.toBase64Encoding());
}

std::unique_ptr<StandaloneWindow> openWindow (juce::PropertySet& settings, bool scaleFromDisplay)
{
    auto window = std::make_unique<StandaloneWindow> ("tormivex2", juce::Colours::darkgrey, &settings);
    window->fitToDisplay (scaleFromDisplay);
    return window;
}

// The text a button of the window's own bars drew, when it drew one.
std::optional<qs::gui::DrawnText> textDrawnBy (StandaloneWindow& window, const juce::String& buttonText)
{
    std::optional<qs::gui::DrawnText> found;
    const qs::gui::ScopedDrawnTextObserver observer (
        [&] (const qs::gui::DrawnText& text)
        {
            if (text.text == buttonText && dynamic_cast<const juce::TextButton*> (text.component) != nullptr)
                found = text;
        });
    // The bars above the editor; the editor itself is not painted.
    const auto* editor = window.getAudioProcessor()->getActiveEditor();
    const auto top = editor->getScreenY() - window.getScreenY();
    juce::ignoreUnused (window.createComponentSnapshot ({0, 0, window.getWidth(), top}, true, 1.0f));
    return found;
}

void expectTheWindowFits (StandaloneWindow& window, juce::Rectangle<int> area, float wanted,
                          const std::string& where)
{
    auto& editor = editorOf (window);
    const auto bounds = window.getBounds();
    EXPECT_TRUE (area.contains (bounds)) << where << ": the window at " << bounds.toString();
    EXPECT_TRUE (bounds.contains (editor.getScreenBounds())) << where;
    EXPECT_LE (editor.getUiScale(), wanted + 0.001f) << where;
    // As large as fits: the wanted scale, or the window could not grow by another step.
    const auto frameHeight = bounds.getHeight() - editor.getHeight();
    const auto frameWidth = bounds.getWidth() - editor.getWidth();
    if (editor.getUiScale() < wanted - 0.001f)
    {
        EXPECT_TRUE ((int)(946.0f * (editor.getUiScale() + 0.05f)) + frameHeight > area.getHeight() ||
                     (int)(1453.0f * (editor.getUiScale() + 0.05f)) + frameWidth > area.getWidth())
            << where << ": scale " << editor.getUiScale();
    }

    for (const auto* buttonText : {"Options", "Settings..."})
    {
        const auto drawn = textDrawnBy (window, buttonText);
        ASSERT_TRUE (drawn.has_value()) << where << ": no \"" << buttonText << "\" drawn";
        EXPECT_GT (drawn->area.getHeight(), 0) << where << ": \"" << buttonText << "\" has no room";
        EXPECT_TRUE (drawn->fits()) << where << ": \"" << buttonText << "\" is cut";
    }

    auto& header = editor.getHeader();
    header.showSettings();
    ASSERT_NE (header.settingsPanel, nullptr);
    const auto box = header.settingsPanel->uiScaleBox.getScreenBounds();
    EXPECT_FALSE (box.isEmpty()) << where;
    EXPECT_TRUE (area.contains (box)) << where << ": the UI Scale box at " << box.toString();
    EXPECT_TRUE (bounds.contains (box)) << where << ": the UI Scale box at " << box.toString();
    header.settingsOverlay->close();
}
} // namespace

TEST (StandaloneWindow, AScaleChosenInTheSettingsKeepsTheWindowOnTheDisplay)
{
    if (qs::test::runsUnderWine())
        GTEST_SKIP() << "the window needs a display; Wine runs these tests with its null graphics driver";
    for (const auto& area : workAreas)
    {
        const StandInDisplay display (area);
        juce::PropertySet settings;
        const auto window = openWindow (settings, true);
        auto& header = editorOf (*window).getHeader();
        for (int i = 0; i < 6; ++i)
        {
            // Chosen as a person chooses it: in the open settings.
            header.showSettings();
            ASSERT_NE (header.settingsPanel, nullptr);
            header.settingsPanel->uiScaleBox.setSelectedId (i + 1, juce::sendNotificationSync);
            const auto where =
                area.toString().toStdString() + ", chosen " + std::to_string (offeredScales[i]);
            EXPECT_TRUE (area.contains (window->getBounds()))
                << where << ": " << window->getBounds().toString();
            // The open settings follow the scale the editor took and stay in sight.
            const auto box = header.settingsPanel->uiScaleBox.getScreenBounds();
            EXPECT_TRUE (window->getBounds().contains (box))
                << where << ": the UI Scale box at " << box.toString();
            EXPECT_FLOAT_EQ (header.settingsOverlay->scale, editorOf (*window).getUiScale()) << where;
            header.settingsOverlay->close();
            expectTheWindowFits (*window, area, offeredScales[i], where);
        }
    }
}

TEST (StandaloneWindow, AStoredScaleOpensTheWindowOnTheDisplay)
{
    if (qs::test::runsUnderWine())
        GTEST_SKIP() << "the window needs a display; Wine runs these tests with its null graphics driver";
    for (const auto& area : workAreas)
        for (const auto scale : offeredScales)
        {
            const StandInDisplay display (area);
            juce::PropertySet settings;
            storeScale (settings, scale);
            // Where the last run left it: far right and low, as a larger window would have been.
            settings.setValue ("windowX", area.getRight() - 100);
            settings.setValue ("windowY", area.getBottom() - 50);
            const auto window = openWindow (settings, false);
            expectTheWindowFits (*window, area, scale,
                                 area.toString().toStdString() + ", stored " + std::to_string (scale));
        }
}

TEST (StandaloneWindow, TheNoticeBarAppearingKeepsTheWindowOnTheDisplay)
{
    if (qs::test::runsUnderWine())
        GTEST_SKIP() << "the window needs a display; Wine runs these tests with its null graphics driver";
    const juce::Rectangle<int> area (0, 0, 1366, 768);
    const StandInDisplay display (area);
    juce::PropertySet settings;
    settings.setValue ("shouldMuteInput", false);
    const auto window = openWindow (settings, true);
    const auto before = window->getBounds();
    ASSERT_TRUE (area.contains (before)) << before.toString();
    // The largest scale with no notice bar: the bar needs 30 pixels more.
    window->getPluginHolder()->getMuteInputValue().setValue (true);
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return window->getBounds() != before; }));
    EXPECT_TRUE (area.contains (window->getBounds())) << window->getBounds().toString();
    EXPECT_LT (editorOf (*window).getUiScale(), 0.75f);
}

TEST (StandaloneWindow, TheCloseButtonKeepsAnImpulseResponseTheSessionNamesThatIsNotThere)
{
    if (qs::test::runsUnderWine())
        GTEST_SKIP() << "the window needs a display; Wine runs these tests with its null graphics driver";
    const StandInDisplay display ({0, 0, 1920, 1080});
    // A response on a drive that is not plugged in.
    qs::test::ScratchFolder folder;
    const auto ir = folder.file ("usb/ir.wav");
    ASSERT_TRUE (ir.getParentDirectory().createDirectory().wasOk());
    juce::AudioBuffer<float> impulse (1, 1);
    impulse.setSample (0, 0, 1.0f);
    ASSERT_TRUE (qs::test::writeWav (ir, impulse, 48000.0, 24));
    juce::PropertySet settings;
    {
        auto processor = qs::cli::createStandaloneProcessor();
        auto& loader = dynamic_cast<QsEffectAudioProcessor&> (*processor).dspChain.irLoader;
        ASSERT_TRUE (loader.loadIrFile (ir.getFullPathName()).wasOk());
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        settings.setValue ("filterState", state.toBase64Encoding());
    }
    ASSERT_TRUE (ir.getParentDirectory().deleteRecursively());

    // Two runs: each starts without it, and its close saves the path again.
    for (int run = 0; run < 2; ++run)
    {
        auto window = openWindow (settings, true);
        auto& loader = dynamic_cast<QsEffectAudioProcessor&> (*window->getAudioProcessor()).dspChain.irLoader;
        EXPECT_EQ (loader.getIrFilePath(), ir.getFullPathName()) << "run " << run;
        EXPECT_FALSE (loader.isLoaded()) << "run " << run;
        bool closed = false;
        window->closing = [&closed] { closed = true; };
        window->closeButtonPressed();
        EXPECT_TRUE (closed);
        window.reset();

        juce::MemoryBlock saved;
        ASSERT_TRUE (saved.fromBase64Encoding (settings.getValue ("filterState"))) << "run " << run;
        const auto element = qs::core::readStateBlob (saved.getData(), (juce::int64)saved.getSize());
        ASSERT_NE (element, nullptr) << "run " << run;
        for (const auto* name : {"IRFile", "IRLoader"})
        {
            const auto* child = element->getChildByName (name);
            ASSERT_NE (child, nullptr) << name << ", run " << run;
            EXPECT_EQ (child->getStringAttribute ("path"), ir.getFullPathName()) << name << ", run " << run;
        }
    }
}

// The open settings' scale box reads the scale the editor took, at once; a choice the display has
// no room for reads as the largest scale that fits, and its tooltip says so.
TEST (StandaloneWindow, TheScaleBoxShowsTheScaleTakenAndWhenItIsTheLargestThatFits)
{
    if (qs::test::runsUnderWine())
        GTEST_SKIP() << "the window needs a display; Wine runs these tests with its null graphics driver";
    struct Case
    {
        juce::Rectangle<int> area;
        int chosenId;
        const char* boxText;
        bool largestThatFits;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 6, "105%", true}, {{0, 0, 1366, 768}, 5, "70%", true},
        {{0, 0, 1366, 768}, 2, "70%", true},   {{0, 0, 1920, 1080}, 3, "100%", false},
        {{0, 0, 1366, 768}, 1, "50%", false},  {{0, 0, 1280, 800}, 1, "50%", false},
    };
    for (const auto& c : cases)
    {
        const auto where =
            c.area.toString().toStdString() + ", chosen " + std::to_string (offeredScales[c.chosenId - 1]);
        const StandInDisplay display (c.area);
        juce::PropertySet settings;
        const auto window = openWindow (settings, true);
        auto& header = editorOf (*window).getHeader();
        header.showSettings();
        ASSERT_NE (header.settingsPanel, nullptr);
        auto& box = header.settingsPanel->uiScaleBox;
        box.setSelectedId (c.chosenId, juce::sendNotificationSync);
        EXPECT_EQ (box.getText(), juce::String (c.boxText)) << where;
        EXPECT_EQ (box.getTooltip().contains ("largest scale that fits"), c.largestThatFits)
            << where << ": " << box.getTooltip();
        header.settingsOverlay->close();

        // Opened again, it reads the same.
        header.showSettings();
        EXPECT_EQ (box.getText(), juce::String (c.boxText)) << where << ", opened again";
        EXPECT_EQ (box.getTooltip().contains ("largest scale that fits"), c.largestThatFits) << where;
        header.settingsOverlay->close();
    }
}
