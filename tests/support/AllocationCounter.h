#pragma once

#include <cstddef>

namespace qs::test
{
// Counts heap allocations made on the calling thread while a scope is alive. The test binary
// replaces the global operator new and glibc's malloc, calloc, realloc and aligned allocators to
// feed it (juce::HeapBlock calls malloc and realloc directly); on Windows the linker wraps the C
// runtime's malloc, calloc and realloc. Under AddressSanitizer or ThreadSanitizer, which own the
// allocator, the sanitizer's allocation hook feeds it instead (ThreadSanitizer's misses
// aligned_alloc and posix_memalign).
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

private:
    std::size_t startCount;
};
} // namespace qs::test
