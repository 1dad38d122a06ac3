/*
 * Checks the allocation counter from three sides: a table of allocation calls that must each count
 * exactly once while their release counts nothing, JUCE containers that must count when they grow,
 * and threads and nested scopes that must keep their counts apart. The first two tests run their
 * work through one helper, which opens a counter around a callable and returns its count. The last
 * handles counters directly, because the order in which scopes open, close and are read is what it
 * tests.
 */
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
// Called through volatile pointers so that the compiler cannot drop an allocation it sees freed.
void* (*volatile callMalloc) (std::size_t) = std::malloc;
void* (*volatile callCalloc) (std::size_t, std::size_t) = std::calloc;
void* (*volatile callRealloc) (void*, std::size_t) = std::realloc;
#if !defined(_WIN32) // the Windows C runtime has neither
void* (*volatile callAlignedAlloc) (std::size_t, std::size_t) = std::aligned_alloc;
int (*volatile callPosixMemalign) (void**, std::size_t, std::size_t) = posix_memalign;
#endif

// The 64-byte alignment exceeds what plain operator new usually guarantees, so new and delete on
// this type pick the overloads taking std::align_val_t.
struct alignas (64) WideBlock
{
    float values[16];
};

// The caller builds the std::function before the counter starts, so storage allocated for the
// callable itself stays out of the result.
std::size_t countedIn (const std::function<void()>& work)
{
    qs::test::AllocationCounter counter;
    work();
    return counter.count();
}
} // namespace

TEST (AllocationCounter, EveryAllocatorIsCountedOncePerCallAndFreeingIsNot)
{
    const auto freeIt = [] (void* p) { std::free (p); };
    struct Case
    {
        const char* name;
        // The pointer comes by reference so that the realloc case can take over the block and
        // clear the caller's copy.
        std::function<void*(void*& existing)> allocate;
        std::function<void (void*)> release;
    };
    const Case cases[] = {
        {"malloc", [] (void*&) { return callMalloc (48); }, freeIt},
        {"calloc", [] (void*&) { return callCalloc (16, 8); }, freeIt},
        {"realloc",
         [] (void*& existing)
         {
             // Grows the 16-byte block to 65536 bytes. The old pointer is dead after that, so it
             // is nulled and the loop's final free does nothing.
             void* grown = callRealloc (existing, 1 << 16);
             existing = nullptr;
             return grown;
         },
         freeIt},
// ThreadSanitizer's runtime calls its allocation hook for neither of these.
#if !defined(_WIN32) && !defined(__SANITIZE_THREAD__)
        {"aligned_alloc", [] (void*&) { return callAlignedAlloc (64, 256); }, freeIt},
        {"posix_memalign",
         [] (void*&)
         {
             void* p = nullptr;
             return callPosixMemalign (&p, 64, 256) == 0 ? p : nullptr;
         },
         freeIt},
#endif
        {"new", [] (void*&) -> void* { return new int (7); }, [] (void* p) { delete static_cast<int*> (p); }},
        {"new[]", [] (void*&) -> void* { return new char[300]; },
         [] (void* p) { delete[] static_cast<char*> (p); }},
        {"aligned new", [] (void*&) -> void* { return new WideBlock(); },
         [] (void* p) { delete static_cast<WideBlock*> (p); }},
    };
    for (const auto& c : cases)
    {
        // Allocated before the counted scope opens, so realloc has a block to grow without adding
        // to the count.
        void* existing = callMalloc (16);
        void* result = nullptr;
        EXPECT_EQ (countedIn ([&] { result = c.allocate (existing); }), 1u) << c.name;
        EXPECT_NE (result, nullptr) << c.name;
        EXPECT_EQ (countedIn ([&] { c.release (result); }), 0u) << c.name;
        std::free (existing);
    }
}

TEST (AllocationCounter, JuceContainerGrowthIsCounted)
{
    juce::AudioBuffer<float> buffer (2, 64);
    EXPECT_GE (countedIn ([&] { buffer.setSize (2, 4096); }), 1u);
    EXPECT_EQ (countedIn ([&] { buffer.setSize (2, 512, false, false, true); }), 0u)
        << "shrinking while avoiding reallocation touches no allocator";

    juce::Array<int> values;
    // Only a lower bound is checked, since how often the array regrows over 100 adds is JUCE's
    // choice.
    EXPECT_GE (countedIn (
                   [&]
                   {
                       for (int i = 0; i < 100; ++i)
                           values.add (i);
                   }),
               1u);

    juce::MidiBuffer midi;
    EXPECT_GE (countedIn ([&] { midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0); }),
               1u);
}

TEST (AllocationCounter, CountsOnlyItsOwnThreadAndNestedScopesAdd)
{
    std::atomic<bool> go{false}, done{false};
    // Started before the counter opens, as creating a thread may allocate on this one; the flags
    // then hold its malloc inside the counter's life.
    std::thread other (
        [&]
        {
            while (!go.load())
                std::this_thread::yield();
            std::free (callMalloc (64));
            done.store (true);
        });
    {
        qs::test::AllocationCounter counter;
        go.store (true);
        while (!done.load())
            std::this_thread::yield();
        EXPECT_EQ (counter.count(), 0u) << "another thread's malloc";
    }
    other.join();

    // Counts are read before any assertion, which could allocate inside the outer scope.
    void* first = nullptr;
    void* second = nullptr;
    std::size_t innerCount = 0, outerCount = 0;
    {
        // With both scopes open the first malloc counts once for each. Closing the inner one
        // leaves the outer counting, so the second malloc brings it to 2 while innerCount stays 1.
        qs::test::AllocationCounter outer;
        {
            qs::test::AllocationCounter inner;
            first = callMalloc (32);
            innerCount = inner.count();
        }
        second = callMalloc (32);
        outerCount = outer.count();
    }
    EXPECT_EQ (innerCount, 1u);
    EXPECT_EQ (outerCount, 2u);
    std::free (first);
    std::free (second);
}
