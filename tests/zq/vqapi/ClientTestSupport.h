#pragma once

#include <tests/support/MessageLoop.h>
#include <tests/support/StandInServer.h>
#include <tests/support/StandInServices.h>
#include <tests/support/TemporaryEnvironment.h>
#include <zq/settings/AppSettings.h>
#include <zq/utils/networking/Networking.h>
#include <zq/vqapi/ApiClient.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vqapi_test
{
using dorvane::test::PlatformAccounts;
using dorvane::test::StandInServer;
using Reply = StandInServer::Reply;
using Request = StandInServer::RecordedRequest;
using Fields = std::vector<StandInServer::Field>;
using Listener = zq::VQAPI::ApiClient::IVQAPILoginStateListener;

constexpr auto dorvaneSecret = "0d4c6b3e-test-only-secret";
constexpr auto userId = "u-1001";
constexpr auto userName = "ada";
constexpr auto password = "correct horse";

class TestSettings : public zq::Settings::AppSettings
{
public:
    TestSettings() :
        AppSettings ("KPX100", "Dorvane", "1.2.0.024", {})
    {
        initialiseProperties();
    }
};

/** A client of its own per test; the program uses the process-wide one. */
class TestClient : public zq::VQAPI::ApiClient
{
public:
    TestClient() = default;

    using ApiClient::readEntireStreamAsString;

    /** Whether another thread could take the token lock right now. */
    bool isTokenLockFreeForOtherThreads()
    {
        auto free = false;

        std::thread other ([this, &free] {
            if (tokenMutex.try_lock())
            {
                free = true;
                tokenMutex.unlock();
            }
        });

        other.join();
        return free;
    }
};

/** One callback as a listener saw it. */
struct Event
{
    std::string name;
    std::vector<std::string> arguments;
    bool onMessageThread = false;

    bool operator== (const Event& other) const
    {
        return name == other.name && arguments == other.arguments && onMessageThread == other.onMessageThread;
    }
};

inline void PrintTo (const Event& event, std::ostream* out)
{
    *out << event.name << "(";

    for (const auto& argument : event.arguments)
        *out << "\"" << argument << "\" ";

    *out << (event.onMessageThread ? ") on the message thread" : ") on another thread");
}

/** Records every login-state callback. */
class RecordingListener : public Listener
{
public:
    void OnSignInRequired (int requestId) override { record ("OnSignInRequired", { std::to_string (requestId) }); }
    void OnSignedIn (const std::string& name, const std::string& id) override { record ("OnSignedIn", { name, id }); }
    void OnRefreshTokenReceived (const std::string& token) override { record ("OnRefreshTokenReceived", { token }); }
    void OnAccessTokenRefreshed (const std::string& token) override { record ("OnAccessTokenRefreshed", { token }); }
    void OnSignedOut() override { record ("OnSignedOut", {}); }
    void OnAuthCompletionStatus (int status, int requestId) override { record ("OnAuthCompletionStatus", { std::to_string (status), std::to_string (requestId) }); }
    void OnUserProfileInfo (const std::string& profile) override { record ("OnUserProfileInfo", { profile }); }

    std::vector<Event> getEvents() const
    {
        const std::scoped_lock scope (mutex);
        return events;
    }

    std::vector<std::string> getNames() const
    {
        std::vector<std::string> names;

        for (const auto& event : getEvents())
            names.push_back (event.name);

        return names;
    }

    void clear()
    {
        const std::scoped_lock scope (mutex);
        events.clear();
    }

    /** Runs inside each callback, after it was recorded. */
    std::function<void (const Event&)> onEvent;

private:
    void record (const char* name, std::vector<std::string> arguments)
    {
        Event event { name, std::move (arguments), juce::MessageManager::getInstance()->isThisTheMessageThread() };

        {
            const std::scoped_lock scope (mutex);
            events.push_back (event);
        }

        if (onEvent != nullptr)
            onEvent (event);
    }

    mutable std::mutex mutex;
    std::vector<Event> events;
};

/** Runs a function on a thread of its own and waits for it. */
template <typename Function>
auto onWorkerThread (Function&& function)
{
    decltype (function()) result {};
    std::thread worker ([&] { result = function(); });
    worker.join();
    return result;
}

/**
    A client pointed at one stand-in server that plays the platform: the accounts server at
    its root (test accounts under "/test-accounts"), the API under "/api" (test API under
    "/test/api", with accounts of its own) and the reachability probe at "/". One user, "ada",
    and Dorvane's OAuth client with a secret of the test's own.
*/
class ClientTest : public testing::Test
{
public:
    ClientTest()
    {
        // No Secret Service here: the settings' data protection uses its per-user key file.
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
        dorvane::test::addAccountsServer (server, testAccounts, "/test-accounts");
        dorvane::test::addPlatformApi (server, accounts, "/api");
        dorvane::test::addPlatformApi (server, testAccounts, "/test/api");

        accounts->addUser ({ userId, userName, password, (base() + "/api/pictures/u-1001.png").toStdString() });
        accounts->addClient (zq::VQAPI::kClientKeyDorvane, dorvaneSecret);
        testAccounts->addUser ({ "t-7", userName, password, {} });

        client.configureAddresses (*settings);
        client.SetClientCredentials (zq::VQAPI::kClientKeyDorvane, "KPX100", dorvaneSecret);
        zq::Utils::Networking::configure (*settings);
        client.addLoginStateListener (&listener);
    }

    ~ClientTest() override
    {
        dorvane::test::deliverPostedMessages();
        client.removeLoginStateListener (&listener);
    }

    juce::String base() const { return juce::String (server.getBaseUrl()); }

    /** The requests that reached one path, oldest first. */
    std::vector<Request> requestsTo (const std::string& path) const
    {
        std::vector<Request> found;

        for (auto& request : server.getRequests())
            if (request.path == path)
                found.push_back (request);

        return found;
    }

    /** Every request but the reachability probe's. */
    std::vector<Request> serviceRequests() const
    {
        std::vector<Request> found;

        for (auto& request : server.getRequests())
            if (request.path != "/")
                found.push_back (request);

        return found;
    }

    static Fields fieldsOf (const Request& request) { return PlatformAccounts::parseForm (request.body); }

    /** Signed in through the browser flow: a refresh token of Dorvane's client and the user's id. */
    std::string signInWithRefreshToken()
    {
        auto token = accounts->issueRefreshToken (userId, zq::VQAPI::kClientKeyDorvane);
        client.SetRefreshToken (token);
        client.SetUserName (userName);
        client.SetUserId (userId);
        return token;
    }

    /** Also holding an access token that the API accepts. */
    std::string signInWithAccessToken()
    {
        signInWithRefreshToken();
        auto token = accounts->issueAccessToken (userId);
        client.SetAccessToken (token);
        return token;
    }

    dorvane::test::TemporaryEnvironment environment;
    StandInServer server;
    std::shared_ptr<PlatformAccounts> accounts = std::make_shared<PlatformAccounts>();
    std::shared_ptr<PlatformAccounts> testAccounts = std::make_shared<PlatformAccounts>();
    std::unique_ptr<TestSettings> settings;
    TestClient client;
    RecordingListener listener;
};
} // namespace vqapi_test
