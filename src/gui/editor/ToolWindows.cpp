// The tool windows the header's maker link opens: the theme editor and the performance monitor.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "gui/foundation/PerformanceMonitor.h"
#include "gui/header/ThemeEditorComponent.h"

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
        // The title bar and resizer first: the window then fits the content's size exactly.
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        setResizeLimits (350, 400, 800, 1200);
        editorContent->setSize (450, 810);
        setContentOwned (editorContent, true);
        centreWithSize (getWidth(), getHeight());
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
