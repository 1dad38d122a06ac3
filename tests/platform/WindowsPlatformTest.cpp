/*
 * Exercises the Windows side of the platform layer against the live system: handles, dialogs,
 * crash reports, folders, memory, files and wake-ups. Results are checked by a second route where
 * there is one, such as reading a written file back through JUCE or asking the Win32 API directly.
 * The dialog and wake-up tests depend on which thread makes a window, so the order of their joins,
 * flags and message pumping is part of what they check.
 */
#if defined(_WIN32)

#include "platform/ConsoleHandles.h"
#include "platform/CrashHandler.h"
#include "platform/FileKinds.h"
#include "platform/MemoryStatus.h"
#include "platform/MessageWake.h"
#include "platform/NativeDialogWindows.h"
#include "platform/SpecialFolders.h"
#include "support/MessageLoop.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
std::string pathOf (const qs::test::ScratchFolder& folder, const char* name)
{
    return folder.file (name).getFullPathName().toStdString();
}
} // namespace

TEST (WindowsConsole, FileHandlesTakeUtf8BytesAndAreNoConsole)
{
    qs::test::ScratchFolder folder;
    const auto path = folder.file ("out.txt").getFullPathName();
    // The share mode of 0 keeps others from opening the file while this handle is open, so
    // closeHandle has to come before the text is read back.
    const auto file = ::CreateFileW (path.toWideCharPointer(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (file, INVALID_HANDLE_VALUE);
    const auto handle = reinterpret_cast<qs::platform::ConsoleHandle> (file);

    EXPECT_TRUE (qs::platform::isUsableHandle (handle));
    EXPECT_FALSE (qs::platform::isConsoleHandle (handle));
    // The literal is split because a hex escape takes every hex digit that follows: joined, the
    // "e" would become part of \x9f.
    const std::string text = "Gr\xc3\xbc\xc3\x9f"
                             "e \xe2\x82\xac\n";
    qs::platform::writeBytes (handle, text.data(), text.size());
    qs::platform::closeHandle (handle);

    juce::MemoryBlock written;
    ASSERT_TRUE (folder.file ("out.txt").loadFileAsData (written));
    EXPECT_EQ (written.toString().toStdString(), text);

    EXPECT_FALSE (qs::platform::isUsableHandle (qs::platform::noConsoleHandle));
    // An id that is no standard handle gives the same answer as a missing one.
    EXPECT_EQ (qs::platform::getStandardHandle (42), qs::platform::noConsoleHandle);
}

TEST (WindowsConsole, StandardHandlesAreNeverClosed)
{
    const auto out = qs::platform::getStandardHandle (qs::platform::standardOutputId);
    if (out == qs::platform::noConsoleHandle)
        GTEST_SKIP() << "no standard output";
    qs::platform::closeHandle (out);
    // GetFileType answers FILE_TYPE_UNKNOWN for a handle that has been closed, so another type
    // shows that closeHandle left this one open.
    EXPECT_NE (::GetFileType (reinterpret_cast<HANDLE> (out)), static_cast<DWORD> (FILE_TYPE_UNKNOWN));
}

TEST (WindowsDialogs, FindsOnlyADialogOfAnotherThread)
{
    EXPECT_EQ (qs::platform::findDialogOfAnotherThread(), nullptr);

    std::atomic<HWND> dialog{nullptr};
    std::atomic<bool> done{false};
    // Starts as a non-null value, so that the null expected later can only come from the call made
    // on the owner thread.
    std::atomic<qs::platform::NativeWindow> seenFromOwnThread{reinterpret_cast<void*> (1)};
    std::thread owner (
        [&]
        {
            const auto window = ::CreateWindowExW (
                0, reinterpret_cast<LPCWSTR> (static_cast<ULONG_PTR> (0x8002)), L"dialog",
                WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, ::GetModuleHandleW (nullptr), nullptr);
            // Asked before the window is published in dialog: once the main thread sees a window
            // there, this answer is stored too.
            seenFromOwnThread = qs::platform::findDialogOfAnotherThread();
            dialog = window;
            MSG message;
            // The thread that made a window must also serve its messages and destroy it, as
            // DestroyWindow fails from another thread. So it keeps pumping until told to stop.
            while (!done)
                while (::PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
                    ::DispatchMessageW (&message);
            ::DestroyWindow (window);
        });
    const auto deadline = ::GetTickCount64() + 10000;
    while (dialog == nullptr && ::GetTickCount64() < deadline)
        std::this_thread::yield();
    // FAIL returns from the test, and destroying a thread that is still joinable ends the process,
    // so the owner is stopped and joined first.
    if (dialog == nullptr)
    {
        done = true;
        owner.join();
        FAIL() << "no window was made";
    }

    EXPECT_EQ (qs::platform::findDialogOfAnotherThread(), static_cast<void*> (dialog.load()));
    EXPECT_EQ (seenFromOwnThread.load(), nullptr);
    done = true;
    // The join guarantees that the window is destroyed before the last search, which must find
    // nothing again.
    owner.join();
    EXPECT_EQ (qs::platform::findDialogOfAnotherThread(), nullptr);
}

TEST (WindowsCrashHandler, ReasonsNameTheExceptionCodes)
{
    // Codes with a text of their own, and at the end a breakpoint, which gets the general
    // "Unhandled exception".
    const std::vector<std::pair<DWORD, const char*>> reasons = {
        {EXCEPTION_ACCESS_VIOLATION, "Access violation (SIGSEGV equivalent)"},
        {EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal instruction (SIGILL equivalent)"},
        {EXCEPTION_FLT_DIVIDE_BY_ZERO, "Float divide by zero"},
        {EXCEPTION_FLT_OVERFLOW, "Float overflow"},
        {EXCEPTION_FLT_UNDERFLOW, "Float underflow"},
        {EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer divide by zero"},
        {EXCEPTION_STACK_OVERFLOW, "Stack overflow"},
        {EXCEPTION_BREAKPOINT, "Unhandled exception"},
    };
    for (const auto& [code, reason] : reasons)
    {
        EXCEPTION_RECORD record{};
        record.ExceptionCode = code;
        // There is no CPU context here, so the reason has to come from the record's code alone.
        EXCEPTION_POINTERS pointers{&record, nullptr};
        EXPECT_STREQ (qs::platform::reasonForException (&pointers), reason) << std::hex << code;
    }
    // Neither a missing record nor a missing pointer may be followed: both give "Unknown
    // exception", a different text from that of a code without a name.
    EXCEPTION_POINTERS empty{};
    EXPECT_STREQ (qs::platform::reasonForException (&empty), "Unknown exception");
    EXPECT_STREQ (qs::platform::reasonForException (nullptr), "Unknown exception");
}

TEST (WindowsCrashHandler, CapturesTheStackAndWritesWholeFiles)
{
    void* frames[64];
    const auto count = qs::platform::captureStackFrames (frames, 64);
    EXPECT_GT (count, 2);
    EXPECT_LE (count, 64);
    // With room for no frames the count is 0, although the stack has some.
    EXPECT_EQ (qs::platform::captureStackFrames (frames, 0), 0);

    char time[64];
    ASSERT_TRUE (qs::platform::formatCurrentTime (time, sizeof (time)));
    EXPECT_EQ (std::string (time).back(), '\n');
    // Ten bytes cannot hold the formatted time, and the call reports that by returning false.
    EXPECT_FALSE (qs::platform::formatCurrentTime (time, 10));

    qs::test::ScratchFolder folder;
    // The name holds a UTF-8 letter outside ASCII, so the path must reach the system as UTF-8 and
    // not in the local code page.
    const auto path = pathOf (folder, "crash \xc3\xa9.log");
    ASSERT_TRUE (qs::platform::writeWholeFile (path.c_str(), "first text", 10));
    // The second text is shorter on purpose: if the old content were not cut off, the file would
    // read "secondtext".
    ASSERT_TRUE (qs::platform::writeWholeFile (path.c_str(), "second", 6));
    EXPECT_EQ (juce::File (juce::String::fromUTF8 (path.c_str())).loadFileAsString(), "second");
    // Folders missing on the way are not created; the write fails.
    EXPECT_FALSE (qs::platform::writeWholeFile (pathOf (folder, "no/such/folder.log").c_str(), "x", 1));
}

TEST (WindowsSpecialFolders, RoamingIsTheUsersAppData)
{
    const auto roaming = qs::platform::getRoamingAppDataFolder();
    ASSERT_TRUE (roaming.isDirectory());
    const auto* appData = std::getenv ("APPDATA");
    ASSERT_NE (appData, nullptr);
    EXPECT_EQ (roaming, juce::File (juce::String (appData)));
}

TEST (WindowsMemory, StatusTellsAvailableAndHeapUse)
{
    EXPECT_GT (qs::platform::getAvailableMemoryBytes(), 16u * 1024u * 1024u);

    // A small block and one past 4 GB, whose size a heap walk would cut to 32 bits.
    for (const std::size_t size : {std::size_t (16) << 20, std::size_t (5) << 30})
    {
        const auto before = qs::platform::getHeapBytesInUse();
        // Through a volatile pointer, so that the compiler cannot drop an allocation it sees freed.
        void* (*volatile allocate) (std::size_t) = std::malloc;
        // The block lives to the end of its round, so it still counts in the reading below and is
        // freed before the next round takes its starting value. For the large size, 5368709120
        // bytes, the low 32 bits alone would give just 1073741824, and the check would fail.
        const std::unique_ptr<void, decltype (&std::free)> block (allocate (size), &std::free);
        if (block == nullptr)
            GTEST_SKIP() << "the system does not lend " << size << " bytes at once";
        EXPECT_GE (qs::platform::getHeapBytesInUse(), before + size) << size;
    }
}

TEST (WindowsFileKinds, KindsSameFilesAndReplacement)
{
    qs::test::ScratchFolder folder;
    ASSERT_TRUE (folder.file ("file").replaceWithText ("x"));
    ASSERT_TRUE (folder.file ("dir").createDirectory().wasOk());

    using qs::platform::FileKind;
    EXPECT_EQ (qs::platform::getFileKind (pathOf (folder, "missing")), FileKind::missing);
    EXPECT_EQ (qs::platform::getFileKind (pathOf (folder, "file")), FileKind::regularFile);
    EXPECT_EQ (qs::platform::getFileKind (pathOf (folder, "dir")), FileKind::folder);
    EXPECT_EQ (qs::platform::getFileKind ("\\\\.\\NUL"), FileKind::deviceOrPipe);
    EXPECT_TRUE (qs::platform::writeToDevice ("\\\\.\\NUL", "abc", 3));
    // A regular file is refused by the device write. Its "x" must survive, as the check after the
    // dropped replacement reads it again.
    EXPECT_FALSE (qs::platform::writeToDevice (pathOf (folder, "file"), "abc", 3));

    // Two spellings of one path: going into "dir" and back out reaches the same file, so comparing
    // the texts would not do.
    EXPECT_TRUE (qs::platform::isSameFile (pathOf (folder, "file"), pathOf (folder, "dir") + "\\..\\file"));
    EXPECT_FALSE (qs::platform::isSameFile (pathOf (folder, "file"), pathOf (folder, "dir")));
    EXPECT_FALSE (qs::platform::isSameFile (pathOf (folder, "missing"), pathOf (folder, "missing")));

    {
        qs::platform::FileBeside dropped (pathOf (folder, "file"));
        ASSERT_TRUE (dropped.isOpen());
        ASSERT_TRUE (dropped.write ("never", 5));
    }
    EXPECT_EQ (folder.file ("file").loadFileAsString(), "x");
    // Just "file" and "dir" remain: the dropped FileBeside took its own file away.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);

    qs::platform::FileBeside beside (pathOf (folder, "file"));
    ASSERT_TRUE (beside.write ("hello world", 11));
    ASSERT_TRUE (beside.seek (0));
    // One byte over the first of eleven: "hello world" becomes "Jello world", still 11 bytes long.
    ASSERT_TRUE (beside.write ("J", 1));
    EXPECT_EQ (beside.size(), 11);
    ASSERT_TRUE (beside.moveOverTarget());
    EXPECT_EQ (folder.file ("file").loadFileAsString(), "Jello world");
}

// The wake-up is a message-only window of the message thread: a post from any thread wakes it; one
// made on another thread has no window (its owner polls), and one destroyed on another thread lets
// its window go on the message thread, running nothing more.
TEST (WindowsMessageWake, APostFromAnyThreadWakesTheMessageThread)
{
    std::atomic<int> runs{0};
    std::atomic<bool> onMessageThread{false};
    auto wake = std::make_unique<qs::platform::MessageWake> (
        [&]
        {
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            ++runs;
        });
    ASSERT_TRUE (wake->isAvailable());
    std::thread sender ([&] { wake->send(); });
    // This thread pumps no messages while it waits in join, so send must return without waiting
    // for the callback, which runs in the pumping below.
    sender.join();
    ASSERT_TRUE (qs::test::pumpMessagesUntil ([&] { return runs.load() == 1; }));
    EXPECT_TRUE (onMessageThread.load());

    bool madeElsewhereAvailable = true;
    std::thread elsewhere (
        [&]
        {
            qs::platform::MessageWake other ([] {});
            madeElsewhereAvailable = other.isAvailable();
            // Sending without a window must be harmless; here it goes nowhere.
            other.send();
        });
    elsewhere.join();
    EXPECT_FALSE (madeElsewhereAvailable);

    // The wake-up is sent but cannot run yet, as this thread goes straight into the join. By the
    // time messages are pumped the object is gone, and the pending wake-up must not call back, so
    // runs stays at 1. The destruction must not wait for the message thread either, or the join
    // would never end.
    wake->send();
    std::thread destroyer ([&] { wake.reset(); });
    destroyer.join();
    qs::test::pumpMessagesFor (50);
    EXPECT_EQ (runs.load(), 1);
}
#endif
