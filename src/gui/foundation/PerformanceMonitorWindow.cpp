/*
 * Shows the monitor's figures in two tables and the registered tweaks as live controls in a
 * scrolling panel. Positions and cell texts come from free functions that need no window, and
 * MonitorContent applies them to its components. On each tick the content rebuilds the panel if
 * the registry has changed, copies the monitor's rows for the table models, and then lets each
 * tweak row read its current value. The row list, the kinds per section and the computed layout
 * are matched by index alone, so they must be built in the same order. MonitorWindow owns the
 * content and leaves its own deletion to the close callback.
 */
#include "gui/foundation/PerformanceMonitorWindow.h"

#include "core/WindowCentring.h"
#include "gui/foundation/qsCustomLookAndFeel.h"

namespace qs::perf
{
// Works out all bounds from the width and the kinds alone. At a width of 400 the name column is
// 200 wide, controls start at 214, and a number row has a slider of 108 pixels that ends at 322,
// exactly where its value box of 70 begins.
TweakPanelLayout layoutTweakRows (int width, const std::vector<std::vector<TweakKind>>& sections)
{
    TweakPanelLayout layout;
    if (width <= 0)
        return layout;
    const int nameWidth = juce::jmin (width / 2, 280);
    const int controlX = nameWidth + 14;
    const int rest = width - nameWidth;
    const auto nonNegative = [] (int v) { return juce::jmax (0, v); };

    int y = 0;
    for (const auto& section : sections)
    {
        // The header covers 6 to 28 of its 31 pixels, which leaves 3 before the first row: the
        // first section has its header at 6 and its rows at 31, 56 and so on.
        layout.headers.push_back ({0, y + 6, width, 22});
        y += 31;
        for (const auto kind : section)
        {
            TweakRowBounds row;
            // A toggle carries its label in the button itself, so it needs no name column and
            // takes the full width.
            if (kind == TweakKind::toggle)
                row.control = {8, y, nonNegative (width - 16), 22};
            else
            {
                row.name = {8, y, nonNegative (nameWidth), 22};
                // From controlX this width ends 8 pixels before the right edge. Readouts use it as
                // it is, while the other kinds shorten it.
                int controlWidth = rest - 22;
                if (kind == TweakKind::number)
                {
                    const int valueWidth = juce::jmin (rest - 22, 70);
                    row.value = {width - 8 - valueWidth, y, nonNegative (valueWidth), 22};
                    // The slider gets what the value box leaves over. At a width of 180 only 68
                    // pixels remain, so the value box takes them all and the slider has no width.
                    controlWidth = rest - 22 < 70 ? 0 : rest - 92;
                }
                else if (kind == TweakKind::choice)
                    controlWidth = juce::jlimit (0, 170, controlWidth);
                row.control = {controlX, y, nonNegative (controlWidth), 22};
            }
            // Rows of all sections share one list, in the order in which the caller has to keep
            // its own rows.
            layout.rows.push_back (row);
            y += 25;
        }
    }
    layout.width = width;
    // A single section with two rows ends at 31 + 50 = 81, which makes the panel 89 high.
    layout.height = y + 8;
    return layout;
}

// Stacks the parts from top to bottom at fixed heights and gives the rest to the viewport. Bounds
// of 900 x 760 leave 744 pixels between the margins; the parts and gaps above use 444, so the
// viewport is 300 high.
MonitorContentLayout layoutMonitorContent (juce::Rectangle<int> bounds)
{
    auto area = bounds.reduced (8);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    if (bounds.getWidth() < 16)
        area.setWidth (0);
    MonitorContentLayout layout;
    // removeFromTop hands out no more than is left, so in a low window the lower parts shrink to
    // nothing first.
    layout.statistics = area.removeFromTop (22);
    area.removeFromTop (4);
    layout.timersTitle = area.removeFromTop (18);
    layout.timersTable = area.removeFromTop (150);
    area.removeFromTop (6);
    layout.componentsTitle = area.removeFromTop (18);
    layout.componentsTable = area.removeFromTop (220);
    area.removeFromTop (6);
    layout.viewport = area;
    return layout;
}

juce::String statisticsText (const PerformanceMonitor& monitor)
{
    return juce::String::formatted (
        "frames: %.1f / s    frame paint: %.2f ms avg, %.2f ms max    component paints: "
        "%.0f / s    watching %d components",
        monitor.framesPerSecond, monitor.averageFramePaint, monitor.maximumFramePaint,
        monitor.componentPaintsPerSecond, monitor.watchedComponents);
}

// The column numbers are the ids given to addColumn in MonitorContent's constructor and must
// change together with them. They start at 1 because juce does not accept 0 as a column id.
juce::String timerCellText (const TimerRow& row, int column)
{
    switch (column)
    {
    case 1:
        return row.description;
    case 2:
        return juce::String (row.callsPerSecond, 0);
    case 3:
        return juce::String (row.averageMs, 3);
    case 4:
        return juce::String (row.maximumMs, 3);
    default:
        return {};
    }
}

// Follows the column ids of the component table in the same way; an id without a case gives an
// empty cell.
juce::String componentCellText (const ComponentRow& row, int column)
{
    switch (column)
    {
    case 1:
        return row.name.isEmpty() ? juce::String ("-") : row.name;
    case 2:
        return row.className;
    case 3:
        return juce::String (row.paintsPerSecond, 0);
    case 4:
        return juce::String (row.averageMs, 3);
    case 5:
        return juce::String (row.maximumMs, 3);
    case 6:
        return juce::String (row.msPerSecond, 1);
    case 7:
        return juce::String (row.opaque ? "opaque " : "") + (row.cached ? "cached" : "");
    case 8:
        return row.bounds.toString();
    default:
        return {};
    }
}

//==============================================================================
class MonitorContent::TableModel : public juce::TableListBoxModel
{
public:
    // Kind 0 reads the content's timer rows and kind 1 its component rows, so a single class
    // serves both tables.
    TableModel (MonitorContent& c, int k) : content (c), kind (k) {}

    int getNumRows() override
    {
        // Reads the content's copies and not the monitor, so the row count and the cells agree
        // with each other between two ticks.
        return kind == 0 ? (int)content.timerRowsShown.size() : (int)content.componentRowsShown.size();
    }

    void paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool) override
    {
        const auto colour = content.lookAndFeel.groupBkgColour;
        g.fillAll (rowNumber % 2 == 1 ? colour.darker (0.05f) : colour);
    }

    void paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool) override
    {
        juce::String text;
        // A row number outside the copied list draws an empty cell and does not index the vector.
        if (kind == 0 && rowNumber >= 0 && rowNumber < (int)content.timerRowsShown.size())
            text = timerCellText (content.timerRowsShown[(size_t)rowNumber], columnId);
        else if (kind == 1 && rowNumber >= 0 && rowNumber < (int)content.componentRowsShown.size())
            text = componentCellText (content.componentRowsShown[(size_t)rowNumber], columnId);
        g.setColour (content.lookAndFeel.textColour);
        g.setFont (12.0f);
        // Leaves 4 pixels free on either side and ends a text that is too long with an ellipsis.
        g.drawText (text, juce::Rectangle<float> (4.0f, 0.0f, (float)(width - 8), (float)height),
                    juce::Justification::centredLeft, true);
    }

private:
    MonitorContent& content;
    const int kind;
};

// Runs its timer on the monitor's clock, so a monitor constructed with a clock of its own drives
// its content from that clock as well.
MonitorContent::MonitorContent (PerformanceMonitor& m, qsCustomLookAndFeel& laf)
    : qs::core::ClockedTimer (m.getClock()), monitor (m), lookAndFeel (laf)
{
    setLookAndFeel (&lookAndFeel);
    const auto faint = lookAndFeel.outlineColour.withAlpha (0.4f);
    setColour (juce::Label::textColourId, lookAndFeel.textColour);
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::backgroundColourId, lookAndFeel.groupBkgColour);
    setColour (juce::ListBox::outlineColourId, faint);
    setColour (juce::ListBox::textColourId, lookAndFeel.textColour);
    setColour (juce::TableHeaderComponent::textColourId, lookAndFeel.textColour);
    setColour (juce::TableHeaderComponent::backgroundColourId, lookAndFeel.groupBkgColour.darker (0.08f));
    setColour (juce::TableHeaderComponent::outlineColourId, faint);
    setColour (juce::TableHeaderComponent::highlightColourId, lookAndFeel.fillColour.withAlpha (0.3f));
    setColour (juce::Slider::textBoxTextColourId, lookAndFeel.textColour);
    setColour (juce::Slider::textBoxBackgroundColourId, lookAndFeel.groupBkgColour);
    setColour (juce::Slider::textBoxOutlineColourId, faint);
    setColour (juce::Slider::textBoxHighlightColourId, lookAndFeel.fillColour.withAlpha (0.4f));
    setColour (juce::Slider::thumbColourId, lookAndFeel.fillColour);
    setColour (juce::TextEditor::textColourId, lookAndFeel.textColour);
    setColour (juce::TextEditor::backgroundColourId, lookAndFeel.groupBkgColour);
    setColour (juce::TextEditor::highlightColourId, lookAndFeel.fillColour.withAlpha (0.4f));
    setColour (juce::TextEditor::highlightedTextColourId, lookAndFeel.textColour);
    setColour (juce::TextEditor::outlineColourId, faint);
    setColour (juce::TextEditor::focusedOutlineColourId, lookAndFeel.fillColour);
    setColour (juce::CaretComponent::caretColourId, lookAndFeel.textColour);
    setColour (juce::ScrollBar::thumbColourId, lookAndFeel.outlineColour.withAlpha (0.35f));
    setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);

    for (auto* label : {&statistics, &timersTitle, &componentsTitle})
    {
        // Set on each label itself, since a juce component's colour lookup does not ask its parent
        // unless told to.
        label->setColour (juce::Label::textColourId, lookAndFeel.textColour);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (label);
    }
    statistics.setFont (juce::Font (13.0f, juce::Font::bold));
    timersTitle.setText ("timers  (callbacks per second, callback time)", juce::dontSendNotification);
    componentsTitle.setText ("components  (sorted by paint time spent per second)",
                             juce::dontSendNotification);

    // Each model keeps a reference to this content, and the tables only borrow the models, so the
    // destructor has to detach them.
    timersModel = std::make_unique<TableModel> (*this, 0);
    componentsModel = std::make_unique<TableModel> (*this, 1);
    timersTable.setModel (timersModel.get());
    componentsTable.setModel (componentsModel.get());
    auto& timerHeader = timersTable.getHeader();
    // These ids select the cases in timerCellText, and those of the other header the cases in
    // componentCellText.
    timerHeader.addColumn ("timer", 1, 260);
    timerHeader.addColumn ("calls/s", 2, 70);
    timerHeader.addColumn ("avg ms", 3, 70);
    timerHeader.addColumn ("max ms", 4, 70);
    auto& componentHeader = componentsTable.getHeader();
    componentHeader.addColumn ("component", 1, 190);
    componentHeader.addColumn ("class", 2, 170);
    componentHeader.addColumn ("paints/s", 3, 60);
    componentHeader.addColumn ("avg ms", 4, 60);
    componentHeader.addColumn ("max ms", 5, 60);
    componentHeader.addColumn ("ms/s", 6, 60);
    componentHeader.addColumn ("flags", 7, 90);
    componentHeader.addColumn ("bounds", 8, 150);
    for (auto* table : {&timersTable, &componentsTable})
    {
        table->setRowHeight (18);
        addAndMakeVisible (table);
    }

    // The false leaves the panel's ownership with this class, so the viewport does not delete it.
    viewport.setViewedComponent (&panel, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    juce::Component::SafePointer<MonitorContent> weak (this);
    // The registry belongs to the monitor and outlives this content, so the callback holds a weak
    // pointer and does nothing once the content is gone.
    monitor.tweaks().onOwnerRemoved = [weak] (const void* owner)
    {
        if (auto* content = weak.getComponent())
            content->dropRowsOf (owner);
    };

    // The content has no size yet, so this creates the controls without placing them; resized()
    // lays them out once the window gives it a size.
    rebuildTweakPanel();
    // Ticks twice for each one-second roll of the monitor, which keeps the tweak values fresher
    // than the statistics.
    startWallClockTimer (500);
}

MonitorContent::~MonitorContent()
{
    // Stops the ticks first, as timerCallback uses the rows and tables taken apart below.
    stopTimer();
    monitor.tweaks().onOwnerRemoved = nullptr;
    // The tables must let go of the models before the models are destroyed.
    timersTable.setModel (nullptr);
    componentsTable.setModel (nullptr);
    // The panel only refers to the controls, while the rows and headers own them, so they leave
    // the panel before they are deleted.
    panel.removeAllChildren();
    rows.clear();
    headers.clear();
    setLookAndFeel (nullptr);
}

void MonitorContent::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.backgroundColour);
}

void MonitorContent::resized()
{
    const auto layout = layoutMonitorContent (getLocalBounds());
    statistics.setBounds (layout.statistics);
    timersTitle.setBounds (layout.timersTitle);
    timersTable.setBounds (layout.timersTable);
    componentsTitle.setBounds (layout.componentsTitle);
    componentsTable.setBounds (layout.componentsTable);
    viewport.setBounds (layout.viewport);
    // The scroll bar's width is always kept free, so rows do not change width when the bar
    // appears.
    layoutTweakPanel (viewport.getWidth() - viewport.getScrollBarThickness());
}

bool MonitorContent::isCurrent() const
{
    // Compares the registry's generation with the one noted at the end of the last rebuild.
    return monitor.tweaks().generation() == builtGeneration;
}

void MonitorContent::rebuildIfStale()
{
    if (!isCurrent())
        rebuildTweakPanel();
}

// Takes over a finished row. Moving it moves only the owning pointers and not the components, so
// the panel's children and the raw pointers held by the row's lambdas stay valid.
void MonitorContent::addRow (Row row)
{
    // A toggle has neither name nor value, and only number rows have a value, so null entries are
    // skipped.
    for (auto* c : {row.control.get(), (juce::Component*)row.name.get(), (juce::Component*)row.value.get()})
        if (c != nullptr)
            panel.addAndMakeVisible (c);
    rows.push_back (std::move (row));
}

// Throws away all rows and creates them anew from the registry. Within a section the order is
// toggles, numbers, choices, readouts; each step adds one row and one kind, which is what lets
// layoutTweakPanel pair them by index. A new kind of tweak has to keep to this.
void MonitorContent::rebuildTweakPanel()
{
    // Detaches the controls while they still exist; clearing the lists then deletes them.
    panel.removeAllChildren();
    rows.clear();
    headers.clear();
    sectionKinds.clear();

    const auto& registry = monitor.tweaks();
    juce::Component::SafePointer<MonitorContent> weak (this);
    // Forwards a control's change only while the rows match the registry; otherwise rebuilds soon.
    const auto guarded = [weak, this] (auto call)
    {
        return [weak, this, call] (auto... args)
        {
            // Tested before isCurrent(), which uses this content and must not run after its
            // deletion.
            if (weak == nullptr)
                return;
            if (!isCurrent())
            {
                // A rebuild deletes the very control whose callback is running, so it has to wait
                // until that callback has returned.
                juce::MessageManager::callAsync (
                    [weak]
                    {
                        // The generation is checked again here, so several queued calls lead to
                        // one rebuild and the later ones find the panel current.
                        if (auto* c = weak.getComponent())
                            c->rebuildIfStale();
                    });
                return;
            }
            call (args...);
        };
    };
    const auto makeLabel = [this] (const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (juce::String(), text);
        label->setColour (juce::Label::textColourId, lookAndFeel.textColour);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        return label;
    };

    for (const auto& section : registry.tweakSections())
    {
        auto header = std::make_unique<juce::Label> (juce::String(), section);
        header->setFont (juce::Font (12.0f, juce::Font::bold));
        header->setColour (juce::Label::textColourId, lookAndFeel.fillColour);
        panel.addAndMakeVisible (header.get());
        headers.push_back (std::move (header));
        std::vector<TweakKind> kinds;

        for (const auto& entry : registry.toggles)
            if (entry.section == section)
            {
                auto button = std::make_unique<juce::ToggleButton> (entry.label);
                button->setTooltip (entry.description);
                // Sent without notification, so showing a value does not write it back through the
                // setter.
                button->setToggleState (entry.getter(), juce::dontSendNotification);
                // The lambdas need a pointer that stays usable after the button's ownership has
                // moved into the row.
                auto* raw = button.get();
                // The setter is copied into the lambda, so the callback does not depend on the
                // registry's entry staying where it is.
                raw->onClick = guarded ([raw, set = entry.setter] { set (raw->getToggleState()); });
                Row row;
                row.owner = entry.owner;
                row.kind = TweakKind::toggle;
                row.refresh = [raw, get = entry.getter]
                {
                    // While the button is held down the refresh leaves it alone, so a tick does
                    // not disturb a click in progress.
                    if (!raw->isMouseButtonDown (true))
                        raw->setToggleState (get(), juce::dontSendNotification);
                };
                row.control = std::move (button);
                addRow (std::move (row));
                kinds.push_back (TweakKind::toggle);
            }

        for (const auto& entry : registry.numbers)
            if (entry.section == section)
            {
                auto name = makeLabel (entry.label);
                name->setTooltip (entry.description);
                auto value = makeLabel ({});
                auto slider =
                    std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
                slider->setRange (entry.minimum, entry.maximum, entry.step);
                slider->setValue (entry.getter(), juce::dontSendNotification);
                slider->setTooltip (entry.description);
                auto* rawSlider = slider.get();
                auto* rawValue = value.get();
                const auto unit = entry.unit;
                // Shared by the change callback and the refresh, so both write the number and its
                // unit in the same form. The unit follows after a space, and only if there is one.
                const auto showValue = [rawSlider, rawValue, unit]
                {
                    rawValue->setText (juce::String (rawSlider->getValue(), 0) +
                                           (unit.isNotEmpty() ? " " + unit : ""),
                                       juce::dontSendNotification);
                };
                showValue();
                // The new value goes to the setter first, and then the text beside the slider is
                // updated at once without waiting for the next tick.
                rawSlider->onValueChange = guarded (
                    [rawSlider, showValue, set = entry.setter]
                    {
                        set (rawSlider->getValue());
                        showValue();
                    });
                Row row;
                row.owner = entry.owner;
                row.kind = TweakKind::number;
                row.refresh = [rawSlider, showValue, get = entry.getter]
                {
                    // A tick during a drag must not pull the slider back to the stored value.
                    if (!rawSlider->isMouseButtonDown (true))
                        rawSlider->setValue (get(), juce::dontSendNotification);
                    // Called explicitly because a silent setValue does not trigger onValueChange,
                    // which would otherwise update the text.
                    showValue();
                };
                row.control = std::move (slider);
                row.name = std::move (name);
                row.value = std::move (value);
                addRow (std::move (row));
                kinds.push_back (TweakKind::number);
            }

        for (const auto& entry : registry.choices)
            if (entry.section == section)
            {
                auto name = makeLabel (entry.label);
                name->setTooltip (entry.description);
                auto box = std::make_unique<juce::ComboBox>();
                // Ids are the position plus 1, as juce keeps 0 for no selection; a getter that
                // returns 2 therefore selects id 3.
                for (int i = 0; i < entry.choices.size(); ++i)
                    if (entry.choices[i].isNotEmpty())
                        box->addItem (entry.choices[i], i + 1);
                box->setTooltip (entry.description);
                box->setSelectedId (entry.getter() + 1, juce::dontSendNotification);
                auto* raw = box.get();
                raw->onChange = guarded ([raw, set = entry.setter] { set (raw->getSelectedItemIndex()); });
                Row row;
                row.owner = entry.owner;
                row.kind = TweakKind::choice;
                row.refresh = [raw, get = entry.getter]
                {
                    // An open list keeps its selection until the user has chosen or closed it.
                    if (!raw->isPopupActive())
                        raw->setSelectedId (get() + 1, juce::dontSendNotification);
                };
                row.control = std::move (box);
                row.name = std::move (name);
                addRow (std::move (row));
                kinds.push_back (TweakKind::choice);
            }

        for (const auto& entry : registry.readouts)
            if (entry.section == section)
            {
                auto name = makeLabel (entry.label);
                auto value = makeLabel ({});
                value->setJustificationType (juce::Justification::centredLeft);
                auto* raw = value.get();
                Row row;
                row.owner = entry.owner;
                row.kind = TweakKind::readout;
                row.refresh = [raw, text = entry.text] { raw->setText (text(), juce::dontSendNotification); };
                // The text goes in as the row's control, not as its value, so it gets the wide
                // area that layoutTweakRows gives a readout and the row always has a control.
                row.control = std::move (value);
                row.name = std::move (name);
                addRow (std::move (row));
                kinds.push_back (TweakKind::readout);
            }
        // Added once for each header, so the two lists keep the same length and order.
        sectionKinds.push_back (std::move (kinds));
    }

    builtCount = registry.tweakCount();
    // Noted after the rows are complete; from here on isCurrent() holds until the registry's
    // generation changes.
    builtGeneration = registry.generation();
    // New controls have no bounds, and no resize follows a rebuild, so they are placed here.
    layoutTweakPanel (viewport.getWidth() - viewport.getScrollBarThickness());
}

void MonitorContent::layoutTweakPanel (int width)
{
    // Without a usable width, as during construction, the controls keep their bounds until the
    // next resize.
    if (width <= 0)
        return;
    const auto layout = layoutTweakRows (width, sectionKinds);
    // Both loops stop at the shorter list, so a mismatch leaves controls unplaced but does not
    // read past an end.
    for (size_t i = 0; i < headers.size() && i < layout.headers.size(); ++i)
        headers[i]->setBounds (layout.headers[i]);
    for (size_t i = 0; i < rows.size() && i < layout.rows.size(); ++i)
    {
        auto& row = rows[i];
        row.control->setBounds (layout.rows[i].control);
        if (row.name != nullptr)
            row.name->setBounds (layout.rows[i].name);
        if (row.value != nullptr)
            row.value->setBounds (layout.rows[i].value);
    }
    // The panel's height is what the viewport scrolls over, so it has to follow each new layout.
    panel.setSize (layout.width, layout.height);
}

// Cuts the ties to an owner whose tweaks are being removed. The rows stay in place, greyed out,
// until a rebuild replaces them, which keeps the other rows' indices unchanged.
void MonitorContent::dropRowsOf (const void* owner)
{
    for (auto& row : rows)
        if (row.owner == owner)
        {
            // The refresh holds a getter or text function supplied with the owner's entry, so it
            // must not run again; timerCallback skips rows without one.
            row.refresh = nullptr;
            row.control->setEnabled (false);
            // The callback has a different name in each control class, so the type decides which
            // one to clear. A readout is a label without a callback and matches none of them.
            if (auto* button = dynamic_cast<juce::Button*> (row.control.get()))
                button->onClick = nullptr;
            else if (auto* slider = dynamic_cast<juce::Slider*> (row.control.get()))
                slider->onValueChange = nullptr;
            else if (auto* box = dynamic_cast<juce::ComboBox*> (row.control.get()))
                box->onChange = nullptr;
        }
}

void MonitorContent::timerCallback()
{
    // Comes first, so that the refreshes at the end call only functions of entries that are still
    // registered.
    rebuildIfStale();
    statistics.setText (statisticsText (monitor), juce::dontSendNotification);
    // The copies must be renewed before updateContent, which asks the models for their row counts.
    timerRowsShown = monitor.timerRows();
    componentRowsShown = monitor.componentRows();
    for (auto* table : {&timersTable, &componentsTable})
    {
        table->updateContent();
        // The figures change even when the number of rows does not, so the tables are repainted on
        // each tick.
        table->repaint();
    }
    for (auto& row : rows)
        if (row.refresh)
            row.refresh();
}

//==============================================================================
MonitorWindow::MonitorWindow (PerformanceMonitor& monitor, qsCustomLookAndFeel& palette,
                              std::function<void()> onClose)
    : juce::DocumentWindow ("performance monitor", palette.backgroundColour, juce::DocumentWindow::allButtons,
                            true),
      closeCallback (std::move (onClose))
{
    auto* content = new MonitorContent (monitor, palette);
    // Sized before it is handed over, because the true in setContentOwned makes the window take
    // its size from the content.
    content->setSize (900, 760);
    // The window owns the content from here on and deletes it with itself.
    setContentOwned (content, true);
    setResizable (true, false);
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
    qs::core::centreOnMainDisplay (*this, 900, 760);
    setVisible (true);
}

// The callback given by PerformanceMonitor deletes this window, so nothing may touch a member
// after the call.
void MonitorWindow::closeButtonPressed()
{
    if (closeCallback)
        closeCallback();
}

MonitorContent* MonitorWindow::getContent() const
{
    return dynamic_cast<MonitorContent*> (getContentComponent());
}
} // namespace qs::perf
