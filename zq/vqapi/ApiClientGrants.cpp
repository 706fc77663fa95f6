#include "ApiClient.h"

#include <zq/utils/JsonText.h>
#include <zq/utils/networking/Networking.h>

namespace zq::VQAPI
{
namespace
{
constexpr auto formContentType = "application/x-www-form-urlencoded";
} // namespace

struct ApiClient::TokenForm
{
    std::vector<std::pair<juce::String, juce::String>> fields;
    RequestHeaderOptions headers;
    const char* label = "";
};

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
                    { "redirect_uri", getRedirectUri() } };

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
        if (refusesRefreshToken (outcome.status, outcome.error))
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
} // namespace zq::VQAPI
