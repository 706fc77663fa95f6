#include "ClientTestSupport.h"

using namespace vqapi_test;
using zq::VQAPI::ApiClient;

namespace
{
// Takes a user id or a user name as its last part; the look-ups below use both forms.
const std::string userPath = "/api/v1.3/users/";
const std::string picturePath = "/api/pictures/u-1001.png";
} // namespace

TEST_F (ClientTest, TheProfileRequestPostsTheAnswerAsItArrivedEvenAnErrorDocument)
{
    const auto token = signInWithAccessToken();

    // The first call gets the platform's own answer, the second the scripted 500. Both must reach
    // the listener as unchanged text with the same flag, so a listener has to recognise an error
    // document itself.
    client.RequestUserProfileInfo();
    accounts->scriptApiReply (Reply::json (500, R"({"errorCode":500,"message":"broken"})"));
    client.RequestUserProfileInfo();
    EXPECT_EQ (client.getLastError(), 1) << "the request function's own outcome: the body is not read for errors";

    const auto requests = requestsTo ("/api/v1.3/me");
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[0].getHeader ("Authorization").value_or (""), "Bearer " + token);
    EXPECT_EQ (requests[0].getHeader ("Content-Type").value_or (""), "application/json");
    EXPECT_EQ (requests[0].getHeader ("x-client-id").value_or (""), zq::VQAPI::kClientKeyDorvane);
    EXPECT_EQ (requests[0].getHeader ("x-client-version").value_or (""), "KPX100");

    dorvane::test::deliverPostedMessages();
    EXPECT_EQ (listener.getEvents(), (std::vector<Event> { { "OnUserProfileInfo", { R"({"id":"u-1001","username":"ada"})" }, true }, { "OnUserProfileInfo", { R"({"errorCode":500,"message":"broken"})" }, true } }));
}

TEST_F (ClientTest, TheProfileRequestDoesNotRefreshAMissingToken)
{
    // The client holds no access token here. The profile request is then dropped without a request
    // or an event, unlike RequestUserInfo, which fetches a fresh token when its own is refused.
    signInWithRefreshToken();

    client.RequestUserProfileInfo();

    EXPECT_TRUE (serviceRequests().empty());
    // Delivering first makes the empty list meaningful: an event still waiting in the queue would
    // otherwise go unnoticed.
    dorvane::test::deliverPostedMessages();
    EXPECT_TRUE (listener.getEvents().empty());
}

TEST_F (ClientTest, TheUserNameIsLookedUpWithoutABearerTokenByTheIdTokensSubjectOrTheUserId)
{
    signInWithAccessToken();

    // Without an id token: the current user id.
    EXPECT_EQ (client.RequestUserName(), userName);

    auto requests = serviceRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, userPath + userId);
    EXPECT_FALSE (requests[0].getHeader ("Authorization").has_value());
    EXPECT_EQ (requests[0].getHeader ("Content-Type").value_or (""), "application/json");

    // With one: its subject replaces the user id first.
    accounts->addUser ({ "u-2002", "grace", "another", {} });
    accounts->addClient ("other-client", "other-secret");
    // The authorization code is issued for "other-client", so the client has to take on those
    // credentials before it exchanges the code.
    client.SetClientCredentials ("other-client", "KPX100", "other-secret");
    ASSERT_FALSE (client.RequestAccessTokenWithAuthorizationCode (accounts->addAuthorizationCode ("u-2002", "other-client")).empty());
    ASSERT_EQ (client.GetUserId (false), "u-2002");

    // A wrong id and an empty name rule out remembered values: "grace" can only come from a
    // look-up of the id token's subject, which also puts u-2002 back as the user id.
    client.SetUserId ("someone-else");
    client.SetUserName ({});
    EXPECT_EQ (client.RequestUserName(), "grace");
    EXPECT_EQ (client.GetUserId (false), "u-2002");

    // A failed look-up clears the name.
    accounts->scriptApiReply (Reply::json (404, R"({"errorCode":404,"message":"No such user."})"));
    EXPECT_EQ (client.RequestUserName(), "");
    EXPECT_EQ (client.GetUserName(), "");
}

TEST_F (ClientTest, AnUnknownUserNameClearsTheUserId)
{
    signInWithAccessToken();

    // A failed look-up does not keep the signed-in user's id: it is emptied, and the platform's
    // code and message stay readable as the last error.
    EXPECT_EQ (client.RequestUserId ("nobody"), "");
    EXPECT_EQ (client.GetUserId (false), "");
    EXPECT_EQ (client.getLastError(), 404);
    EXPECT_EQ (client.getLastMessage(), "No such user.");
}

TEST_F (ClientTest, TheUserIdLookUpGoesOutEvenWithoutAToken)
{
    EXPECT_EQ (client.RequestUserId (userName), userId) << "the platform answers public look-ups";

    const auto requests = serviceRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].path, userPath + userName);
    EXPECT_FALSE (requests[0].getHeader ("x-client-id").has_value()) << "no header lines of the client at all";
    EXPECT_FALSE (requests[0].getHeader ("Authorization").has_value());
}

TEST_F (ClientTest, UserInfoRetriesOnceAfterARefusedTokenWithAFreshOne)
{
    const auto expired = signInWithAccessToken();
    // Only the platform's side expires. The client still sends its old token, is refused, makes
    // one refresh grant and repeats the look-up with the new token.
    accounts->expireAccessTokens();

    const auto record = client.RequestUserInfo (userId);
    EXPECT_EQ (record.getProperty ("username", {}).toString(), "ada");
    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1);

    const auto lookUps = requestsTo (userPath + userId);
    ASSERT_EQ (lookUps.size(), 2u);
    EXPECT_EQ (lookUps[0].getHeader ("Authorization").value_or (""), "Bearer " + expired);
    EXPECT_NE (lookUps[1].getHeader ("Authorization").value_or (""), "Bearer " + expired);

    // Refused twice: the second answer is what comes back, with no third attempt.
    server.clearRequests();
    accounts->expireAccessTokens();
    // One refusal for each of the two attempts. The different messages show which answer is
    // returned: "second" means the retry's body came back, as a record and not as void, so callers
    // must check what they got.
    accounts->scriptApiReply (Reply::json (401, R"({"errorCode":401,"message":"first"})"));
    accounts->scriptApiReply (Reply::json (401, R"({"errorCode":401,"message":"second"})"));

    const auto refused = client.RequestUserInfo (userId);
    EXPECT_EQ (refused.getProperty ("message", {}).toString(), "second");
    EXPECT_EQ (requestsTo (userPath + userId).size(), 2u);
}

TEST_F (ClientTest, UserInfoAfterTheSessionEndedAsksForASignInAndSendsNoSecondRequest)
{
    signInWithAccessToken();
    // The HTTP status is 200, so it is the error code in the body that ends the session. The
    // result is void and the look-up is not repeated.
    accounts->scriptApiReply (Reply::json (200, R"({"errorCode":8,"message":"closed"})"));

    const auto record = client.RequestUserInfo (userId);
    EXPECT_TRUE (record.isVoid());
    EXPECT_EQ (requestsTo (userPath + userId).size(), 1u);
    EXPECT_EQ (listener.getNames(), (std::vector<std::string> { "OnSignInRequired" }));
}

TEST_F (ClientTest, UserInfoOfNobodySendsNothing)
{
    signInWithAccessToken();

    // An empty id would leave only the bare users path, so the call returns void before sending.
    EXPECT_TRUE (client.RequestUserInfo ("").isVoid());
    EXPECT_TRUE (serviceRequests().empty());
}

TEST_F (ClientTest, TheProfilePictureComesFromThePlatformWithTheBearerToken)
{
    const auto token = signInWithAccessToken();

    // The picture's address comes from the user's record; only the request for the picture itself
    // is checked below.
    const auto picture = client.RequestProfilePicture (userId);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 3);
    EXPECT_EQ (picture.getHeight(), 2);

    const auto requests = requestsTo (picturePath);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].getHeader ("Authorization").value_or (""), "Bearer " + token);
}

TEST_F (ClientTest, APictureElsewhereGetsNoBearerToken)
{
    signInWithAccessToken();
    server.on ("GET", "/elsewhere/face.png", Reply::withBody (200, PlatformAccounts::getPictureBytes(), "image/png"));

    // The same server under another host name is not one of the platform's hosts.
    const auto picture = client.RequestImageResource (juce::URL ("http://localhost:" + juce::String (server.getPort()) + "/elsewhere/face.png"));
    EXPECT_TRUE (picture.isValid());

    const auto requests = requestsTo ("/elsewhere/face.png");
    ASSERT_EQ (requests.size(), 1u);
    // The bearer token must stay with the platform's hosts, or a picture address in a record could
    // carry it elsewhere. The content type is still sent.
    EXPECT_FALSE (requests[0].getHeader ("Authorization").has_value());
    EXPECT_EQ (requests[0].getHeader ("Content-Type").value_or (""), "application/json");
}

TEST_F (ClientTest, ARefusedPictureIsAskedForOnceMoreWithAFreshTokenAndAMissingOneNot)
{
    signInWithAccessToken();
    accounts->expireAccessTokens();

    // Refusal and retry show up as two requests for one picture, with a single refresh grant
    // between them.
    EXPECT_TRUE (client.RequestImageResource (juce::URL (base() + juce::String (picturePath))).isValid());
    EXPECT_EQ (requestsTo (picturePath).size(), 2u);
    EXPECT_EQ (accounts->countGrants ("refresh_token"), 1);

    server.clearRequests();
    const auto missing = client.RequestImageResource (juce::URL (base() + "/api/pictures/nobody.png"));
    // A 404 is final: a new token would not help, so one request is made and the status is kept.
    EXPECT_FALSE (missing.isValid());
    EXPECT_EQ (client.getLastStatus(), 404);
    EXPECT_EQ (requestsTo ("/api/pictures/nobody.png").size(), 1u);
}

TEST_F (ClientTest, NoPictureWithoutAUserARecordPictureOrAWebAddress)
{
    signInWithAccessToken();

    EXPECT_FALSE (client.RequestProfilePicture ("").isValid());
    EXPECT_TRUE (serviceRequests().empty());

    accounts->addUser ({ "u-3003", "faceless", "pw", {} });
    EXPECT_FALSE (client.RequestProfilePicture ("u-3003").isValid());
    EXPECT_EQ (client.getLastError(), 1);

    // A record's picture address never reads a local file.
    const auto localFile = environment.getRoot().getChildFile ("face.png");
    // The file really exists and holds a readable picture, so an invalid result below means the
    // address was rejected, not that loading failed.
    ASSERT_TRUE (localFile.replaceWithData (PlatformAccounts::getPictureBytes().data(), PlatformAccounts::getPictureBytes().size()));
    accounts->addUser ({ "u-4004", "local", "pw", juce::URL (localFile).toString (false).toStdString() });

    EXPECT_FALSE (client.RequestProfilePicture ("u-4004").isValid());
    EXPECT_EQ (client.getLastError(), 1);
}
