#include "platform/FileKinds.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs::platform
{
FileKind getFileKind (const std::string& path)
{
    struct stat info
    {
    };
    if (::stat (path.c_str(), &info) != 0)
        return errno == ENOENT ? FileKind::missing : FileKind::other;
    if (S_ISREG (info.st_mode))
        return FileKind::regularFile;
    if (S_ISDIR (info.st_mode))
        return FileKind::folder;
    if (S_ISCHR (info.st_mode) || S_ISFIFO (info.st_mode))
        return FileKind::deviceOrPipe;
    return FileKind::other;
}

std::string followLinks (const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath (path.c_str(), resolved) != nullptr)
        return resolved;

    // A link to a file that does not exist yet: follow it by hand.
    auto current = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info
        {
        };
        if (::lstat (current.c_str(), &info) != 0 || !S_ISLNK (info.st_mode))
            return current;

        char target[PATH_MAX];
        const auto length = ::readlink (current.c_str(), target, sizeof (target) - 1);
        if (length < 0)
            return current;
        target[length] = 0;

        if (target[0] == '/')
            current = target;
        else
            current = current.substr (0, current.find_last_of ('/') + 1) + target;
    }
    return {};
}

bool isSameFile (const std::string& a, const std::string& b)
{
    struct stat first
    {
    }, second{};
    return ::stat (a.c_str(), &first) == 0 && ::stat (b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool writeToDevice (const std::string& path, const void* data, std::size_t size)
{
    const auto fd = ::open (path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;

    struct stat info
    {
    };
    if (::fstat (fd, &info) != 0 || !(S_ISCHR (info.st_mode) || S_ISFIFO (info.st_mode)))
    {
        ::close (fd);
        return false;
    }

    const auto* bytes = static_cast<const char*> (data);
    auto ok = true;
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        bytes += written;
        size -= static_cast<std::size_t> (written);
    }
    return ::close (fd) == 0 && ok;
}
} // namespace qs::platform
