#pragma once

#include "StandInServer.h"

#include <condition_variable>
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
    A reachability probe that a test switches between reachable (200) and unreachable (503,
    which the program reads as no internet) while the program runs, and that counts the probes
    it answered. Thread-safe.
*/
class ReachabilitySwitch
{
public:
    using Reply = StandInServer::Reply;

    void setReachable (bool reachable);
    [[nodiscard]] bool isReachable() const;

    /** How many probes arrived so far. */
    [[nodiscard]] int countProbes() const;

    /** The route's answer. */
    Reply answer();

private:
    mutable std::mutex mutex;
    bool reachable = true;
    int probes = 0;
};

/** HEAD and GET "/" answered by the switch. */
void addReachabilityProbe (StandInServer& server, std::shared_ptr<ReachabilitySwitch> probe);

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

    /**
        An authorization code bound to a PKCE challenge (S256): the token request must then carry
        the "code_verifier" whose challenge it is, or it gets invalid_grant.
    */
    std::string addAuthorizationCode (const std::string& userId, const std::string& clientId, const std::string& codeChallenge);

    /** The S256 challenge of a PKCE verifier: base64url (without padding) of its SHA-256. */
    [[nodiscard]] static std::string codeChallengeOf (const std::string& codeVerifier);

    /** While set, the authorize page answers a signed-in user with error=access_denied instead of a code. */
    void setDenyAuthorization (bool deny);

    /** The login page (GET), the login form's post (POST) and the authorize page (see addAccountsLoginPages). */
    Reply answerLoginPage (const Request& request, const std::string& basePath);
    Reply answerLoginPost (const Request& request, const std::string& basePath);
    Reply answerAuthorize (const Request& request, const std::string& basePath);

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
    std::map<std::string, std::string> codeChallenges;
    std::map<std::string, std::string> sessions;
    bool denyAuthorization = false;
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
    The accounts server's pages that a browser goes through in the browser sign-in, under
    basePath: GET "/login" (a form with the user name, the password and the hidden "ReturnUrl"),
    POST "/login" (a right password sets a session cookie and redirects to "ReturnUrl", which must
    be this server's authorize page; a wrong one shows the form again with 401) and GET
    "/oauth/connect/authorize" (without a session it redirects to the login page; with one it
    checks the client, the redirect address, the response type and the PKCE method, then
    redirects to the redirect address with "code" and the request's "state").
*/
void addAccountsLoginPages (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts, const std::string& basePath = "");

/**
    The platform API under basePath: GET "v1.3/me" (bearer token required), GET "v1.3/users/"
    + id or name (a bearer token is optional, but a refused one gets errorCode 401; an unknown
    user gets 404 with errorCode 404) and GET "pictures/" + user id + ".png" (bearer token
    required).
*/
void addPlatformApi (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts, const std::string& basePath = "/api");

/**
    A host of downloadable files: GET (and HEAD) basePath + "/" + name answers 200 with the
    file's bytes (application/octet-stream, with Content-Length), 404 for an unknown name.

    A test may put scripted replies in front of one file's next requests (503s, a body cut
    short, a slow or unframed body: built from the file's bytes by the caller), and may hold
    a file's requests: they then wait inside the server, without an answer, until released
    (every held request is released after 30 s at the latest, so nothing waits for ever).
    Thread-safe: the routes run on the server's threads.
*/
class HostedFiles
{
public:
    using Reply = StandInServer::Reply;

    /** Adds or replaces a file. */
    void add (const std::string& name, std::string bytes);

    /** The bytes of a file (empty for an unknown name). */
    [[nodiscard]] std::string getBytes (const std::string& name) const;

    /** The next request of the file gets this reply instead of its bytes (queued in order). */
    void scriptReply (const std::string& name, Reply reply);

    /** While set, requests of the file wait unanswered (see releaseHeld). */
    void setHeld (const std::string& name, bool held);

    /** Lets this many waiting requests of the file go on (each then gets its normal answer). */
    void releaseHeld (const std::string& name, int count = 1);

    /** Stops holding every file and lets every waiting request go on. */
    void releaseAll();

    /** How many requests of the file have arrived. */
    [[nodiscard]] int countRequests (const std::string& name) const;

    /** How many requests of the file are waiting now. */
    [[nodiscard]] int countHeld (const std::string& name) const;

    /** The route's answer for the file of this name. */
    Reply answer (const std::string& name);

private:
    struct Entry
    {
        std::string bytes;
        std::deque<Reply> scripted;
        bool held = false;
        int releases = 0;
        int waiting = 0;
        int requests = 0;
        bool exists = false;
    };

    mutable std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, Entry> files;
};

/** The file host under basePath (see HostedFiles). */
void addFileHost (StandInServer& server, std::shared_ptr<HostedFiles> files, const std::string& basePath = "/files");

/**
    The two analytics collectors: the Amplitude batch endpoint and the GA4 Measurement Protocol
    endpoint (its measurement id and secret in the query string). Each sink records the bodies
    it receives and answers as told: accept (200), refuse (400), stall (answer 200 only after
    stallMilliseconds), refuseLate (answer 400 only after stallMilliseconds) or drop (no answer
    until the server stops). A behaviour may be set for
    the next post only. Thread-safe.
*/
class AnalyticsSinks
{
public:
    using Reply = StandInServer::Reply;
    using Request = StandInServer::RecordedRequest;

    enum class Sink
    {
        amplitude,
        ga4
    };

    enum class Behaviour
    {
        accept,
        refuse,
        stall,
        drop,
        refuseLate
    };

    static constexpr auto amplitudePath = "/batch";
    static constexpr auto ga4Path = "/mp/collect";

    /** How long a stalled post waits for its answer. */
    int stallMilliseconds = 8000;

    /** How the sink answers from now on (after any scripted answers). */
    void setBehaviour (Sink sink, Behaviour behaviour);

    /** How the sink answers its next post (queued in order). */
    void scriptNext (Sink sink, Behaviour behaviour);

    /** The bodies received so far, oldest first. */
    [[nodiscard]] std::vector<std::string> getBodies (Sink sink) const;

    /** The full requests received so far, oldest first. */
    [[nodiscard]] std::vector<Request> getRequests (Sink sink) const;

    /** Forgets what was received. */
    void clear();

    /** The route's answer. */
    Reply answer (Sink sink, const Request& request);

private:
    struct State
    {
        Behaviour behaviour = Behaviour::accept;
        std::deque<Behaviour> scripted;
        std::vector<Request> received;
    };

    State& stateOf (Sink sink) { return sink == Sink::amplitude ? amplitude : ga4; }
    const State& stateOf (Sink sink) const { return sink == Sink::amplitude ? amplitude : ga4; }

    mutable std::mutex mutex;
    State amplitude;
    State ga4;
};

/** POST AnalyticsSinks::amplitudePath and AnalyticsSinks::ga4Path, answered by the sinks. */
void addAnalyticsSinks (StandInServer& server, std::shared_ptr<AnalyticsSinks> sinks);

/**
    The versions web API: GET basePath + "/versions/release" and "/versions/test" answer their
    documents (the release document defaults to {"updates":{}}) when the request's "x-api-key"
    equals the key; a wrong or missing key gets the gateway's 403 {"message":"Forbidden"},
    which carries no "errorCode". Scripted replies (error bodies, redirects, slow or cut answers)
    go in front of the next requests, in order. Thread-safe.
*/
class VersionsService
{
public:
    using Reply = StandInServer::Reply;
    using Request = StandInServer::RecordedRequest;

    /** Where addVersionsApi installs the service unless told otherwise (the production base address ends the same way). */
    static constexpr auto defaultBasePath = "/brindlex-aws-api";

    /** The key the service expects unless set otherwise: 40 letters and digits. */
    static constexpr auto defaultApiKey = "StandInVersionsKey0123456789abcdefABCDEF";

    void setDocument (bool test, std::string json);
    void setApiKey (std::string key);
    void scriptReply (Reply reply);

    /** The route's answer. */
    Reply answer (const Request& request, bool test);

private:
    mutable std::mutex mutex;
    std::string releaseDocument { R"({"updates":{}})" };
    std::string testDocument { R"({"updates":{}})" };
    std::string apiKey { defaultApiKey };
    std::deque<Reply> scripted;
};

/**
    A release document of the catalog that Dorvane lists: this program's own entry ("dorvane",
    one production build at ownVersion), Orvix (a production history of three builds, each also
    offered as an older build, a beta, an early-access build and the add-ons "kettrune",
    "demoProjects" and "DemoProjects", the last named "Demo Projects" by its short version
    name, as it is no catalog product) and Lumo ("zdn": one production build and the add-on "instruments").
    Products left out with withOrvix or withLumo false have no entry, so their checks find no
    item. Installer addresses point at downloadBase (nothing needs to be served there); every
    installer is stated to be installerFileSize bytes long. With whatsNewBase, every Orvix build
    links its what's-new page, whatsNewBase + "/orvix-" + its version.
*/
[[nodiscard]] std::string makeCatalogDocument (const std::string& downloadBase, const std::string& ownVersion = "1.2.0.024", bool withOrvix = true, bool withLumo = true, long long installerFileSize = 64, const std::string& whatsNewBase = {});

/** Installs the versions API under basePath. */
void addVersionsApi (StandInServer& server, std::shared_ptr<VersionsService> service, const std::string& basePath = VersionsService::defaultBasePath);

/** Every service there is (keep it up to date when a service is added above). */
void addAllServices (StandInServer& server);
} // namespace dorvane::test
