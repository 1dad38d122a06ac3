/*
 * Sends alerts and file choosers through one replaceable object: getDialogSeam hands out the
 * installed seam, or else a built-in one that opens JUCE's asynchronous windows. A
 * ScopedDialogSeam swaps the installed pointer for its lifetime, and the message helpers fill an
 * AlertRequest and pass it to whichever seam is current. The pointer is shared state without a
 * lock, so all of this belongs on the message thread.
 */
#include "gui/foundation/DialogSeam.h"

#include <memory>

namespace qs::gui
{
namespace
{
class FrameworkDialogs final : public DialogSeam
{
public:
    void chooseFile (const FileChooserRequest& request, std::function<void (const juce::File&)> done) override
    {
        // The chooser keeps itself alive through its own completion until the dialog finishes.
        auto chooser = std::make_shared<juce::FileChooser> (request.title, request.initialFileOrFolder,
                                                            request.patterns);
        chooser->launchAsync (request.flags,
                              [chooser, done = std::move (done)] (const juce::FileChooser& finished)
                              {
                                  if (done)
                                      done (finished.getResult());
                              });
    }

    void showAlert (const AlertRequest& request, std::function<void (int)> done) override
    {
        auto buttons = request.buttons;
        if (buttons.isEmpty())
            buttons.add ("OK");
        // At most three buttons are kept. The count captured below is taken after this cut, so it
        // matches the box that was shown.
        buttons.removeRange (3, buttons.size());

        auto options = juce::MessageBoxOptions()
                           .withIconType (request.icon)
                           .withTitle (request.title)
                           .withMessage (request.message)
                           .withAssociatedComponent (request.associatedComponent.getComponent());
        for (const auto& text : buttons)
            options = options.withButton (text);

        juce::AlertWindow::showAsync (options,
                                      [numButtons = buttons.size(), done = std::move (done)] (int result)
                                      {
                                          if (done)
                                              done (buttonIndexForAlertResult (numButtons, result));
                                      });
    }
};

DialogSeam* installed = nullptr;
} // namespace

DialogSeam& getDialogSeam()
{
    static FrameworkDialogs framework;
    return installed != nullptr ? *installed : framework;
}

ScopedDialogSeam::ScopedDialogSeam (DialogSeam& seam) : previous (installed)
{
    // No ownership is taken: the seam must outlive this scope. Nested scopes have to end in
    // reverse order, since each puts back the pointer it found.
    installed = &seam;
}

ScopedDialogSeam::~ScopedDialogSeam()
{
    installed = previous;
}

int buttonIndexForAlertResult (int numButtons, int result)
{
    if (numButtons <= 1)
        return 0;
    // With three buttons, results 1 and 2 give indices 0 and 1, while 0 gives 2. A result outside
    // 1 to numButtons - 1 also counts as the last button.
    if (result <= 0 || result >= numButtons)
        return numButtons - 1;
    return result - 1;
}

void showWarningAlert (const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent)
{
    showMessageAlert (juce::MessageBoxIconType::WarningIcon, title, message, associatedComponent);
}

void showMessageAlert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent)
{
    AlertRequest request;
    request.icon = icon;
    request.title = title;
    request.message = message;
    request.buttons = {"OK"};
    request.associatedComponent = associatedComponent;
    // The callback is empty, so a seam has to test done before calling it.
    getDialogSeam().showAlert (request, nullptr);
}
} // namespace qs::gui
