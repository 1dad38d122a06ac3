/*
 * Checks the update checker from its text parsing up to a complete fetch over HTTP. Version texts
 * and manifests are parsed and compared first, then turned into the dialog's message and website
 * address, and finally whole checks run against a local server. Those checks work on a worker
 * thread and answer through the message loop, so a test has to pump messages before it can see a
 * result. Browser launches are caught by a scoped launcher that records the address instead of
 * opening it.
 */
#include <gtest/gtest.h>

#include "core/ProductAddresses.h"
#include "core/UpdateChecker.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"

#include <optional>

namespace uc = qs::core::UpdateChecker;
using qs::test::LoopbackHttpServer;

namespace
{
// The installed version in most cases below. Its date gives it a build number, which decides many
// of the comparisons.
constexpr const char* current = "2.21 build 2026.11.18";

struct Outcome
{
    uc::Result result;
    uc::Manifest manifest;
};

// Plain http is refused under the default rules, so checks against the local server need this
// allowance. The deadline bounds the whole fetch and is a parameter so that a test with a silent
// server can shorten it.
qs::platform::HttpFetchRules loopbackRules (int deadlineMs = 3000)
{
    qs::platform::HttpFetchRules rules;
    rules.allowLoopbackHttp = true;
    rules.deadlineMs = deadlineMs;
    rules.connectTimeoutMs = 1000;
    return rules;
}

// Runs one forced check and waits on the message loop for its answer.
std::optional<Outcome> checkOnce (const std::string& address, qs::platform::HttpFetchRules rules,
                                  int waitMs = qs::test::hangCeilingMs)
{
    // Stays empty if no answer comes within waitMs, which callers must test before they read it.
    std::optional<Outcome> outcome;
    uc::checkAsync (
        current, address, true,
        [&] (uc::Result r, uc::Manifest m) {
            outcome = Outcome{r, m};
        },
        rules);
    qs::test::pumpMessagesUntil ([&] { return outcome.has_value(); }, waitMs);
    // Only one check may run at a time, so the worker has to be finished before the next call
    // starts another.
    uc::joinWorker();
    return outcome;
}
} // namespace

TEST (UpdateChecker, BuildNumbersFromDateTexts)
{
    // The number is year, month, day and a three-digit revision run together: 2026.11.18.7 gives
    // 20261118007. A missing or zero revision counts as 1 and one above 999 is cut to 999; a month
    // of 150 is cut to 99. Empty parts are skipped, while a two-digit year, a letter within a part
    // or fewer than three parts gives 0, meaning no build number.
    const std::pair<const char*, juce::int64> cases[] = {{"2026.11.18", 20261118001},
                                                         {"2026.11.18.7", 20261118007},
                                                         {" 2026.11.18 extra", 20261118001},
                                                         {"2026.11.18.0", 20261118001},
                                                         {"2026.11.18.5000", 20261118999},
                                                         {"2026.150.18", 20269918001},
                                                         {"2026..11.18", 20261118001},
                                                         {"26.11.18", 0},
                                                         {"2026.11", 0},
                                                         {"2026.1a.18", 0},
                                                         {"", 0},
                                                         {"2.21", 0}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (uc::parseBuildNumber (text), expected) << text;
}

TEST (UpdateChecker, VersionTextsParse)
{
    struct Case
    {
        const char* text;
        int major, minor, patch, beta;
        juce::int64 build;
        bool valid;
    };
    const Case cases[] = {
        {"2.21 build 2026.11.18", 2, 21, 0, 0, 20261118001, true},
        {"v2.22", 2, 22, 0, 0, 0, true},
        {"2.22-beta3", 2, 22, 0, 3, 0, true},
        {"2.22b", 2, 22, 0, 0, 0, true},
        {"2.22-beta0", 2, 22, 0, 1, 0, true},
        {"2.22 b4", 2, 22, 0, 4, 0, true},
        {"1.2.3.4", 1, 2, 3, 0, 0, true},
        {"build 2027.01.02.4", 0, 0, 0, 0, 20270102004, true},
        {"BUILD 2027.01.02", 0, 0, 0, 0, 20270102001, true},
        {"2026.11.18", 0, 0, 0, 0, 20261118001, true},
        {"build nothing", 0, 0, 0, 0, 0, false},
        {"", 0, 0, 0, 0, 0, false},
        {"<html>", 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        const auto v = uc::parseVersion (c.text);
        EXPECT_EQ (v.valid, c.valid) << c.text;
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
        EXPECT_EQ (v.beta, c.beta) << c.text;
        EXPECT_EQ (v.build, c.build) << c.text;
    }
}

TEST (UpdateChecker, VersionsCompare)
{
    // Parts compare as numbers, so 2.3 is older than 2.21 because 3 is below 21. Without build
    // numbers, a release outranks its own betas.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"2.22", "2.22-beta5", 1},
        {"2.22-beta5", "2.22-beta2", 1},
        {"2.22-beta2", "2.22", -1},
        {"v2.22", "2.22", 0},
        {"2.22", "2.21 build 2026.11.18", -1}, // a build number outranks any version without one
        {"2.21 build 2026.12.01", current, 1},
        {current, current, 0},
        {"2.20 build 2026.10.01", current, -1},
        {"2.3", "2.21", -1},
        {"2.21.1", "2.21", 1},
    };
    for (const auto& [a, b, expected] : cases)
    {
        EXPECT_EQ (uc::compareVersions (uc::parseVersion (a), uc::parseVersion (b)), expected)
            << a << " vs " << b;
        // Swapping the sides must flip the sign, which catches a rule that looks at only one of
        // the two versions.
        EXPECT_EQ (uc::compareVersions (uc::parseVersion (b), uc::parseVersion (a)), -expected)
            << b << " vs " << a;
    }
}

TEST (UpdateChecker, DisplayForms)
{
    // Outer spaces and a leading "v" of either case are dropped, and a bare date gains the word
    // "build".
    const std::pair<const char*, const char*> cases[] = {{current, current},
                                                         {"2026.11.18", "build 2026.11.18"},
                                                         {" v 2.22 ", "2.22"},
                                                         {"V2.22-beta1", "2.22-beta1"},
                                                         {"2.22", "2.22"}};
    for (const auto& [text, shown] : cases)
        EXPECT_EQ (uc::displayVersion (text), juce::String (shown)) << text;
}

TEST (UpdateChecker, ManifestKeepsUsableChangesNewestFirst)
{
    // Of the five entries, one has no version and the 2.24 one has only a blank change, so both
    // are dropped and three remain. Dropping 2.24 matters for the version too: otherwise it, not
    // 2.23, would be the newest entry that supplies the missing text.
    const auto m = uc::parseManifest (R"({"url": " https://x ", "notes": " n ", "critical": true, "changes": [
        {"version": "2.22", "changes": ["b", " "]},
        {"version": "", "changes": ["dropped"]},
        {"version": "2.23", "changes": [" a "]},
        {"version": "2.24", "changes": ["  "]},
        {"version": "2.22", "changes": ["second 2.22"]}]})");
    EXPECT_EQ (m.version, "2.23"); // no "version": the newest entry's text
    EXPECT_EQ (m.url, "https://x");
    EXPECT_EQ (m.notes, "n");
    EXPECT_TRUE (m.critical);
    ASSERT_EQ (m.changes.size(), 3u);
    EXPECT_EQ (m.changes[0].versionText, "2.23");
    EXPECT_EQ (m.changes[0].changes, juce::StringArray ("a"));
    EXPECT_EQ (m.changes[1].changes, juce::StringArray ("b")); // ties keep document order
    EXPECT_EQ (m.changes[2].changes, juce::StringArray ("second 2.22"));
    EXPECT_TRUE (m.latest.valid);

    // A reply that is not JSON is taken as a bare version text, with surrounding white space
    // removed.
    EXPECT_EQ (uc::parseManifest (" 2.22\n").version, "2.22");
    EXPECT_EQ (uc::parseManifest (R"({"version": 3})").version, "3");
    // A manifest that yields no valid version reports the same result as a failed connection, and
    // so does a local version that cannot be read, as with "nonsense" below.
    EXPECT_EQ (uc::evaluate (current, uc::parseManifest (R"({"notes": "x"})")), uc::Result::couldNotConnect);
    EXPECT_EQ (uc::evaluate (current, uc::parseManifest ("<html><body>hi</body></html>")),
               uc::Result::couldNotConnect);
    EXPECT_EQ (uc::evaluate ("nonsense", uc::parseManifest ("2.22")), uc::Result::couldNotConnect);
    // 2.22 carries no build number and the installed version does, so the installed one counts as
    // newer in spite of its lower minor number.
    EXPECT_EQ (uc::evaluate (current, uc::parseManifest ("2.22")), uc::Result::localIsNewer);
}

TEST (UpdateChecker, UpdateBoxTextListsOnlyNewerChanges)
{
    // The second entry equals the installed version, so its "old" line must not appear in the
    // message.
    const auto m = uc::parseManifest (R"({"version": "2.21 build 2026.12.01", "notes": "Fixes.", "changes": [
        {"version": "2.21 build 2026.12.01", "changes": ["one", "two"]},
        {"version": "2.21 build 2026.11.18", "changes": ["old"]}]})");
    const auto box = uc::buildUpdateMessage (m, current);
    EXPECT_EQ (box.heading, "Update Available");
    EXPECT_EQ (box.message,
               "A new version is available.\n\nLatest:  2.21 build 2026.12.01\nYou have: "
               "2.21 build 2026.11.18\n\nFixes.\n\nWhat's new:\n\n2.21 build 2026.12.01\n  - one\n  - two");

    // With neither notes nor changes the message ends right after the installed version, without
    // an empty "What's new" part or trailing blank lines.
    auto critical = uc::parseManifest (R"({"version": "2026.12.01", "critical": true})");
    const auto plain = uc::buildUpdateMessage (critical, current);
    EXPECT_EQ (plain.heading, "Critical Update Available");
    EXPECT_EQ (plain.message, "A critical update is available.\n\nLatest:  build 2026.12.01\nYou have: "
                              "2.21 build 2026.11.18");
}

TEST (UpdateChecker, WebsiteOnlyOnTheMakersHostOverHttps)
{
    const juce::String fallback = qs::core::ProductAddresses::productPage;
    const auto host = qs::core::ProductAddresses::makerHost;
    const std::pair<const char*, bool> cases[] = {
        {"https://quelbrinsposkel.example/download", true},
        {"https://www.quelbrinsposkel.example/x?y=1", true},
        {"HTTPS://QuelbrinSposkel.example/", true},
        {"http://quelbrinsposkel.example/download", false},
        {"https://quelbrinsposkel.example.evil.test/", false},
        {"https://evilquelbrinsposkel.example/", false},
        {"https://quelbrinsposkel.example@evil.test/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ms-settings:", false},
        {"", false},
    };
    for (const auto& [url, kept] : cases)
        EXPECT_EQ (uc::chooseWebsiteAddress (url, fallback, host), kept ? juce::String (url) : fallback)
            << url;

    // Declared before the launcher that refers to it, so that it outlives it.
    juce::StringArray launched;
    uc::ScopedLauncher seam (
        [&] (const juce::String& a)
        {
            launched.add (a);
            // Always reports success, so a false from launchAddress below can come only from its
            // own check of the address.
            return true;
        });
    // Launching applies its own https rule, whatever address was chosen earlier: plain http is
    // refused here even for the maker's host.
    for (const auto* address :
         {"file:///bin/sh", "javascript:x", "http://quelbrinsposkel.example/", "C:\\x.exe"})
        EXPECT_FALSE (uc::launchAddress (address)) << address;
    EXPECT_TRUE (launched.isEmpty());
    EXPECT_TRUE (uc::launchAddress (fallback));
    EXPECT_EQ (launched, juce::StringArray (fallback));
}

TEST (UpdateChecker, DialogButtonsLaunchOnlyForVisit)
{
    juce::StringArray launched;
    uc::ScopedLauncher seam (
        [&] (const juce::String& a)
        {
            launched.add (a);
            return true;
        });
    // The manifest's address is a local file, so the dialog must be given the product page
    // instead, and the launch at the end shows which one it used.
    auto m = uc::parseManifest (R"({"version": "2.21 build 2026.12.01", "url": "file:///tmp/run.sh"})");
    auto* window =
        new uc::UpdateDialogWindow (uc::buildUpdateMessage (m, current),
                                    uc::chooseWebsiteAddress (m.url, qs::core::ProductAddresses::productPage,
                                                              qs::core::ProductAddresses::makerHost));
    // Becomes null when the window is deleted, so the test can watch for that without touching a
    // dead pointer.
    juce::Component::SafePointer<juce::Component> safe (window);
    // The last argument has the window deleted once it is dismissed, which is why the test never
    // deletes it.
    window->enterModalState (false, nullptr, true);
    auto* content = dynamic_cast<uc::UpdateDialogContent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_GE (content->getWidth(), 360 + 32);
    // At a width of 392 the later button spans 246 to 376, which leaves 16 at the right edge, and
    // the visit button ends at 236, 10 before it. The later button's bottom edge is likewise 16
    // above the content's.
    EXPECT_EQ (content->visitButton.getRight(), content->getWidth() - 16 - 140);
    EXPECT_EQ (content->laterButton.getBounds(),
               juce::Rectangle<int> (content->getWidth() - 146, content->getHeight() - 44, 130, 28));

    // The click is delivered through the message loop, so nothing has happened until messages are
    // pumped.
    content->visitButton.triggerClick();
    qs::test::pumpMessagesUntil ([&] { return safe == nullptr; });
    EXPECT_EQ (safe, nullptr);
    EXPECT_EQ (launched, juce::StringArray (qs::core::ProductAddresses::productPage));
}

TEST (UpdateChecker, RunCheckAgainstLoopbackServer)
{
    const std::string tenMegabytes (10 * 1024 * 1024, ' ');
    // Each path stands for one kind of reply. Several failing ones carry a body or target that
    // would give another result if accepted, so the failure must come from the status, the
    // redirect or the size.
    LoopbackHttpServer server (
        [&] (const std::string& path) -> LoopbackHttpServer::Reply
        {
            if (path == "/json")
                return LoopbackHttpServer::answer (200,
                                                   R"({"version": "2.21 build 2026.12.01", "url": "u"})");
            if (path == "/same")
                return LoopbackHttpServer::answer (200, "2.21 build 2026.11.18\n", "text/plain");
            if (path == "/older")
                return LoopbackHttpServer::answer (200, "2.20 build 2026.10.01", "text/plain");
            if (path == "/empty")
                return LoopbackHttpServer::answer (200, "");
            // The body names a newer version, so ignoring the status would report an available
            // update.
            if (path == "/error")
                return LoopbackHttpServer::answer (500, "2.21 build 2026.12.01", "text/plain");
            if (path == "/redirect")
                return LoopbackHttpServer::redirect ("/json");
            // With its spaces trimmed this would read as 2.22 and give localIsNewer; only a limit
            // on the reply's size turns it into a failure.
            if (path == "/huge")
                return LoopbackHttpServer::answer (200, "2.22" + tenMegabytes, "text/plain");
            return LoopbackHttpServer::answer (404, "");
        });
    ASSERT_NE (server.port(), 0);

    const std::pair<const char*, uc::Result> cases[] = {
        {"/json", uc::Result::updateAvailable},  {"/same", uc::Result::upToDate},
        {"/older", uc::Result::localIsNewer},    {"/empty", uc::Result::couldNotConnect},
        {"/error", uc::Result::couldNotConnect}, {"/redirect", uc::Result::couldNotConnect},
        {"/huge", uc::Result::couldNotConnect},  {"/missing", uc::Result::couldNotConnect},
    };
    for (const auto& [path, expected] : cases)
    {
        const auto outcome = checkOnce (server.address (path), loopbackRules());
        // Stops here when no answer came, since the next line reads the optional.
        ASSERT_TRUE (outcome.has_value()) << path;
        EXPECT_EQ (outcome->result, expected) << path;
    }
    const auto json = checkOnce (server.address ("/json"), loopbackRules());
    EXPECT_EQ (json->manifest.version, "2.21 build 2026.12.01");
    EXPECT_EQ (json->manifest.url, "u");

    // The redirect went to plain http and was not followed.
    const auto paths = server.requestedPaths();
    // One request comes from the table's "/json" case and one from the check just above; a
    // followed redirect would make it three.
    EXPECT_EQ (std::count (paths.begin(), paths.end(), "/json"), 2);

    // Plain http without the test's allowance never leaves the program.
    const auto before = server.requestedPaths().size();
    // Empty braces give the default rules, without the loopback allowance.
    const auto refused = checkOnce (server.address ("/json"), {});
    EXPECT_EQ (refused->result, uc::Result::couldNotConnect);
    EXPECT_EQ (server.requestedPaths().size(), before);
}

TEST (UpdateChecker, SilentServerEndsAtTheDeadlineAndOneAutomaticCheckRuns)
{
    LoopbackHttpServer server ([] (const std::string&) { return LoopbackHttpServer::silence(); });
    ASSERT_NE (server.port(), 0);

    // An empty optional never equals a result, so an answer that failed to arrive makes the
    // comparisons below fail.
    std::optional<uc::Result> first, second, forced;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The server accepts the request but never replies, so this check is still running when the
    // next two are asked for.
    uc::checkAsync (
        current, server.address ("/"), false, [&] (uc::Result r, uc::Manifest) { first = r; },
        loopbackRules (1500));
    uc::checkAsync (
        current, server.address ("/"), false, [&] (uc::Result r, uc::Manifest) { second = r; },
        loopbackRules (1500));
    // Forcing a check does not lift the limit of one at a time, so this one is turned away like
    // the automatic one before it.
    uc::checkAsync (
        current, server.address ("/"), true, [&] (uc::Result r, uc::Manifest) { forced = r; },
        loopbackRules (1500));
    qs::test::pumpMessagesUntil ([&] { return second && forced; });
    EXPECT_EQ (second, uc::Result::notStarted);
    EXPECT_EQ (forced, uc::Result::notStarted);
    // The two refusals arrive well before the first check's deadline of 1500 ms, so it must still
    // be waiting.
    EXPECT_FALSE (first.has_value());

    // What an editor's destructor does while the check waits: bounded by the deadline.
    uc::joinWorker();
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    // The join may last until the 1500 ms deadline; the rest of the 4000 is slack for a slow
    // machine.
    EXPECT_LT (waited, 4000.0);
    // Joining ends the worker but does not deliver its answer, which still needs the message loop.
    qs::test::pumpMessagesUntil ([&] { return first.has_value(); });
    EXPECT_EQ (first, uc::Result::couldNotConnect);
    // The two refused checks must never have reached the server.
    EXPECT_EQ (server.requestedPaths().size(), 1u);
}

TEST (HttpFetch, OnlyHttpsOrTheTestsLoopback)
{
    // The first flag is the loopback allowance and the second the expected verdict. https needs no
    // allowance, but it does need a host, and one without spaces. The allowance covers plain http
    // to the numeric loopback address alone: the name localhost, a private network address and ftp
    // stay refused.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"https://quelbrinsposkel.example/a", false, true},
        {"http://quelbrinsposkel.example/a", false, false},
        {"http://127.0.0.1:8080/a", false, false},
        {"http://127.0.0.1:8080/a", true, true},
        {"http://localhost:8080/a", true, false},
        {"http://10.0.0.1/a", true, false},
        {"ftp://127.0.0.1/a", true, false},
        {"https:///nohost", false, false},
        {"https://a b/", false, false},
        {"", false, false},
    };
    for (const auto& [address, loopback, allowed] : cases)
        EXPECT_EQ (qs::platform::isFetchableAddress (address, loopback), allowed) << address;
}
