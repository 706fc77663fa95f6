/*
 * Holds the sign-in state and base addresses of a web API and sends requests to it. A request's
 * URL comes from the addresses and test switches, its headers from the client credentials and
 * access token. Reading the response leaves status and error in a per-thread outcome; the error
 * reader adds the message and drops tokens the server refused. Addresses, credentials and tokens
 * have separate locks. Login listeners are called on the message thread, by a posted message
 * unless a direct call is allowed.
 */
#include "ApiClient.h"

#include <zq/settings/AppSettings.h>
#include <zq/utils/JsonText.h>

namespace zq::VQAPI
{
namespace
{
// How deeply this thread holds a client's token lock; listeners are only ever called at 0.
thread_local int tokenLockDepth = 0;

constexpr auto redirectUri = "http://localhost:4342/callback";

/** A header value on one line: CR and LF would start header lines of their own. */
juce::String headerValue (const juce::String& value)
{
    return value.removeCharacters ("\r\n");
}

// An address that names no port gets its scheme's default, so an https address without a port and
// one with port 443 compare equal.
int effectivePort (const juce::URL& address)
{
    if (const auto port = address.getPort(); port > 0)
        return port;

    return address.getScheme().equalsIgnoreCase ("https") ? 443 : 80;
}
} // namespace

// One outcome per thread: a caller never reads the outcome of another thread's request.
thread_local ApiClient::Outcome ApiClient::outcome;

// The access token that GetAccessToken last handed to this thread; the error reader drops a
// refused token only when it is still the one this thread sent.
thread_local std::string ApiClient::lastIssuedAccessToken;

// The depth is raised after the mutex is taken and lowered before it is released, so it is above 0
// whenever this thread holds the lock. The mutex is recursive, so nested locks count up to 2, 3
// and so on.
ApiClient::TokenLock::TokenLock (std::recursive_mutex& mutexToLock) :
    scope (mutexToLock)
{
    ++tokenLockDepth;
}

ApiClient::TokenLock::~TokenLock()
{
    --tokenLockDepth;
}

juce::String ApiClient::toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

std::string ApiClient::textOf (const juce::var& object, const juce::Identifier& name)
{
    // A missing property, or a value that is not an object, gives an empty string.
    return object.getProperty (name, {}).toString().toStdString();
}

void ApiClient::normaliseStatus()
{
    // The framework may leave its initial value behind when no response arrived.
    if (outcome.status < 0)
        outcome.status = 0;
}

//==============================================================================
void SIMULATE_CONNECTION_DELAY (const char* label, int delayMilliseconds)
{
    juce::ignoreUnused (label);

    if (delayMilliseconds == 0)
        return;

    // One generator per thread, since juce::Random is not made for sharing between threads.
    thread_local juce::Random random = [] {
        juce::Random seeded;
        seeded.setSeedRandomly();
        return seeded;
    }();

    // The factor runs from 0.5 to just under 1.5, so a delay of 200 sleeps 100 to 299 ms. A
    // negative delay gives 0 or less and does not sleep.
    const auto sleep = static_cast<int> (delayMilliseconds * (0.5 + random.nextDouble()));

    if (sleep > 0)
        juce::Thread::sleep (sleep);
}

//==============================================================================
class ApiClient::ListenerHub
{
public:
    // The array carries its own lock, as listeners may be added or removed on a thread other than
    // the message thread that calls them.
    juce::ListenerList<IVQAPILoginStateListener, juce::Array<IVQAPILoginStateListener*, juce::CriticalSection>> list;
};

struct ApiClient::BaseAddresses
{
    juce::URL api { Settings::getDefaultServiceAddress (Settings::ServiceAddress::platformApi) };
    juce::URL testApi { Settings::getDefaultServiceAddress (Settings::ServiceAddress::platformTestApi) };
    juce::URL accounts { Settings::getDefaultServiceAddress (Settings::ServiceAddress::accounts) };
    juce::URL testAccounts { Settings::getDefaultServiceAddress (Settings::ServiceAddress::accountsTest) };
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
    // The new set is built before the lock is taken, so the lock covers only the pointer swap and
    // no reader sees a mix of old and new addresses.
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
    // Returns a copy, because the set behind the pointer may be replaced as soon as the lock is
    // released.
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

    // An empty token ends validity, but a non-empty one does not make tokenValid true.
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
    // The access token is not asked for: a refresh token and a user id are enough.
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
    // The user name, user id and id token stay; HasCredentials turns false because the refresh
    // token is empty.
    const TokenLock scope (tokenMutex);
    refreshToken.clear();
    accessToken.clear();
    tokenValid = false;
}

// Unlike clearTokens, this keeps the refresh token. If this thread sent token A, another thread
// stored B meanwhile and the server then refuses A, B stays in place.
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
    // The accounts host has its own switch, independent of useTestApi.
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

// Works on the UTF-8 bytes and keeps only letters, digits and - . _ ~ as they are: "a/b" becomes
// "a%2Fb", "é" becomes "%C3%A9" and ".." becomes "%2E%2E". A slash in a name thus stays inside its
// segment. Padding to two digits turns a newline into "%0A", not "%A".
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

        // An empty result means no token could be had. A finished block holds at least the
        // Cache-Control line, so callers can tell the two apart.
        if (token.empty())
            return {};

        lines.add ("Authorization: Bearer " + headerValue (toJuce (token)));
    }

    std::string id, version, secret;
    GetClientCredentials (id, version, secret);

    // A client id or version in the options replaces the stored one for this request only.
    lines.add ("x-client-id: " + headerValue (toJuce (options.clientId.empty() ? id : options.clientId)));
    lines.add ("x-client-version: " + headerValue (toJuce (options.clientVersion.empty() ? version : options.clientVersion)));

    if (! options.contentType.empty())
        lines.add ("Content-Type: " + headerValue (toJuce (options.contentType)));

    return lines.joinIntoString ("\r\n");
}

juce::String ApiClient::readEntireStreamAsString (const juce::URL& url, const juce::String& headers, const juce::String& method, bool unused, int timeoutMs)
{
    juce::ignoreUnused (unused);

    // Reset first, so the status of an earlier request is not taken for this one's when no
    // response arrives.
    outcome.status = 0;
    SIMULATE_CONNECTION_DELAY ("zq::VQAPI::ApiClient::readEntireStreamAsString", simulatedDelayMs);

    // The URL's parameters go into the body for PUT; other methods, POST included, keep them in
    // the address.
    const auto handling = method.contains ("PUT") ? juce::URL::ParameterHandling::inPostData
                                                  : juce::URL::ParameterHandling::inAddress;

    // A negative timeout selects the client's own setting, while 0 is passed on as given. The
    // status goes straight into this thread's outcome, which works because the request is opened
    // on the calling thread.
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

    // A response with a failure status still returns its body, which can be given to
    // readErrorResponse for the server's own code and message.
    outcome.error = isSuccess (outcome.status) ? 0 : 1;
    return stream->readEntireStreamAsString();
}

juce::var ApiClient::readErrorResponse (const juce::String& body)
{
    const auto parsed = body.isEmpty() ? juce::var() : zq::Utils::JsonText::parse (body);

    // With nothing parsed, the raw body becomes the message, and returning here means no token is
    // dropped.
    if (parsed.isVoid())
    {
        outcome.message = body;
        outcome.error = 1;
        return {};
    }

    outcome.error = static_cast<int> (parsed.getProperty ("errorCode", 0));
    outcome.message = parsed.getProperty ("message", {}).toString();

    // The "message" property comes first and "error" is the fallback: {"error":"invalid_grant"}
    // gives the message "invalid_grant".
    if (outcome.message.isEmpty())
        outcome.message = parsed.getProperty ("error", {}).toString();

    // When the body's own code counts as success, the HTTP status stands in for it, and the token
    // checks below judge that status.
    if (isSuccess (outcome.error))
        outcome.error = outcome.status;

    // A refused access token costs only that token, while an error that ends the sign-in drops the
    // refresh token too. The order matters for an error that fits both: it takes the milder
    // branch.
    if (refusesAccessToken (outcome.error))
    {
        forgetRefusedAccessToken();
    }
    else if (endsSignIn (outcome.error))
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

void ApiClient::setOutcome (int status, int error)
{
    outcome.status = status < 0 ? 0 : status;
    outcome.error = error;
}

//==============================================================================
void ApiClient::addLoginStateListener (IVQAPILoginStateListener* listener)
{
    listeners->list.add (listener);
}

void ApiClient::removeLoginStateListener (IVQAPILoginStateListener* listener)
{
    listeners->list.remove (listener);
}

// The callback runs later from the message loop, never inside this call, so posting is possible
// while a token lock is held.
void ApiClient::post (std::function<void (IVQAPILoginStateListener&)> callback)
{
    // The message keeps the listener list alive; it is dropped when there is no message loop
    // or the application has begun to quit.
    juce::MessageManager::callAsync ([hub = listeners, callback = std::move (callback)] {
        hub->list.call (callback);
    });
}

// Listeners are called at once only when the caller allows it, this is the message thread and it
// holds no token lock; otherwise the call is posted. A listener run under the lock could re-enter
// the client in the middle of a token change.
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
bool ApiClient::isPlatformAddress (const juce::URL& address) const
{
    const auto addresses = getBaseAddresses();
    // Scheme and host are compared in lower case, as neither is case-sensitive in a URL.
    const auto scheme = address.getScheme().toLowerCase();
    const auto host = address.getDomain().toLowerCase();
    const auto port = effectivePort (address);

    // The same scheme, host and port as one of the four base addresses (https in production).
    for (const auto* base : { &addresses.api, &addresses.testApi, &addresses.accounts, &addresses.testAccounts })
        if (scheme == base->getScheme().toLowerCase() && host == base->getDomain().toLowerCase() && port == effectivePort (*base))
            return true;

    // Or any https host under the production API host.
    const auto apiHost = addresses.api.getDomain().toLowerCase();
    // The added dot demands a whole label: for an API host h, x.h matches and xh does not. With an
    // empty API host the suffix would be a bare dot, hence the check before it.
    return scheme == "https" && apiHost.isNotEmpty() && host.endsWith ("." + apiHost);
}
} // namespace zq::VQAPI
