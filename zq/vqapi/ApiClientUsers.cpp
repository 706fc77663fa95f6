/*
 * Runs the blocking requests for user records and the pictures they point to. The name, id and
 * record lookups build headers, read a body and pass it to readErrorResponse, then judge success
 * by the shared outcome member, which each new request overwrites. RequestProfilePicture chains
 * the rest: it looks up the record, takes the picture's address from it and lets
 * RequestImageResource fetch and decode the image. Two of the methods try again once when the
 * platform refuses the access token.
 */
#include "ApiClient.h"

namespace zq::VQAPI
{
namespace
{
constexpr auto jsonContentType = "application/json";

bool isWebAddress (const juce::URL& address)
{
    const auto scheme = address.getScheme().toLowerCase();
    return (scheme == "https" || scheme == "http") && address.getDomain().isNotEmpty();
}
} // namespace

void ApiClient::RequestUserProfileInfo()
{
    const auto headers = buildRequestHeaders (true, false, { {}, {}, jsonContentType });

    if (headers.isEmpty())
        return;

    const auto body = readEntireStreamAsString (getMeUrl(), headers, "GET", false, 2 * requestTimeoutMs);
    // The body is handed on unparsed and without a look at outcome, so a listener must be ready
    // for text that is no profile. The lambda owns a copy, since it may run after this method has
    // returned.
    post ([profile = body.toStdString()] (IVQAPILoginStateListener& l) { l.OnUserProfileInfo (profile); });
}

std::string ApiClient::RequestUserName()
{
    // This must come before the address is built below, which asks GetUserId for the id. Without a
    // token the id already stored is used.
    if (const auto token = GetIdToken(); ! token.empty())
        SetUserId (getSubjectFromIdToken (token));

    const auto headers = buildRequestHeaders (false, false, { {}, {}, jsonContentType });
    const auto body = readEntireStreamAsString (getUserUrl (toJuce (GetUserId (false))), headers, "GET", false, requestTimeoutMs);
    const auto record = readErrorResponse (body);

    // After a failure the name is empty and still goes to SetUserName, so a name from an earlier
    // call is not returned or stored as if it were current.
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

    // The headers are built anew on each turn, which is how the second attempt picks up a new
    // token. An outcome other than a refusal, success or failure, ends the loop after the first
    // turn.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto headers = buildRequestHeaders (true, true, { {}, {}, jsonContentType });
        const auto body = headers.isEmpty() ? juce::String()
                                            : readEntireStreamAsString (getUserUrl (toJuce (userIdOrName)), headers, "GET", false, requestTimeoutMs);
        record = readErrorResponse (body);

        // The error reader has dropped a refused token, so the second attempt refreshes it.
        if (! isAuthorizationRefused (outcome.error))
            break;
    }

    return record;
}

juce::Image ApiClient::RequestProfilePicture (const std::string& id)
{
    if (id.empty())
        return {};

    const auto record = RequestUserInfo (id);
    // A record that is void or no object gives the default here, so a failed lookup ends as an
    // empty address, which RequestImageResource turns down.
    const auto picture = record.getProperty ("picture", {});
    const auto address = picture.isObject() ? picture.getProperty ("url", {}).toString() : juce::String();

    return RequestImageResource (juce::URL (address));
}

juce::Image ApiClient::RequestImageResource (const juce::URL& address)
{
    // The address comes from a user record: only web addresses are fetched, never a local file.
    if (! isWebAddress (address))
    {
        // No request is made on this path, so the outcome is set by hand; otherwise the caller
        // would read the result of an earlier request.
        outcome.status = 0;
        outcome.error = 1;
        return {};
    }

    std::unique_ptr<juce::InputStream> stream;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // The access token goes only to the platform's own addresses; a picture hosted elsewhere
        // is fetched without it.
        const auto withAuthorization = isPlatformAddress (address);
        const auto headers = buildRequestHeaders (withAuthorization, true, { {}, {}, jsonContentType });

        if (headers.isEmpty())
            break;

        // Cleared first so that a connection that never gets an answer does not leave the status
        // of an earlier request behind.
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

        // A second turn makes sense only when a token was sent and refused; without one the same
        // request would just be repeated.
        if (! withAuthorization || ! isUnauthorizedStatus (outcome.status))
            break;

        // Dropping the token makes the next turn's headers use another one. If the second turn is
        // refused too, the loop ends with the refusal's status in outcome.error instead of the
        // plain 1.
        forgetRefusedAccessToken();
        outcome.error = outcome.status;
    }

    if (stream == nullptr)
        return {};

    juce::MemoryBlock data;
    stream->readIntoMemoryBlock (data);
    // The format is recognised from the bytes, and data in no known image format gives a null
    // image.
    return juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
}
} // namespace zq::VQAPI
