// The editor window: building it and drawing it once, beside JUCE's generic parameter editor for
// the same processor ("ratio" = ours / JUCE's); what the open editor costs at rest, per page at UI
// scales 1 and 2 with the art on and off: the share of each second of wall time the message thread
// spends handling messages (its clocked jobs, the art and visualiser feeds, repaints), and the CPU
// share of the art worker and the visualiser's render thread apart; the same while the window is
// hidden, with the whole process's CPU share and its threads' wake-ups a second beside; and how
// soon clicks sent through the window are handled. Default sound, no audio. Run
// under a display (xvfb-run -s "-screen 0 3840x2160x24") to put the windows on the desktop;
// without one they are built and drawn off screen and only the first benchmark means anything.
#include <benchmark/benchmark.h>

#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "processor/QsEffectAudioProcessor.h"

#include "support/MessageLoop.h"

#include "XWindowActions.h"

#if !defined(_WIN32)
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

std::unique_ptr<QsEffectAudioProcessor> makeProcessor()
{
    auto processor = std::make_unique<QsEffectAudioProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    return processor;
}

// Builds the editor, shows it (on the desktop when there is one) and draws it once; returns the
// seconds that took. The lazily set-up pages come with the posted messages of the first moments,
// so those are run too.
template <typename Make> double buildAndShowSeconds (Make make, bool runPostedSetUp)
{
    const auto start = juce::Time::getHighResolutionTicks();
    std::unique_ptr<juce::Component> editor (make());
    if (haveDisplay())
        editor->addToDesktop (0);
    editor->setVisible (true);
    if (runPostedSetUp)
        for (int i = 0; i < 8; ++i)
            juce::dispatchNextMessageOnSystemQueue (true);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, editor->getWidth()),
                       juce::jmax (1, editor->getHeight()), true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    const auto seconds =
        juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    editor.reset();
    qs::test::pumpMessagesFor (5);
    return seconds;
}

void BM_EditorBuildAndShowBesideGenericEditor (benchmark::State& state)
{
    auto processor = makeProcessor();
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        ours += buildAndShowSeconds ([&] { return new QsEffectAudioProcessorEditor (*processor); }, true);
        theirs +=
            buildAndShowSeconds ([&] { return new juce::GenericAudioProcessorEditor (*processor); }, true);
    }
    const auto n = (double)state.iterations();
    state.counters["ours_ms"] = 1.0e3 * ours / n;
    state.counters["generic_ms"] = 1.0e3 * theirs / n;
    state.counters["ratio"] = theirs > 0.0 ? ours / theirs : 0.0;
}
BENCHMARK (BM_EditorBuildAndShowBesideGenericEditor)->Unit (benchmark::kMillisecond)->Iterations (5);

// The CPU seconds each thread of this process has used so far, by thread name; the message
// thread (the process's first) under its own key.
const juce::String messageThreadKey ("(message thread)");

#if !defined(_WIN32)
// Calls visit with each thread's /proc folder and its key: its name, or messageThreadKey for the
// process's first thread.
void forEachThread (const std::function<void (const std::string&, const juce::String&)>& visit)
{
    const auto mainThread = std::to_string (getpid());
    if (auto* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            const std::string base = std::string ("/proc/self/task/") + entry->d_name;
            std::ifstream commFile (base + "/comm");
            std::string comm;
            std::getline (commFile, comm);
            visit (base, entry->d_name == mainThread ? messageThreadKey : juce::String (comm));
        }
        closedir (dir);
    }
}
#endif

std::map<juce::String, double> threadSeconds()
{
    std::map<juce::String, double> seconds;
#if !defined(_WIN32)
    forEachThread (
        [&] (const std::string& base, const juce::String& key)
        {
            std::ifstream schedFile (base + "/schedstat");
            // The first field: nanoseconds on a CPU.
            long long onCpu = 0;
            if (schedFile >> onCpu)
                seconds[key] += (double)onCpu * 1.0e-9;
        });
#endif
    return seconds;
}

struct RestShare
{
    // Wall-time share spent handling messages, and the message thread's own CPU share.
    double messageThread = 0.0, messageThreadCpu = 0.0, artWorker = 0.0, visualiser = 0.0, longestMs = 0.0;
};

// Runs the message loop as the standalone program does for a while: the share of wall time spent
// handling messages, the longest single handling, and the other threads' CPU shares.
RestShare runLoopFor (double seconds)
{
    RestShare share;
    const auto threadsBefore = threadSeconds();
    double busy = 0.0;
    const auto start = juce::Time::getHighResolutionTicks();
    const auto end = start + juce::Time::secondsToHighResolutionTicks (seconds);
    while (juce::Time::getHighResolutionTicks() < end)
    {
        const auto before = juce::Time::getHighResolutionTicks();
        if (juce::dispatchNextMessageOnSystemQueue (true))
        {
            const auto took =
                juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - before);
            busy += took;
            share.longestMs = std::max (share.longestMs, 1.0e3 * took);
        }
        else
            juce::Thread::sleep (1);
    }
    const auto wall = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    auto threadsAfter = threadSeconds();
    const auto used = [&] (const char* name)
    { return (threadsAfter[name] - threadsBefore.at (name)) / wall; };
    share.messageThread = busy / wall;
    if (threadsBefore.count (messageThreadKey) != 0)
        share.messageThreadCpu = used (messageThreadKey.toRawUTF8());
    if (threadsBefore.count ("Art worker") != 0)
        share.artWorker = used ("Art worker");
    if (threadsBefore.count ("VisualizerRende") != 0)
        share.visualiser = used ("VisualizerRende");
    return share;
}

#if !defined(_WIN32)
// The whole process over a stretch of the message loop as the program runs it (blocking until
// something comes, as the program's own loop does): the share of one core all its threads used,
// and how often its threads woke (context switches a second), by thread name.
struct ProcessRest
{
    double cpu = 0.0, wakes = 0.0;
    std::map<juce::String, double> wakesByThread;
};

std::map<juce::String, long long> threadSwitches()
{
    std::map<juce::String, long long> switches;
    forEachThread (
        [&] (const std::string& base, const juce::String& key)
        {
            std::ifstream statusFile (base + "/status");
            std::string line;
            long long count = 0;
            while (std::getline (statusFile, line))
                if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 ||
                    line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                    count += std::atoll (line.substr (line.find (':') + 1).c_str());
            switches[key] += count;
        });
    return switches;
}

double processCpuSeconds()
{
    std::ifstream statFile ("/proc/self/stat");
    std::string text ((std::istreambuf_iterator<char> (statFile)), std::istreambuf_iterator<char>());
    // The fields after the command name's closing parenthesis: utime and stime are the 12th and 13th.
    std::istringstream fields (text.substr (text.rfind (')') + 2));
    std::string field;
    double ticks = 0.0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12)
            ticks += std::atof (field.c_str());
    return ticks / (double)sysconf (_SC_CLK_TCK);
}

ProcessRest runBlockingLoopFor (double seconds)
{
    const auto switchesBefore = threadSwitches();
    const auto cpuBefore = processCpuSeconds();
    const auto start = juce::Time::getHighResolutionTicks();
    const auto end = start + juce::Time::secondsToHighResolutionTicks (seconds);
    // The loop blocks until a message comes; one posted at the end stops it.
    std::atomic<bool> done{false};
    std::thread stopper (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
            juce::MessageManager::callAsync ([&] { done = true; });
        });
    while (!done || juce::Time::getHighResolutionTicks() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
    stopper.join();
    const auto wall = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    ProcessRest rest;
    rest.cpu = (processCpuSeconds() - cpuBefore) / wall;
    for (const auto& [name, count] : threadSwitches())
    {
        const auto before = switchesBefore.count (name) != 0 ? switchesBefore.at (name) : 0;
        const auto perSecond = (double)(count - before) / wall;
        rest.wakes += perSecond;
        rest.wakesByThread[name] += perSecond;
    }
    return rest;
}
#endif

// The editor's window: on the desktop when there is a display.
struct OpenEditor
{
    template <typename Make> explicit OpenEditor (Make make) : editor (make())
    {
        if (haveDisplay())
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }
    ~OpenEditor()
    {
        editor.reset();
        qs::test::pumpMessagesFor (5);
    }
    std::unique_ptr<juce::Component> editor;
};

void settleFor (int ms)
{
    qs::test::pumpMessagesFor (ms);
}

QsEffectAudioProcessorEditor& ours (OpenEditor& open)
{
    return static_cast<QsEffectAudioProcessorEditor&> (*open.editor);
}

// Our editor at a scale and page with the art on or off, beside JUCE's generic editor.
void BM_OpenEditorAtRest (benchmark::State& state)
{
    const float scale = state.range (0) == 2 ? 2.0f : 1.0f;
    const int tab = QsEffectAudioProcessorEditor::tabOrder[(size_t)state.range (1)];
    const bool art = state.range (2) != 0;
    auto processor = makeProcessor();
    processor->instanceSettings.parameterArtEnabled = art;
    RestShare mine, generic, idle;
    for (auto _ : state)
    {
        {
            OpenEditor open ([&] { return new QsEffectAudioProcessorEditor (*processor); });
            auto& editor = ours (open);
            editor.setUiScale (scale);
            editor.selectTab (tab);
            qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); });
            settleFor (700);
            mine = runLoopFor (2.0);
        }
        {
            OpenEditor open ([&] { return new juce::GenericAudioProcessorEditor (*processor); });
            settleFor (300);
            generic = runLoopFor (1.0);
        }
        // The same loop with no window: what it and the processor cost by themselves.
        settleFor (300);
        idle = runLoopFor (1.0);
    }
    state.SetLabel ((juce::String ("scale ") + juce::String ((int)scale) + ", " +
                     QsEffectAudioProcessorEditor::labelTextOf (tab) + (art ? ", art on" : ", art off"))
                        .toStdString());
    state.counters["msg_pct"] = 100.0 * mine.messageThread;
    state.counters["generic_msg_pct"] = 100.0 * generic.messageThread;
    state.counters["msg_cpu_pct"] = 100.0 * mine.messageThreadCpu;
    state.counters["generic_msg_cpu_pct"] = 100.0 * generic.messageThreadCpu;
    state.counters["idle_msg_cpu_pct"] = 100.0 * idle.messageThreadCpu;
    state.counters["msg_cpu_over_idle_pct"] = 100.0 * (mine.messageThreadCpu - idle.messageThreadCpu);
    state.counters["generic_msg_cpu_over_idle_pct"] =
        100.0 * (generic.messageThreadCpu - idle.messageThreadCpu);
    state.counters["art_worker_pct"] = 100.0 * mine.artWorker;
    state.counters["visualiser_pct"] = 100.0 * mine.visualiser;
    state.counters["longest_ms"] = mine.longestMs;
}
BENCHMARK (BM_OpenEditorAtRest)
    ->ArgsProduct ({{1, 2}, {0, 1, 2, 3}, {1, 0}})
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);

#if !defined(_WIN32)
// The window hidden as a window manager minimises it or a host hides its own window (unmapped),
// and the editor not showing inside its window (a host's tab page over it): everything that only
// draws stops; then shown again, the art draws again. The processor alone with no editor is the
// baseline of the message thread's share.
void BM_HiddenEditorCostsNothing (benchmark::State& state)
{
    if (!haveDisplay())
    {
        state.SkipWithError ("needs a display");
        return;
    }
    auto processor = makeProcessor();
    RestShare noEditor, unmapped, covered, shownAgain;
    ProcessRest closedProcess, unmappedProcess;
    for (auto _ : state)
    {
        // What the processor's own message-thread jobs cost with no editor at all.
        settleFor (300);
        noEditor = runLoopFor (2.0);
        closedProcess = runBlockingLoopFor (5.0);
        OpenEditor open ([&] { return new QsEffectAudioProcessorEditor (*processor); });
        auto& editor = ours (open);
        settleFor (800);
        auto* window = editor.getPeer()->getNativeHandle();
        qs::bench::unmapWindow (window);
        settleFor (300);
        unmapped = runLoopFor (2.0);
        unmappedProcess = runBlockingLoopFor (20.0);
        qs::bench::mapWindow (window);
        settleFor (300);
        editor.getContent().setVisible (false);
        settleFor (300);
        covered = runLoopFor (2.0);
        editor.getContent().setVisible (true);
        settleFor (300);
        shownAgain = runLoopFor (1.0);
    }
    state.counters["no_editor_msg_pct"] = 100.0 * noEditor.messageThread;
    state.counters["no_editor_msg_cpu_pct"] = 100.0 * noEditor.messageThreadCpu;
    state.counters["unmapped_msg_cpu_pct"] = 100.0 * unmapped.messageThreadCpu;
    state.counters["unmapped_msg_cpu_over_no_editor_pct"] =
        100.0 * (unmapped.messageThreadCpu - noEditor.messageThreadCpu);
    state.counters["unmapped_total_pct"] =
        100.0 * (unmapped.messageThread + unmapped.artWorker + unmapped.visualiser);
    state.counters["unmapped_art_worker_pct"] = 100.0 * unmapped.artWorker;
    state.counters["unmapped_visualiser_pct"] = 100.0 * unmapped.visualiser;
    state.counters["covered_art_worker_and_visualiser_pct"] =
        100.0 * (covered.artWorker + covered.visualiser);
    state.counters["covered_msg_cpu_over_no_editor_pct"] =
        100.0 * (covered.messageThreadCpu - noEditor.messageThreadCpu);
    state.counters["covered_total_pct"] =
        100.0 * (covered.messageThread + covered.artWorker + covered.visualiser);
    // The whole process, every thread, with the loop blocking as the program's does.
    state.counters["closed_process_cpu_pct"] = 100.0 * closedProcess.cpu;
    state.counters["closed_process_wakes_per_s"] = closedProcess.wakes;
    state.counters["unmapped_process_cpu_pct"] = 100.0 * unmappedProcess.cpu;
    state.counters["unmapped_process_wakes_per_s"] = unmappedProcess.wakes;
    for (const auto& [prefix, rest] :
         {std::pair{"closed", &closedProcess}, std::pair{"unmapped", &unmappedProcess}})
        for (const auto& [name, perSecond] : rest->wakesByThread)
            if (perSecond >= 0.5)
                state.counters[(juce::String (prefix) + "_wakes_per_s_" +
                                name.removeCharacters ("()").replace (" ", "_"))
                                   .toStdString()] = perSecond;
    state.counters["shown_again_art_worker_pct"] = 100.0 * shownAgain.artWorker;
    state.counters["shown_again_msg_pct"] = 100.0 * shownAgain.messageThread;
}
BENCHMARK (BM_HiddenEditorCostsNothing)->Unit (benchmark::kMillisecond)->Iterations (1);

// Clicks sent through the X server to the window (XTest, from another connection and thread, as a
// user's mouse would arrive), on the tab labels and the shown page's buttons, while the art
// animates: how long after each press its handler ran (p50, p99, worst) and the longest time the
// message loop was kept from reading input over the run.
class PressTimes : public juce::MouseListener
{
public:
    void mouseDown (const juce::MouseEvent&) override
    {
        handled.push_back (juce::Time::getHighResolutionTicks());
    }
    std::vector<juce::int64> handled;
};

void BM_ClicksThroughTheWindowAreHandledAtOnce (benchmark::State& state)
{
    if (!haveDisplay())
    {
        state.SkipWithError ("needs a display");
        return;
    }
    if (qs::bench::XMouse::open() == nullptr)
    {
        state.SkipWithError ("needs XTest");
        return;
    }
    const int clicks = (int)state.range (0);
    auto processor = makeProcessor();
    std::vector<double> latencies;
    double longest = 0.0, runSeconds = 0.0;
    for (auto _ : state)
    {
        OpenEditor open ([&] { return new QsEffectAudioProcessorEditor (*processor); });
        auto& editor = ours (open);
        editor.setTopLeftPosition (0, 0);
        for (int tab : QsEffectAudioProcessorEditor::tabOrder)
        {
            editor.selectTab (tab);
            qs::test::pumpMessagesUntil ([&] { return editor.isPagePopulated (tab); });
        }
        editor.selectTab (QsEffectAudioProcessorEditor::preTab);
        settleFor (800);

        // The points to press, in screen coordinates: the four tabs, then the buttons of the Pre
        // page (each pressed twice in a row, so that every switch is left as it was).
        std::vector<juce::Point<int>> targets;
        for (int tab : QsEffectAudioProcessorEditor::tabOrder)
            targets.push_back (editor.getTabLabel (tab)->getScreenBounds().getCentre());
        targets.push_back (
            editor.getTabLabel (QsEffectAudioProcessorEditor::preTab)->getScreenBounds().getCentre());
        std::vector<juce::Button*> buttons;
        for (auto* panel : editor.getShownPanels())
            for (auto* child : panel->getChildren())
                if (auto* button = dynamic_cast<juce::ToggleButton*> (child);
                    button != nullptr && button->isShowing())
                    buttons.push_back (button);
        for (size_t i = 0; i < std::min<size_t> (buttons.size(), 6); ++i)
            for (int twice = 0; twice < 2; ++twice)
                targets.push_back (buttons[i]->getScreenBounds().getCentre());

        PressTimes presses;
        editor.addMouseListener (&presses, true);
        std::vector<juce::int64> sent ((size_t)clicks, 0);
        std::atomic<bool> finished{false};
        std::thread user (
            [&]
            {
                auto mouse = qs::bench::XMouse::open();
                for (int i = 0; i < clicks && mouse != nullptr; ++i)
                {
                    const auto at = targets[(size_t)i % targets.size()];
                    mouse->moveTo (at.x, at.y);
                    std::this_thread::sleep_for (std::chrono::milliseconds (40));
                    sent[(size_t)i] = juce::Time::getHighResolutionTicks();
                    mouse->press (true);
                    std::this_thread::sleep_for (std::chrono::milliseconds (30));
                    mouse->press (false);
                    std::this_thread::sleep_for (std::chrono::milliseconds (230));
                }
                finished = true;
            });
        const auto start = juce::Time::getHighResolutionTicks();
        while (!finished ||
               juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) < 30.0)
        {
            const auto before = juce::Time::getHighResolutionTicks();
            if (juce::dispatchNextMessageOnSystemQueue (true))
                longest = std::max (longest, juce::Time::highResolutionTicksToSeconds (
                                                 juce::Time::getHighResolutionTicks() - before));
            else
                juce::Thread::sleep (1);
        }
        runSeconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        user.join();
        editor.removeMouseListener (&presses);
        // Each press to the first handled press after it was sent.
        size_t next = 0;
        for (const auto s : sent)
        {
            while (next < presses.handled.size() && presses.handled[next] < s)
                ++next;
            if (next < presses.handled.size())
                latencies.push_back (1.0e3 *
                                     juce::Time::highResolutionTicksToSeconds (presses.handled[next++] - s));
        }
    }
    std::sort (latencies.begin(), latencies.end());
    const auto at = [&] (double q)
    {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min (latencies.size() - 1, (size_t)(q * (double)latencies.size()))];
    };
    state.counters["clicks_handled"] = (double)latencies.size();
    state.counters["p50_ms"] = at (0.5);
    state.counters["p99_ms"] = at (0.99);
    state.counters["worst_ms"] = latencies.empty() ? 0.0 : latencies.back();
    state.counters["longest_stall_ms"] = 1.0e3 * longest;
    state.counters["run_s"] = runSeconds;
}
BENCHMARK (BM_ClicksThroughTheWindowAreHandledAtOnce)
    ->Arg (100)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1);
#endif
} // namespace
