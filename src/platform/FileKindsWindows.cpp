#include "platform/FileKinds.h"

#if defined(_WIN32)

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <random>
#include <sys/stat.h>

namespace qs::platform
{
namespace
{
std::wstring toWide (const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const auto length =
        ::MultiByteToWideChar (CP_UTF8, 0, utf8.data(), static_cast<int> (utf8.size()), nullptr, 0);
    std::wstring wide (static_cast<std::size_t> (length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar (CP_UTF8, 0, utf8.data(), static_cast<int> (utf8.size()), wide.data(), length);
    return wide;
}

std::string toUtf8 (const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const auto length = ::WideCharToMultiByte (CP_UTF8, 0, wide.data(), static_cast<int> (wide.size()),
                                               nullptr, 0, nullptr, nullptr);
    std::string utf8 (static_cast<std::size_t> (length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte (CP_UTF8, 0, wide.data(), static_cast<int> (wide.size()), utf8.data(), length,
                               nullptr, nullptr);
    return utf8;
}

// The reason a system error code gives, in words for a message.
std::string describeSystemError (DWORD error)
{
    switch (error)
    {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "no space left on the device";
    case ERROR_WRITE_PROTECT:
        return "the file system is read-only";
    case ERROR_ACCESS_DENIED:
        return "permission denied";
    case ERROR_FILENAME_EXCED_RANGE:
        return "the name is too long";
    case ERROR_PATH_NOT_FOUND:
        return "its folder does not exist";
    case ERROR_DIRECTORY:
        return "a folder on its path is a file";
    case ERROR_FILE_TOO_LARGE:
        return "the file is too large";
    case ERROR_CANT_RESOLVE_FILENAME:
        return "its links go round in a loop";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "another program holds the file";
    default:
        break;
    }
    wchar_t* buffer = nullptr;
    const auto length = ::FormatMessageW (
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*> (&buffer), 0, nullptr);
    std::wstring wide = length > 0 && buffer != nullptr ? std::wstring (buffer, length) : std::wstring();
    if (buffer != nullptr)
        ::LocalFree (buffer);
    while (!wide.empty() &&
           (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L'.' || wide.back() == L' '))
        wide.pop_back();
    if (wide.empty())
        return "system error " + std::to_string (error);
    auto text = toUtf8 (wide);
    if (!text.empty())
        text[0] = static_cast<char> (std::tolower (static_cast<unsigned char> (text[0])));
    return text;
}

// The reason the call that has just failed left: the system's code, else the C library's errno
// (its file calls set both).
std::string lastError()
{
    if (const auto error = ::GetLastError(); error != ERROR_SUCCESS)
        return describeSystemError (error);
    if (errno == ENOSPC)
        return "no space left on the device";
    const auto* message = std::strerror (errno); // the C library's text is per thread here
    std::string text = message != nullptr ? message : "unknown error";
    if (!text.empty())
        text[0] = static_cast<char> (std::tolower (static_cast<unsigned char> (text[0])));
    return text;
}

HANDLE openForQuery (const std::string& path)
{
    return ::CreateFileW (toWide (path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isDeviceName (const std::string& path)
{
    return path.rfind ("\\\\.\\", 0) == 0 || path.rfind ("//./", 0) == 0;
}

bool writeAll (HANDLE file, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto chunk = static_cast<DWORD> (size < 0x10000000u ? size : 0x10000000u);
        DWORD written = 0;
        ::SetLastError (ERROR_SUCCESS);
        if (::WriteFile (file, bytes, chunk, &written, nullptr) == 0 || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}
} // namespace

FileKind getFileKind (const std::string& path, std::string* whyNot)
{
    if (isDeviceName (path))
        return FileKind::deviceOrPipe;
    const auto attributes = ::GetFileAttributesW (toWide (path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        const auto error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileKind::missing;
        if (whyNot != nullptr)
            *whyNot = describeSystemError (error);
        return FileKind::other;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileKind::folder;

    const auto file = openForQuery (path);
    if (file == INVALID_HANDLE_VALUE)
    {
        if (whyNot != nullptr)
            *whyNot = lastError();
        return FileKind::other;
    }
    const auto type = ::GetFileType (file);
    ::CloseHandle (file);
    if (type == FILE_TYPE_DISK)
        return FileKind::regularFile;
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE)
        return FileKind::deviceOrPipe;
    return FileKind::other;
}

std::string describeSpecialFile (const std::string& path)
{
    if (isDeviceName (path))
        return "a device";
    if (getFileKind (path) != FileKind::deviceOrPipe)
        return {};
    const auto file = openForQuery (path);
    const auto type = file == INVALID_HANDLE_VALUE ? FILE_TYPE_UNKNOWN : ::GetFileType (file);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle (file);
    return type == FILE_TYPE_PIPE ? "a pipe" : "a device";
}

std::string followLinks (const std::string& path)
{
    const auto file = openForQuery (path);
    if (file == INVALID_HANDLE_VALUE)
        return path; // nothing there yet (or a link to nothing): written where it was named
    wchar_t buffer[32768];
    const auto length =
        ::GetFinalPathNameByHandleW (file, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle (file);
    if (length == 0 || length >= 32768)
        return path;
    std::wstring resolved (buffer, length);
    if (resolved.rfind (L"\\\\?\\UNC\\", 0) == 0)
        resolved = L"\\\\" + resolved.substr (8);
    else if (resolved.rfind (L"\\\\?\\", 0) == 0)
        resolved = resolved.substr (4);
    return toUtf8 (resolved);
}

bool isSameFile (const std::string& a, const std::string& b)
{
    const auto first = openForQuery (a);
    if (first == INVALID_HANDLE_VALUE)
        return false;
    const auto second = openForQuery (b);
    BY_HANDLE_FILE_INFORMATION one{}, two{};
    const auto same = second != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle (first, &one) != 0 &&
                      ::GetFileInformationByHandle (second, &two) != 0 &&
                      one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
                      one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
    ::CloseHandle (first);
    if (second != INVALID_HANDLE_VALUE)
        ::CloseHandle (second);
    return same;
}

bool writeToDevice (const std::string& path, const void* data, std::size_t size, std::string* whyNot)
{
    const auto failed = [whyNot] (std::string reason)
    {
        if (whyNot != nullptr)
            *whyNot = std::move (reason);
        return false;
    };
    const auto file = ::CreateFileW (toWide (path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failed (lastError());
    const auto type = ::GetFileType (file);
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE)
    {
        ::CloseHandle (file);
        return failed ("it is no device or pipe");
    }
    if (!writeAll (file, data, size))
    {
        auto reason = lastError();
        ::CloseHandle (file);
        return failed (std::move (reason));
    }
    return ::CloseHandle (file) != 0 || failed (lastError());
}

FileToRead::FileToRead (const std::string& path)
{
    if (!startOpening (path))
        return;
    if (isDeviceName (path))
    {
        why = "it is a device, not a file";
        return;
    }
    // Backup semantics open a folder too, so that it is told apart by its handle.
    const auto file = ::CreateFileW (toWide (path).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const auto error = ::GetLastError();
        why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                  ? std::string ("it does not exist")
              : error == ERROR_PIPE_BUSY ? std::string ("it is a pipe, not a file")
                                         : describeSystemError (error);
        return;
    }
    const auto type = ::GetFileType (file);
    BY_HANDLE_FILE_INFORMATION information{};
    if (type == FILE_TYPE_CHAR)
        why = "it is a device, not a file";
    else if (type == FILE_TYPE_PIPE)
        why = "it is a pipe, not a file";
    else if (type != FILE_TYPE_DISK)
        why = "it is not a regular file";
    else if (::GetFileInformationByHandle (file, &information) == 0)
        why = lastError();
    else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        why = "it is a folder";
    if (!why.empty())
    {
        ::CloseHandle (file);
        return;
    }
    handle = file;
    length = static_cast<long long> ((static_cast<unsigned long long> (information.nFileSizeHigh) << 32) |
                                     information.nFileSizeLow);
    opened (path);
}

FileToRead::~FileToRead()
{
    if (handle != nullptr)
        ::CloseHandle (static_cast<HANDLE> (handle));
}

bool FileToRead::isOpen() const
{
    return handle != nullptr;
}

long long FileToRead::readAt (long long position, void* data, std::size_t size)
{
    if (handle == nullptr || position < 0)
        return -1;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD> (static_cast<unsigned long long> (position) & 0xffffffffu);
    where.OffsetHigh = static_cast<DWORD> (static_cast<unsigned long long> (position) >> 32);
    DWORD got = 0;
    const auto chunk = static_cast<DWORD> (size < 0x10000000u ? size : 0x10000000u);
    if (::ReadFile (static_cast<HANDLE> (handle), data, chunk, &got, &where) != 0)
        return static_cast<long long> (got);
    const auto error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF)
        return 0;
    why = describeSystemError (error);
    return -1;
}

bool FileToRead::isAt (const std::string& path) const
{
    if (handle == nullptr)
        return false;
    const auto named = openForQuery (path);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION one{}, two{};
    const auto same = ::GetFileInformationByHandle (static_cast<HANDLE> (handle), &one) != 0 &&
                      ::GetFileInformationByHandle (named, &two) != 0 &&
                      one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
                      one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
    ::CloseHandle (named);
    return same;
}

int descriptorNamed (const std::string&)
{
    return -1;
}

bool writeToDescriptor (int descriptor, const void* data, std::size_t size, std::string* whyNot)
{
    const auto file = reinterpret_cast<HANDLE> (::_get_osfhandle (descriptor));
    if (file != INVALID_HANDLE_VALUE && writeAll (file, data, size))
        return true;
    if (whyNot != nullptr)
        *whyNot = lastError();
    return false;
}

NewFileWrite writeNewFile (const std::string& path, const void* data, std::size_t size, std::string* whyNot)
{
    const auto wide = toWide (path);
    const auto file = ::CreateFileW (wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const auto error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return NewFileWrite::nameTaken;
        if (whyNot != nullptr)
            *whyNot = describeSystemError (error);
        return NewFileWrite::failed;
    }
    const auto written = writeAll (file, data, size);
    const auto error = ::GetLastError();
    if (::CloseHandle (file) != 0 && written)
        return NewFileWrite::written;
    if (whyNot != nullptr)
        *whyNot = describeSystemError (written ? ::GetLastError() : error);
    ::DeleteFileW (wide.c_str());
    return NewFileWrite::failed;
}

namespace
{
// Files an earlier writer of this target left behind when it was killed or crashed, named
// ".NAME.PID-RANDOM.part"; one a running writer holds open cannot be deleted and stays.
void removeLeftovers (const std::string& folder, const std::string& name)
{
    WIN32_FIND_DATAW found;
    const auto pattern = toWide (folder + "." + name + ".*-*.part");
    const auto search = ::FindFirstFileW (pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const auto prefix = "." + name + ".";
    do
    {
        const auto entry = toUtf8 (found.cFileName);
        const auto middle = entry.size() > prefix.size() + 5
                                ? entry.substr (prefix.size(), entry.size() - prefix.size() - 5)
                                : std::string();
        if (!middle.empty() && middle[0] != '-' &&
            middle.find_first_not_of ("0123456789-") == std::string::npos &&
            std::strtoul (middle.c_str(), nullptr, 10) != ::GetCurrentProcessId())
            ::DeleteFileW (toWide (folder + entry).c_str());
    } while (::FindNextFileW (search, &found));
    ::FindClose (search);
}
} // namespace

namespace
{
// The system gives one code for a missing folder and for a file where a folder should be: the
// folders of the path tell them apart.
std::string missingFolderReason (std::string folder)
{
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    while (!folder.empty())
    {
        const auto attributes = ::GetFileAttributesW (toWide (folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "its folder does not exist"
                                                                : "a folder on its path is a file";
        const auto slash = folder.find_last_of ("/\\");
        if (slash == std::string::npos)
            break;
        folder.resize (slash);
    }
    return "its folder does not exist";
}
} // namespace

FileBeside::FileBeside (const std::string& targetPath) : target (targetPath)
{
    const auto slash = target.find_last_of ("/\\");
    const auto folder = slash == std::string::npos ? std::string() : target.substr (0, slash + 1);
    const auto name = slash == std::string::npos ? target : target.substr (slash + 1);
    removeLeftovers (folder, name);

    std::random_device entropy;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        path = folder + "." + name + "." + std::to_string (::GetCurrentProcessId()) + "-" +
               std::to_string (entropy()) + ".part";
        ::SetLastError (ERROR_SUCCESS);
        fd = ::_wopen (toWide (path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        why = lastError();
        if (why == "its folder does not exist")
            why = missingFolderReason (folder);
        path.clear();
    }
}

FileBeside::~FileBeside()
{
    if (fd >= 0)
        ::_close (fd);
    if (!path.empty())
        ::DeleteFileW (toWide (path).c_str());
}

bool FileBeside::write (const void* data, std::size_t size)
{
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto chunk = static_cast<unsigned> (size < 0x10000000u ? size : 0x10000000u);
        ::SetLastError (ERROR_SUCCESS);
        errno = 0;
        const auto written = ::_write (fd, bytes, chunk);
        if (written <= 0)
        {
            why = lastError();
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t> (written);
    }
    return true;
}

bool FileBeside::seek (long long position)
{
    if (fd < 0)
        return false;
    ::SetLastError (ERROR_SUCCESS);
    if (::_lseeki64 (fd, position, SEEK_SET) == position)
        return true;
    why = lastError();
    return false;
}

long long FileBeside::size() const
{
    return fd >= 0 ? static_cast<long long> (::_filelengthi64 (fd)) : -1;
}

bool FileBeside::moveOverTarget()
{
    if (fd < 0)
        return false;
    ::SetLastError (ERROR_SUCCESS);
    const auto closed = ::_close (fd) == 0;
    fd = -1;
    if (!closed || ::MoveFileExW (toWide (path).c_str(), toWide (target).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
    {
        why = lastError();
        return false;
    }
    path.clear();
    return true;
}
} // namespace qs::platform
#endif
