#pragma once

#include "gui/foundation/ControlListViewport.h"
#include "gui/foundation/PerformanceMonitor.h"
#include "gui/foundation/UiClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class qsCustomLookAndFeel;

namespace qs::perf
{
enum class TweakKind
{
    toggle,
    number,
    choice,
    readout
};

struct TweakRowBounds
{
    juce::Rectangle<int> name, control, value;
};

struct TweakPanelLayout
{
    std::vector<juce::Rectangle<int>> headers;
    std::vector<TweakRowBounds> rows; // section by section, in the panel's row order
    int width = 0, height = 0;
};

// Places the section headers and rows of the tweak panel for a panel width.
TweakPanelLayout layoutTweakRows (int width, const std::vector<std::vector<TweakKind>>& sections);

struct MonitorContentLayout
{
    juce::Rectangle<int> statistics, timersTitle, timersTable, componentsTitle, componentsTable, viewport;
};
MonitorContentLayout layoutMonitorContent (juce::Rectangle<int> bounds);

juce::String statisticsText (const PerformanceMonitor& monitor);
juce::String timerCellText (const TimerRow& row, int column);
juce::String componentCellText (const ComponentRow& row, int column);

// The monitor window's content: frame statistics, the timers and components tables and the
// scrollable tweak panel, refreshed every 500 ms.
class MonitorContent : public juce::Component, public qs::core::ClockedTimer
{
public:
    MonitorContent (PerformanceMonitor& monitor, qsCustomLookAndFeel& lookAndFeel);
    ~MonitorContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    void rebuildTweakPanel();
    void layoutTweakPanel (int width);
    // Rows of this owner stop calling it at once; the panel is rebuilt on the next refresh.
    void dropRowsOf (const void* owner);

    struct Row
    {
        const void* owner = nullptr;
        TweakKind kind = TweakKind::toggle;
        std::unique_ptr<juce::Component> control;
        std::unique_ptr<juce::Label> name, value;
        std::function<void()> refresh;
    };

    const std::vector<Row>& getRows() const noexcept { return rows; }
    juce::Component& getTweakPanel() noexcept { return panel; }
    juce::Label& getStatisticsLabel() noexcept { return statistics; }
    juce::TableListBox& getTimersTable() noexcept { return timersTable; }
    juce::TableListBox& getComponentsTable() noexcept { return componentsTable; }
    const std::vector<TimerRow>& getTimerRows() const noexcept { return timerRowsShown; }
    const std::vector<ComponentRow>& getComponentRows() const noexcept { return componentRowsShown; }
    std::uint64_t getBuiltGeneration() const noexcept { return builtGeneration; }

private:
    class TableModel;
    void rebuildIfStale();
    bool isCurrent() const;
    void addRow (Row row);

    PerformanceMonitor& monitor;
    qsCustomLookAndFeel& lookAndFeel;
    juce::Label statistics, timersTitle, componentsTitle;
    juce::TableListBox timersTable, componentsTable;
    std::unique_ptr<TableModel> timersModel, componentsModel;
    qs::gui::ControlListViewport viewport;
    juce::Component panel;
    std::vector<std::unique_ptr<juce::Label>> headers;
    std::vector<Row> rows;
    std::vector<std::vector<TweakKind>> sectionKinds;
    int builtCount = 0;
    std::uint64_t builtGeneration = 0;
    std::vector<TimerRow> timerRowsShown;
    std::vector<ComponentRow> componentRowsShown;
};

// The "performance monitor" window around its content.
class MonitorWindow : public juce::DocumentWindow
{
public:
    MonitorWindow (PerformanceMonitor& monitor, qsCustomLookAndFeel& lookAndFeel,
                   std::function<void()> onClose);
    void closeButtonPressed() override;
    MonitorContent* getContent() const;

private:
    std::function<void()> closeCallback;
};
} // namespace qs::perf
