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

// What the path names once its symbolic links are followed.
FileKind getFileKind (const std::string& path);

// What a path that is not a regular file or a folder names, for a message: "a device", "a pipe",
// "a socket"; empty for a regular file, a folder or nothing.
std::string describeSpecialFile (const std::string& path);

// The path with its symbolic links followed, also when the last link points at nothing yet;
// empty when the links go round in a loop.
std::string followLinks (const std::string& path);

// True when both paths exist and name one file (through links or hard links).
bool isSameFile (const std::string& a, const std::string& b);

// Opens an existing device or FIFO for writing (never creating anything) and writes all bytes.
bool writeToDevice (const std::string& path, const void* data, std::size_t size);

// A file written beside its target: made new (never through a link or over anything already
// there), written and then moved over the target, or removed when it is dropped unfinished.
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

    FileBeside (const FileBeside&) = delete;
    FileBeside& operator= (const FileBeside&) = delete;

private:
    std::string target, path;
    int fd = -1;
};
} // namespace qs::platform
