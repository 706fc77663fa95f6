#pragma once

#include "StandInServer.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

/*
    The routes of the maker's web services, as the program expects to find them, installed on
    a stand-in server: one function per service. A test installs the services it needs and may
    then override single routes (the newest route wins); addAllServices() installs every one,
    for the stand-in program that Dorvane can be run against by hand.
*/
namespace dorvane::test
{
/** The reachability probe: HEAD and GET "/" answer 200 with an empty body. */
void addReachabilityProbe (StandInServer& server);

/**
    A scriptable fake of the platform's user accounts, shared by the accounts server's token
    endpoint and the platform API (addAccountsServer, addPlatformApi): who may sign in, which
    OAuth clients exist, which tokens were handed out and which are still good.

    Tokens are opaque texts ("access-1", "refresh-1", ...), numbered in the order issued. A test
    makes tokens expire (expireAccessTokens), refresh tokens rotate or get revoked, and may put
    scripted replies (error bodies, non-JSON answers, slow answers) in front of the next token
    or API requests. Thread-safe: the routes run on the server's threads.
*/
class PlatformAccounts
{
public:
    using Reply = StandInServer::Reply;
    using Request = StandInServer::RecordedRequest;

    /** One account. */
    struct User
    {
        std::string id;
        std::string userName;
        std::string password;

        /** The record's "picture" / "url"; no "picture" member when empty. */
        std::string pictureUrl;
    };

    /** The public client of the password grant, which has no secret. */
    static constexpr auto passwordClientId = "vantrel";

    /** The redirect address that authorization codes are bound to unless set otherwise. */
    static constexpr auto defaultRedirectUri = "http://localhost:4342/callback";

    PlatformAccounts();

    void addUser (User user);

    /** A confidential OAuth client: requests for it must carry exactly this secret. */
    void addClient (const std::string& clientId, const std::string& secret);

    /** An authorization code for the user, valid once, as the authorize page would hand it out. */
    std::string addAuthorizationCode (const std::string& userId, const std::string& clientId);

    /** A refresh token of the user for the client, for tests that start signed in. */
    std::string issueRefreshToken (const std::string& userId, const std::string& clientId);

    /** An access token of the user, for tests that start with one. */
    std::string issueAccessToken (const std::string& userId);

    /** Every access token handed out so far is refused from now on (errorCode 401). */
    void expireAccessTokens();

    /** Every refresh token handed out so far is refused from now on (invalid_grant). */
    void revokeRefreshTokens();

    /** A refresh answer then carries a new refresh token, and the old one is refused afterwards. */
    void setRotateRefreshTokens (bool rotate);

    /** Whether the password and authorization-code grants hand out refresh tokens (they do). */
    void setIssueRefreshTokens (bool issue);

    /** The next token request gets this reply instead of the normal answer (queued in order). */
    void scriptTokenReply (Reply reply);

    /** The next platform API request gets this reply instead of the normal answer (queued in order). */
    void scriptApiReply (Reply reply);

    /** How many token requests of this grant type ("password", "refresh_token", ...) arrived. */
    [[nodiscard]] int countGrants (const std::string& grantType) const;

    /** True while the access token is one that the API accepts. */
    [[nodiscard]] bool isAccessTokenValid (const std::string& token) const;

    /** An OpenID id token (unsigned) whose payload is the given JSON text. */
    [[nodiscard]] static std::string makeIdToken (const std::string& payloadJson);

    /** The bytes of a 3 x 2 PNG picture that the picture route serves. */
    [[nodiscard]] static const std::string& getPictureBytes();

    /** The form fields of a request body, in order, decoded. */
    [[nodiscard]] static std::vector<StandInServer::Field> parseForm (const std::string& body);

    /** The routes' answers. */
    Reply answerTokenRequest (const Request& request);
    Reply answerMe (const Request& request);
    Reply answerUser (const Request& request, const std::string& segment);
    Reply answerPicture (const Request& request, const std::string& userId);

private:
    struct Grant
    {
        std::string userId;
        std::string clientId;
    };

    const User* findUser (const std::string& idOrName) const;
    std::string newAccessToken (const std::string& userId);
    std::string newRefreshToken (const std::string& userId, const std::string& clientId);
    std::optional<Reply> takeScripted (std::deque<Reply>& queue);
    std::optional<std::string> bearerUser (const Request& request, bool& refused) const;

    mutable std::mutex mutex;
    std::vector<User> users;
    std::map<std::string, std::string> clientSecrets;
    std::map<std::string, Grant> codes;
    std::map<std::string, std::string> accessTokens;
    std::set<std::string> expiredAccessTokens;
    std::map<std::string, Grant> refreshTokens;
    std::map<std::string, int> grantCounts;
    std::deque<Reply> scriptedTokenReplies;
    std::deque<Reply> scriptedApiReplies;
    bool rotateRefreshTokens = false;
    bool issueRefreshTokens = true;
    int tokenCounter = 0;
};

/**
    The accounts server's token endpoint: POST basePath + "/oauth/connect/token" with the
    password, authorization-code and refresh-token grants, answered from the accounts.
    Wrong passwords, unknown codes and refused refresh tokens get 400 {"error":"invalid_grant"};
    a client without its secret, or the public client with one, gets 401 {"error":"invalid_client"}.
*/
void addAccountsServer (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts, const std::string& basePath = "");

/**
    The platform API under basePath: GET "v1.3/me" (bearer token required), GET "v1.3/users/"
    + id or name (a bearer token is optional, but a refused one gets errorCode 401; an unknown
    user gets 404 with errorCode 404) and GET "pictures/" + user id + ".png" (bearer token
    required).
*/
void addPlatformApi (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts, const std::string& basePath = "/api");

/** Every service there is (keep it up to date when a service is added above). */
void addAllServices (StandInServer& server);
} // namespace dorvane::test
