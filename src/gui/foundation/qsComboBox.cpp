/*
 * Turns wheel, mouse and popup input into selection changes on a JUCE combo box, and adds a
 * variant bound to a parameter id that can be randomized and reset. The popup path runs from
 * showPopup through a ticked copy of the menu to applyPopupPick, and is used only when
 * reannounceSamePick is set. The variant handles its modified clicks first and hands the remaining
 * ones to the base class. Its randomizing rules come from an optional manager that it does not
 * own.
 */
#include "gui/foundation/qsComboBox.h"

#include "gui/foundation/ControlListViewport.h"
#include "gui/foundation/qsRandomizableSlider.h"
#include "modulation/qsRandomizationManager.h"

qsComboBox::qsComboBox() : juce::ComboBox (juce::String()) {}

qsComboBox::~qsComboBox() = default;

void qsComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Inside a list that wants the wheel, Component's own handler passes the event on to the
    // parent, and the selection stays as it is.
    if (qs::gui::wheelScrollsEnclosingList (*this))
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const int count = getNumItems();
    if (count <= 0 || juce::approximatelyEqual (wheel.deltaY, 0.0f))
        return;
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction gives the right interval even when the millisecond counter wraps to
    // zero. Wheel events that come too early are dropped, not saved up.
    if (now - lastWheelStepTime < wheelStepIntervalMs)
        return;
    lastWheelStepTime = now;
    // No selection is index -1 and counts as 0, so the first step down selects item 1. At the last
    // of five items a step down is limited to 4, and nothing is sent.
    const int i = juce::jmax (0, getSelectedItemIndex());
    const int j = juce::jlimit (0, count - 1, wheel.deltaY > 0.0f ? i - 1 : i + 1);
    if (j != i)
        setSelectedItemIndex (j, juce::sendNotificationAsync);
}

void qsComboBox::childrenChanged()
{
    juce::ComboBox::childrenChanged();
    // The pointer takes the cursor of the child it is over, so the text label needs the hand as
    // well.
    for (auto* child : getChildren())
        child->setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::MouseCursor qsComboBox::getMouseCursor()
{
    return juce::MouseCursor::PointingHandCursor;
}

juce::PopupMenu qsComboBox::makeTickedMenuCopy()
{
    const int selected = getSelectedId();
    juce::PopupMenu copy;
    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu()); it.next();)
    {
        // A copy, so the box's own menu keeps its ticks. Entries with id 0, such as separators and
        // section headers, pass through unchanged.
        auto item = it.getItem();
        if (item.itemID != 0)
            item.isTicked = item.itemID == selected;
        copy.addItem (std::move (item));
    }
    return copy;
}

void qsComboBox::applyPopupPick (int pickedId, int selectedIdWhenShown)
{
    // The base class marks the popup active before showPopup and won't open another until
    // hidePopup clears the mark. This must therefore come before the return for a dismissed menu.
    if (isPopupActive())
    {
        hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }
    if (pickedId == 0)
        return;
    // Setting the id that is already selected would notify nobody. With 3 selected when the menu
    // opened, picking 5 goes through setSelectedId, and picking 3 again calls onChange directly.
    if (pickedId != selectedIdWhenShown)
        setSelectedId (pickedId, juce::sendNotificationAsync);
    else if (onChange)
        onChange();
}

void qsComboBox::showPopup()
{
    if (!reannounceSamePick)
    {
        juce::ComboBox::showPopup();
        return;
    }
    const int selected = getSelectedId();
    auto menu = makeTickedMenuCopy();
    menu.setLookAndFeel (&getLookAndFeel());
    // The options need a label, and the base class keeps its own private, so it is looked up among
    // the children. The empty one serves if there is none.
    juce::Label fallback;
    juce::Label* textLabel = &fallback;
    for (auto* child : getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            textLabel = l;
    // The menu answers later, and the box may have been deleted by then.
    juce::Component::SafePointer<qsComboBox> weak (this);
    menu.showMenuAsync (getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, *textLabel),
                        [weak, selected] (int result)
                        {
                            if (auto* box = weak.getComponent())
                                box->applyPopupPick (result, selected);
                        });
}

//==============================================================================
qsRandomizableComboBox::qsRandomizableComboBox() = default;

qsRandomizableComboBox::~qsRandomizableComboBox() = default;

void qsRandomizableComboBox::setParameterId (const juce::String& id)
{
    parameterId = id;
    updateRandomizableProperty();
}

void qsRandomizableComboBox::updateRandomizableProperty()
{
    qs::gui::publishRandomizableFlag (*this, randomizationManager, parameterId);
}

void qsRandomizableComboBox::randomize()
{
    const int count = getNumItems();
    if (count <= 0)
        return;
    juce::Random random;
    random.setSeedRandomly();
    const qs::RandomizationRule* rule =
        randomizationManager != nullptr ? randomizationManager->findRule (parameterId) : nullptr;
    // Without a rule, the 32 random bits are taken as a fraction of 2^32 and scaled by count: with
    // 5 items, 0x80000000 gives 2. The result can't reach count. A rule's draw is limited to the
    // valid indices instead.
    int index = 0;
    if (rule != nullptr)
        index = juce::jlimit (0, count - 1, rule->drawInteger (random));
    else
        index = (int)(((juce::uint64)count * (juce::uint64) (juce::uint32)random.nextInt()) >> 32);
    setSelectedId (getItemId (index), juce::sendNotificationAsync);
}

void qsRandomizableComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Alt with the left button is consumed here even when no host menu can be shown, so it doesn't
    // open the popup.
    if (e.mods.isAltDown() && e.mods.isLeftButtonDown())
    {
        if (hostContextMenuCallback && parameterId.isNotEmpty())
            hostContextMenuCallback (parameterId, e.getScreenPosition());
        return;
    }
    if (e.mods.isRightButtonDown())
    {
        if (e.mods.isAltDown())
            randomize();
        else if (randomizationManager != nullptr && parameterId.isNotEmpty())
        {
            randomizationManager->toggleRandomizable (parameterId);
            updateRandomizableProperty();
            repaint();
        }
        return;
    }
    qsComboBox::mouseDown (e);
}

void qsRandomizableComboBox::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Right clicks toggle or randomize in mouseDown, so a quick pair of them must not also reset
    // the choice. defaultValue is an item id, not an index.
    if (e.mods.isRightButtonDown())
        return;
    setSelectedId (defaultValue, juce::sendNotificationSync);
}
