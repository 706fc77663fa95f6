/*
 * Runs ApiClient against a local server and checks its addresses, its headers, its session and how
 * it records the outcome of a request. A test usually registers a reply, sends a request, and then
 * reads the client's last status, error and message or the requests the server received. The
 * outcome is built in two steps: readEntireStreamAsString records the status and whether the
 * request succeeded, then readErrorResponse refines that from the body. Tokens belong to the
 * client and are shared by its threads, while the outcome is kept for each thread.
 */
#include "ClientTestSupport.h"

#include <tests/support/DeepJson.h>

#include <future>

using namespace vqapi_test;
using zq::VQAPI::ApiClient;
using zq::VQAPI::RequestHeaderOptions;

TEST_F (ClientTest, StartsWithTheDefaultIdentityAddressesAndNoSession)
{
    // A separate client, because the one of the fixture already points to the local server.
    TestClient fresh;

    std::string id, version, secret;
    fresh.GetClientCredentials (id, version, secret);
    EXPECT_EQ (id, "wsmfmln-aom");
    EXPECT_EQ (version, "ZDN100");
    EXPECT_EQ (secret, "");

    EXPECT_FALSE (fresh.HasCredentials());
    EXPECT_FALSE (fresh.IsTokenValid());

    // Before any configuration the production addresses apply.
    EXPECT_EQ (fresh.getMeUrl().toString (true), "https://vantrel.com/api/v1.3/me");
    EXPECT_EQ (fresh.getTokenUrl().toString (true), "https://accounts.vantrel.com/oauth/connect/token");
}

TEST_F (ClientTest, CredentialsAndTokensAreStoredAndAnEmptyTokenClearsTheValidFlag)
{
    client.SetClientCredentials ("id", "version", "secret");

    std::string id, version, secret;
    client.GetClientCredentials (id, version, secret);
    EXPECT_EQ (id + "|" + version + "|" + secret, "id|version|secret");

    client.SetRefreshToken ("refresh");
    // HasCredentials needs both a refresh token and a user id, whichever is set first.
    EXPECT_FALSE (client.HasCredentials()) << "a user id is needed too";
    client.SetUserId ("someone");
    EXPECT_TRUE (client.HasCredentials());

    client.SetAccessToken ("access");
    EXPECT_EQ (client.GetAccessToken (false), "access");

    client.SetRefreshToken ({});
    // The user id is still set; the missing refresh token alone is enough to lose the credentials.
    // The access token set above no longer counts as valid either.
    EXPECT_FALSE (client.HasCredentials());
    EXPECT_FALSE (client.IsTokenValid());
}

// One position of the two test switches, with the addresses that must follow from it.
struct EndpointCase
{
    bool testApi;
    bool testAccounts;
    std::string me, users, user, soundbanks, accounts, login, authorize, token;
};

TEST_F (ClientTest, EndpointsFollowTheTestSwitchesIncludingTheUserLookUps)
{
    const auto b = base().toStdString();

    // The two switches are independent. The API switch moves me, users, user and soundbanks below
    // /test, the accounts switch moves login, authorize and token below /test-accounts, and
    // neither touches the other's group.
    const EndpointCase cases[] {
        { false, false, b + "/api/v1.3/me", b + "/api/v1.3/users", b + "/api/v1.3/users/ada", b + "/api/v4.3/soundbanks", b, b + "/login", b + "/oauth/connect/authorize", b + "/oauth/connect/token" },
        // The test API holds for the user look-ups too: a test token never goes to production.
        { true, false, b + "/test/api/v1.3/me", b + "/test/api/v1.3/users", b + "/test/api/v1.3/users/ada", b + "/test/api/v4.3/soundbanks", b, b + "/login", b + "/oauth/connect/authorize", b + "/oauth/connect/token" },
        { false, true, b + "/api/v1.3/me", b + "/api/v1.3/users", b + "/api/v1.3/users/ada", b + "/api/v4.3/soundbanks", b + "/test-accounts", b + "/test-accounts/login", b + "/test-accounts/oauth/connect/authorize", b + "/test-accounts/oauth/connect/token" },
    };

    for (const auto& c : cases)
    {
        // The addresses are worked out when asked for, so changing a switch takes effect on the
        // same client at once.
        client.useTestApi = c.testApi;
        client.useTestAccounts = c.testAccounts;
        const auto context = "test API " + std::to_string (c.testApi) + ", test accounts " + std::to_string (c.testAccounts);

        EXPECT_EQ (client.getMeUrl().toString (true).toStdString(), c.me) << context;
        EXPECT_EQ (client.getUsersUrl().toString (true).toStdString(), c.users) << context;
        EXPECT_EQ (client.getUserUrl ("ada").toString (true).toStdString(), c.user) << context;
        EXPECT_EQ (client.getSoundbanksUrl().toString (true).toStdString(), c.soundbanks) << context;
        // Dropping the last seven characters, "v1.3/me", leaves the address up to "/api/", to
        // which another version can be added.
        EXPECT_EQ (client.getApiUrl ("v7.0").toString (true).toStdString(), c.me.substr (0, c.me.size() - 7) + "v7.0") << context;
        EXPECT_EQ (client.getAccountsUrl().toString (true).toStdString(), c.accounts) << context;
        EXPECT_EQ (client.getLoginPageUrl().toString (true).toStdString(), c.login) << context;
        EXPECT_EQ (client.getAuthorizeUrl().toString (true).toStdString(), c.authorize) << context;
        EXPECT_EQ (client.getTokenUrl().toString (true).toStdString(), c.token) << context;
    }

    EXPECT_EQ (ApiClient::getRedirectUri(), "http://localhost:4342/callback");
}

TEST_F (ClientTest, TheUserLookUpOfTheTestApiGoesToTheTestHostOnly)
{
    client.useTestApi = true;
    testAccounts->addClient (zq::VQAPI::kClientKeyDorvane, dorvaneSecret);
    client.SetAccessToken (testAccounts->issueAccessToken ("t-7"));

    // The id comes back from the test accounts, where the token was issued for "t-7".
    EXPECT_EQ (client.RequestUserId (userName), "t-7");

    // Exactly one request at the test path and none at the normal one also rules out a second try
    // at the other host.
    EXPECT_EQ (requestsTo ("/test/api/v1.3/users/ada").size(), 1u);
    EXPECT_TRUE (requestsTo ("/api/v1.3/users/ada").empty()) << "nothing reached the production API";
}

// A user name and the path the server must receive for it, still encoded.
struct SegmentCase
{
    std::string name;
    std::string expectedPath;
};

TEST_F (ClientTest, AUserSegmentIsPercentEncodedSoNoNameCanChangeTheRequest)
{
    const auto token = signInWithAccessToken();

    // Unencoded, a question mark would start a query, a # would cut off the rest, and slashes
    // would lead to another resource. Dots normally stay, as in "first.last_~-", but a name of
    // just "." or ".." is encoded because it would count as a step in the path. Other characters
    // are encoded by their UTF-8 bytes, so the u with two dots becomes %C3%BC.
    const SegmentCase cases[] {
        { "ada", "/api/v1.3/users/ada" },
        { "a?admin=1", "/api/v1.3/users/a%3Fadmin%3D1" },
        { "x#y", "/api/v1.3/users/x%23y" },
        { "../../me", "/api/v1.3/users/..%2F..%2Fme" },
        { "..", "/api/v1.3/users/%2E%2E" },
        { ".", "/api/v1.3/users/%2E" },
        { "a b&c", "/api/v1.3/users/a%20b%26c" },
        { "j\xc3\xbcrgen", "/api/v1.3/users/j%C3%BCrgen" },
        { "first.last_~-", "/api/v1.3/users/first.last_~-" },
    };

    for (const auto& c : cases)
    {
        // Forgets the requests of the previous name, so that the count below belongs to this one.
        server.clearRequests();
        client.RequestUserInfo (c.name);

        const auto requests = serviceRequests();
        ASSERT_EQ (requests.size(), 1u) << c.name;
        EXPECT_EQ (requests[0].path, c.expectedPath) << c.name;
        // An empty query shows that "a?admin=1" stayed part of the name.
        EXPECT_EQ (requests[0].query, "") << c.name;
        EXPECT_EQ (requests[0].getHeader ("Authorization").value_or (""), "Bearer " + token) << c.name;
    }
}

TEST_F (ClientTest, HeaderLinesAreJoinedByCrLfInTheirOrder)
{
    client.SetClientCredentials ("the-client", "KPX100", "secret");

    struct HeaderCase
    {
        bool authorization;
        RequestHeaderOptions options;
        juce::String expected;
    };

    // An empty option falls back to the client's own id or version, and an empty content type
    // leaves its line out. In the last row authorization is wanted but there is no token, so the
    // whole text is empty, which tells the caller not to send the request.
    const HeaderCase cases[] {
        { false, {}, "Cache-Control: no-cache\r\nx-client-id: the-client\r\nx-client-version: KPX100" },
        { false, { "other", {}, {} }, "Cache-Control: no-cache\r\nx-client-id: other\r\nx-client-version: KPX100" },
        { false, { {}, "1.0.0", "application/json" }, "Cache-Control: no-cache\r\nx-client-id: the-client\r\nx-client-version: 1.0.0\r\nContent-Type: application/json" },
        { true, {}, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (client.buildRequestHeaders (c.authorization, true, c.options), c.expected);

    // With a token, the Authorization line stands between Cache-Control and the client lines. No
    // line break follows the last header.
    client.SetAccessToken ("token-1");
    EXPECT_EQ (client.buildRequestHeaders (true, false, { {}, {}, "application/json" }),
               "Cache-Control: no-cache\r\nAuthorization: Bearer token-1\r\nx-client-id: the-client\r\nx-client-version: KPX100\r\nContent-Type: application/json");

    // A value never starts a header line of its own.
    client.SetAccessToken ("evil\r\nX-Injected: 1");
    // A line break inside the token would end the Authorization line and turn the rest into
    // another header.
    EXPECT_FALSE (client.buildRequestHeaders (true, false).contains ("\r\nX-Injected"));
}

TEST_F (ClientTest, ARequestWithoutAuthorizationTokenSendsNothingWhenTheHeaderTextIsEmpty)
{
    // No access token and no refresh token: the profile request sends nothing and posts nothing.
    client.RequestUserProfileInfo();
    // Events reach the listener through posted messages, so these are delivered first; otherwise
    // the empty list below would prove nothing.
    dorvane::test::deliverPostedMessages();

    EXPECT_TRUE (serviceRequests().empty());
    EXPECT_TRUE (listener.getEvents().empty());
}

// An answer of the server and the error and message that must be recorded for it.
struct AnswerCase
{
    int status;
    std::string body;
    int expectedError;
    juce::String expectedMessage;
    const char* description;
};

TEST_F (ClientTest, TheErrorReaderRecordsTheOutcomeOfEveryKindOfAnswer)
{
    const auto deeplyNested = dorvane::test::deeplyNestedJson (100000);

    // A body that is empty or cannot be parsed gives error 1, with the body itself as the message.
    // JSON without an error code gives the HTTP status, even for a success. An errorCode wins over
    // the status, also when it is a number written as text, and the error text is used when there
    // is no message or an empty one.
    const AnswerCase cases[] {
        { 200, "", 1, "", "an empty body" },
        { 500, "<html>Server error</html>", 1, "<html>Server error</html>", "an HTML error page" },
        { 202, "{}", 202, "", "JSON without an error code at a 2xx status is a success" },
        { 500, "{}", 500, "", "the same at 500 is the status" },
        { 403, R"({"errorCode":42,"message":"Not yours"})", 42, "Not yours", "the service's code and message" },
        { 400, R"({"error":"invalid_grant"})", 400, "invalid_grant", "an OAuth error" },
        { 200, R"({"errorCode":"9","message":"","error":"stale"})", 9, "stale", "a code as text, the error text when the message is empty" },
        { 200, deeplyNested, 1, deeplyNested, "JSON nested 100,000 levels deep is no answer" },
    };

    for (const auto& c : cases)
    {
        server.on ("GET", "/answer", Reply::json (c.status, c.body));

        const auto body = client.readEntireStreamAsString (juce::URL (base() + "/answer"), client.buildRequestHeaders (false, false), "GET", false, -1);
        EXPECT_EQ (client.getLastStatus(), c.status) << c.description;
        // After the request alone the error is just 0 or 1, depending on the status. For the 403
        // answer it is 1 here and becomes 42 once the body has been read.
        EXPECT_EQ (client.getLastError(), ApiClient::isSuccess (c.status) ? 0 : 1) << c.description;

        client.readErrorResponse (body);
        EXPECT_EQ (client.getLastError(), c.expectedError) << c.description;
        EXPECT_EQ (client.getLastMessage(), c.expectedMessage) << c.description;
    }
}

TEST_F (ClientTest, ARefusedTokenIsDroppedOnlyByTheThreadThatSentItAndCode8EndsTheSession)
{
    const auto refusal = R"({"errorCode":401,"message":"expired"})";

    // This thread sent the current token: it goes.
    client.SetAccessToken ("sent-by-this-thread");
    // This read is part of the set-up as well: fetching the token is what links it to this thread.
    ASSERT_EQ (client.GetAccessToken (false), "sent-by-this-thread");
    client.readErrorResponse (refusal);
    EXPECT_EQ (client.GetAccessToken (false), "");

    // Another thread has put a new token in place since this one fetched its own: it stays.
    client.SetAccessToken ("old");
    ASSERT_EQ (client.GetAccessToken (false), "old");
    onWorkerThread ([this] { client.SetAccessToken ("replaced-by-another-thread"); return 0; });
    // The token this thread fetched was "old", which is no longer the current one, so the refusal
    // says nothing about its replacement.
    client.readErrorResponse (refusal);

    const auto kept = onWorkerThread ([this] { return client.GetAccessToken (false); });
    EXPECT_EQ (kept, "replaced-by-another-thread");

    // Code 8 ends the sign-in even with a fresh access token.
    signInWithAccessToken();
    client.readErrorResponse (R"({"errorCode":8,"message":"closed"})");
    // Both tokens are gone, not just the access token as after a 401, so the user has to sign in
    // again.
    EXPECT_EQ (client.GetRefreshToken(), "");
    EXPECT_EQ (onWorkerThread ([this] { return client.GetAccessToken (false); }), "");
    EXPECT_FALSE (client.HasCredentials());
}

TEST_F (ClientTest, EachThreadReadsTheOutcomeOfItsOwnLastRequest)
{
    server.on ("GET", "/missing", Reply::json (404, R"({"errorCode":404,"message":"gone"})"));
    server.on ("GET", "/fine", Reply::json (200, R"({"ok":true})"));

    // The two promises fix the order: the worker makes its request, then this thread makes
    // another, and only then does the worker read its outcome. An outcome shared by all threads
    // would show 200 to the worker.
    std::promise<void> workerDone, mainDone;
    int workerStatus = 0, workerError = 0;
    juce::String workerMessage;

    std::thread worker ([&] {
        const auto body = client.readEntireStreamAsString (juce::URL (base() + "/missing"), {}, "GET", false, -1);
        client.readErrorResponse (body);
        workerDone.set_value();

        // The message thread's request in between changes nothing of this thread's outcome.
        mainDone.get_future().wait();
        // The results are copied out because only the worker can read its own outcome; they are
        // compared after join, when no other thread writes them.
        workerStatus = client.getLastStatus();
        workerError = client.getLastError();
        workerMessage = client.getLastMessage();
    });

    workerDone.get_future().wait();
    client.readErrorResponse (client.readEntireStreamAsString (juce::URL (base() + "/fine"), {}, "GET", false, -1));
    mainDone.set_value();
    worker.join();

    EXPECT_EQ (workerStatus, 404);
    EXPECT_EQ (workerError, 404);
    EXPECT_EQ (workerMessage, "gone");

    EXPECT_EQ (client.getLastStatus(), 200);
    // The answer has no errorCode, so the error is the status 200 and not 0.
    EXPECT_EQ (client.getLastError(), 200);
}

TEST_F (ClientTest, ARequestReportsAFailedConnectionAndPlacesParametersByVerb)
{
    juce::String deadAddress;

    {
        StandInServer gone;
        deadAddress = juce::String (gone.getBaseUrl()) + "/x";
    }

    EXPECT_EQ (client.readEntireStreamAsString (juce::URL (deadAddress), {}, "GET", false, 2000), "");
    // Without any answer the body is empty, the error is 1 and the status 0, so a status of 0
    // tells a failed connection from a refusal by the service.
    EXPECT_EQ (client.getLastError(), 1);
    EXPECT_EQ (client.getLastStatus(), 0);

    server.on ("GET", "/echo", Reply::text (200, "got it"));
    server.on ("PUT", "/echo", Reply::text (201, "stored"));
    // The same URL object serves both verbs: GET sends the parameter in the query and PUT sends it
    // in the body. Either way the space is written as %20 and not as a plus sign.
    const auto url = juce::URL (base() + "/echo").withParameter ("a", "1 2");

    EXPECT_EQ (client.readEntireStreamAsString (url, client.buildRequestHeaders (false, false), "GET", false, -1), "got it");
    EXPECT_EQ (client.getLastError(), 0);
    EXPECT_EQ (client.readEntireStreamAsString (url, client.buildRequestHeaders (false, false), "PUT", false, -1), "stored");
    EXPECT_EQ (client.getLastStatus(), 201);

    const auto requests = requestsTo ("/echo");
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].query, "a=1%202");
    EXPECT_EQ (requests[0].body, "");
    EXPECT_EQ (requests[1].method, "PUT");
    EXPECT_EQ (requests[1].query, "");
    EXPECT_EQ (requests[1].body, "a=1%202");
    EXPECT_EQ (requests[0].getHeader ("Cache-Control").value_or (""), "no-cache");
    EXPECT_EQ (requests[0].getHeader ("x-client-id").value_or (""), zq::VQAPI::kClientKeyDorvane);
    EXPECT_EQ (requests[0].getHeader ("x-client-version").value_or (""), "KPX100");
    // The headers were built without authorization, so none may be added on the way.
    EXPECT_FALSE (requests[0].getHeader ("Authorization").has_value());
}

TEST_F (ClientTest, ResetStateClearsTheOutcomeAndKeepsTheSession)
{
    const auto token = signInWithAccessToken();
    // Text that is not JSON records error 1 and itself as the message, which gives the reset
    // something to clear.
    client.readErrorResponse ("not json");
    ASSERT_EQ (client.getLastError(), 1);

    client.ResetState();

    EXPECT_EQ (client.getLastError(), 0);
    EXPECT_EQ (client.getLastStatus(), 0);
    // Only the error and the status are cleared; the last message stays readable after a reset.
    EXPECT_EQ (client.getLastMessage(), "not json");
    EXPECT_EQ (client.GetAccessToken (false), token);
    EXPECT_TRUE (client.HasCredentials());
    EXPECT_EQ (client.GetUserName(), userName);
}

TEST (ApiClientInstance, IsOneObjectForTheWholeProcess)
{
    EXPECT_NE (ApiClient::GetInstance(), nullptr);
    // Repeated calls must give the same pointer, because the settings and other users of the
    // client rely on sharing its state.
    EXPECT_EQ (ApiClient::GetInstance(), ApiClient::GetInstance());
}

TEST (ApiClientConstants, KeysCompareAsWholeTexts)
{
    EXPECT_EQ (zq::VQAPI::kClientKeyDorvane, "kkndwvoe_lyshmsv");
    // A key that merely starts with the same text is a different key, so comparing beginnings is
    // not enough.
    EXPECT_NE (zq::VQAPI::kClientKeyDorvane, std::string ("kkndwvoe_lyshmsv_longer"));
    EXPECT_EQ (zq::VQAPI::kApiVersion1_3, "v1.3");
    EXPECT_EQ (zq::VQAPI::kApiVersion4_3, "v4.3");
    EXPECT_EQ (zq::VQAPI::kSignInProviderHosts.size(), 5u);
}

TEST_F (ClientTest, TheSettingsGiveTheClientTheirLimitedLoginFlow)
{
    // The settings write to the process-wide client and not to the one of the fixture, so its
    // value is remembered here and put back at the end for the tests that follow.
    auto* processClient = ApiClient::GetInstance();
    const auto before = processClient->loginFlow.load();

    // The flow is limited to the range 0 to 1: 5 becomes 1 and -3 becomes 0. The client receives
    // the limited value, not the one passed in.
    settings->setLoginFlow (5);
    EXPECT_EQ (settings->getLoginFlow(), 1);
    EXPECT_EQ (processClient->loginFlow.load(), 1);

    settings->setLoginFlow (-3);
    EXPECT_EQ (settings->getLoginFlow(), 0);
    EXPECT_EQ (processClient->loginFlow.load(), 0);

    // The checks above are EXPECTs, which do not leave the test when they fail, so this line is
    // still reached.
    processClient->loginFlow = before;
}
