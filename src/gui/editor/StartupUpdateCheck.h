#pragma once

#include "core/UpdateChecker.h"

#include <functional>

class QsEffectAudioProcessorEditor;

namespace qs::gui
{
// The automatic update check an editor starts 1500 ms after it opens, when the user's setting asks
// for it, and what it does with the answer: only "update available" shows the update box.
struct StartupUpdateCheck
{
    static constexpr int delayMs = 1500;

    // Posts the delayed start; it does nothing once the editor is gone.
    static void scheduleFor (QsEffectAudioProcessorEditor& editor);
    static void start (QsEffectAudioProcessorEditor& editor);
    static void onResult (qs::core::UpdateChecker::Result result,
                          const qs::core::UpdateChecker::Manifest& manifest);

    // Takes a running worker out of the checker's shared state under its lock, releases the lock,
    // then joins: the worker may need that lock to finish.
    static void joinRunningCheck();

    // What starts a check (the checker's checkAsync); tests put their own.
    static std::function<void (qs::core::UpdateChecker::Callback)> starter;
};
} // namespace qs::gui
