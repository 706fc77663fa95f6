#pragma once

#include <string>

namespace zq::VQAPI
{
/** What a request asks of the header builder (ApiClient::buildRequestHeaders); all empty by default. */
struct RequestHeaderOptions
{
    /** The "x-client-id" value; the client's own id when empty. */
    std::string clientId;

    /** The "x-client-version" value; the client's own version when empty. */
    std::string clientVersion;

    /** Adds a "Content-Type" line with this value when not empty. */
    std::string contentType;
};
} // namespace zq::VQAPI
