#include "platform/HttpFetch.h"

#include <algorithm>
#include <cctype>

namespace qs::platform
{
namespace
{
std::string lower (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(),
                    [] (unsigned char c) { return (char)std::tolower (c); });
    return text;
}
} // namespace

AddressParts splitAddress (const std::string& address)
{
    const auto schemeEnd = address.find ("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return {};
    const auto scheme = address.substr (0, schemeEnd);
    if (!std::all_of (scheme.begin(), scheme.end(),
                      [] (unsigned char c) { return std::isalnum (c) || c == '+' || c == '-' || c == '.'; }))
        return {};

    const auto authorityStart = schemeEnd + 3;
    const auto authorityEnd = address.find_first_of ("/?#", authorityStart);
    auto authority =
        address.substr (authorityStart, authorityEnd == std::string::npos ? std::string::npos
                                                                          : authorityEnd - authorityStart);
    if (const auto at = authority.rfind ('@'); at != std::string::npos)
        authority = authority.substr (at + 1);
    std::string host;
    if (!authority.empty() && authority.front() == '[')
        host = authority.substr (0, authority.find (']') + 1);
    else
        host = authority.substr (0, authority.find (':'));
    if (host.empty() || host.find_first_of (" \t\r\n\\") != std::string::npos)
        return {};
    return {lower (scheme), lower (host)};
}

bool isFetchableAddress (const std::string& address, bool allowLoopbackHttp)
{
    if (address.find_first_of (" \t\r\n") != std::string::npos)
        return false;
    const auto parts = splitAddress (address);
    if (parts.scheme == "https")
        return !parts.host.empty();
    return allowLoopbackHttp && parts.scheme == "http" && parts.host == "127.0.0.1";
}
} // namespace qs::platform
