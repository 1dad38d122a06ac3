// What the editor adds to the two randomisation strips, and the parameter context menus.
#include "gui/editor/QsEffectAudioProcessorEditor.h"

#include "gui/panels/framework/HostContextMenuHost.h"
#include "processor/QsEffectAudioProcessor.h"

using Editor = QsEffectAudioProcessorEditor;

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

void Editor::onGlobalRandomised (float)
{
    // The test player's random file and the EQ curves come with their pages.
}

void Editor::onTabRandomised (float) {}

void Editor::onGlobalInitialised()
{
    for (int tab : tabOrder)
        if (auto* page = getPage (tab); page != nullptr && page->isPopulated())
            page->refreshFromParameters();
    if (bottomSection != nullptr && bottomPopulated)
        if (auto* row = bottomSection->getSectionRow())
            row->refreshFromParameters();
}

void Editor::onTabInitialised()
{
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
