#include "gui/editor/StartupUpdateCheck.h"

#include "core/ProductAddresses.h"
#include "gui/editor/QsEffectAudioProcessorEditor.h"
#include "state/SettingsManager.h"

#include <mutex>
#include <thread>

namespace qs::gui
{
namespace checker = qs::core::UpdateChecker;

std::function<void (checker::Callback)> StartupUpdateCheck::starter = [] (checker::Callback callback)
{
    // Not forced: only the first automatic check of the process goes ahead.
    checker::checkAsync (qs::core::ProductAddresses::currentVersionText,
                         qs::core::ProductAddresses::latestVersionDocument, false, std::move (callback));
};

void StartupUpdateCheck::scheduleFor (QsEffectAudioProcessorEditor& editor)
{
    if (!qs::SettingsManager::getInstance().getCheckForUpdatesOnStartup())
        return;
    juce::Timer::callAfterDelay (delayMs,
                                 [safe = juce::Component::SafePointer<QsEffectAudioProcessorEditor> (&editor)]
                                 {
                                     if (safe != nullptr)
                                         start (*safe);
                                 });
}

void StartupUpdateCheck::start (QsEffectAudioProcessorEditor& editor)
{
    if (!starter)
        return;
    starter (
        [safe = juce::Component::SafePointer<QsEffectAudioProcessorEditor> (&editor)] (
            checker::Result result, checker::Manifest manifest)
        {
            if (safe != nullptr)
                onResult (result, manifest);
        });
}

void StartupUpdateCheck::onResult (checker::Result result, const checker::Manifest& manifest)
{
    if (result == checker::Result::updateAvailable)
        checker::showUpdateDialog (manifest, qs::core::ProductAddresses::currentVersionText,
                                   qs::core::ProductAddresses::productPage);
}

void StartupUpdateCheck::joinRunningCheck()
{
    auto& state = checker::sharedState();
    std::thread worker;
    {
        const std::lock_guard<std::mutex> lock (state.mutex);
        worker = std::move (state.worker);
    }
    if (worker.joinable())
        worker.join();
}
} // namespace qs::gui
