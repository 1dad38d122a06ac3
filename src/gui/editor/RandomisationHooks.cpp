// What the editor adds to the two randomisation strips, and the parameter context menus.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "gui/pages/ToneTabContent.h"
#include "gui/panels/framework/HostContextMenuHost.h"
#include "gui/panels/test_audio/TestAudioPlayerComponent.h"
#include "processor/QsEffectAudioProcessor.h"

using Editor = QsEffectAudioProcessorEditor;

namespace
{
// The Tone page once built: its EQ curves and bands have undo steps of their own that the panel
// randomisation does not reach.
qs::gui::ToneTabContent* builtTonePage (const Editor& editor)
{
    auto* page = editor.getPage (Editor::toneTab);
    if (page == nullptr || !page->isPopulated())
        return nullptr;
    return dynamic_cast<qs::gui::ToneTabContent*> (page->getPageRow());
}

// With that probability the test player of the built Input page loads another file of its folder.
void pickRandomTestFile (const Editor& editor, float amount)
{
    auto* page = editor.getPage (Editor::inputTab);
    if (page == nullptr || !page->isPopulated())
        return;
    if (auto* player = dynamic_cast<qs::gui::TestAudioPlayerComponent*> (page->findPanel ("testPlayer")))
        player->maybeLoadRandomFile (amount);
}
} // namespace

bool Editor::runRandomisationAction (std::function<void()> action)
{
    // The controls of these must be registered before the action reaches the controller.
    populatePrePage();
    populateTonePage();
    populatePostPage();
    populateBottomSection();
    // The processor would queue a change that comes while a transition runs; the strip's action
    // is refused instead, so that a press does not land later on another sound.
    if (processor.isTransitionRunning())
        return false;
    return processor.startTransition (
        [safe = juce::Component::SafePointer<Editor> (this), action = std::move (action)]
        {
            if (safe != nullptr && action)
                action();
        });
}

void Editor::onGlobalRandomised (float amount)
{
    pickRandomTestFile (*this, amount);
    if (auto* tone = builtTonePage (*this))
        tone->randomiseEqs (amount);
}

void Editor::onTabRandomised (float amount)
{
    if (currentTab == inputTab)
        pickRandomTestFile (*this, amount);
    if (currentTab == toneTab)
        if (auto* tone = builtTonePage (*this))
            tone->randomiseEqs (amount);
}

void Editor::onGlobalInitialised()
{
    for (int tab : tabOrder)
        if (auto* page = getPage (tab); page != nullptr && page->isPopulated())
            page->refreshFromParameters();
    if (bottomSection != nullptr && bottomPopulated)
        if (auto* row = bottomSection->getSectionRow())
            row->refreshFromParameters();
    if (auto* tone = builtTonePage (*this))
        tone->initialiseEqBands();
}

void Editor::onTabInitialised()
{
    if (currentTab == toneTab)
        if (auto* tone = builtTonePage (*this))
            tone->initialiseEqs();
    const char* rowName = currentTab == inputTab ? "noiseGate"
                          : currentTab == preTab ? "pitchShifter"
                                                 : nullptr;
    if (rowName == nullptr)
        return;
    if (auto* page = getPage (currentTab); page != nullptr && page->isPopulated())
        if (auto* panel = page->findPanel (rowName))
            panel->refreshFromParameters();
}

void Editor::installParameterContextMenus (juce::Component& component)
{
    qs::gui::propagateHostContextMenu (
        &component,
        [safe = juce::Component::SafePointer<Editor> (this)] (juce::String id, juce::Point<int> point)
        {
            if (safe == nullptr)
                return;
            auto* parameter = safe->processor.parameters.getParameter (id);
            safe->showParameterContextMenu (parameter, point);
        });
}

void Editor::showParameterContextMenu (juce::RangedAudioParameter* parameter, juce::Point<int> screenPoint)
{
    if (parameter == nullptr)
        return;
    if (auto* context = getHostContext())
    {
        if (auto menu = context->getContextMenuForParameter (parameter))
            menu->showNativeMenu (getLocalPoint (nullptr, screenPoint));
        return;
    }
    auto* learn = qs::MidiLearn::findForProcessor (processor);
    if (learn == nullptr)
        return;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    learn->addMenuItems (menu, parameter->getParameterID());
    const auto id = parameter->getParameterID();
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea ({screenPoint.x, screenPoint.y, 1, 1}),
        [safe = juce::Component::SafePointer<Editor> (this), id] (int item)
        {
            if (safe != nullptr)
                safe->handleMidiLearnMenuItem (item, id);
        });
}

bool Editor::handleMidiLearnMenuItem (int item, const juce::String& parameterId)
{
    auto* learn = qs::MidiLearn::findForProcessor (processor);
    if (learn == nullptr)
        return false;
    // Forgetting saves the mapping ("midi_learn.xml") itself.
    return learn->handleMenuResult (item, parameterId);
}
