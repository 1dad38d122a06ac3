#include "platform/CrashHandler.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <execinfo.h>

namespace
{
struct Captured
{
    void* ours[64];
    void* library[64];
    int ourCount = 0;
    int libraryCount = 0;
};

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's interceptor of backtrace is the first frame of the library's capture.
constexpr int interceptorFrames = 1;
#else
constexpr int interceptorFrames = 0;
#endif

// Both captures from one frame, so that everything above it is the same chain of callers.
[[gnu::noinline]] void captureBoth (Captured& c)
{
    c.ourCount = qs::platform::captureStackFrames (c.ours, 64);
    c.libraryCount = backtrace (c.library, 64);
    asm volatile("" ::: "memory"); // not a tail call
}
} // namespace

// The frames are the C library's backtrace shifted by one: ours starts in the capture itself.
TEST (CrashHandler, CapturesTheCallersAsTheLibraryBacktraceDoes)
{
    Captured c;
    captureBoth (c);
    ASSERT_GT (c.libraryCount, 3 + interceptorFrames);
    ASSERT_LT (c.libraryCount, 63);
    EXPECT_EQ (c.ourCount, c.libraryCount - interceptorFrames + 1);
    for (int k = 1 + interceptorFrames; k < c.libraryCount; ++k)
        EXPECT_EQ (c.ours[k - interceptorFrames + 1], c.library[k]) << "frame " << k;

    void* few[2];
    EXPECT_EQ (qs::platform::captureStackFrames (few, 2), 2);
    EXPECT_EQ (qs::platform::captureStackFrames (few, 0), 0);
}
#endif
