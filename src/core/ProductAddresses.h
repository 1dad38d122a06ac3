#pragma once

namespace qs::core
{
// The maker's web addresses, settings of the build. Every address the program opens or fetches
// lies on makerHost or one of its subdomains, over https.
struct ProductAddresses
{
    static constexpr const char* makerName = "quelbrin sposkel";
    static constexpr const char* makerHost = "quelbrinsposkel.example";
    static constexpr const char* makerSite = "https://quelbrinsposkel.example/";
    static constexpr const char* productPage = "https://quelbrinsposkel.example/tormivex2/";
    static constexpr const char* latestVersionDocument =
        "https://updates.quelbrinsposkel.example/tormivex2/latest.json";
    // The running version as the update check compares it.
    static constexpr const char* currentVersionText = "2.21 build 2026.11.18";
};
} // namespace qs::core
