#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qs::gui
{
// What a file chooser asks for.
struct FileChooserRequest
{
    juce::String title;
    juce::File initialFileOrFolder;
    juce::String patterns;
    int flags = 0; // juce::FileBrowserComponent flags
};

// An alert (one button) or a question (two or three buttons, the first being the default).
struct AlertRequest
{
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::WarningIcon;
    juce::String title;
    juce::String message;
    juce::StringArray buttons; // "OK" when empty
    juce::Component::SafePointer<juce::Component> associatedComponent;
};

// Every file chooser and alert box of the editor goes through here, so that tests can answer them.
// The program's seam shows the framework's windows asynchronously. Message thread only.
class DialogSeam
{
public:
    virtual ~DialogSeam() = default;

    // done receives the chosen file, an empty one when the user cancels; it is never called before
    // chooseFile returns.
    virtual void chooseFile (const FileChooserRequest& request,
                             std::function<void (const juce::File&)> done) = 0;

    // done (may be empty) receives the index of the pressed button, or -1 when the box closed
    // without one; it is never called before showAlert returns.
    virtual void showAlert (const AlertRequest& request, std::function<void (int)> done) = 0;
};

// The installed seam, else the framework's windows.
DialogSeam& getDialogSeam();

// Routes every dialog to another seam while it lives (tests); scopes nest.
class ScopedDialogSeam
{
public:
    explicit ScopedDialogSeam (DialogSeam& seam);
    ~ScopedDialogSeam();

    ScopedDialogSeam (const ScopedDialogSeam&) = delete;
    ScopedDialogSeam& operator= (const ScopedDialogSeam&) = delete;

private:
    DialogSeam* previous;
};

// The framework's answer to a box of that many buttons (1 first, 0 last or escape; a one-button box
// always 0) as the index of the pressed button.
int buttonIndexForAlertResult (int numButtons, int result);

// An asynchronous message with one "OK" button.
void showMessageAlert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent = nullptr);

// An asynchronous warning with one "OK" button.
void showWarningAlert (const juce::String& title, const juce::String& message,
                       juce::Component* associatedComponent = nullptr);
} // namespace qs::gui
