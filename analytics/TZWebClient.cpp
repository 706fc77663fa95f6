#include "TZWebClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct TZWebClient::AsyncPosts
{
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
};

TZWebClient::TZWebClient (AnalyticsEndpoints endpointsToUse,
                          AnalyticsCredentials credentialsToUse,
                          TZAnalytics* ownerHub,
                          int connectionTimeout,
                          int debugDelay)
    : connectionTimeoutMs (connectionTimeout),
      debugDelayMs (debugDelay),
      owner (ownerHub),
      endpoints (std::move (endpointsToUse)),
      credentials (std::move (credentialsToUse)),
      asyncPosts (std::make_shared<AsyncPosts>())
{
}

TZWebClient::~TZWebClient()
{
    waitForAsyncPosts (shutdownWaitMs);
}

juce::URL TZWebClient::getEndpoint (TrackerKind kind) const
{
    if (isAmplitudeKind (kind))
        return endpoints.amplitudeBatchUrl;

    if (isGa4Kind (kind))
        return endpoints.ga4CollectUrl;

    return {};
}

TZWebClient::Request TZWebClient::makeRequest (const AnalyticsConfig& config, const juce::var& payload) const
{
    Request request;
    const auto kind = static_cast<TrackerKind> (config.trackerKind);
    const auto productCode = config.productId.toString();

    if (! isAmplitudeKind (kind) && ! isGa4Kind (kind))
        return request;

    request.url = getEndpoint (kind);

    // GA4 takes its measurement id and secret in the query string, escaped by the framework;
    // Amplitude has no URL parameters, so its body is only the payload.
    if (isGa4Kind (kind))
        request.url = request.url.withParameter ("measurement_id", getTrackerKey (credentials, kind, productCode))
                          .withParameter ("api_secret", getGa4ApiSecret (credentials, kind, productCode));

    request.headers = "Content-Type: application/json\r\nAccept: */*";
    request.command = "POST";

    if (! payload.isVoid())
    {
        const auto json = juce::JSON::toString (payload, false, 15);
        request.url = request.url.withPOSTData (juce::MemoryBlock (json.toRawUTF8(), json.getNumBytesAsUTF8()));
    }

    request.valid = ! request.url.isEmpty();
    return request;
}

bool TZWebClient::send (const Request& request, int timeoutMs, int delayMs)
{
    if (delayMs != 0)
        juce::Thread::sleep (delayMs);

    if (! request.valid)
        return false;

    int statusCode = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withExtraHeaders (request.headers)
                             .withConnectionTimeoutMs (timeoutMs)
                             .withStatusCode (&statusCode)
                             .withNumRedirectsToFollow (0)
                             .withHttpRequestCmd (request.command);

    // The answer's body is never read: the stream goes as soon as the status has arrived.
    const auto stream = request.url.createInputStream (options);
    return stream != nullptr && statusCode >= 200 && statusCode <= 299;
}

bool TZWebClient::httpRequest (const AnalyticsConfig& config, const juce::var& payload) const
{
    return send (makeRequest (config, payload), connectionTimeoutMs, debugDelayMs);
}

TZWebClient::Delivery TZWebClient::post (const AnalyticsConfig& config, const juce::var& payload, bool synchronous)
{
    if (synchronous)
    {
        std::promise<bool> done;
        done.set_value (httpRequest (config, payload));
        return done.get_future().share();
    }

    {
        const std::lock_guard<std::mutex> lock (asyncPosts->mutex);

        if (asyncPosts->running >= maxAsyncPosts)
        {
            std::promise<bool> refused;
            refused.set_value (false);
            return refused.get_future().share();
        }

        ++asyncPosts->running;
    }

    // The thread owns copies of everything it uses (the request is built here, on the calling
    // thread), so it needs nothing of the hub once this call has returned.
    auto outcome = std::make_shared<std::promise<bool>>();
    auto delivery = outcome->get_future().share();

    std::thread ([request = makeRequest (config, payload),
                  timeoutMs = connectionTimeoutMs,
                  delayMs = debugDelayMs,
                  state = asyncPosts,
                  outcome]
                 {
                     outcome->set_value (send (request, timeoutMs, delayMs));

                     const std::lock_guard<std::mutex> lock (state->mutex);
                     --state->running;
                     state->finished.notify_all();
                 })
        .detach();

    return delivery;
}

bool TZWebClient::waitForAsyncPosts (int timeoutMs) const
{
    std::unique_lock<std::mutex> lock (asyncPosts->mutex);
    return asyncPosts->finished.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [this] { return asyncPosts->running == 0; });
}

int TZWebClient::getRunningAsyncPosts() const
{
    const std::lock_guard<std::mutex> lock (asyncPosts->mutex);
    return asyncPosts->running;
}
