#pragma once

#include <tests/support/MessageLoop.h>
#include <tests/support/StandInServer.h>
#include <tests/support/StandInServices.h>
#include <tests/support/TemporaryEnvironment.h>
#include <zq/settings/AppSettings.h>
#include <zq/utils/networking/Networking.h>
#include <zq/vqapi/ApiClient.h>
#include <zq/vqapi/VQAPIConstants.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace signin_test
{
using dorvane::test::PlatformAccounts;
using dorvane::test::StandInServer;
using Listener = zq::VQAPI::ApiClient::IVQAPILoginStateListener;

constexpr auto dorvaneSecret = "9b1f3c2e-stand-in-secret";
constexpr auto userId = "u-1001";
constexpr auto userName = "ada";
constexpr auto password = "correct horse";

class TestSettings : public zq::Settings::AppSettings
{
public:
    TestSettings() :
        AppSettings ("KPX100", "Dorvane", "1.2.0.024", {})
    {
        // The fixture writes to getUserSettings() right after construction, so the properties are
        // set up here already.
        initialiseProperties();
    }
};

/** Every completion status and sign-in callback the client posted, in order. */
class RecordingListener : public Listener
{
public:
    void OnSignInRequired (int) override {}
    void OnSignedIn (const std::string& name, const std::string& id) override { add ("signedIn " + name + " " + id); }
    void OnRefreshTokenReceived (const std::string&) override {}
    void OnAccessTokenRefreshed (const std::string&) override {}
    void OnSignedOut() override { add ("signedOut"); }
    void OnAuthCompletionStatus (int status, int requestId) override { add ("status " + std::to_string (status) + " " + std::to_string (requestId)); }

    // Returns a copy made under the lock, so a caller can go through it while further events are
    // added.
    std::vector<std::string> get() const
    {
        const std::scoped_lock scope (mutex);
        return events;
    }

    std::vector<std::string> statuses() const
    {
        std::vector<std::string> found;

        // get() has released the mutex before the loop starts; the mutex is not recursive, so it
        // must not be held across this call. rfind with position 0 matches only at the start of an
        // event.
        for (auto& event : get())
            if (event.rfind ("status ", 0) == 0)
                found.push_back (event);

        return found;
    }

private:
    void add (std::string event)
    {
        const std::scoped_lock scope (mutex);
        events.push_back (std::move (event));
    }

    mutable std::mutex mutex;
    std::vector<std::string> events;
};

/**
    The process-wide web-API client pointed at one stand-in platform (accounts server with its
    login and authorize pages at the root, the API under "/api"), signed out, with Dorvane's
    client; a stand-in xdg-open first on PATH that records the addresses it is asked to open.
*/
class SignInFixture : public testing::Test
{
public:
    SignInFixture()
    {
        // Keeps code under test from finding the user's session bus through this variable.
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");

        settings = std::make_unique<TestSettings>();
        auto* user = settings->getUserSettings();
        user->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::platformApi), base() + "/api");
        user->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::platformTestApi), base() + "/test/api");
        user->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::accounts), base());
        user->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::accountsTest), base() + "/test-accounts");
        user->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::reachabilityProbe), base() + "/");

        dorvane::test::addReachabilityProbe (server);
        dorvane::test::addAccountsServer (server, accounts);
        dorvane::test::addAccountsLoginPages (server, accounts);
        dorvane::test::addPlatformApi (server, accounts, "/api");

        accounts->addUser ({ userId, userName, password, {} });
        accounts->addClient (zq::VQAPI::kClientKeyDorvane, dorvaneSecret);

        // Both calls take the addresses from the settings, so they come after the setValue calls
        // above.
        client().configureAddresses (*settings);
        zq::Utils::Networking::configure (*settings);
        client().SetClientCredentials (zq::VQAPI::kClientKeyDorvane, "KPX100", dorvaneSecret);
        // The client outlives each test, so flags, flow and credentials that an earlier test left
        // behind are set back here.
        client().useTestApi = false;
        client().useTestAccounts = false;
        client().loginFlow = zq::VQAPI::ApiClient::BrowserLoginFlow;
        client().SetRefreshToken ({});
        client().SetAccessToken ({});
        client().SetUserId ({});
        client().SetUserName ({});
        // The client is handed a plain pointer to a member, which the destructor has to take back
        // before the member goes.
        client().addLoginStateListener (&listener);

        // The stand-in browser, first on PATH.
        const auto bin = environment.getRoot().getChildFile ("bin");
        bin.createDirectory();
        juce::File (DORVANE_STAND_IN_XDG_OPEN).copyFileTo (bin.getChildFile ("xdg-open"));
        bin.getChildFile ("xdg-open").setExecutePermission (true);
        // PATH is searched from left to right, so this xdg-open is found before an installed one.
        // When PATH is unset, /usr/bin:/bin takes its place.
        environment.set ("PATH", (bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin")).toStdString());
        environment.set ("DORVANE_TEST_BROWSER_LOG", browserLog().getFullPathName().toStdString());
        environment.set ("DORVANE_TEST_BROWSER", "record");
    }

    ~SignInFixture() override
    {
        // Callbacks still queued are delivered while the listener is registered and alive.
        dorvane::test::deliverPostedMessages();
        client().removeLoginStateListener (&listener);
        client().SetRefreshToken ({});
        client().SetAccessToken ({});
        client().SetUserId ({});
        client().SetUserName ({});
    }

    static zq::VQAPI::ApiClient& client() { return *zq::VQAPI::ApiClient::GetInstance(); }

    juce::String base() const { return juce::String (server.getBaseUrl()); }

    juce::File browserLog() const { return environment.getRoot().getChildFile ("browser.log"); }

    /** The addresses the stand-in browser was asked to open, oldest first. */
    juce::StringArray openedAddresses() const
    {
        // A log that does not exist yet loads as an empty string and gives an empty list, so
        // waiting can start before the first launch.
        juce::StringArray lines;
        lines.addLines (browserLog().loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    /** Waits (running the message loop) until the browser has been asked to open this many addresses. */
    bool waitForOpenedAddresses (int count) const
    {
        return dorvane::test::runMessageLoopUntil ([&] { return openedAddresses().size() >= count; }, 10000);
    }

    /** A parameter of the authorize address inside the login address's "ReturnUrl". */
    static juce::String authorizeParameter (const juce::String& loginAddress, const juce::String& name)
    {
        const juce::URL login (loginAddress);
        // juce::URL unescapes parameter values, so the inner address can be parsed as a URL again.
        // From "/login?ReturnUrl=%2Fauthorize%3Fstate%3Dab" this gives "/authorize?state=ab", and
        // asking for "state" then returns "ab". Without a "ReturnUrl" the index is -1, the value
        // is empty, and so is the result.
        const auto returnUrl = login.getParameterValues()[login.getParameterNames().indexOf ("ReturnUrl")];
        const juce::URL authorize (returnUrl);
        const auto index = authorize.getParameterNames().indexOf (name);
        return index < 0 ? juce::String() : authorize.getParameterValues()[index];
    }

    /** The requests that reached one path. */
    std::vector<StandInServer::RecordedRequest> requestsTo (const std::string& path) const
    {
        std::vector<StandInServer::RecordedRequest> found;

        for (auto& request : server.getRequests())
            if (request.path == path)
                found.push_back (request);

        return found;
    }

    bool waitForStatuses (std::size_t count, int timeoutMs = 10000) const
    {
        // More statuses than asked for also end the wait, so a test that must rule out extra ones
        // compares the list itself.
        return dorvane::test::runMessageLoopUntil ([&] { return listener.statuses().size() >= count; }, timeoutMs);
    }

    // Members are destroyed in reverse order, so the environment, whose root holds the browser
    // log, goes last, after the server and the settings.
    dorvane::test::TemporaryEnvironment environment;
    StandInServer server;
    std::shared_ptr<PlatformAccounts> accounts = std::make_shared<PlatformAccounts>();
    std::unique_ptr<TestSettings> settings;
    RecordingListener listener;
};
} // namespace signin_test
