/*
 * Fetches a version document, compares its latest version with the running one and delivers the
 * outcome to a callback on the message thread. checkAsync starts runCheck on a single shared
 * worker, which passes the text through parseManifest, evaluate and postResult. The mutex in the
 * shared state guards the thread handle, while the atomic running flag lets the worker report its
 * end without taking that lock. joinWorker has to run before static objects are destroyed, because
 * destroying a joinable std::thread terminates the program. The same version order also selects
 * the news in the update message, and addresses are tested before a browser opens them.
 */
#include "core/UpdateChecker.h"

#include "core/BoundedRead.h"

#include <algorithm>

namespace qs::core::UpdateChecker
{
std::atomic<bool> automaticCheckDone{false};

SharedState& sharedState()
{
    static SharedState state;
    return state;
}

namespace
{
bool isDigits (const juce::String& token)
{
    // containsOnly also holds for an empty text, hence the separate test.
    return token.isNotEmpty() && token.containsOnly ("0123456789");
}

// Blank tokens are dropped, so "1..2" and "1.2." both give 1 and 2.
juce::StringArray dottedTokens (const juce::String& text)
{
    auto tokens = juce::StringArray::fromTokens (text, ".", "");
    // Runs backwards so that a removal does not shift the indexes still to be visited.
    for (int i = tokens.size(); --i >= 0;)
        if (tokens[i].trim().isEmpty())
            tokens.remove (i);
    return tokens;
}

// The integer at the start of a text of digits, without overflowing.
juce::int64 leadingNumber (const juce::String& text)
{
    juce::int64 value = 0;
    for (auto c : text)
    {
        if (!juce::CharacterFunctions::isDigit (c))
            break;
        // Saturates at 1000000000, which also fits the int casts in parseVersion.
        value = juce::jmin ((juce::int64)1000000000, value * 10 + (c - '0'));
    }
    return value;
}
} // namespace

// Packs year, month, day and an optional counter into one number, or gives 0 when the text has
// another form. "2024.03.15.2" becomes (20240000 + 300 + 15) * 1000 + 2 = 20240315002. The first
// part must have four characters, which keeps an ordinary "1.2.3" out.
juce::int64 parseBuildNumber (const juce::String& text)
{
    auto t = text.trim();
    if (const auto blank = t.indexOfAnyOf (" \t\r\n"); blank >= 0)
        t = t.substring (0, blank);
    const auto tokens = dottedTokens (t);
    if (tokens.size() < 3 || tokens[0].length() != 4)
        return 0;
    for (const auto& token : tokens)
        if (!isDigits (token))
            return 0;

    const auto year = leadingNumber (tokens[0]);
    // The limits keep each field within its own decimal places, so that comparing two results
    // compares year, month, day and counter in turn. They do not check the calendar: month 13 is
    // accepted.
    const auto month = juce::jlimit ((juce::int64)0, (juce::int64)99, leadingNumber (tokens[1]));
    const auto day = juce::jlimit ((juce::int64)0, (juce::int64)99, leadingNumber (tokens[2]));
    // The counter defaults to 1 and is at least 1, so a text that parses never gives the 0 that
    // stands for no build.
    const auto n =
        tokens.size() > 3 ? juce::jlimit ((juce::int64)1, (juce::int64)999, leadingNumber (tokens[3])) : 1;
    return (year * 10000 + month * 100 + day) * 1000 + n;
}

// Tries a "build" prefix, then a bare build number, then a dotted version with an optional "v" and
// suffix. A text starting with "build" is not tried in the other forms. The result stays invalid
// when no number is found.
Version parseVersion (const juce::String& text)
{
    Version version;
    auto t = text.trim();
    if (t.startsWithIgnoreCase ("build"))
    {
        version.build = parseBuildNumber (t.substring (5));
        version.valid = version.build != 0;
        return version;
    }
    // Comes before the dotted form, which would read "2024.03.15" as major 2024, minor 3, patch
    // 15.
    if (const auto build = parseBuildNumber (t); build != 0)
    {
        version.build = build;
        version.valid = true;
        return version;
    }

    if (t.startsWithChar ('v') || t.startsWithChar ('V'))
        t = t.substring (1);
    // Takes the leading run of digits and dots: "v1.4.0-beta2" gives 1, 4, 0 here and leaves
    // "-beta2" for the suffix. Missing parts count as 0, and parts after the third are ignored.
    int end = 0;
    while (end < t.length() && (juce::CharacterFunctions::isDigit (t[end]) || t[end] == '.'))
        ++end;
    const auto tokens = dottedTokens (t.substring (0, end));
    if (tokens.isEmpty())
        return version;
    version.major = (int)leadingNumber (tokens[0]);
    version.minor = tokens.size() > 1 ? (int)leadingNumber (tokens[1]) : 0;
    version.patch = tokens.size() > 2 ? (int)leadingNumber (tokens[2]) : 0;

    auto rest = t.substring (end).trimStart().toLowerCase();
    // Tested before the beta forms, because the single "b" accepted there would also match "build"
    // and lose the number.
    if (rest.startsWith ("build"))
    {
        version.build = parseBuildNumber (rest.substring (5));
    }
    else
    {
        if (rest.startsWithChar ('-') || rest.startsWithChar ('.'))
            rest = rest.substring (1);
        if (rest.startsWith ("beta"))
            rest = rest.substring (4);
        else if (rest.startsWithChar ('b'))
            rest = rest.substring (1);
        else
            rest = {};
        // For "1.4.0-beta2" the rest is now "2". A beta number of 0 is raised to 1, since 0 marks
        // a release.
        if (rest.isNotEmpty() && juce::CharacterFunctions::isDigit (rest[0]))
            version.beta = juce::jmax (1, (int)leadingNumber (rest));
    }
    version.valid = true;
    return version;
}

// Returns -1, 0 or 1 as a is older than, equal to or newer than b.
int compareVersions (const Version& a, const Version& b)
{
    const auto order = [] (auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    // As soon as one side has a build number, only build numbers count, and a side without one is
    // older: "9.9.9" comes before "2024.03.15".
    if (a.build != 0 || b.build != 0)
    {
        if (a.build == b.build)
            return 0;
        if (a.build == 0)
            return -1;
        if (b.build == 0)
            return 1;
        return order (a.build, b.build);
    }
    if (const auto c = order (a.major, b.major); c != 0)
        return c;
    if (const auto c = order (a.minor, b.minor); c != 0)
        return c;
    if (const auto c = order (a.patch, b.patch); c != 0)
        return c;
    if (a.beta == b.beta)
        return 0;
    // With equal numbers a release follows its betas, so 1.4.0 is newer than 1.4.0-beta2.
    if (a.beta == 0)
        return 1;
    if (b.beta == 0)
        return -1;
    return order (a.beta, b.beta);
}

// Puts "build " in front of a bare build number, so "2024.03.15" is shown as "build 2024.03.15";
// other texts only lose a leading "v".
juce::String displayVersion (const juce::String& text)
{
    const auto t = text.trim();
    if (parseVersion (t).build != 0)
        return t.containsIgnoreCase ("build") ? t : "build " + t;
    if (t.startsWithChar ('v') || t.startsWithChar ('V'))
        return t.substring (1).trimStart();
    return t;
}

Manifest parseManifest (const juce::String& text)
{
    Manifest manifest;
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return manifest;

    juce::var document;
    parseJsonText (trimmed, document);
    // Text that yields no JSON object goes to the else branch, where a plain "1.4.2" serves as the
    // version.
    if (auto* object = document.getDynamicObject())
    {
        const auto textOf = [] (const juce::var& value)
        { return value.isVoid() ? juce::String() : value.toString().trim(); };
        manifest.version = textOf (object->getProperty ("version"));
        manifest.url = textOf (object->getProperty ("url"));
        manifest.notes = textOf (object->getProperty ("notes"));
        manifest.critical = (bool)object->getProperty ("critical");
        if (const auto* entries = object->getProperty ("changes").getArray())
        {
            for (const auto& element : *entries)
            {
                ChangeEntry entry;
                entry.versionText = textOf (element.getProperty ("version", {}));
                if (const auto* changes = element.getProperty ("changes", {}).getArray())
                    for (const auto& change : *changes)
                        if (const auto line = textOf (change); line.isNotEmpty())
                            entry.changes.add (line);
                entry.version = parseVersion (entry.versionText);
                // Entries with an unreadable version or without a single non-empty line are
                // dropped, so the sort below compares only valid versions.
                if (entry.version.valid && !entry.changes.isEmpty())
                    manifest.changes.push_back (std::move (entry));
            }
            // Newest first, with equal versions left in document order. The fallback below relies
            // on this when it takes the front entry as the latest version.
            std::stable_sort (manifest.changes.begin(), manifest.changes.end(),
                              [] (const ChangeEntry& a, const ChangeEntry& b)
                              { return compareVersions (a.version, b.version) > 0; });
        }
        if (manifest.version.isEmpty() && !manifest.changes.empty())
            manifest.version = manifest.changes.front().versionText;
    }
    else
    {
        manifest.version = trimmed;
    }
    manifest.latest = parseVersion (manifest.version);
    return manifest;
}

Result evaluate (const juce::String& currentVersion, const Manifest& manifest)
{
    const auto current = parseVersion (currentVersion);
    // An unreadable version on either side is reported like a failed fetch, so callers cannot tell
    // the two apart.
    if (!current.valid || !manifest.latest.valid)
        return Result::couldNotConnect;
    const auto c = compareVersions (current, manifest.latest);
    return c < 0 ? Result::updateAvailable : (c == 0 ? Result::upToDate : Result::localIsNewer);
}

juce::String latestVersionText (const Manifest& manifest)
{
    // Without this test a latest version that has no build number would match the first entry that
    // has none either, as both hold 0.
    if (manifest.latest.build != 0)
        for (const auto& entry : manifest.changes)
            if (entry.version.build == manifest.latest.build)
                return entry.versionText;
    return manifest.version;
}

// Queues the callback for the message thread, so it does not run inside this call. The lambda owns
// the callback and the manifest, which lets them outlive the worker's stack frame. Without a
// callback or an existing message manager the result is dropped.
void postResult (Callback callback, Result result, Manifest manifest)
{
    if (!callback || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync ([callback = std::move (callback), result,
                                      manifest = std::move (manifest)] { callback (result, manifest); });
}

void runCheck (const juce::String& currentVersion, const juce::String& address, Callback callback,
               platform::HttpFetchRules rules)
{
    const auto fetched = platform::httpFetch (address.toStdString(), rules);
    // A failed fetch becomes an empty text, which parses to an invalid manifest and so evaluates
    // to couldNotConnect.
    const auto text =
        fetched.ok ? juce::String::fromUTF8 (fetched.body.data(), (int)fetched.body.size()) : juce::String();
    auto manifest = parseManifest (text);
    const auto result = evaluate (currentVersion, manifest);
    // The manifest may be moved only now, after evaluate has read it.
    postResult (std::move (callback), result, std::move (manifest));
    // Cleared once the result is queued. The thread is still joinable at this point, so the next
    // checkAsync or joinWorker has to join it.
    sharedState().running = false;
}

void checkAsync (const juce::String& currentVersion, const juce::String& address, bool force,
                 Callback callback, platform::HttpFetchRules rules)
{
    if (!force)
    {
        bool expected = false;
        // The exchange lets one of several simultaneous unforced calls through; the others find
        // the flag set and get notStarted.
        if (!automaticCheckDone.compare_exchange_strong (expected, true))
        {
            postResult (std::move (callback), Result::notStarted, {});
            return;
        }
    }

    auto& state = sharedState();
    // Held across the test, the join and the start, so two callers cannot both replace the worker.
    const std::lock_guard<std::mutex> lock (state.mutex);
    if (state.running)
    {
        postResult (std::move (callback), Result::notStarted, {});
        return;
    }
    // A thread that has finished stays joinable, and assigning over a joinable std::thread
    // terminates the program. Since running is already false, the wait covers only the worker's
    // last steps.
    if (state.worker.joinable())
        state.worker.join();

    // Set before the thread starts: set afterwards, it could overwrite the false of a quick worker
    // and turn away later checks.
    state.running = true;
    try
    {
        // The callback is copied, not moved, because the catch block still needs it when the
        // thread cannot be created.
        state.worker = std::thread (runCheck, currentVersion, address, callback, rules);
    }
    catch (const std::system_error&)
    {
        state.running = false;
        postResult (std::move (callback), Result::couldNotConnect, {});
    }
}

// Waits while holding the mutex, which works only because runCheck does not take it; a worker that
// did would deadlock here. A second call finds nothing joinable and returns at once.
void joinWorker()
{
    auto& state = sharedState();
    const std::lock_guard<std::mutex> lock (state.mutex);
    if (state.worker.joinable())
        state.worker.join();
}

UpdateMessage buildUpdateMessage (const Manifest& manifest, const juce::String& currentVersion)
{
    UpdateMessage box;
    box.heading = manifest.critical ? "Critical Update Available" : "Update Available";
    auto& m = box.message;
    m << (manifest.critical ? "A critical update is available." : "A new version is available.");
    m << "\n\nLatest:  " << displayVersion (latestVersionText (manifest));
    m << "\nYou have: " << displayVersion (currentVersion);
    if (manifest.notes.isNotEmpty())
        m << "\n\n" << manifest.notes;

    const auto current = parseVersion (currentVersion);
    juce::String news;
    for (const auto& entry : manifest.changes)
    {
        // Lists only what is newer than the running version: 1.4.0 sees the entry for 1.4.1 but
        // not its own. If the running version is unreadable, every entry is listed.
        if (current.valid && compareVersions (entry.version, current) <= 0)
            continue;
        // Each entry already ends with a line break, so this one makes a blank line between
        // entries.
        if (news.isNotEmpty())
            news << "\n";
        news << displayVersion (entry.versionText) << "\n";
        for (const auto& change : entry.changes)
            news << "  - " << change << "\n";
    }
    news = news.trimEnd();
    if (news.isNotEmpty())
        m << "\n\nWhat's new:\n\n" << news;
    return box;
}

bool isMakerHost (const juce::String& host, const juce::String& makerHost)
{
    const auto h = host.toLowerCase(), maker = makerHost.toLowerCase();
    // The added dot ties the match to a whole host label: for the maker "abc", "x.abc" passes and
    // "xabc" does not. An empty maker host matches nothing.
    return maker.isNotEmpty() && (h == maker || h.endsWith ("." + maker));
}

juce::String chooseWebsiteAddress (const juce::String& manifestUrl, const juce::String& fallback,
                                   const juce::String& makerHost)
{
    const auto url = manifestUrl.trim();
    // The address is split only after this test has accepted it. The fallback is returned
    // untested, but launchAddress tests whatever it is given before opening it.
    if (!platform::isFetchableAddress (url.toStdString(), false))
        return fallback;
    const auto parts = platform::splitAddress (url.toStdString());
    return isMakerHost (parts.host, makerHost) ? url : fallback;
}

namespace
{
// Returned by reference so that ScopedLauncher can swap the function in place; the local static is
// built on first use, whatever the order of static initialisation.
std::function<bool (const juce::String&)>& launcher()
{
    static std::function<bool (const juce::String&)> current = [] (const juce::String& address)
    { return juce::URL (address).launchInDefaultBrowser(); };
    return current;
}
} // namespace

bool launchAddress (const juce::String& address)
{
    if (!platform::isFetchableAddress (address.toStdString(), false))
        return false;
    // ScopedLauncher may install an empty function, and calling one would throw, so it counts as a
    // failed launch.
    return launcher() ? launcher() (address) : false;
}

// Replacements may nest, provided they end in reverse order, since each one puts back the function
// it found.
ScopedLauncher::ScopedLauncher (std::function<bool (const juce::String&)> replacement)
    : previous (std::exchange (launcher(), std::move (replacement)))
{
}

ScopedLauncher::~ScopedLauncher()
{
    launcher() = std::move (previous);
}
} // namespace qs::core::UpdateChecker
