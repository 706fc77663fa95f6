#include "ApiClient.h"

#include <zq/settings/AppSettings.h>
#include <zq/utils/JsonText.h>
#include <zq/utils/networking/Networking.h>

namespace zq::VQAPI
{
namespace
{
/** The outcome of one thread's last request. */
struct Outcome
{
    int status = 0;
    int error = 0;
    juce::String message;
};

// One outcome per thread: a caller never reads the outcome of another thread's request.
thread_local Outcome outcome;

// The access token that GetAccessToken last handed to this thread; the error reader drops a
// refused token only when it is still the one this thread sent.
thread_local std::string lastIssuedAccessToken;

// How deeply this thread holds a client's token lock; listeners are only ever called at 0.
thread_local int tokenLockDepth = 0;

/** Holds the token lock and counts it, so that nothing calls a listener while it is held. */
class TokenLock
{
public:
    explicit TokenLock (std::recursive_mutex& mutexToLock) :
        scope (mutexToLock)
    {
        ++tokenLockDepth;
    }

    ~TokenLock() { --tokenLockDepth; }

private:
    std::scoped_lock<std::recursive_mutex> scope;

    TokenLock (const TokenLock&) = delete;
    TokenLock& operator= (const TokenLock&) = delete;
};

constexpr auto redirectUri = "http://localhost:4342/callback";
constexpr auto jsonContentType = "application/json";
constexpr auto formContentType = "application/x-www-form-urlencoded";

juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

/** A header value on one line: CR and LF would start header lines of their own. */
juce::String headerValue (const juce::String& value)
{
    return value.removeCharacters ("\r\n");
}

std::string textOf (const juce::var& object, const juce::Identifier& name)
{
    return object.getProperty (name, {}).toString().toStdString();
}

void normaliseStatus()
{
    // The framework may leave its initial value behind when no response arrived.
    if (outcome.status < 0)
        outcome.status = 0;
}

int effectivePort (const juce::URL& address)
{
    if (const auto port = address.getPort(); port > 0)
        return port;

    return address.getScheme().equalsIgnoreCase ("https") ? 443 : 80;
}

bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme().toLowerCase();
    return (scheme == "https" || scheme == "http") && address.getDomain().isNotEmpty();
}

/** A top-level domain after a provider name: one label of letters, or "co" / "com" and a country code. */
bool isTopLevelDomain (const juce::String& rest)
{
    const auto labels = juce::StringArray::fromTokens (rest, ".", "");

    for (const auto& label : labels)
        if (label.isEmpty() || ! label.containsOnly ("abcdefghijklmnopqrstuvwxyz"))
            return false;

    if (labels.size() == 1)
        return true;

    return labels.size() == 2 && (labels[0] == "co" || labels[0] == "com") && labels[1].length() == 2;
}
} // namespace

//==============================================================================
void SIMULATE_CONNECTION_DELAY (const char* label, int delayMilliseconds)
{
    juce::ignoreUnused (label);

    if (delayMilliseconds == 0)
        return;

    thread_local juce::Random random = [] {
        juce::Random seeded;
        seeded.setSeedRandomly();
        return seeded;
    }();

    const auto sleep = static_cast<int> (delayMilliseconds * (0.5 + random.nextDouble()));

    if (sleep > 0)
        juce::Thread::sleep (sleep);
}

//==============================================================================
class ApiClient::ListenerHub
{
public:
    juce::ListenerList<IVQAPILoginStateListener, juce::Array<IVQAPILoginStateListener*, juce::CriticalSection>> list;
};

struct ApiClient::BaseAddresses
{
    juce::URL api { Settings::getDefaultServiceAddress (Settings::ServiceAddress::platformApi) };
    juce::URL testApi { Settings::getDefaultServiceAddress (Settings::ServiceAddress::platformTestApi) };
    juce::URL accounts { Settings::getDefaultServiceAddress (Settings::ServiceAddress::accounts) };
    juce::URL testAccounts { Settings::getDefaultServiceAddress (Settings::ServiceAddress::accountsTest) };
};

struct ApiClient::TokenForm
{
    std::vector<std::pair<juce::String, juce::String>> fields;
    RequestHeaderOptions headers;
    const char* label = "";
};

//==============================================================================
ApiClient::ApiClient() :
    baseAddresses (std::make_unique<BaseAddresses>()),
    listeners (std::make_shared<ListenerHub>()),
    transferListeners (makeTransferListenerHub())
{
}

ApiClient::~ApiClient()
{
    endTransfers();
}

ApiClient* ApiClient::GetInstance()
{
    // Destroyed by the runtime's exit handlers, after the application and its message loop.
    static ApiClient instance;
    return &instance;
}

void ApiClient::configureAddresses (const Settings::AppSettings& settings)
{
    auto addresses = std::make_unique<BaseAddresses>();
    addresses->api = juce::URL (settings.getServiceAddress (Settings::ServiceAddress::platformApi));
    addresses->testApi = juce::URL (settings.getServiceAddress (Settings::ServiceAddress::platformTestApi));
    addresses->accounts = juce::URL (settings.getServiceAddress (Settings::ServiceAddress::accounts));
    addresses->testAccounts = juce::URL (settings.getServiceAddress (Settings::ServiceAddress::accountsTest));

    const std::scoped_lock scope (addressMutex);
    baseAddresses = std::move (addresses);
}

ApiClient::BaseAddresses ApiClient::getBaseAddresses() const
{
    const std::scoped_lock scope (addressMutex);
    return *baseAddresses;
}

//==============================================================================
void ApiClient::SetClientCredentials (const std::string& id, const std::string& version, const std::string& secret)
{
    const std::scoped_lock scope (credentialsMutex);
    clientId = id;
    clientVersion = version;
    clientSecret = secret;
}

void ApiClient::GetClientCredentials (std::string& id, std::string& version, std::string& secret) const
{
    const std::scoped_lock scope (credentialsMutex);
    id = clientId;
    version = clientVersion;
    secret = clientSecret;
}

void ApiClient::SetRefreshToken (const std::string& token)
{
    const TokenLock scope (tokenMutex);
    refreshToken = token;

    if (token.empty())
        tokenValid = false;
}

void ApiClient::SetAccessToken (const std::string& token)
{
    const TokenLock scope (tokenMutex);
    accessToken = token;

    if (token.empty())
        tokenValid = false;
}

std::string ApiClient::GetRefreshToken() const
{
    const TokenLock scope (tokenMutex);
    return refreshToken;
}

std::string ApiClient::GetIdToken() const
{
    const TokenLock scope (tokenMutex);
    return idToken;
}

void ApiClient::SetUserName (const std::string& name)
{
    const TokenLock scope (tokenMutex);
    userName = name;
}

std::string ApiClient::GetUserName() const
{
    const TokenLock scope (tokenMutex);
    return userName;
}

void ApiClient::SetUserId (const std::string& id)
{
    const TokenLock scope (tokenMutex);
    userId = id;
}

bool ApiClient::HasCredentials() const
{
    const TokenLock scope (tokenMutex);
    return ! refreshToken.empty() && ! userId.empty();
}

void ApiClient::ResetState()
{
    outcome.status = 0;
    outcome.error = 0;
    resetTransfers();
}

void ApiClient::clearTokens()
{
    const TokenLock scope (tokenMutex);
    refreshToken.clear();
    accessToken.clear();
    tokenValid = false;
}

void ApiClient::forgetRefusedAccessToken()
{
    const TokenLock scope (tokenMutex);

    // Another thread may have put a new token in place since this one fetched its own.
    if (accessToken == lastIssuedAccessToken)
    {
        accessToken.clear();
        tokenValid = false;
    }
}

//==============================================================================
juce::URL ApiClient::getApiUrl (const juce::String& version) const
{
    const auto addresses = getBaseAddresses();
    return (useTestApi ? addresses.testApi : addresses.api).getChildURL (version);
}

juce::URL ApiClient::getMeUrl() const
{
    return getApiUrl (kApiVersion1_3).getChildURL ("me");
}

juce::URL ApiClient::getUsersUrl() const
{
    return getApiUrl (kApiVersion1_3).getChildURL ("users");
}

juce::URL ApiClient::getUserUrl (const juce::String& userIdOrName) const
{
    // The test switch holds here too: a test token never goes to the production host.
    return getUsersUrl().getChildURL (encodePathSegment (userIdOrName));
}

juce::URL ApiClient::getSoundbanksUrl() const
{
    return getApiUrl (kApiVersion4_3).getChildURL ("soundbanks");
}

juce::URL ApiClient::getAccountsUrl() const
{
    const auto addresses = getBaseAddresses();
    return useTestAccounts ? addresses.testAccounts : addresses.accounts;
}

juce::URL ApiClient::getLoginPageUrl() const
{
    return getAccountsUrl().getChildURL ("login");
}

juce::URL ApiClient::getAuthorizeUrl() const
{
    return getAccountsUrl().getChildURL ("oauth").getChildURL ("connect").getChildURL ("authorize");
}

juce::URL ApiClient::getTokenUrl() const
{
    return getAccountsUrl().getChildURL ("oauth").getChildURL ("connect").getChildURL ("token");
}

juce::String ApiClient::getRedirectUri()
{
    return redirectUri;
}

juce::String ApiClient::encodePathSegment (const juce::String& segment)
{
    const auto isUnreserved = [] (unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
               || c == '-' || c == '.' || c == '_' || c == '~';
    };

    // "." and ".." would be read as steps through the path, never as a name.
    const auto isDotSegment = segment == "." || segment == "..";

    juce::String encoded;

    for (auto* p = segment.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char> (*p);

        if (isUnreserved (c) && ! (isDotSegment && c == '.'))
            encoded << static_cast<char> (c);
        else
            encoded << "%" << juce::String::toHexString (static_cast<int> (c)).toUpperCase().paddedLeft ('0', 2);
    }

    return encoded;
}

//==============================================================================
juce::String ApiClient::buildRequestHeaders (bool withAuthorization, bool refreshIfMissing, const RequestHeaderOptions& options)
{
    juce::StringArray lines { "Cache-Control: no-cache" };

    if (withAuthorization)
    {
        const auto token = GetAccessToken (refreshIfMissing);

        if (token.empty())
            return {};

        lines.add ("Authorization: Bearer " + headerValue (toJuce (token)));
    }

    std::string id, version, secret;
    GetClientCredentials (id, version, secret);

    lines.add ("x-client-id: " + headerValue (toJuce (options.clientId.empty() ? id : options.clientId)));
    lines.add ("x-client-version: " + headerValue (toJuce (options.clientVersion.empty() ? version : options.clientVersion)));

    if (! options.contentType.empty())
        lines.add ("Content-Type: " + headerValue (toJuce (options.contentType)));

    return lines.joinIntoString ("\r\n");
}

juce::String ApiClient::readEntireStreamAsString (const juce::URL& url, const juce::String& headers, const juce::String& method, bool unused, int timeoutMs)
{
    juce::ignoreUnused (unused);

    outcome.status = 0;
    SIMULATE_CONNECTION_DELAY ("zq::VQAPI::ApiClient::readEntireStreamAsString", simulatedDelayMs);

    const auto handling = method.contains ("PUT") ? juce::URL::ParameterHandling::inPostData
                                                  : juce::URL::ParameterHandling::inAddress;

    const auto options = juce::URL::InputStreamOptions (handling)
                             .withExtraHeaders (headers)
                             .withConnectionTimeoutMs (timeoutMs < 0 ? requestTimeoutMs.load() : timeoutMs)
                             .withStatusCode (&outcome.status)
                             .withNumRedirectsToFollow (5)
                             .withHttpRequestCmd (method)
                             .withProgressCallback (makeBodyProgressCallback (nullptr));

    auto stream = url.createInputStream (options);
    normaliseStatus();

    if (stream == nullptr)
    {
        outcome.error = 1;
        return {};
    }

    outcome.error = isSuccess (outcome.status) ? 0 : 1;
    return stream->readEntireStreamAsString();
}

juce::var ApiClient::readErrorResponse (const juce::String& body)
{
    const auto parsed = body.isEmpty() ? juce::var() : zq::Utils::JsonText::parse (body);

    if (parsed.isVoid())
    {
        outcome.message = body;
        outcome.error = 1;
        return {};
    }

    outcome.error = static_cast<int> (parsed.getProperty ("errorCode", 0));
    outcome.message = parsed.getProperty ("message", {}).toString();

    if (outcome.message.isEmpty())
        outcome.message = parsed.getProperty ("error", {}).toString();

    if (isSuccess (outcome.error))
        outcome.error = outcome.status;

    if (outcome.error == 9 || outcome.error == 401)
    {
        forgetRefusedAccessToken();
    }
    else if (outcome.error == 6 || outcome.error == 8)
    {
        clearTokens();
    }

    return parsed;
}

int ApiClient::getLastStatus() const
{
    return outcome.status;
}

int ApiClient::getLastError() const
{
    return outcome.error;
}

juce::String ApiClient::getLastMessage() const
{
    return outcome.message;
}

//==============================================================================
std::optional<juce::var> ApiClient::requestTokens (const TokenForm& form)
{
    auto url = getTokenUrl();

    for (const auto& [name, value] : form.fields)
        url = url.withParameter (name, value);

    const auto headers = buildRequestHeaders (false, false, form.headers);
    SIMULATE_CONNECTION_DELAY (form.label, simulatedDelayMs);

    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                             .withExtraHeaders (headers)
                             .withConnectionTimeoutMs (connectionTimeoutMs)
                             .withStatusCode (&outcome.status)
                             .withNumRedirectsToFollow (5)
                             .withHttpRequestCmd ("POST");

    auto stream = url.createInputStream (options);
    normaliseStatus();

    if (stream == nullptr)
    {
        outcome.error = 1;
        return std::nullopt;
    }

    auto answer = readErrorResponse (stream->readEntireStreamAsString());

    if (! isSuccess (outcome.error))
        return std::nullopt;

    return answer;
}

std::string ApiClient::Login (const std::string& name, const std::string& password)
{
    // Every grant starts from a clean outcome: an earlier answer's text must not be read as this one's.
    outcome = {};

    TokenForm form;
    form.fields = { { "grant_type", "password" },
                    { "client_id", passwordGrantClientId },
                    { "username", toJuce (name) },
                    { "password", toJuce (password) },
                    { "scope", "offline_access openid" } };
    form.headers = { passwordGrantClientId, passwordGrantClientVersion, formContentType };
    form.label = "zq::VQAPI::ApiClient::Login";

    const auto answer = requestTokens (form);
    form.fields.clear();

    if (! answer.has_value())
    {
        clearTokens();
        return {};
    }

    loginFlow = PasswordLoginFlow;

    std::string newRefreshToken, newAccessToken;

    {
        const TokenLock scope (tokenMutex);
        refreshToken = textOf (*answer, "refresh_token");
        accessToken = textOf (*answer, "access_token");
        tokenValid = false;
        newRefreshToken = refreshToken;
        newAccessToken = accessToken;
    }

    if (! newRefreshToken.empty())
        post ([newRefreshToken] (IVQAPILoginStateListener& l) { l.OnRefreshTokenReceived (newRefreshToken); });

    if (! newAccessToken.empty())
    {
        SetUserName (name);

        // Without the user's id nobody is signed in: no profile, no OnSignedIn, and the outcome
        // stays that of the failed look-up for the caller to report.
        if (! RequestUserId (name).empty())
        {
            RequestUserProfileInfo();

            post ([signedInName = GetUserName(), signedInId = GetUserId (false)] (IVQAPILoginStateListener& l) {
                l.OnSignedIn (signedInName, signedInId);
            });
        }
    }

    const TokenLock scope (tokenMutex);
    return accessToken;
}

std::string ApiClient::RequestAccessTokenWithAuthorizationCode (std::string code, const std::string& codeVerifier)
{
    outcome = {};

    std::string id, version, secret;
    GetClientCredentials (id, version, secret);

    TokenForm form;
    form.fields = { { "client_secret", toJuce (secret) },
                    { "client_id", toJuce (id) },
                    { "grant_type", "authorization_code" },
                    { "code", toJuce (code) },
                    { "redirect_uri", redirectUri } };

    // The proof that this program asked for the code (PKCE): only the asker knows the verifier.
    if (! codeVerifier.empty())
        form.fields.emplace_back ("code_verifier", toJuce (codeVerifier));

    form.headers = { id, version, formContentType };
    form.label = "zq::VQAPI::ApiClient::RequestAccessTokenWithAuthorizationCode";

    const auto answer = requestTokens (form);

    if (! answer.has_value())
    {
        clearTokens();
        return {};
    }

    const auto newIdToken = textOf (*answer, "id_token");

    if (! newIdToken.empty())
    {
        const auto subject = getSubjectFromIdToken (newIdToken);

        // A token without a subject names nobody: nothing of this answer is kept.
        if (subject.empty())
            return {};

        {
            const TokenLock scope (tokenMutex);
            idToken = newIdToken;
            userId = subject;
        }

        RequestUserName();

        if (! isSuccess (outcome.error))
            outcome.error = 0;
    }

    std::string newRefreshToken, newAccessToken;

    {
        const TokenLock scope (tokenMutex);
        refreshToken = textOf (*answer, "refresh_token");
        accessToken = textOf (*answer, "access_token");
        tokenValid = false;

        if (refreshToken.empty())
            accessToken.clear();

        newRefreshToken = refreshToken;
        newAccessToken = accessToken;
    }

    if (! newRefreshToken.empty())
        post ([newRefreshToken] (IVQAPILoginStateListener& l) { l.OnRefreshTokenReceived (newRefreshToken); });

    if (! newAccessToken.empty())
    {
        post ([signedInName = GetUserName(), signedInId = GetUserId (false)] (IVQAPILoginStateListener& l) {
            l.OnSignedIn (signedInName, signedInId);
        });

        RequestUserProfileInfo();
    }

    return newAccessToken;
}

std::string ApiClient::RequestAccessTokenWithRefreshToken (const std::string& token, bool unused)
{
    juce::ignoreUnused (unused);

    // Held across the request: a thread that needs a token meanwhile waits for this one.
    const TokenLock scope (tokenMutex);

    if (token.empty() || ! Utils::Networking::isInternetAvailable (false))
        return {};

    outcome = {};

    std::string id, version, secret;
    GetClientCredentials (id, version, secret);

    // The password flow's tokens belong to the public client "vantrel", which has no secret of
    // ours: each secret goes only with its own client.
    const auto passwordFlow = loginFlow == PasswordLoginFlow;
    const auto grantClientId = passwordFlow ? std::string (passwordGrantClientId) : id;

    TokenForm form;
    form.fields.emplace_back ("grant_type", "refresh_token");
    form.fields.emplace_back ("client_id", toJuce (grantClientId));

    if (! passwordFlow)
        form.fields.emplace_back ("client_secret", toJuce (secret));

    form.fields.emplace_back ("refresh_token", toJuce (token));
    form.headers = { grantClientId, passwordGrantClientVersion, formContentType };
    form.label = "zq::VQAPI::ApiClient::RequestAccessTokenWithRefreshToken";

    const auto answer = requestTokens (form);

    if (! answer.has_value())
    {
        // Only a definite refusal ends the sign-in; after a time-out, a lost connection or a
        // server failure the tokens stay for the next attempt.
        const auto refused = outcome.error == 6 || outcome.error == 8 || outcome.status == 400 || outcome.status == 401;

        if (refused)
            clearTokens();

        return {};
    }

    accessToken = textOf (*answer, "access_token");

    if (! accessToken.empty())
        post ([newAccessToken = accessToken] (IVQAPILoginStateListener& l) { l.OnAccessTokenRefreshed (newAccessToken); });

    return accessToken;
}

std::string ApiClient::GetAccessToken (bool refreshIfMissing)
{
    auto signInNeeded = false;
    std::string token;

    {
        const TokenLock scope (tokenMutex);

        if (refreshIfMissing && accessToken.empty())
        {
            signInPromptPosted = false;
            outcome.error = 0;

            if (! refreshToken.empty())
                RequestAccessTokenWithRefreshToken (std::string (refreshToken));

            // No sign-in is asked for when the refresh failed for lack of a connection or with
            // an answer that is not JSON.
            if (accessToken.empty() && ! signInPromptPosted && outcome.error != 1)
            {
                signInPromptPosted = true;
                signInNeeded = true;
            }
        }

        lastIssuedAccessToken = accessToken;
        token = accessToken;
    }

    // The listeners hear of it only once the token lock is free: a sign-in form may run a
    // modal loop, and every thread that needs a token would otherwise wait for the whole form.
    if (signInNeeded)
        raiseSignInRequired (-1, true);

    return token;
}

bool ApiClient::IsLoggedIn()
{
    const TokenLock scope (tokenMutex);

    if (! tokenValid || accessToken.empty())
    {
        if (! refreshToken.empty() && RequestAccessTokenWithRefreshToken (std::string (refreshToken)).empty())
            return false;

        tokenValid = ! accessToken.empty();
    }

    return ! refreshToken.empty() && ! accessToken.empty() && ! userId.empty();
}

std::string ApiClient::GetUserId (bool fetchIfMissing)
{
    if (fetchIfMissing && GetUserId (false).empty())
    {
        signInPromptPosted = false;

        if (const auto name = GetUserName(); ! name.empty())
            RequestUserId (name);

        // The look-up's own token query may have asked for a sign-in already.
        if (GetUserId (false).empty() && ! signInPromptPosted)
        {
            signInPromptPosted = true;
            raiseSignInRequired (-1, false);
        }
    }

    const TokenLock scope (tokenMutex);
    return userId;
}

void ApiClient::SignOut()
{
    clearTokens();
    post ([] (IVQAPILoginStateListener& l) { l.OnSignedOut(); });
}

void ApiClient::SetAuthCompletionStatus (int status, int requestId)
{
    post ([status, requestId] (IVQAPILoginStateListener& l) { l.OnAuthCompletionStatus (status, requestId); });
}

bool ApiClient::PromptUserForAuthorizationIfRequired (int unused)
{
    juce::ignoreUnused (unused);

    if (IsLoggedIn())
        return true;

    raiseSignInRequired (1, false);
    return false;
}

std::string ApiClient::getSubjectFromIdToken (const std::string& token)
{
    const auto firstDot = token.find ('.');

    if (firstDot == std::string::npos)
        return {};

    const auto secondDot = token.find ('.', firstDot + 1);

    if (secondDot == std::string::npos)
        return {};

    // base64url: the two URL-safe letters, and the padding that the token leaves out.
    auto payload = toJuce (token.substr (firstDot + 1, secondDot - firstDot - 1)).replaceCharacter ('-', '+').replaceCharacter ('_', '/');

    while (payload.length() % 4 != 0)
        payload << "=";

    juce::MemoryOutputStream decoded;

    if (payload.isEmpty() || ! juce::Base64::convertFromBase64 (decoded, payload))
        return {};

    const auto claims = zq::Utils::JsonText::parse (decoded.toUTF8());

    if (! claims.isObject())
        return {};

    return textOf (claims, "sub");
}

juce::String ApiClient::getAddressHost (const juce::String& address)
{
    const auto schemeEnd = address.indexOf ("://");

    if (schemeEnd <= 0)
        return {};

    // A browser ends the authority at any of these; the framework's URL only at "/" and ":",
    // so "https://evil.example?.facebook.com" would name a provider's host there.
    auto authority = address.substring (schemeEnd + 3);
    const auto authorityEnd = authority.indexOfAnyOf ("/\\?#");

    if (authorityEnd >= 0)
        authority = authority.substring (0, authorityEnd);

    if (authority.containsChar ('@'))
        return {};

    const auto host = authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();

    if (! host.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789.-"))
        return {};

    return host;
}

bool ApiClient::isAllowedSignInHost (const juce::String& address)
{
    return isAllowedSignInHost (address, kSignInProviderHosts);
}

bool ApiClient::isAllowedSignInHost (const juce::String& address, const std::vector<std::string>& providerHosts)
{
    // Only the host of an https address counts: a provider's name in a path or query, or a
    // host that merely begins with a provider's name, proves nothing.
    if (! address.startsWithIgnoreCase ("https://"))
        return false;

    const auto host = getAddressHost (address);

    if (host.isEmpty())
        return false;

    for (const auto& entry : providerHosts)
    {
        const auto provider = toJuce (entry).toLowerCase();

        // An empty entry would otherwise stand for every host that ends in a dot.
        if (provider.isEmpty())
            continue;

        if (host == provider || host.endsWith ("." + provider))
            return true;

        if (host.startsWith (provider + ".") && isTopLevelDomain (host.substring (provider.length() + 1)))
            return true;
    }

    return false;
}

void ApiClient::addLoginStateListener (IVQAPILoginStateListener* listener)
{
    listeners->list.add (listener);
}

void ApiClient::removeLoginStateListener (IVQAPILoginStateListener* listener)
{
    listeners->list.remove (listener);
}

void ApiClient::post (std::function<void (IVQAPILoginStateListener&)> callback)
{
    // The message keeps the listener list alive; it is dropped when there is no message loop
    // or the application has begun to quit.
    juce::MessageManager::callAsync ([hub = listeners, callback = std::move (callback)] {
        hub->list.call (callback);
    });
}

void ApiClient::raiseSignInRequired (int requestId, bool callDirectlyOnMessageThread)
{
    if (callDirectlyOnMessageThread && tokenLockDepth == 0 && juce::MessageManager::existsAndIsCurrentThread())
    {
        listeners->list.call ([requestId] (IVQAPILoginStateListener& l) { l.OnSignInRequired (requestId); });
        return;
    }

    post ([requestId] (IVQAPILoginStateListener& l) { l.OnSignInRequired (requestId); });
}

//==============================================================================
void ApiClient::RequestUserProfileInfo()
{
    const auto headers = buildRequestHeaders (true, false, { {}, {}, jsonContentType });

    if (headers.isEmpty())
        return;

    const auto body = readEntireStreamAsString (getMeUrl(), headers, "GET", false, 2 * requestTimeoutMs);
    post ([profile = body.toStdString()] (IVQAPILoginStateListener& l) { l.OnUserProfileInfo (profile); });
}

std::string ApiClient::RequestUserName()
{
    if (const auto token = GetIdToken(); ! token.empty())
        SetUserId (getSubjectFromIdToken (token));

    const auto headers = buildRequestHeaders (false, false, { {}, {}, jsonContentType });
    const auto body = readEntireStreamAsString (getUserUrl (toJuce (GetUserId (false))), headers, "GET", false, requestTimeoutMs);
    const auto record = readErrorResponse (body);

    const auto name = isSuccess (outcome.error) ? textOf (record, "username") : std::string();
    SetUserName (name);
    return name;
}

std::string ApiClient::RequestUserId (const std::string& name)
{
    const auto headers = buildRequestHeaders (true, true, { {}, {}, jsonContentType });
    const auto body = readEntireStreamAsString (getUserUrl (toJuce (name)), headers, "GET", false, requestTimeoutMs);
    const auto record = readErrorResponse (body);

    const auto id = isSuccess (outcome.error) ? textOf (record, "id") : std::string();
    SetUserId (id);
    return id;
}

juce::var ApiClient::RequestUserInfo (const std::string& userIdOrName)
{
    if (userIdOrName.empty())
        return {};

    juce::var record;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto headers = buildRequestHeaders (true, true, { {}, {}, jsonContentType });
        const auto body = headers.isEmpty() ? juce::String()
                                            : readEntireStreamAsString (getUserUrl (toJuce (userIdOrName)), headers, "GET", false, requestTimeoutMs);
        record = readErrorResponse (body);

        const auto refused = outcome.error == 6 || outcome.error == 8 || outcome.error == 9 || outcome.error == 401;

        // The error reader has dropped a refused token, so the second attempt refreshes it.
        if (! refused)
            break;
    }

    return record;
}

juce::Image ApiClient::RequestProfilePicture (const std::string& id)
{
    if (id.empty())
        return {};

    const auto record = RequestUserInfo (id);
    const auto picture = record.getProperty ("picture", {});
    const auto address = picture.isObject() ? picture.getProperty ("url", {}).toString() : juce::String();

    return RequestImageResource (juce::URL (address));
}

juce::Image ApiClient::RequestImageResource (const juce::URL& address)
{
    // The address comes from a user record: only web addresses are fetched, never a local file.
    if (! isWebAddress (address))
    {
        outcome.status = 0;
        outcome.error = 1;
        return {};
    }

    std::unique_ptr<juce::InputStream> stream;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto withAuthorization = isPlatformAddress (address);
        const auto headers = buildRequestHeaders (withAuthorization, true, { {}, {}, jsonContentType });

        if (headers.isEmpty())
            break;

        outcome.status = 0;
        SIMULATE_CONNECTION_DELAY ("zq::VQAPI::ApiClient::RequestImageResource", simulatedDelayMs);

        const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                 .withExtraHeaders (headers)
                                 .withConnectionTimeoutMs (requestTimeoutMs)
                                 .withStatusCode (&outcome.status)
                                 .withNumRedirectsToFollow (5)
                                 .withHttpRequestCmd ("GET");

        auto attemptStream = address.createInputStream (options);
        normaliseStatus();
        outcome.error = attemptStream != nullptr && isSuccess (outcome.status) ? 0 : 1;

        if (attemptStream != nullptr)
            stream = std::move (attemptStream);

        if (! withAuthorization || outcome.status != 401)
            break;

        forgetRefusedAccessToken();
        outcome.error = 401;
    }

    if (stream == nullptr)
        return {};

    juce::MemoryBlock data;
    stream->readIntoMemoryBlock (data);
    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}

bool ApiClient::isPlatformAddress (const juce::URL& address) const
{
    const auto addresses = getBaseAddresses();
    const auto scheme = address.getScheme().toLowerCase();
    const auto host = address.getDomain().toLowerCase();
    const auto port = effectivePort (address);

    // The same scheme, host and port as one of the four base addresses (https in production).
    for (const auto* base : { &addresses.api, &addresses.testApi, &addresses.accounts, &addresses.testAccounts })
        if (scheme == base->getScheme().toLowerCase() && host == base->getDomain().toLowerCase() && port == effectivePort (*base))
            return true;

    // Or any https host under the production API host.
    const auto apiHost = addresses.api.getDomain().toLowerCase();
    return scheme == "https" && apiHost.isNotEmpty() && host.endsWith ("." + apiHost);
}
//==============================================================================
void ApiClient::setOutcome (int status, int error)
{
    outcome.status = status < 0 ? 0 : status;
    outcome.error = error;
}

} // namespace zq::VQAPI
