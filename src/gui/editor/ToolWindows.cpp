// The tool windows: the theme editor and the performance monitor (the header's maker link opens
// them) and the art page's flow settings.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "core/WindowCentring.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/header/ThemeEditorComponent.h"
#include "processor/QsEffectAudioProcessor.h"

using Editor = QsEffectAudioProcessorEditor;

namespace
{
// Lives until the user closes it, also after the editor that opened it.
class ThemeEditorWindow : public juce::DocumentWindow
{
public:
    ThemeEditorWindow (qsCustomLookAndFeel& editorLookAndFeel, juce::Component::SafePointer<Editor> editor)
        : juce::DocumentWindow ("Theme Editor", editorLookAndFeel.backgroundColour,
                                juce::DocumentWindow::closeButton, true)
    {
        setLookAndFeel (&editorLookAndFeel);
        auto* editorContent =
            new qs::gui::ThemeEditorComponent (&editorLookAndFeel,
                                               [editor]
                                               {
                                                   if (editor == nullptr)
                                                       return;
                                                   if (auto* top = editor->getTopLevelComponent())
                                                   {
                                                       top->sendLookAndFeelChange();
                                                       top->repaint();
                                                   }
                                               });
        editorContent->onFolderChanged = [editor] (const juce::File& folder)
        {
            if (editor != nullptr)
                editor->setThemeFolder (folder);
        };
        // The title bar and resizer first: the window then fits the content's size exactly.
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        setResizeLimits (350, 400, 800, 1200);
        editorContent->setSize (450, 810);
        setContentOwned (editorContent, true);
        qs::core::centreOnMainDisplay (*this, getWidth(), getHeight());
    }

    ~ThemeEditorWindow() override
    {
        clearContentComponent();
        setLookAndFeel (nullptr);
    }

    void closeButtonPressed() override
    {
        setVisible (false);
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this)]
                                         { delete safe.getComponent(); });
    }
};
} // namespace

void Editor::openThemeEditor()
{
    if (themeEditorWindow != nullptr)
    {
        themeEditorWindow->setVisible (true);
        themeEditorWindow->toFront (true);
        return;
    }
    auto* window = new ThemeEditorWindow (lookAndFeel, juce::Component::SafePointer<Editor> (this));
    window->setVisible (true);
    window->toFront (true);
    themeEditorWindow = window;
}

void Editor::openPerformanceMonitor()
{
    qs::perf::PerformanceMonitor::instance().openWindow (lookAndFeel);
}

void Editor::openFlowSettings()
{
    if (artPage == nullptr)
        return;
    if (auto* open = flowSettingsWindow.getComponent())
    {
        open->setVisible (true);
        open->toFront (true);
        return;
    }
    auto* window = new qs::gui::FlowSettingsWindow (*artPage, lookAndFeel, lookAndFeel.backgroundColour,
                                                    [safe = juce::Component::SafePointer<Editor> (this)]
                                                    {
                                                        if (safe != nullptr && safe->artPage != nullptr)
                                                        {
                                                            safe->artPage->requestRender();
                                                            safe->artPage->repaint();
                                                        }
                                                    });
    window->setVisible (true);
    window->toFront (true);
    flowSettingsWindow = window;
}

void Editor::setThemeFolder (const juce::File& folder)
{
    processor.instanceSettings.setFolder (qs::core::InstanceSettings::Folder::theme,
                                          folder.getFullPathName());
}
