#pragma once

#include "platform/HttpFetch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qs::core::UpdateChecker
{
struct Version
{
    int major = 0, minor = 0, patch = 0;
    int beta = 0;
    juce::int64 build = 0;
    bool valid = false;
};

struct ChangeEntry
{
    Version version;
    juce::String versionText;
    juce::StringArray changes;
};

struct Manifest
{
    Version latest;
    juce::String version, url, notes;
    bool critical = false;
    std::vector<ChangeEntry> changes;
};

enum class Result : int
{
    upToDate = 0,
    updateAvailable = 1,
    localIsNewer = 2,
    couldNotConnect = 3,
    notStarted = 4
};

using Callback = std::function<void (Result, Manifest)>;

struct SharedState
{
    std::mutex mutex;
    std::thread worker;
    std::atomic<bool> running{false};
};
SharedState& sharedState();
// True once a check without force has started in this process.
extern std::atomic<bool> automaticCheckDone;

juce::int64 parseBuildNumber (const juce::String& text);
Version parseVersion (const juce::String& text);
int compareVersions (const Version& a, const Version& b);
juce::String displayVersion (const juce::String& text);

// The document's text as a manifest (a JSON object, else the text as the version).
Manifest parseManifest (const juce::String& text);
// The outcome for the running version against a fetched manifest.
Result evaluate (const juce::String& currentVersion, const Manifest& manifest);
// The text shown for the latest version: the change entry with its build number, else "version".
juce::String latestVersionText (const Manifest& manifest);

// Starts a check on a worker thread, or posts notStarted (see the header comment of each rule).
// The fetch rules allow tests to reach their own loopback server.
void checkAsync (const juce::String& currentVersion, const juce::String& address, bool force,
                 Callback callback, platform::HttpFetchRules rules = {});
// The worker's body: fetch, evaluate, post; any failure of the fetch is couldNotConnect.
void runCheck (const juce::String& currentVersion, const juce::String& address, Callback callback,
               platform::HttpFetchRules rules);
void postResult (Callback callback, Result result, Manifest manifest);
// Joins a finished or finishing worker; bounded by the fetch deadline. The editor's destructor.
void joinWorker();

// Heading and message of the update box.
struct UpdateMessage
{
    juce::String heading, message;
};
UpdateMessage buildUpdateMessage (const Manifest& manifest, const juce::String& currentVersion);

// The address "Visit Website" opens: the manifest's url when it is https on the maker's host or a
// subdomain of it, else the fallback.
juce::String chooseWebsiteAddress (const juce::String& manifestUrl, const juce::String& fallback,
                                   const juce::String& makerHost);
// Whether the host is the maker's host or one of its subdomains.
bool isMakerHost (const juce::String& host, const juce::String& makerHost);

// Opens an address in the browser; only https addresses ever reach the launcher.
bool launchAddress (const juce::String& address);
// Replaces the launcher while it lives (tests observe what would be opened).
class ScopedLauncher
{
public:
    explicit ScopedLauncher (std::function<bool (const juce::String&)> launcher);
    ~ScopedLauncher();

private:
    std::function<bool (const juce::String&)> previous;
};

class UpdateDialogContent : public juce::Component
{
public:
    UpdateDialogContent (const UpdateMessage& message, juce::String address);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton visitButton{"Visit Website"}, laterButton{"Later"};
    std::function<void (int)> onButton;
    const juce::String address;

    static constexpr int margin = 16, buttonWidth = 130, buttonHeight = 28;

private:
    juce::AttributedString text;
    int textWidth = 360;
};

class UpdateDialogWindow : public juce::DialogWindow
{
public:
    UpdateDialogWindow (const UpdateMessage& message, const juce::String& address);
    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
};

void showUpdateDialog (const Manifest& manifest, const juce::String& currentVersion,
                       const juce::String& fallbackAddress);
void onDialogButton (juce::Component* dialog, const juce::String& address, int button);
} // namespace qs::core::UpdateChecker
