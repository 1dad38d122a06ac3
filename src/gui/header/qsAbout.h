#pragma once

#include "core/UpdateChecker.h"
#include "gui/foundation/qsTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class qsCustomLookAndFeel;

// The about box: the product, its version and maker, and a manual update check whose answers are
// told through the dialog seam.
class qsAbout : public juce::Component
{
public:
    explicit qsAbout (qsCustomLookAndFeel* lookAndFeel);
    ~qsAbout() override;

    void checkForUpdates();
    void onUpdateCheckResult (qs::core::UpdateChecker::Result result,
                              const qs::core::UpdateChecker::Manifest& manifest);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int naturalWidth = 500, naturalHeight = 400;

    qsTextButton checkButton{"Check for Updates"};
    // Settings of the build; tests point them at their own loopback server.
    juce::String updateAddress;
    qs::platform::HttpFetchRules fetchRules;

private:
    qsCustomLookAndFeel* laf;
};
