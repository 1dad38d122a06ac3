#pragma once

#include "platform/ConsoleHandles.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace qs::cli
{
// One output channel of the command line: a standard handle when the process has a usable one,
// otherwise the parent process's console, otherwise nowhere. Text goes out unchanged.
class WindowsStream
{
public:
    explicit WindowsStream (int standardHandleId);
    ~WindowsStream();

    void write (const juce::String& text) const;

private:
    platform::ConsoleHandle handle = platform::noConsoleHandle;
    bool ownsHandle = false;
    bool isConsole = false;

    JUCE_DECLARE_NON_COPYABLE (WindowsStream)
};

using TextSink = std::function<void (const juce::String&)>;

std::shared_ptr<WindowsStream> openConsoleStream (int standardHandleId);

// A sink that shares the stream: the stream lives as long as its last sink.
TextSink makeSink (std::shared_ptr<WindowsStream> stream);
} // namespace qs::cli
