#pragma once

#include <cstddef>
#include <string>

namespace qs::platform
{
enum class FileKind
{
    missing,
    regularFile,
    folder,
    deviceOrPipe, // a character device or a FIFO: written in place, never replaced
    other
};

// What the path names once its symbolic links are followed. A path that cannot be looked at is
// `other`, and whyNot (when given) receives the reason in words ("the name is too long").
FileKind getFileKind (const std::string& path, std::string* whyNot = nullptr);

// What a path that is not a regular file or a folder names, for a message: "a device", "a pipe",
// "a socket"; empty for a regular file, a folder or nothing.
std::string describeSpecialFile (const std::string& path);

// The path with its symbolic links followed, also when the last link points at nothing yet;
// empty when the links go round in a loop.
std::string followLinks (const std::string& path);

#if !defined(_WIN32)
// The reason the call that has just failed left in errno, in words for a message ("permission
// denied", "a folder on its path is a file").
std::string lastError();
#endif

// True when both paths exist and name one file (through links or hard links).
bool isSameFile (const std::string& a, const std::string& b);

// Opens an existing device or FIFO for writing (never creating anything) and writes all bytes;
// whyNot (when given) receives the reason of a failure ("no space left on the device").
bool writeToDevice (const std::string& path, const void* data, std::size_t size,
                    std::string* whyNot = nullptr);

// The open descriptor a name stands for: 1 for "/dev/stdout", 2 for "/dev/stderr", N for
// "/dev/fd/N"; -1 for any other name, and on systems without such names.
int descriptorNamed (const std::string& path);

// Writes all bytes through an open descriptor where it stands, so that one opened to append
// appends; whyNot (when given) receives the reason of a failure ("bad file descriptor").
bool writeToDescriptor (int descriptor, const void* data, std::size_t size, std::string* whyNot = nullptr);

enum class NewFileWrite
{
    written,
    nameTaken, // something is at the path already: nothing was written
    failed
};

// Writes the bytes into a file made new at the path, readable by its owner alone: never through
// a link, never over anything already there. A file left unfinished is removed again.
NewFileWrite writeNewFile (const std::string& path, const void* data, std::size_t size,
                           std::string* whyNot = nullptr);

// A file opened to be read, checked on what was opened rather than on its path: on POSIX systems
// the path is looked at first and only a regular file is opened (opening a device or a pipe can
// act on it); the open does not wait (something swapped in may be a pipe), and anything but a
// regular file is closed again with its reason. Reads are positioned, so that several readers can
// share one opened file.
class FileToRead
{
public:
    // Opens the path, its links followed; isOpen() tells whether it is an opened regular file.
    explicit FileToRead (const std::string& path);
    ~FileToRead();

    bool isOpen() const;
    // Why it was not opened, in words for a message: "it does not exist", "it is a folder", "it is
    // a pipe, not a file", "its links go round in a loop"; or why the last read failed.
    const std::string& failure() const { return why; }
    // The size the file system gives; 0 also for a file that reads data but has no size (/proc).
    long long size() const { return length; }
    // Reads at most `size` bytes from `position`: the count read, 0 at the end, -1 on failure.
    long long readAt (long long position, void* data, std::size_t size);
    // Whether the path still names the opened file (nothing was put there meanwhile).
    bool isAt (const std::string& path) const;

    // Called once the path is opened and found a regular file, before anything is read; a test
    // puts something else at the path meanwhile, which no read may then reach.
    static inline void (*afterOpen) (const std::string& path) = nullptr;

    FileToRead (const FileToRead&) = delete;
    FileToRead& operator= (const FileToRead&) = delete;

private:
    // False (with the reason) for an empty path.
    bool startOpening (const std::string& path)
    {
        if (path.empty())
            why = "it does not exist";
        return !path.empty();
    }
    static void opened (const std::string& path)
    {
        if (afterOpen != nullptr)
            afterOpen (path);
    }

    std::string why;
    long long length = 0;
#if defined(_WIN32)
    void* handle = nullptr;
#else
    int fd = -1;
#endif
};

// A file written beside its target: made new (never through a link or over anything already
// there), written and then moved over the target, or removed when it is dropped unfinished. On
// POSIX systems the target keeps its mode, and its owner and group where the system lets them be
// given, and a target with more than one name (hard links) is not replaced, which would part its
// names: once the new file is complete, its bytes are written into the target in place, room for
// them taken first.
class FileBeside
{
public:
    // Makes a new hidden file in the target's folder; isOpen() tells whether that worked.
    explicit FileBeside (const std::string& target);
    ~FileBeside();

    bool isOpen() const { return fd >= 0; }
    bool write (const void* data, std::size_t size);
    bool seek (long long position);
    long long size() const;
    // Closes the file and moves it over the target; false leaves the target as it was.
    bool moveOverTarget();
    // Why the last call that failed did, in words for a message ("no space left on the device",
    // "permission denied"); empty while nothing failed.
    const std::string& failure() const { return why; }

    FileBeside (const FileBeside&) = delete;
    FileBeside& operator= (const FileBeside&) = delete;

private:
    // Writes the complete file into the target in place, when it is still the file looked at.
    bool writeIntoTarget (unsigned long long device, unsigned long long inode);

    std::string target, path, why;
    int fd = -1;
};
} // namespace qs::platform
