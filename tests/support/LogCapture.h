#pragma once

#include <juce_core/juce_core.h>

namespace qs::test
{
// Keeps what is written to the framework's logger while it lives (it replaces the current one).
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines() const
    {
        const juce::ScopedLock sl (lock);
        return written;
    }
    bool contains (const juce::String& text) const
    {
        const juce::ScopedLock sl (lock);
        for (const auto& line : written)
            if (line.contains (text))
                return true;
        return false;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        written.add (message);
    }

    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray written;

    JUCE_DECLARE_NON_COPYABLE (LogCapture)
};

// The framework's line when a thread did not stop within its timeout and was killed.
inline constexpr const char* threadKilledLine = "killing thread by force";
} // namespace qs::test
