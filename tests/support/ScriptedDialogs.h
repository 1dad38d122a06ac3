#pragma once

#include "gui/foundation/DialogSeam.h"

#include <gtest/gtest.h>

#include <deque>

namespace qs::test
{
// Takes every file chooser and alert while it lives and lets the test answer them.
class ScriptedDialogs : public qs::gui::DialogSeam
{
public:
    struct Chooser
    {
        qs::gui::FileChooserRequest request;
        std::function<void (const juce::File&)> done;
    };
    struct Alert
    {
        qs::gui::AlertRequest request;
        std::function<void (int)> done;
    };

    void chooseFile (const qs::gui::FileChooserRequest& request,
                     std::function<void (const juce::File&)> done) override
    {
        choosers.push_back ({request, std::move (done)});
    }

    void showAlert (const qs::gui::AlertRequest& request, std::function<void (int)> done) override
    {
        alerts.push_back ({request, std::move (done)});
    }

    // Answers the oldest open chooser (an empty file cancels); false when none is open.
    bool answerChooser (const juce::File& file)
    {
        if (choosers.empty())
            return false;
        auto chooser = std::move (choosers.front());
        choosers.pop_front();
        if (chooser.done)
            chooser.done (file);
        return true;
    }

    // Presses a button of the oldest open alert; false when none is open.
    bool answerAlert (int buttonIndex)
    {
        if (alerts.empty())
            return false;
        auto alert = std::move (alerts.front());
        alerts.pop_front();
        if (alert.done)
            alert.done (buttonIndex);
        return true;
    }

    std::deque<Chooser> choosers;
    std::deque<Alert> alerts;

private:
    qs::gui::ScopedDialogSeam scope{*this};
};
} // namespace qs::test
