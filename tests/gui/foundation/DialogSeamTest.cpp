// File choosers and alerts go through one seam: tests answer them, the program shows the
// framework's windows.
#include <gtest/gtest.h>

#include "gui/foundation/DialogSeam.h"
#include "support/MessageLoop.h"
#include "support/ScriptedDialogs.h"

namespace
{
// Walks the modal components and returns the first alert window, or nullptr when none is open. The
// test polls it twice: to wait for the window to appear and to wait until it is gone.
juce::AlertWindow* findOpenAlert()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
            return alert;
    return nullptr;
}

// Looks at direct children only and compares the whole button text, so a button nested deeper is
// not found and the caller gets nullptr.
juce::Button* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

TEST (DialogSeam, FrameworkResultsBecomeTheIndexOfThePressedButton)
{
    struct Case
    {
        // The result is the number the framework reports, the index is the place in the button
        // list. The row {2, 7, 1} shows that an unexpected number lands on the last button, as 0
        // does.
        int buttons, result, index;
    };
    // One button: any close acknowledges. Two: 1 the first, 0 the second or escape. Three: 1, 2, 0.
    const Case cases[] = {{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 1},
                          {3, 1, 0}, {3, 2, 1}, {3, 0, 2}, {2, 7, 1}};
    for (const auto& c : cases)
        EXPECT_EQ (qs::gui::buttonIndexForAlertResult (c.buttons, c.result), c.index)
            << c.buttons << " buttons, result " << c.result;
}

TEST (DialogSeam, AScopedSeamTakesTheDialogsAndGivesThemBackWhenItEnds)
{
    auto& framework = qs::gui::getDialogSeam();
    {
        qs::test::ScriptedDialogs outer;
        EXPECT_EQ (&qs::gui::getDialogSeam(), &outer);
        {
            // The inner block ends before the outer one, so the two seams are undone in reverse
            // order and the outer one is current again.
            qs::test::ScriptedDialogs inner;
            qs::gui::showWarningAlert ("Load Failed", "This file is not a preset this panel can read.");
            ASSERT_EQ (inner.alerts.size(), 1u);
            EXPECT_TRUE (outer.alerts.empty());
            EXPECT_EQ (inner.alerts.front().request.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (inner.alerts.front().request.buttons, juce::StringArray ("OK"));
        }
        EXPECT_EQ (&qs::gui::getDialogSeam(), &outer);

        juce::File chosen;
        qs::gui::getDialogSeam().chooseFile ({"Load wah preset", {}, "*.tormivex2fx", 0},
                                             [&chosen] (const juce::File& f) { chosen = f; });
        ASSERT_EQ (outer.choosers.size(), 1u);
        EXPECT_EQ (outer.choosers.front().request.patterns, "*.tormivex2fx");
        const auto file =
            juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.tormivex2fx");
        // The callback runs inside this call: the chosen file is compared next without pumping
        // messages. The file need not exist, as juce::File compares paths.
        EXPECT_TRUE (outer.answerChooser (file));
        EXPECT_EQ (chosen, file);
    }
    EXPECT_EQ (&qs::gui::getDialogSeam(), &framework);
}

// The program's seam opens a real alert window; its buttons answer with their index, later.
TEST (DialogSeam, TheFrameworkSeamShowsAnAlertWindowWhoseButtonsAnswer)
{
    for (const auto& [press, expected] : {std::pair{"Replace", 0}, std::pair{"Cancel", 1}})
    {
        // No button has the index -2, so this value means that no answer has come yet.
        int answer = -2;
        qs::gui::AlertRequest request;
        request.title = "Replace?";
        request.message = "Lead.tormivex2fx already exists.\nDo you want to replace it?";
        request.buttons = {"Replace", "Cancel"};
        qs::gui::getDialogSeam().showAlert (request, [&answer] (int index) { answer = index; });

        juce::AlertWindow* alert = nullptr;
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return (alert = findOpenAlert()) != nullptr; }));
        EXPECT_EQ (answer, -2) << "answered before the user did";
        EXPECT_EQ (alert->getName(), "Replace?");
        auto* button = findButton (*alert, press);
        ASSERT_NE (button, nullptr) << press;
        // triggerClick posts the click instead of running it, so the answer arrives only while
        // messages are pumped.
        button->triggerClick();
        ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return answer != -2; }));
        EXPECT_EQ (answer, expected) << press;
        // The next round must not find this round's window, so wait until it has closed.
        qs::test::pumpMessagesUntil ([] { return findOpenAlert() == nullptr; });
    }
}
