#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qs::core
{
// Fills the stream it is given; false when it could not make everything.
using FileContentMaker = std::function<bool (juce::OutputStream&)>;

// Writes a file so that a failure never costs what was there: the bytes go into a new hidden file
// beside the target (a link is followed to the file it names), every write and the final flush
// are checked, and only a complete file is moved over the target. On POSIX systems the target
// keeps its mode (and its owner where allowed), and a target of several hard links takes the
// complete file's bytes in place instead, so that its names stay one file
// (platform::FileBeside). A full disk, a missing permission or a maker that fails leave the
// target as it was and fail, the failure's message telling why in words ("no space left on the
// device", "it is a folder"). The target's folder must exist; a folder at the target is refused.
// leastBytes: a file that ends up shorter counts as failed.
juce::Result writeFileSafely (const juce::File& target, const FileContentMaker& makeContent,
                              juce::int64 leastBytes = 0);
juce::Result writeFileSafely (const juce::File& target, const void* data, size_t size);
// The text as UTF-8 without a byte-order mark; lineFeed replaces every line break when given.
juce::Result writeTextFileSafely (const juce::File& target, const juce::String& text,
                                  const char* lineFeed = nullptr);
} // namespace qs::core
