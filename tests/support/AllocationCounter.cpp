#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

// Under AddressSanitizer or ThreadSanitizer the counter steps out of the allocator's way and counts
// through the sanitizer's allocation hook instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QS_COUNTS_THROUGH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QS_COUNTS_THROUGH_SANITIZER 1
#endif
#endif

#if defined(QS_COUNTS_THROUGH_SANITIZER)
// The sanitizers' runtime offers it; GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*,
                                                                                std::size_t),
                                                          void (*onFree) (const volatile void*));
#elif defined(_WIN32)
#include <malloc.h>
#include <windows.h>

#include <atomic>

// The linker's --wrap sends every malloc, calloc and realloc of the test program here; the real
// ones are the C runtime's.
extern "C"
{
    void* __real_malloc (std::size_t size);
    void* __real_calloc (std::size_t count, std::size_t size);
    void* __real_realloc (void* p, std::size_t size);
}
#define QS_PLAIN_MALLOC __real_malloc
#define QS_PLAIN_MEMALIGN(alignment, size) _aligned_malloc (size, alignment)
#define QS_ALIGNED_FREE _aligned_free
#else
// glibc's own allocator entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (std::size_t size) noexcept;
    void* __libc_calloc (std::size_t count, std::size_t size) noexcept;
    void* __libc_realloc (void* p, std::size_t size) noexcept;
    void* __libc_memalign (std::size_t alignment, std::size_t size) noexcept;
}
#define QS_PLAIN_MALLOC __libc_malloc
#define QS_PLAIN_MEMALIGN __libc_memalign
#define QS_ALIGNED_FREE std::free
#endif

namespace
{
#if defined(_WIN32)
// MinGW's thread_local allocates on a thread's first use, which would recurse here; a Win32 TLS
// slot holds the thread's count << 16 | depth instead.
std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};

DWORD tlsSlot() noexcept
{
    auto current = slot.load();
    if (current != TLS_OUT_OF_INDEXES)
        return current;
    const auto made = ::TlsAlloc();
    if (!slot.compare_exchange_strong (current, made))
        ::TlsFree (made);
    return slot.load();
}

std::uintptr_t threadState() noexcept
{
    return reinterpret_cast<std::uintptr_t> (::TlsGetValue (tlsSlot()));
}

void setThreadState (std::uintptr_t state) noexcept
{
    ::TlsSetValue (tlsSlot(), reinterpret_cast<void*> (state));
}

std::size_t allocationsOnThisThread() noexcept
{
    return static_cast<std::size_t> (threadState() >> 16);
}

void changeCountingDepth (int change) noexcept
{
    setThreadState (threadState() + static_cast<std::uintptr_t> (change));
}

inline void noteAllocation() noexcept
{
    if (const auto state = threadState(); (state & 0xffff) > 0)
        setThreadState (state + (std::uintptr_t (1) << 16));
}
#else
// Plain thread-locals with constant initialisers: reading them needs no allocation, so the
// replacements can run before main and on any thread without recursing.
thread_local std::size_t allocations = 0;
thread_local int countingDepth = 0;

std::size_t allocationsOnThisThread() noexcept
{
    return allocations;
}

void changeCountingDepth (int change) noexcept
{
    countingDepth += change;
}

inline void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocations;
}
#endif

#if defined(QS_COUNTS_THROUGH_SANITIZER)
// The sanitizer owns the allocator; it calls this for every allocation, operator new included.
void noteHookedAllocation (const volatile void*, std::size_t) noexcept
{
    noteAllocation();
}

void ignoreFree (const volatile void*) noexcept {}

[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks (noteHookedAllocation, ignoreFree);
} // namespace
#else
#if !defined(_WIN32)
bool isPowerOfTwo (std::size_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}
#endif

void* allocate (std::size_t size)
{
    noteAllocation();
    if (auto* p = QS_PLAIN_MALLOC (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (auto* p = QS_PLAIN_MEMALIGN (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if defined(_WIN32)
extern "C"
{
    void* __wrap_malloc (std::size_t size)
    {
        noteAllocation();
        return __real_malloc (size);
    }

    void* __wrap_calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __real_calloc (count, size);
    }

    void* __wrap_realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __real_realloc (p, size);
    }
}
#else
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (!isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
            return EINVAL;
        noteAllocation();
        if (auto* p = __libc_memalign (alignment, size))
        {
            *result = p;
            return 0;
        }
        return ENOMEM;
    }
}
#endif

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    QS_ALIGNED_FREE (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    QS_ALIGNED_FREE (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    QS_ALIGNED_FREE (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    QS_ALIGNED_FREE (p);
}
#endif

namespace qs::test
{
AllocationCounter::AllocationCounter() : startCount (allocationsOnThisThread())
{
    changeCountingDepth (1);
}
AllocationCounter::~AllocationCounter()
{
    changeCountingDepth (-1);
}
std::size_t AllocationCounter::count() const
{
    return allocationsOnThisThread() - startCount;
}
} // namespace qs::test
