#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

namespace qs::test
{
// True for a Windows build running under Wine, whose file system differs from Windows' in a few
// corners.
inline bool runsUnderWine()
{
#if defined(_WIN32)
    const auto ntdll = ::GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress (ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}
} // namespace qs::test
