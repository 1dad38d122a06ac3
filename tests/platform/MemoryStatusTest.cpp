#include "platform/MemoryStatus.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if !defined(_WIN32)
// Linux lends allocated pages only when they are first written: memory allocated and never
// touched is not in use, memory written is.
TEST (MemoryStatus, UsedMemoryGrowsWithThePagesWrittenNotWithWhatIsAllocated)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's calloc writes every page it hands out";
#endif
    constexpr std::size_t size = 256u << 20;
    const auto before = qs::platform::getUsedMemoryBytes();
    ASSERT_GT (before, 0u);
    auto* block = static_cast<char*> (std::calloc (size, 1));
    ASSERT_NE (block, nullptr);
    const auto allocated = qs::platform::getUsedMemoryBytes();
    // Through a volatile pointer, so that the compiler cannot drop the writes with the block.
    volatile char* pages = block;
    for (std::size_t i = 0; i < size; i += 4096)
        pages[i] = 1;
    const auto written = qs::platform::getUsedMemoryBytes();
    std::free (block);

    EXPECT_LT (allocated, before + size / 4);
    EXPECT_GE (written, allocated + size / 4 * 3);
}
#endif
