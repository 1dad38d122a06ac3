/*
 * Collects streamed bytes in a caller's memory block that is sized ahead of need. Writes get their
 * room from reserve, which grows the block and advances the position, and then copy into it. The
 * block carries spare bytes until the destructor trims it, so its size is right only once the
 * writer is gone.
 */
#include "core/BlockWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qs::core
{
BlockWriter::BlockWriter (juce::MemoryBlock& destination, size_t capacityHint)
    : block (destination), capacity (std::max (minimumCapacity, capacityHint))
{
    block.setSize (capacity);
}

BlockWriter::~BlockWriter()
{
    // An exception leaving a destructor would end the program.
    try
    {
        block.setSize (position);
    }
    catch (const std::bad_alloc&)
    {
        // Shrinking failed: the block keeps its spare bytes.
    }
}

char* BlockWriter::reserve (size_t numBytes)
{
    if (failed)
        return nullptr;

    if (numBytes > capacity - position)
    {
        // Past this test capacity < position + numBytes <= max / 2, so neither the doubling nor
        // the sum wraps. At position 4000 of 4096, 200 bytes grow the block to 8192 and 10000
        // bytes to 14000.
        if (numBytes > std::numeric_limits<size_t>::max() / 2 - position)
        {
            failed = true;
            return nullptr;
        }

        const auto newCapacity = std::max (capacity * 2, position + numBytes);

        try
        {
            block.setSize (newCapacity);
        }
        catch (const std::bad_alloc&)
        {
            failed = true;
            return nullptr;
        }

        capacity = newCapacity;
    }

    auto* start = static_cast<char*> (block.getData()) + position;
    position += numBytes;
    return start;
}

bool BlockWriter::write (const void* data, size_t numBytes)
{
    // Returns before reserve, so data may be null when there is nothing to write.
    if (numBytes == 0)
        return !failed;

    auto* dest = reserve (numBytes);
    if (dest == nullptr)
        return false;

    std::memcpy (dest, data, numBytes);
    return true;
}

bool BlockWriter::writeRepeatedByte (juce::uint8 byte, size_t numTimesToRepeat)
{
    if (numTimesToRepeat == 0)
        return !failed;

    auto* dest = reserve (numTimesToRepeat);
    if (dest == nullptr)
        return false;

    std::memset (dest, byte, numTimesToRepeat);
    return true;
}

bool BlockWriter::writeByte (char byte)
{
    return write (&byte, 1);
}
} // namespace qs::core
