/*
 * Examines, reads and writes files on POSIX systems and puts the errors of failed calls into
 * words. What a path names is decided by stat, but code that opens an existing file checks the
 * descriptor again, since the path may have changed in between. Writing goes straight into a
 * device or an open descriptor, into a file made new, or into a hidden file beside the target that
 * later replaces it. That last way needs its calls in order: construct, write, then move over the
 * target; dropping the object earlier removes the hidden file. Errors travel in errno, so each
 * reason is taken before a later call can overwrite it.
 */
#include "platform/FileKinds.h"

#if !defined(_WIN32)

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qs::platform
{
namespace
{
// strerror_r comes in two forms; whichever the C library has is taken.
[[maybe_unused]] const char* errorTextOf (int result, const char* buffer)
{
    // The form returning int writes its text into the buffer.
    return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] const char* errorTextOf (const char* result, const char*)
{
    // The form returning a pointer may give a text stored elsewhere, so the buffer is not looked
    // at.
    return result;
}

// The reason an error number gives, in words for a message.
std::string describeErrorNumber (int error)
{
    switch (error)
    {
    case ENOSPC:
        return "no space left on the device";
    case EDQUOT:
        return "the disk quota is used up";
    case EROFS:
        return "the file system is read-only";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENAMETOOLONG:
        return "the name is too long";
    case ENOTDIR:
        return "a folder on its path is a file";
    case EISDIR:
        return "it is a folder";
    case ENOENT:
        return "its folder does not exist";
    case EFBIG:
        return "the file is too large";
    case ELOOP:
        return "its links go round in a loop";
    default:
        break;
    }
    char buffer[256] = {};
    // Overload resolution on the return type of strerror_r picks the matching errorTextOf.
    std::string text = errorTextOf (::strerror_r (error, buffer, sizeof (buffer)), buffer);
    // Lower case lets the text stand within a sentence: "Bad file descriptor" becomes "bad file
    // descriptor".
    if (!text.empty())
        text[0] = static_cast<char> (std::tolower (static_cast<unsigned char> (text[0])));
    return text;
}
} // namespace

// Call it straight after the failure: a close or another library call in between may change errno.
std::string lastError()
{
    return describeErrorNumber (errno);
}

FileKind getFileKind (const std::string& path, std::string* whyNot)
{
    struct stat info
    {
    };
    if (::stat (path.c_str(), &info) != 0)
    {
        // A link whose target does not exist also ends here, because stat follows links. Other
        // errors do not prove that nothing is there, so they give `other` with a reason.
        if (errno == ENOENT)
            return FileKind::missing;
        if (whyNot != nullptr)
            *whyNot = lastError();
        return FileKind::other;
    }
    if (S_ISREG (info.st_mode))
        return FileKind::regularFile;
    if (S_ISDIR (info.st_mode))
        return FileKind::folder;
    // Block devices are left out on purpose of this test and come back as `other`.
    if (S_ISCHR (info.st_mode) || S_ISFIFO (info.st_mode))
        return FileKind::deviceOrPipe;
    return FileKind::other;
}

std::string describeSpecialFile (const std::string& path)
{
    struct stat info
    {
    };
    if (::stat (path.c_str(), &info) != 0 || S_ISREG (info.st_mode) || S_ISDIR (info.st_mode))
        return {};
    if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        return "a device";
    if (S_ISFIFO (info.st_mode))
        return "a pipe";
    if (S_ISSOCK (info.st_mode))
        return "a socket";
    return "not a regular file";
}

std::string followLinks (const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath resolves the whole path but needs every part of it to exist.
    if (::realpath (path.c_str(), resolved) != nullptr)
        return resolved;

    // A link to a file that does not exist yet: follow it by hand.
    auto current = path;
    // The limit ends a loop of links: after 40 hops the result is empty.
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info
        {
        };
        // The first name that is no link, or that does not exist, is the end of the chain.
        if (::lstat (current.c_str(), &info) != 0 || !S_ISLNK (info.st_mode))
            return current;

        char target[PATH_MAX];
        // readlink adds no terminator, so one byte is kept free for it.
        const auto length = ::readlink (current.c_str(), target, sizeof (target) - 1);
        if (length < 0)
            return current;
        target[length] = 0;

        // An absolute target replaces the path; a relative one counts from the link's own folder.
        // With "/a/link" pointing to "b/c" the result is "/a/b/c". For a name without a slash,
        // npos + 1 wraps to 0 and the folder part is empty.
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
    // An inode number is unique only within its device, so both have to match.
    return ::stat (a.c_str(), &first) == 0 && ::stat (b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

namespace
{
// Loops because write may take fewer bytes than asked: if 4 of 10 are taken, the next call starts
// at byte 4 with 6 left. A call interrupted by a signal is repeated; on other errors errno is left
// for the caller. A size of 0 succeeds without a call.
bool writeAll (int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t> (written);
    }
    return true;
}
} // namespace

bool writeToDevice (const std::string& path, const void* data, std::size_t size, std::string* whyNot)
{
    const auto failed = [whyNot] (std::string reason)
    {
        if (whyNot != nullptr)
            *whyNot = std::move (reason);
        return false;
    };
    // Without O_CREAT a missing path fails instead of becoming a regular file, and O_NOCTTY keeps
    // a terminal from becoming the controlling one. Opening a pipe waits until it has a reader.
    const auto fd = ::open (path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed (lastError());

    struct stat info
    {
    };
    const auto looked = ::fstat (fd, &info) == 0;
    // The descriptor is checked, not the path, so nothing is written into a regular file by this
    // route.
    if (!looked || !(S_ISCHR (info.st_mode) || S_ISFIFO (info.st_mode)))
    {
        // The reason is fetched before close, which may set errno itself.
        auto reason = looked ? std::string ("it is no device or pipe") : lastError();
        ::close (fd);
        return failed (std::move (reason));
    }

    if (!writeAll (fd, data, size))
    {
        auto reason = lastError();
        ::close (fd);
        return failed (std::move (reason));
    }
    // A close can still report a write error, so its failure counts as a failure of the whole
    // write.
    return ::close (fd) == 0 || failed (lastError());
}

namespace
{
// Why a file of that mode is not read as a file; empty for a regular file.
std::string notAFileReason (mode_t mode)
{
    if (S_ISREG (mode))
        return {};
    if (S_ISDIR (mode))
        return "it is a folder";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "it is a device, not a file";
    if (S_ISFIFO (mode))
        return "it is a pipe, not a file";
    if (S_ISSOCK (mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}
} // namespace

// On every early return fd is -1 and the reason is in `why`; the object is then usable only for
// asking about the failure.
FileToRead::FileToRead (const std::string& path)
{
    if (!startOpening (path))
        return;
    struct stat info
    {
    };
    // Looked at before it is opened: opening a device can act on it, and opening a pipe lets its
    // writer go on into a pipe that is closed again at once.
    if (::stat (path.c_str(), &info) != 0)
    {
        why = errno == ENOENT ? std::string ("it does not exist") : lastError();
        return;
    }
    if (!S_ISREG (info.st_mode))
    {
        why = notAFileReason (info.st_mode);
        return;
    }
    // O_NONBLOCK keeps the open from waiting if a pipe has taken the path since the stat above.
    fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        why = errno == ENOENT ? std::string ("it does not exist") : lastError();
        return;
    }
    // What was opened is checked too: the path may name something else by now.
    why = ::fstat (fd, &info) != 0 ? lastError() : notAFileReason (info.st_mode);
    // Once the file is known to be regular, the non-blocking flag is taken off again and the other
    // flags stay. Both steps are skipped when a reason is already set, so the first reason is
    // kept.
    if (const auto flags = why.empty() ? ::fcntl (fd, F_GETFL) : 0;
        why.empty() && (flags < 0 || ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) != 0))
        why = lastError();
    if (!why.empty())
    {
        ::close (fd);
        // Marks the file as not open and keeps the destructor from closing the number a second
        // time.
        fd = -1;
        return;
    }
    // Taken once at opening; a file that grows or shrinks later does not change it.
    length = static_cast<long long> (info.st_size);
    opened (path);
}

FileToRead::~FileToRead()
{
    if (fd >= 0)
        ::close (fd);
}

bool FileToRead::isOpen() const
{
    return fd >= 0;
}

// pread takes its own offset and leaves the descriptor's position alone, so readers do not disturb
// each other. One call may return fewer bytes than asked, and the caller has to go on from there.
long long FileToRead::readAt (long long position, void* data, std::size_t size)
{
    if (fd < 0 || position < 0)
        return -1;
    for (;;)
    {
        const auto got = ::pread (fd, data, size, static_cast<off_t> (position));
        if (got >= 0)
            return static_cast<long long> (got);
        if (errno != EINTR)
        {
            why = lastError();
            return -1;
        }
    }
}

bool FileToRead::isAt (const std::string& path) const
{
    struct stat held
    {
    }, named{};
    // Compares the held file with what the path names now; a failed lookup counts as no.
    return fd >= 0 && ::fstat (fd, &held) == 0 && ::stat (path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int descriptorNamed (const std::string& path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    const std::string folder = "/dev/fd/";
    // Allows one to nine digits after the folder, so that the number fits an int: "/dev/fd/3"
    // gives 3, while "/dev/fd/" and "/dev/fd/3x" give -1.
    if (path.size() <= folder.size() || path.size() > folder.size() + 9 ||
        path.compare (0, folder.size(), folder) != 0 ||
        path.find_first_not_of ("0123456789", folder.size()) != std::string::npos)
        return -1;
    return std::atoi (path.c_str() + folder.size());
}

bool writeToDescriptor (int descriptor, const void* data, std::size_t size, std::string* whyNot)
{
    // The fcntl call finds a closed descriptor even when size is 0, where writeAll would succeed
    // without touching it. The descriptor stays open, as it belongs to the caller.
    if (::fcntl (descriptor, F_GETFL) >= 0 && writeAll (descriptor, data, size))
        return true;
    if (whyNot != nullptr)
        *whyNot = lastError();
    return false;
}

NewFileWrite writeNewFile (const std::string& path, const void* data, std::size_t size, std::string* whyNot)
{
    // O_EXCL makes the check and the creation one step, so of two processes only one gets the
    // name.
    const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        // A taken name is a result of its own and leaves whyNot untouched, so that the caller can
        // try another name.
        const auto taken = errno == EEXIST;
        if (!taken && whyNot != nullptr)
            *whyNot = lastError();
        return taken ? NewFileWrite::nameTaken : NewFileWrite::failed;
    }
    const auto written = writeAll (fd, data, size);
    // Kept because close may overwrite it; below, the write's error is used when the write failed,
    // otherwise the one from close.
    const auto error = errno;
    if (::close (fd) == 0 && written)
        return NewFileWrite::written;
    if (whyNot != nullptr)
        *whyNot = describeErrorNumber (written ? errno : error);
    ::unlink (path.c_str());
    return NewFileWrite::failed;
}

namespace
{
// The process that made a file beside the target, from its name ".NAME.PID-RANDOM.part"; 0 when
// the name is not of that form.
long writerOfPart (const std::string& entry, const std::string& name)
{
    // For the target "a.txt", the entry ".a.txt.123-456.part" leaves "123-456" between prefix and
    // suffix, and the result is 123.
    const auto prefix = "." + name + ".";
    const std::string suffix = ".part";
    if (entry.size() <= prefix.size() + suffix.size() || entry.compare (0, prefix.size(), prefix) != 0 ||
        entry.compare (entry.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const auto middle = entry.substr (prefix.size(), entry.size() - prefix.size() - suffix.size());
    const auto dash = middle.find ('-');
    // Takes exactly one dash with digits on both sides; "-5", "12-" and "1-2-3" are turned away.
    // strtol then stops at the dash.
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() ||
        middle.find_first_not_of ("0123456789-") != std::string::npos ||
        middle.find ('-', dash + 1) != std::string::npos)
        return 0;
    return std::strtol (middle.c_str(), nullptr, 10);
}

// Files an earlier writer of this target left behind when it was killed or crashed; those of a
// process still running are its own business.
void removeLeftovers (const std::string& folder, const std::string& name)
{
    auto* listing = ::opendir (folder.empty() ? "." : folder.c_str());
    // Clearing up is optional: a folder that cannot be listed is passed over and the new file is
    // still tried.
    if (listing == nullptr)
        return;
    while (const auto* entry = ::readdir (listing))
    {
        const auto pid = writerOfPart (entry->d_name, name);
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves that
        // it is gone; EPERM means it runs under another user, so its file stays. The pid must be
        // positive, because kill takes 0 and negative numbers as groups. Files of this process are
        // kept, as another object may be writing one.
        if (pid > 0 && pid != static_cast<long> (::getpid()) && ::kill (static_cast<pid_t> (pid), 0) != 0 &&
            errno == ESRCH)
            ::unlink ((folder + entry->d_name).c_str());
    }
    ::closedir (listing);
}
} // namespace

FileBeside::FileBeside (const std::string& targetPath) : target (targetPath)
{
    // The folder keeps its slash, so names can simply be appended: "out/a.txt" gives "out/" and
    // "a.txt", and "a.txt" gives an empty folder. Sharing the target's folder is also what lets
    // rename replace the target, since rename does not work across file systems.
    const auto slash = target.find_last_of ('/');
    const auto folder = slash == std::string::npos ? std::string() : target.substr (0, slash + 1);
    const auto name = slash == std::string::npos ? target : target.substr (slash + 1);
    removeLeftovers (folder, name);

    std::random_device entropy;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        path = folder + "." + name + "." + std::to_string (::getpid()) + "-" + std::to_string (entropy()) +
               ".part";
        // Private until it takes the target's mode; a new target's mode is the usual one.
        fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     ::access (target.c_str(), F_OK) == 0 ? 0600 : 0666);
        // Only a taken name is worth another random number; any other error would come back.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        // Saved before the stat below, which may change errno.
        const auto error = errno;
        struct stat info
        {
        };
        // /proc/PID refuses new files with the error of a missing folder.
        if (error == ENOENT && ::stat (folder.empty() ? "." : folder.c_str(), &info) == 0 &&
            S_ISDIR (info.st_mode))
            why = "its folder takes no new files";
        else
            why = describeErrorNumber (error);
        // No file was made under this name, and an empty path keeps the destructor from unlinking
        // someone else's.
        path.clear();
    }
}

FileBeside::~FileBeside()
{
    if (fd >= 0)
        ::close (fd);
    // The path is empty only when no file was made or it was moved over the target. Otherwise the
    // hidden file is removed here, also after its bytes were copied into a hard-linked target.
    if (!path.empty())
        ::unlink (path.c_str());
}

bool FileBeside::write (const void* data, std::size_t size)
{
    if (fd < 0)
        return false;
    if (writeAll (fd, data, size))
        return true;
    why = lastError();
    return false;
}

bool FileBeside::seek (long long position)
{
    if (fd < 0)
        return false;
    if (::lseek (fd, static_cast<off_t> (position), SEEK_SET) == static_cast<off_t> (position))
        return true;
    why = lastError();
    return false;
}

long long FileBeside::size() const
{
    struct stat info
    {
    };
    return fd >= 0 && ::fstat (fd, &info) == 0 ? static_cast<long long> (info.st_size) : -1;
}

namespace
{
// Copies the bytes from `start` to `end` of one open file to the same places in another.
bool copyRange (int from, int to, long long start, long long end)
{
    // Works in blocks of 65536 bytes: a range of 100000 takes one full block and one of 34464.
    // Positioned reads and writes leave the offsets of both descriptors alone.
    std::vector<char> block (1 << 16);
    for (auto done = start; done < end;)
    {
        const auto wanted = static_cast<std::size_t> (std::min<long long> (end - done, 1 << 16));
        const auto got = ::pread (from, block.data(), wanted, static_cast<off_t> (done));
        if (got < 0 && errno == EINTR)
            continue;
        // Reaching the end sets no errno, so one is given for the caller's message.
        if (got == 0)
            errno = EIO; // the new file ended early
        if (got <= 0)
            return false;
        // pwrite may take part of a block; `put` counts what has arrived, and the rest goes to the
        // matching place.
        for (ssize_t put = 0; put < got;)
        {
            const auto n = ::pwrite (to, block.data() + put, static_cast<std::size_t> (got - put),
                                     static_cast<off_t> (done + put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            put += n;
        }
        done += got;
    }
    return true;
}
} // namespace

bool FileBeside::writeIntoTarget (unsigned long long device, unsigned long long inode)
{
    const auto size = this->size();
    // Opened without O_TRUNC, so the old content stays until there is room for the new.
    const auto into = ::open (target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (into < 0)
    {
        why = lastError();
        return false;
    }
    struct stat opened
    {
    };
    // Device and inode must be those moveOverTarget looked at, or the bytes would go into a file
    // put there since.
    auto done = ::fstat (into, &opened) == 0 && S_ISREG (opened.st_mode) &&
                static_cast<unsigned long long> (opened.st_dev) == device &&
                static_cast<unsigned long long> (opened.st_ino) == inode;
    if (!done)
        why = "it was replaced while it was written";
    // Room for the whole file first, so that a full disk fails before a byte of it changes: what
    // lies beyond the old end is written first, and cut off again when that fails.
    const auto oldSize = static_cast<long long> (opened.st_size);
    // Marks where the second copy stops. With 10 old and 25 new bytes, bytes 10 to 25 are written
    // and synced first and headEnd becomes 10, leaving 0 to 10 for later. A target that does not
    // grow is copied in one go and then cut to the new size.
    auto headEnd = size;
    if (done && size > oldSize)
    {
        // The sync makes a file system that allocates late report a lack of space now, while the
        // old bytes are still unchanged.
        if (copyRange (fd, into, oldSize, size) && ::fsync (into) == 0)
            headEnd = oldSize;
        else
        {
            // Read before ftruncate, which may replace errno.
            why = lastError();
            done = false;
            if (::ftruncate (into, static_cast<off_t> (oldSize)) != 0)
            {
                // Left longer than it was, its own bytes unchanged.
            }
        }
    }
    if (done && (!copyRange (fd, into, 0, headEnd) || ::ftruncate (into, static_cast<off_t> (size)) != 0 ||
                 ::fsync (into) != 0))
    {
        why = lastError();
        done = false;
    }
    // The close always runs, but its error is recorded only when nothing failed earlier, so the
    // first reason stays.
    if (::close (into) != 0 && done)
    {
        why = lastError();
        done = false;
    }
    return done;
}

bool FileBeside::moveOverTarget()
{
    if (fd < 0)
        return false;
    struct stat named
    {
    };
    // With no target yet there is no mode or owner to copy, and the new file keeps the mode it was
    // created with.
    if (::stat (target.c_str(), &named) == 0 && S_ISREG (named.st_mode))
    {
        if (named.st_nlink > 1)
        {
            const auto written = writeIntoTarget (static_cast<unsigned long long> (named.st_dev),
                                                  static_cast<unsigned long long> (named.st_ino));
            ::close (fd);
            // The path is kept on purpose: the destructor still has to remove the hidden file,
            // whose bytes are now in the target.
            fd = -1;
            return written;
        }
        // The owner can only be given by a privileged process; the group by a member of it. A
        // set-user or set-group bit stays only with the owner or group it was set for.
        auto mode = named.st_mode & 07777;
        // Ownership comes before the mode, because a change of owner can clear the set-user and
        // set-group bits. If both cannot be given, the group is tried alone; mode 06755 becomes
        // 02755 when only the group succeeds and 0755 when neither does.
        if (::fchown (fd, named.st_uid, named.st_gid) != 0)
        {
            mode &= ~static_cast<mode_t> (S_ISUID);
            if (::fchown (fd, static_cast<uid_t> (-1), named.st_gid) != 0)
                mode &= ~static_cast<mode_t> (S_ISGID);
        }
        if (::fchmod (fd, mode) != 0)
        {
            why = lastError();
            return false;
        }
    }
    // Closed before the rename, so that a late write error is seen while the target is still the
    // old one.
    const auto closed = ::close (fd) == 0;
    fd = -1;
    // rename puts the new file in place in one step; others opening the target see either the old
    // file or the complete new one. After a failure the path stays set and the destructor removes
    // the file.
    if (!closed || ::rename (path.c_str(), target.c_str()) != 0)
    {
        why = lastError();
        return false;
    }
    // The name has moved to the target, so the destructor has nothing left to unlink.
    path.clear();
    return true;
}
} // namespace qs::platform
#endif
