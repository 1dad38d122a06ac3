#pragma once

#include <juce_core/juce_core.h>

namespace qs::core
{
// An output stream that writes into a memory block from its start, growing it by doubling, and
// trims the block to exactly what was written when it is destroyed. It cannot seek.
class BlockWriter : public juce::OutputStream
{
public:
    static constexpr size_t minimumCapacity = 4096;

    // Sizes the block to at least minimumCapacity (or to the hint when larger); the block's earlier
    // content is overwritten. Throws std::bad_alloc when the block cannot be sized.
    BlockWriter (juce::MemoryBlock& destination, size_t capacityHint = 0);
    ~BlockWriter() override;

    bool write (const void* data, size_t numBytes) override;
    bool writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat) override;
    bool writeByte (char byte) override;
    juce::int64 getPosition() override { return (juce::int64)position; }
    bool setPosition (juce::int64) override { return false; }
    void flush() override {}

    // False once a growth of the block has failed; nothing is written after that.
    bool hasFailed() const noexcept { return failed; }

private:
    char* reserve (size_t numBytes);

    juce::MemoryBlock& block;
    size_t position = 0;
    size_t capacity = 0;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (BlockWriter)
};
} // namespace qs::core
