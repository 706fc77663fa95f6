#include "ClientTestSupport.h"

#include <tests/support/DeepJson.h>
#include <zq/features/download/SignInHostPolicy.h>

#include <functional>

using namespace vqapi_test;
using zq::Features::Download::SignInHostPolicy;
using zq::VQAPI::ApiClient;
using zq::VQAPI::kClientKeyDorvane;

namespace
{
const std::string tokenPath = "/oauth/connect/token";

Event onMessageThread (std::string name, std::vector<std::string> arguments)
{
    return { std::move (name), std::move (arguments), true };
}

/** The headers that every grant sends, whatever its client. */
void expectGrantHeaders (const Request& request, const std::string& clientId, const std::string& clientVersion)
{
    EXPECT_EQ (request.method, "POST");
    EXPECT_EQ (request.path, tokenPath);
    EXPECT_EQ (request.query, "");
    EXPECT_EQ (request.getHeader ("Cache-Control").value_or (""), "no-cache");
    EXPECT_EQ (request.getHeader ("x-client-id").value_or (""), clientId);
    EXPECT_EQ (request.getHeader ("x-client-version").value_or (""), clientVersion);
    EXPECT_EQ (request.getHeader ("Content-Type").value_or (""), "application/x-www-form-urlencoded");
    EXPECT_FALSE (request.getHeader ("Authorization").has_value()) << "no grant carries a bearer token";
}
} // namespace

//==============================================================================
TEST_F (ClientTest, ThePasswordGrantSignsInLooksUpTheUserAndTellsTheListenersAfterwards)
{
    client.loginFlow = ApiClient::BrowserLoginFlow;

    const auto accessToken = client.Login (userName, password);
    ASSERT_FALSE (accessToken.empty());
    EXPECT_TRUE (listener.getEvents().empty()) << "on the message thread every callback arrives after Login returned";

    // The grant: form fields in order, the public client's identity, no bearer token.
    const auto grants = requestsTo (tokenPath);
    ASSERT_EQ (grants.size(), 1u);
    expectGrantHeaders (grants[0], "vantrel", "1.0.0");
    EXPECT_EQ (fieldsOf (grants[0]), (Fields { { "grant_type", "password" }, { "client_id", "vantrel" }, { "username", userName }, { "password", password }, { "scope", "offline_access openid" } }));

    // Then the user id by name and the profile, both with the new token.
    const auto lookUps = requestsTo ("/api/v1.3/users/ada");
    const auto profiles = requestsTo ("/api/v1.3/me");
    ASSERT_EQ (lookUps.size(), 1u);
    ASSERT_EQ (profiles.size(), 1u);
    EXPECT_EQ (lookUps[0].getHeader ("Authorization").value_or (""), "Bearer " + accessToken);
    EXPECT_EQ (profiles[0].getHeader ("Authorization").value_or (""), "Bearer " + accessToken);
    EXPECT_EQ (profiles[0].getHeader ("Content-Type").value_or (""), "application/json");

    EXPECT_EQ (client.loginFlow.load(), ApiClient::PasswordLoginFlow);
    EXPECT_EQ (client.GetUserName(), userName);
    EXPECT_EQ (client.GetUserId (false), userId);
    EXPECT_TRUE (client.HasCredentials());
    EXPECT_FALSE (client.IsTokenValid()) << "confirmed only by IsLoggedIn";

    dorvane::test::deliverPostedMessages();

    const auto refreshToken = client.GetRefreshToken();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnRefreshTokenReceived", { refreshToken }), onMessageThread ("OnUserProfileInfo", { R"({"id":"u-1001","username":"ada"})" }), onMessageThread ("OnSignedIn", { userName, userId }) }));

    // The password went only into the grant's body.
    for (const auto& event : listener.getEvents())
        for (const auto& argument : event.arguments)
            EXPECT_EQ (argument.find (password), std::string::npos);

    EXPECT_EQ (client.getLastMessage().indexOf (password), -1);
}

struct GrantFailureCase
{
    const char* name;
    std::function<void (ClientTest&, PlatformAccounts&)> arrange;
    std::string userPassword;
    int expectedStatus;
    int expectedError;
    juce::String expectedMessage;
};

void PrintTo (const GrantFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class PasswordGrantFailures : public ClientTest, public testing::WithParamInterface<GrantFailureCase>
{
};

TEST_P (PasswordGrantFailures, ClearTheTokensReturnNothingAndPostNothing)
{
    signInWithAccessToken();
    GetParam().arrange (*this, *accounts);

    EXPECT_EQ (client.Login (userName, GetParam().userPassword), "");
    EXPECT_EQ (client.getLastStatus(), GetParam().expectedStatus);
    EXPECT_EQ (client.getLastError(), GetParam().expectedError);
    EXPECT_EQ (client.getLastMessage(), GetParam().expectedMessage);

    EXPECT_EQ (client.GetRefreshToken(), "");
    EXPECT_EQ (client.GetAccessToken (false), "");
    EXPECT_FALSE (client.IsTokenValid());
    EXPECT_TRUE (requestsTo ("/api/v1.3/users/ada").empty());

    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.getEvents().empty());
}

INSTANTIATE_TEST_SUITE_P (
    Grants,
    PasswordGrantFailures,
    testing::Values (
        GrantFailureCase { "WrongPassword", [] (ClientTest&, PlatformAccounts&) {}, "wrong", 400, 400, "The user name or password is incorrect." },
        GrantFailureCase { "ErrorCodeInTheAnswer", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::json (403, R"({"errorCode":17,"message":"Account locked"})")); }, password, 403, 17, "Account locked" },
        GrantFailureCase { "ErrorCodeAtStatus200", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::json (200, R"({"errorCode":8,"message":"Closed"})")); }, password, 200, 8, "Closed" },
        GrantFailureCase { "NotJson", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::text (502, "<html>Bad gateway</html>")); }, password, 502, 1, "<html>Bad gateway</html>" },
        GrantFailureCase { "DeeplyNestedAtStatus200", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::json (200, dorvane::test::deeplyNestedJson (100000))); }, password, 200, 1, dorvane::test::deeplyNestedJson (100000) },
        GrantFailureCase { "NotJsonAtStatus200", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::text (200, "welcome")); }, password, 200, 1, "welcome" },
        GrantFailureCase { "TooSlow", [] (ClientTest& test, PlatformAccounts& a) { test.client.connectionTimeoutMs = 1000; a.scriptTokenReply (Reply::json (200, "{}").delayedBy (4000)); }, password, 0, 1, "" }),
    [] (const testing::TestParamInfo<GrantFailureCase>& paramInfo) { return std::string (paramInfo.param.name); });

TEST_F (ClientTest, APasswordAnswerWithoutARefreshTokenStillSignsIn)
{
    accounts->setIssueRefreshTokens (false);

    EXPECT_FALSE (client.Login (userName, password).empty());
    EXPECT_FALSE (client.IsTokenValid());
    EXPECT_FALSE (client.HasCredentials());

    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getNames(), (std::vector<std::string> { "OnUserProfileInfo", "OnSignedIn" }));
}

//==============================================================================
TEST_F (ClientTest, TheAuthorizationCodeGrantOnTheSignInThreadTakesTheUserFromTheIdToken)
{
    const auto code = accounts->addAuthorizationCode (userId, kClientKeyDorvane);
    client.SetUserId ("someone-before");

    const auto accessToken = onWorkerThread ([&] { return client.RequestAccessTokenWithAuthorizationCode (code); });
    ASSERT_FALSE (accessToken.empty());

    const auto grants = requestsTo (tokenPath);
    ASSERT_EQ (grants.size(), 1u);
    expectGrantHeaders (grants[0], kClientKeyDorvane, "KPX100");
    EXPECT_EQ (fieldsOf (grants[0]), (Fields { { "client_secret", dorvaneSecret }, { "client_id", kClientKeyDorvane }, { "grant_type", "authorization_code" }, { "code", code }, { "redirect_uri", "http://localhost:4342/callback" } }));

    // The user name is looked up by the token's subject without a bearer token.
    const auto lookUps = requestsTo ("/api/v1.3/users/u-1001");
    ASSERT_EQ (lookUps.size(), 1u);
    EXPECT_FALSE (lookUps[0].getHeader ("Authorization").has_value());

    EXPECT_EQ (client.GetUserId (false), userId);
    EXPECT_EQ (client.GetUserName(), userName);
    EXPECT_FALSE (client.GetIdToken().empty());
    EXPECT_EQ (client.loginFlow.load(), ApiClient::BrowserLoginFlow) << "this grant leaves the login flow alone";

    client.SetAuthCompletionStatus (0, 7);
    dorvane::test::deliverPostedMessages();

    EXPECT_EQ (listener.getNames(), (std::vector<std::string> { "OnRefreshTokenReceived", "OnSignedIn", "OnUserProfileInfo", "OnAuthCompletionStatus" }));

    for (const auto& event : listener.getEvents())
        EXPECT_TRUE (event.onMessageThread) << event.name;

    EXPECT_EQ (listener.getEvents()[1].arguments, (std::vector<std::string> { userName, userId }));
    EXPECT_EQ (listener.getEvents()[3].arguments, (std::vector<std::string> { "0", "7" }));
}

TEST_F (ClientTest, AnAuthorizationAnswerWithoutARefreshTokenSignsNobodyIn)
{
    accounts->setIssueRefreshTokens (false);

    EXPECT_EQ (client.RequestAccessTokenWithAuthorizationCode (accounts->addAuthorizationCode (userId, kClientKeyDorvane)), "");
    EXPECT_EQ (client.GetAccessToken (false), "");

    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.getEvents().empty());
}

TEST_F (ClientTest, AnIdTokenWithoutASubjectKeepsNothingOfTheAnswer)
{
    const auto earlierAccessToken = signInWithAccessToken();
    const auto earlierRefreshToken = client.GetRefreshToken();

    accounts->scriptTokenReply (Reply::json (200, R"({"access_token":"new-access","refresh_token":"new-refresh","id_token":")" + PlatformAccounts::makeIdToken (R"({"name":"nobody"})") + "\"}"));

    EXPECT_EQ (client.RequestAccessTokenWithAuthorizationCode ("some-code"), "");
    EXPECT_EQ (client.GetAccessToken (false), earlierAccessToken);
    EXPECT_EQ (client.GetRefreshToken(), earlierRefreshToken);
    EXPECT_EQ (client.GetIdToken(), "");

    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.getEvents().empty());
}

TEST_F (ClientTest, AnUnknownAuthorizationCodeFailsAndClearsTheTokens)
{
    signInWithAccessToken();

    EXPECT_EQ (client.RequestAccessTokenWithAuthorizationCode ("made-up"), "");
    EXPECT_EQ (client.getLastStatus(), 400);
    EXPECT_EQ (client.getLastMessage(), "The authorization code is not valid.");
    EXPECT_EQ (client.GetRefreshToken(), "");
}

struct SubjectCase
{
    std::string token;
    std::string expected;
    const char* description;
};

TEST (IdTokenSubject, IsReadFromTheBase64UrlPayloadWhateverItsPadding)
{
    const auto make = [] (const std::string& payload) { return PlatformAccounts::makeIdToken (payload); };

    const SubjectCase cases[] {
        { make (R"({"sub":"u1"})"), "u1", "a payload that needs two '='" },
        { make (R"({"sub":"u12"})"), "u12", "a payload that needs one '='" },
        { make (R"({"sub":"u123"})"), "u123", "a payload that needs none" },
        { make ("{\"sub\":\"\?\?\?>>>\"}"), "\?\?\?>>>", "a payload with '-' and '_'" },
        { "header." + make (R"({"sub":"x"})").substr (make (R"({"sub":"x"})").find ('.') + 1), "x", "any header" },
        { "onlyone.dot", "", "a token with one dot" },
        { "a.!!!.c", "", "a payload that is no base64" },
        { make (R"({"name":"n"})"), "", "no sub claim" },
        { make ("[1,2]"), "", "a payload that is no object" },
        { make (R"({"sub":"deep","x":)" + dorvane::test::deeplyNestedJson (100000) + "}"), "", "a payload nested 100,000 levels deep" },
        { make ("{\"sub\":\"u1\xe2\x82"), "", "a payload whose UTF-8 is cut short (found by fuzzing)" },
        { "", "", "an empty token" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ApiClient::getSubjectFromIdToken (c.token), c.expected) << c.description;

    // The alphabet case really exercises both URL-safe letters.
    const auto withBoth = make ("{\"sub\":\"\?\?\?>>>\"}");
    const auto payload = withBoth.substr (withBoth.find ('.') + 1);
    EXPECT_NE (payload.find ('_'), std::string::npos);
    EXPECT_NE (payload.find ('-'), std::string::npos);
}

//==============================================================================
TEST_F (ClientTest, TheRefreshGrantOfTheBrowserFlowSendsTheProductClientWithItsSecret)
{
    const auto refreshToken = signInWithRefreshToken();
    accounts->setRotateRefreshTokens (true);

    const auto accessToken = client.RequestAccessTokenWithRefreshToken (refreshToken);
    ASSERT_FALSE (accessToken.empty());

    const auto grants = requestsTo (tokenPath);
    ASSERT_EQ (grants.size(), 1u);
    expectGrantHeaders (grants[0], kClientKeyDorvane, "1.0.0");
    EXPECT_EQ (fieldsOf (grants[0]), (Fields { { "grant_type", "refresh_token" }, { "client_id", kClientKeyDorvane }, { "client_secret", dorvaneSecret }, { "refresh_token", refreshToken } }));

    EXPECT_EQ (client.GetRefreshToken(), refreshToken) << "a rotated refresh token in the answer is not taken";

    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnAccessTokenRefreshed", { accessToken }) }));
}

TEST_F (ClientTest, TheRefreshGrantOfThePasswordFlowSendsThePublicClientWithoutAnySecret)
{
    ASSERT_FALSE (client.Login (userName, password).empty());
    const auto refreshToken = client.GetRefreshToken();
    server.clearRequests();

    // The public client has no secret: the product's secret is not sent along with it, and
    // the accounts server (which refuses a public client that names a secret) says yes.
    const auto accessToken = client.RequestAccessTokenWithRefreshToken (refreshToken);
    EXPECT_FALSE (accessToken.empty());

    const auto grants = requestsTo (tokenPath);
    ASSERT_EQ (grants.size(), 1u);
    expectGrantHeaders (grants[0], "vantrel", "1.0.0");
    EXPECT_EQ (fieldsOf (grants[0]), (Fields { { "grant_type", "refresh_token" }, { "client_id", "vantrel" }, { "refresh_token", refreshToken } }));
    EXPECT_EQ (grants[0].body.find (dorvaneSecret), std::string::npos);
}

TEST_F (ClientTest, TheRefreshGrantSendsNothingWhileOfflineOrWithoutAToken)
{
    const auto refreshToken = signInWithRefreshToken();

    EXPECT_EQ (client.RequestAccessTokenWithRefreshToken (""), "");

    server.on ("HEAD", "/", Reply::empty (503));
    ASSERT_FALSE (zq::Utils::Networking::isInternetAvailable (true));

    EXPECT_EQ (client.RequestAccessTokenWithRefreshToken (refreshToken), "");
    EXPECT_TRUE (requestsTo (tokenPath).empty());
    EXPECT_EQ (client.GetRefreshToken(), refreshToken);
    EXPECT_TRUE (client.HasCredentials());
}

struct RefreshFailureCase
{
    const char* name;
    std::function<void (ClientTest&, PlatformAccounts&)> arrange;
    bool endsTheSignIn;
};

void PrintTo (const RefreshFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefreshGrantFailures : public ClientTest, public testing::WithParamInterface<RefreshFailureCase>
{
};

TEST_P (RefreshGrantFailures, EndTheSignInOnlyWhenTheServerRefusesTheToken)
{
    const auto refreshToken = signInWithRefreshToken();
    GetParam().arrange (*this, *accounts);

    EXPECT_EQ (client.RequestAccessTokenWithRefreshToken (refreshToken), "");
    EXPECT_FALSE (ApiClient::isSuccess (client.getLastError())) << "the failure is reported";

    if (GetParam().endsTheSignIn)
    {
        EXPECT_EQ (client.GetRefreshToken(), "");
        EXPECT_FALSE (client.HasCredentials());
    }
    else
    {
        EXPECT_EQ (client.GetRefreshToken(), refreshToken) << "a transient failure keeps the session";
        EXPECT_TRUE (client.HasCredentials());
    }

    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.getEvents().empty());
}

INSTANTIATE_TEST_SUITE_P (
    Grants,
    RefreshGrantFailures,
    testing::Values (
        RefreshFailureCase { "Revoked", [] (ClientTest&, PlatformAccounts& a) { a.revokeRefreshTokens(); }, true },
        RefreshFailureCase { "RotatedAway", [] (ClientTest& test, PlatformAccounts& a) {
                                a.setRotateRefreshTokens (true);
                                ASSERT_FALSE (test.client.RequestAccessTokenWithRefreshToken (test.client.GetRefreshToken()).empty());
                                dorvane::test::deliverPostedMessages();
                                test.listener.clear(); }, true },
        RefreshFailureCase { "WrongSecret", [] (ClientTest& test, PlatformAccounts&) { test.client.SetClientCredentials (kClientKeyDorvane, "KPX100", "wrong"); }, true },
        RefreshFailureCase { "SessionEndedCode", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::json (200, R"({"errorCode":6,"message":"Signed out elsewhere"})")); }, true },
        RefreshFailureCase { "ServerFailureJson", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::json (503, R"({"error":"temporarily_unavailable"})")); }, false },
        RefreshFailureCase { "ServerFailureHtml", [] (ClientTest&, PlatformAccounts& a) { a.scriptTokenReply (Reply::text (500, "<html>oops</html>")); }, false },
        RefreshFailureCase { "TimedOut", [] (ClientTest& test, PlatformAccounts& a) { test.client.connectionTimeoutMs = 1000; a.scriptTokenReply (Reply::json (200, "{}").delayedBy (4000)); }, false },
        RefreshFailureCase { "NoConnection", [] (ClientTest& test, PlatformAccounts&) {
                                // The accounts server is gone; the probe still answers.
                                test.settings->getUserSettings()->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::accounts), "http://127.0.0.1:9");
                                test.client.configureAddresses (*test.settings); }, false }),
    [] (const testing::TestParamInfo<RefreshFailureCase>& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
TEST_F (ClientTest, GetAccessTokenWithoutRefreshAsksForNothing)
{
    EXPECT_EQ (client.GetAccessToken (false), "");

    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.getEvents().empty());
    EXPECT_TRUE (serviceRequests().empty());
}

TEST_F (ClientTest, OnTheMessageThreadASignInIsAskedForDirectlyButNeverUnderTheTokenLock)
{
    std::vector<bool> lockFreeInCallback;
    listener.onEvent = [&] (const Event&) { lockFreeInCallback.push_back (client.isTokenLockFreeForOtherThreads()); };

    EXPECT_EQ (client.GetAccessToken (true), "");
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnSignInRequired", { "-1" }) })) << "before GetAccessToken returned";

    // Once per call.
    EXPECT_EQ (client.GetAccessToken (true), "");
    EXPECT_EQ (listener.getEvents().size(), 2u);

    EXPECT_EQ (lockFreeInCallback, (std::vector<bool> { true, true }));
}

TEST_F (ClientTest, OnAWorkerThreadTheSignInRequestIsPostedToTheMessageThread)
{
    EXPECT_EQ (onWorkerThread ([this] { return client.GetAccessToken (true); }), "");
    EXPECT_TRUE (listener.getEvents().empty());

    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnSignInRequired", { "-1" }) }));
}

TEST_F (ClientTest, ARefreshWithoutAJsonAnswerAsksForNoSignIn)
{
    signInWithRefreshToken();
    accounts->scriptTokenReply (Reply::text (503, "<html>maintenance</html>"));

    EXPECT_EQ (client.GetAccessToken (true), "");
    EXPECT_EQ (client.getLastError(), 1);

    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.getEvents().empty());
}

TEST_F (ClientTest, ARefusedRefreshAsksForASignIn)
{
    signInWithRefreshToken();
    accounts->revokeRefreshTokens();

    EXPECT_EQ (client.GetAccessToken (true), "");
    EXPECT_EQ (listener.getNames(), (std::vector<std::string> { "OnSignInRequired" }));
}

TEST_F (ClientTest, ConcurrentCallersWaitForOneRefreshAndAllGetItsToken)
{
    signInWithRefreshToken();

    // A slow answer keeps the first refresh running while the others arrive.
    accounts->scriptTokenReply (Reply::json (200, R"({"access_token":"the-one-token"})").delayedBy (300));

    std::vector<std::string> tokens (8);
    std::vector<std::thread> callers;

    for (auto& token : tokens)
        callers.emplace_back ([this, &token] { token = client.GetAccessToken (true); });

    for (auto& caller : callers)
        caller.join();

    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1);

    for (const auto& token : tokens)
        EXPECT_EQ (token, "the-one-token");

    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnAccessTokenRefreshed", { "the-one-token" }) }));
}

TEST_F (ClientTest, AnExpiredAccessTokenIsRefreshedOnceForSeveralConcurrentRequests)
{
    const auto expired = signInWithAccessToken();
    accounts->expireAccessTokens();

    std::vector<juce::var> records (6);
    std::vector<std::thread> callers;

    for (auto& record : records)
        callers.emplace_back ([this, &record] { record = client.RequestUserInfo (userId); });

    for (auto& caller : callers)
        caller.join();

    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1);

    for (const auto& record : records)
        EXPECT_EQ (record.getProperty ("username", {}).toString(), "ada");

    const auto fresh = client.GetAccessToken (false);
    EXPECT_NE (fresh, expired);
    EXPECT_TRUE (accounts->isAccessTokenValid (fresh));
}

//==============================================================================
TEST_F (ClientTest, IsLoggedInConfirmsTheTokenOnceAndNeedsAUserId)
{
    signInWithRefreshToken();
    client.SetUserId ({});

    EXPECT_FALSE (client.IsLoggedIn()) << "refreshed, but no user id";
    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1);
    EXPECT_TRUE (client.IsTokenValid());

    client.SetUserId (userId);
    EXPECT_TRUE (client.IsLoggedIn());
    EXPECT_TRUE (client.IsLoggedIn());
    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1) << "a confirmed token costs nothing";
}

TEST_F (ClientTest, IsLoggedInIsFalseWhenTheRefreshFails)
{
    signInWithRefreshToken();
    accounts->scriptTokenReply (Reply::json (503, R"({"error":"busy"})"));

    EXPECT_FALSE (client.IsLoggedIn());
    EXPECT_TRUE (client.HasCredentials()) << "a transient failure keeps the session for later";
}

TEST_F (ClientTest, GetUserIdLooksTheUserUpByNameOrAsksForASignIn)
{
    client.SetAccessToken (accounts->issueAccessToken (userId));
    client.SetUserName (userName);

    EXPECT_EQ (client.GetUserId (true), userId);
    EXPECT_EQ (requestsTo ("/api/v1.3/users/ada").size(), 1u);

    // No name to look up: a sign-in request, posted even on the message thread.
    client.SetUserId ({});
    client.SetUserName ({});
    EXPECT_EQ (client.GetUserId (true), "");
    EXPECT_TRUE (listener.getEvents().empty());

    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnSignInRequired", { "-1" }) }));
}

TEST_F (ClientTest, SignOutDropsTheTokensKeepsTheUserAndTellsTheListeners)
{
    signInWithAccessToken();

    client.SignOut();

    EXPECT_EQ (client.GetRefreshToken(), "");
    EXPECT_EQ (client.GetAccessToken (false), "");
    EXPECT_FALSE (client.IsTokenValid());
    EXPECT_FALSE (client.HasCredentials());
    EXPECT_EQ (client.GetUserName(), userName);
    EXPECT_EQ (client.GetUserId (false), userId);
    EXPECT_TRUE (serviceRequests().empty());

    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnSignedOut", {}) }));
}

TEST_F (ClientTest, ThePromptAsksForASignInOnlyWhenSignedOut)
{
    signInWithAccessToken();
    EXPECT_TRUE (client.PromptUserForAuthorizationIfRequired (0));

    client.SignOut();
    listener.clear();
    dorvane::test::deliverPostedMessages();
    listener.clear();

    EXPECT_FALSE (client.PromptUserForAuthorizationIfRequired (0));
    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { onMessageThread ("OnSignInRequired", { "1" }) }));
}

TEST_F (ClientTest, SeveralListenersAreCalledMostRecentlyAddedFirstAndALeftOneNotAtAll)
{
    std::vector<std::string> order;

    struct Named : RecordingListener
    {
        Named (std::vector<std::string>& orderToFill, std::string nameToUse) :
            target (orderToFill),
            name (std::move (nameToUse))
        {
            onEvent = [this] (const Event&) { target.push_back (name); };
        }

        std::vector<std::string>& target;
        std::string name;
    };

    Named first (order, "first"), second (order, "second"), gone (order, "gone");
    client.addLoginStateListener (&first);
    client.addLoginStateListener (&gone);
    client.addLoginStateListener (&second);
    client.removeLoginStateListener (&gone);

    client.SetAuthCompletionStatus (-1, 3);
    dorvane::test::deliverPostedMessages();

    client.removeLoginStateListener (&first);
    client.removeLoginStateListener (&second);

    EXPECT_EQ (order, (std::vector<std::string> { "second", "first" }));
}

struct ProviderCase
{
    const char* address;
    bool allowed;
};

TEST (SignInProviderHosts, OnlyTheHostOfAnHttpsAddressCounts)
{
    const ProviderCase cases[] {
        { "https://accounts.google.com/o/oauth2/auth", true },
        { "https://accounts.google.co.uk/signin", true },
        { "https://www.facebook.com/login", true },
        { "https://facebook.com/", true },
        { "https://appleid.apple.com/auth/authorize", true },
        { "https://accounts.vantrel.com/login", true },
        { "http://accounts.google.com/", false },
        { "https://evil.example/accounts.google.com", false },
        { "https://evil.example/?next=facebook.com", false },
        { "https://accounts.google.evil.example/", false },
        { "https://notfacebook.com/", false },
        { "https://example.com/", false },
        // where a browser ends the host, not where a provider's name appears
        { "https://accounts.google.com?next=1", true },
        { "https://www.facebook.com:443/login", true },
        { "https://evil.example?.facebook.com", false },
        { "https://evil.example#.facebook.com", false },
        { "https://evil.example\\.facebook.com/", false },
        { "https://accounts.google.com:443@evil.example/", false },
        { "https://facebook.com@evil.example/", false },
        { "https://face%62ook.com/", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SignInHostPolicy::isAllowedSignInHost (c.address), c.allowed) << c.address;
}

TEST (SignInProviderHosts, EmptyEntriesMatchNothing)
{
    const std::vector<std::string> onlyEmpty { "" };
    const std::vector<std::string> withEmpty { "", "facebook.com" };

    for (const auto* address : { "https://example.com/", "https://example.com./", "https:///path", "https://./", "https://" })
    {
        EXPECT_FALSE (SignInHostPolicy::isAllowedSignInHost (address, onlyEmpty)) << address;
        EXPECT_FALSE (SignInHostPolicy::isAllowedSignInHost (address, withEmpty)) << address;
    }

    EXPECT_TRUE (SignInHostPolicy::isAllowedSignInHost ("https://www.facebook.com/login", withEmpty));
}

//==============================================================================
TEST_F (ClientTest, TheAuthorizationCodeGrantProvesItsAskerWithTheVerifier)
{
    const auto verifier = std::string ("a-verifier-of-forty-three-characters-000000");
    const auto bound = accounts->addAuthorizationCode (userId, kClientKeyDorvane, PlatformAccounts::codeChallengeOf (verifier));

    // Another verifier, or none, gets nothing for a code bound to a challenge.
    EXPECT_EQ (client.RequestAccessTokenWithAuthorizationCode (bound, "another-verifier"), "");
    EXPECT_EQ (client.getLastStatus(), 400);

    const auto code = accounts->addAuthorizationCode (userId, kClientKeyDorvane, PlatformAccounts::codeChallengeOf (verifier));
    EXPECT_NE (client.RequestAccessTokenWithAuthorizationCode (code, verifier), "");

    const auto grants = requestsTo (tokenPath);
    ASSERT_EQ (grants.size(), 2u);
    EXPECT_EQ (fieldsOf (grants[1]).back(), (StandInServer::Field { "code_verifier", verifier }));
}

TEST_F (ClientTest, EveryGrantStartsFromACleanOutcome)
{
    struct Step
    {
        const char* what;
        std::function<void()> grant;
        int status;
        int error;
        juce::String message;
    };

    const auto wrongPassword = [this] { client.Login (userName, "wrong"); };
    const auto serverDown = [this] {
        TestSettings down;
        down.getUserSettings()->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::accounts), "http://127.0.0.1:9");
        client.configureAddresses (down);
        client.Login (userName, password);
        client.configureAddresses (*settings);
    };

    const Step steps[] = {
        { "a wrong password", wrongPassword, 400, 400, "The user name or password is incorrect." },
        { "the server down after it", serverDown, 0, 1, {} },
        { "a wrong password again", wrongPassword, 400, 400, "The user name or password is incorrect." },
        { "an unknown code", [this] { client.RequestAccessTokenWithAuthorizationCode ("made-up"); }, 400, 400, "The authorization code is not valid." },
        { "a refresh with the server down",
          [this] {
              TestSettings down;
              down.getUserSettings()->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::accounts), "http://127.0.0.1:9");
              client.configureAddresses (down);
              client.RequestAccessTokenWithRefreshToken ("some-refresh-token");
              client.configureAddresses (*settings);
          },
          0,
          1,
          {} },
    };

    for (const auto& step : steps)
    {
        step.grant();
        EXPECT_EQ (client.getLastStatus(), step.status) << step.what;
        EXPECT_EQ (client.getLastError(), step.error) << step.what;
        EXPECT_EQ (client.getLastMessage(), step.message) << step.what;
    }
}
