#pragma once

#include "gui/editor/EditorArtPage.h"
#include "gui/editor/EditorBottomSection.h"
#include "gui/editor/EditorInnerComponents.h"
#include "gui/editor/EditorTabPage.h"
#include "gui/editor/EditorUpdateJob.h"
#include "gui/editor/PresetNavigator.h"
#include "gui/editor/RandomizableStateFiles.h"
#include "gui/editor/ThemeImage.h"
#include "gui/editor/TypedWords.h"
#include "gui/foundation/Overlays.h"
#include "gui/foundation/qsCustomLookAndFeel.h"
#include "gui/foundation/qsDesktopTooltip.h"
#include "gui/foundation/qsRandomizationControlStrip.h"
#include "gui/header/qsHeader.h"
#include "gui/modulation/qsModulationModalHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QsEffectAudioProcessor;
namespace qs::gui
{
class TunerComponent;
}

// The plug-in's editor window: the header, the four tab pages with their panels, the bottom
// section, the tab row's randomisation strip and snapshot selector. Everything that must outlive
// it (scale, tab, settings) lives in the processor. Message thread only.
//
// Split by concern: construction, tabs and pages here and in QsEffectAudioProcessorEditor.cpp;
// scale, layout and paint in EditorLayout.cpp; the periodic job in EditorUpdateJob.*; the command
// families in their own files.
class QsEffectAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    // Tab numbers: 0 Pre, 1 Tone, 2 Post, 4 Input (3 is never used).
    enum Tab : int
    {
        preTab = 0,
        toneTab = 1,
        postTab = 2,
        inputTab = 4
    };
    static constexpr std::array<int, 4> tabOrder{inputTab, preTab, toneTab, postTab};
    static constexpr int designWidth = 1453, designHeight = 946;
    static constexpr int minimumWidth = 726, minimumHeight = 473, maximumWidth = 2906, maximumHeight = 1892;
    static bool isValidTab (int tab) noexcept;
    static juce::String groupKeyOf (int tab);
    static juce::String labelTextOf (int tab);

    explicit QsEffectAudioProcessorEditor (QsEffectAudioProcessor& processor);
    ~QsEffectAudioProcessorEditor() override;

    // Tabs and pages.
    void mouseDown (const juce::MouseEvent&) override;
    void selectTab (int tab);
    void setCurrentTab (int tab);
    int getCurrentTab() const noexcept { return currentTab; }
    void refreshTabLabelColours();
    juce::Label* getTabLabel (int tab);
    qs::gui::EditorTabPage* getPage (int tab) const;
    bool isPagePopulated (int tab) const;
    void populateInputPage();
    void populatePrePage();
    void populateTonePage();
    void populatePostPage();
    void populateBottomSection();
    bool isBottomPopulated() const noexcept { return bottomPopulated; }
    qs::gui::EditorBottomSection* getBottomSection() const noexcept { return bottomSection.get(); }
    // Sets up the Pre, Tone and Post pages and the bottom section (not the Input page) and returns
    // the header's strip: what the command line's --init and --rnd press.
    qs::qsRandomizationControlStrip& getRandomizationStrip();
    qs::qsRandomizationControlStrip& getTabStrip() noexcept { return tabStrip; }

    // Scale, layout and paint (EditorLayout.cpp).
    void setUiScale (float scale);
    static float computeInitialUiScale (float storedScale, juce::Rectangle<int> design);
    // The main display's usable area for computeInitialUiScale; tests give a stand-in.
    static std::function<std::optional<juce::Rectangle<int>>()> mainDisplayArea;
    void fitToParentIfSmaller (float storedScale);
    float getUiScale() const noexcept { return lookAndFeel.uiScale; }
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;
    std::vector<juce::Rectangle<int>> getTabLabelBounds() const;
    juce::Rectangle<int> getSelectedTabBounds() const;
    juce::Rectangle<int> getTabAreaBounds() const;
    void drawTabArea (juce::Graphics&);
    void layoutTooltipLabel();
    void setTooltipMode (int mode);
    const juce::Label& getTooltipAreaLabel() const noexcept { return tooltipAreaLabel; }
    void collectTabPanels();

    // Randomisation hooks (RandomisationHooks.cpp).
    bool runRandomisationAction (std::function<void()> action);
    void onGlobalRandomised (float amount);
    void onGlobalInitialised();
    void onTabRandomised (float amount);
    void onTabInitialised();
    void installParameterContextMenus (juce::Component& component);
    void showParameterContextMenu (juce::RangedAudioParameter* parameter, juce::Point<int> screenPoint);
    // An item of the MIDI-learn menu for the parameter; false when nothing handled it.
    bool handleMidiLearnMenuItem (int item, const juce::String& parameterId);

    // Preset and randomizable-state commands (PresetCommands.cpp).
    void savePreset();
    void loadPreset();
    void previousPreset();
    void nextPreset();
    void saveRandomizableState();
    void loadRandomizableState();
    void resetRandomizableState();
    qs::gui::PresetNavigator& getPresetNavigator() noexcept { return presetNavigator; }

    // Header and settings commands (HeaderCommands.cpp).
    void undoLastChange();
    void redoLastChange();
    // The header's undo and redo buttons show whether the sounding snapshot has a step to take.
    void showUndoAvailability();
    void panicReset();
    void copySettings();
    void pasteSettings();
    void toggleTuner();
    void toggleInputLearn();
    void setTooltipsEnabled (bool on);
    void refreshTooltipsEnabled();
    void setParameterArtEnabled (bool on);
    void setAdaaEnabled (bool on);
    void setLooperLargeIcons (bool on);
    void setOversamplingFactor (int index);
    void setDisplaySignalLevels (bool on);
    void setCheckForUpdatesOnStartup (bool on);
    void setLooperMode (int mode);
    bool isSuspendWhenSilent() const;
    void setSuspendWhenSilent (bool on);
    void applyUiScaleSetting();
    void refreshHeaderSettings();

    // The tuner over the editor (TunerOverlay.cpp).
    void openTuner();
    void closeTuner();
    bool isTunerShowing() const;
    // The update job's tick while the tuner shows: one analysis, its readings to the display.
    void feedTuner();

    // The art page behind the pages (EditorArtPage wiring in QsEffectAudioProcessorEditor.cpp and
    // EditorLayout.cpp). Null only while the editor is torn down.
    qs::gui::PageScrollingArt* getArtPage() const noexcept { return artPage.get(); }
    // The areas of the art page that the current tab's panels and the tab row cover (art page
    // coordinates), as last handed over.
    const juce::Array<juce::Rectangle<int>>& getPageHoles() const noexcept { return pageHoles; }
    juce::Array<juce::Rectangle<int>> computePageHoles() const;
    // The parts of the art page that the shown page's opaque panels cover (art page coordinates):
    // an art frame repaints only the rest.
    juce::RectangleList<int> computeCoveredArtArea() const;
    // The current page's effect panels.
    std::vector<qs::gui::RandomizableEffectComponent*> getShownPanels() const;
    bool forwardWheelToViewport (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel);

    // Tool windows (ToolWindows.cpp).
    void openFlowSettings();
    qs::gui::TypedWords* getTypedWords() const noexcept { return typedWords.get(); }
    qs::gui::FlowSettingsWindow* getFlowSettingsWindow() const noexcept
    {
        return dynamic_cast<qs::gui::FlowSettingsWindow*> (flowSettingsWindow.getComponent());
    }
    void openThemeEditor();
    // The folder of the theme file last loaded or saved in the theme editor, kept per instance.
    void setThemeFolder (const juce::File& folder);
    void openPerformanceMonitor();
    juce::Component* getThemeEditorWindow() const noexcept { return themeEditorWindow.getComponent(); }

    QsEffectAudioProcessor& getProcessor() noexcept { return processor; }
    qsCustomLookAndFeel& getCustomLookAndFeel() noexcept { return lookAndFeel; }
    juce::Component& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    qsHeader& getHeader() noexcept { return header; }
    // The header's randomisation strip for the global group.
    qs::qsRandomizationControlStrip& getHeaderStrip() noexcept { return header.randomizationStrip; }
    qs::gui::EditorUpdateJob& getUpdateJob() noexcept { return updateJob; }
    juce::Component* getSnapshotSelector() const noexcept { return snapshotSelector.get(); }
    const qs::gui::ThemeImage& getBackgroundImage() const noexcept { return backgroundImage; }
    qs::gui::LooperOverlay& getLooperOverlay() noexcept { return looperOverlay; }
    bool isInScaleChange() const noexcept { return inScaleChange; }
    bool doesScaleFollowSize() const noexcept { return scaleFollowsSize; }
    qs::gui::qsModulationModalHost* getModulationHost() const noexcept { return modulationHost.get(); }

private:
    friend class qs::gui::EditorUpdateJob;

    // Whether the top-level component is one of the editor's own parts kept off its window.
    bool keepsAside (const juce::Component& top) const;
    void buildHeader();
    void connectPresetCommands();
    void connectHeaderCommands();
    void disconnectHeaderCommands();
    void buildTabRow();
    void buildPages();
    // EditorOverlays.cpp.
    void setUpLooperOverlay();
    void registerTypedWords();
    void applyThemeChange();
    void populatePage (int tab);
    void refreshPanelBuffering();
    void bufferButtonsOutside (juce::Component& parent,
                               const std::vector<qs::gui::RandomizableEffectComponent*>& panels);
    qs::gui::PanelContext panelContext();
    std::unique_ptr<qs::gui::EditorTabPage>& pageSlot (int tab);
    const std::unique_ptr<qs::gui::EditorTabPage>& pageSlot (int tab) const;

    QsEffectAudioProcessor& processor;
    qsCustomLookAndFeel lookAndFeel;
    qs::gui::ThemeImage backgroundImage{"background image"}, tabImage{"tab background image"};
    bool inScaleChange = true;
    bool scaleFollowsSize = false;
    juce::Component content;
    bool bottomPopulated = false;
    std::unique_ptr<qs::gui::EditorTabPage> inputPage, prePage, tonePage, postPage;
    std::unique_ptr<qs::gui::EditorBottomSection> bottomSection;
    qs::gui::SampleHistoryArtSource artSource;
    std::unique_ptr<qs::gui::PageScrollingArt> artPage;
    juce::Array<juce::Rectangle<int>> pageHoles;
    juce::Viewport viewport;
    qs::qsCallOutOverlay callOutOverlay;
    std::unique_ptr<qs::gui::TunerComponent> tuner;
    std::unique_ptr<qsModalOverlay> tunerOverlay;
    qsHeader header{&lookAndFeel};
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputGainAttachment;
    qs::gui::PresetNavigator presetNavigator{"tormivex2preset"};
    qs::gui::RandomizableStateFiles randomizableStateFiles{processor};
    std::array<juce::Label, 4> tabLabels; // display order
    int currentTab = preTab;
    qs::qsRandomizationControlStrip tabStrip;
    std::unique_ptr<qs::gui::RandomizableEffectComponent> snapshotSelector;
    qs::gui::EditorUpdateJob updateJob{*this};
    qsDesktopTooltip desktopTooltip{&lookAndFeel};
    juce::Label tooltipAreaLabel;
    int tooltipMode = 0;
    juce::Component::SafePointer<juce::Component> themeEditorWindow, flowSettingsWindow;
    std::unique_ptr<qs::gui::TypedWords> typedWords;
    std::unique_ptr<qs::gui::qsModulationModalHost> modulationHost;
    qs::gui::LooperOverlay looperOverlay;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QsEffectAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QsEffectAudioProcessorEditor)
};
