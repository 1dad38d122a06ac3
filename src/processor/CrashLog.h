#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qs::core
{
// The crash report: prepared on every processor construction into static storage, assembled by
// the fault handler in a stack buffer without heap use and written to "crashlog.txt" in the
// settings folder.
struct CrashLog
{
    static constexpr int textCapacity = 32768;

    static char path[1024];
    static char header[textCapacity];
    static int headerLength;

    // Builds the header text and the report path.
    static void prepare();

    // A constructed processor's tree; the report lists the parameters of the newest live one.
    // A processor unregisters in its destructor, so the handler never reads a destroyed tree.
    static void registerTree (juce::AudioProcessorValueTreeState* tree);
    static void unregisterTree (juce::AudioProcessorValueTreeState* tree);

    // The handler lives while processors do: the first live processor installs it, the last one
    // removes it again, before a host may unload the module.
    static void installHandler();
    static void removeHandler();

    // Assembles the report for the reason into buffer (textCapacity bytes), returns its length.
    static int assemble (const char* reason, char* buffer);
    // Assembles and writes the report.
    static void write (const char* reason);

    // Writes value as decimal digits at position (never at or beyond textCapacity - 1) and ends the
    // text with NUL; returns the new position.
    static int appendDecimal (char* buffer, int position, int value);
    // Appends text, stopping at textCapacity - 1; returns the new position.
    static int appendText (char* buffer, int position, const char* text);
    // A parameter value as the report writes it: sign, integer part and four truncated digits.
    static int appendValue (char* buffer, int position, float value);
};
} // namespace qs::core
