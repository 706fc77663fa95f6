#include "TZWebClient.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/** One asynchronous post: its stream while it is connected, and whether it was cancelled. */
struct TZWebClient::AsyncPost
{
    juce::WebInputStream* stream = nullptr;
    bool cancelled = false;
};

struct TZWebClient::AsyncPosts
{
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    std::vector<std::shared_ptr<AsyncPost>> live;
};

TZWebClient::TZWebClient (AnalyticsEndpoints endpointsToUse,
                          AnalyticsCredentials credentialsToUse,
                          TZAnalytics* ownerHub,
                          int connectionTimeout,
                          int debugDelay) :
    connectionTimeoutMs (connectionTimeout),
    debugDelayMs (debugDelay),
    owner (ownerHub),
    endpoints (std::move (endpointsToUse)),
    credentials (std::move (credentialsToUse)),
    asyncPosts (std::make_shared<AsyncPosts>())
{
}

TZWebClient::~TZWebClient()
{
    cancelAsyncPosts();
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

bool TZWebClient::send (const Request& request, int timeoutMs, int delayMs, AsyncPosts* posts, AsyncPost* post)
{
    if (delayMs != 0)
        juce::Thread::sleep (delayMs);

    if (! request.valid)
        return false;

    // The parameters travel in the address; the body is the POST data alone.
    juce::WebInputStream stream (request.url, false);
    stream.withExtraHeaders (request.headers);
    stream.withConnectionTimeout (timeoutMs);
    stream.withNumRedirectsToFollow (0);
    stream.withCustomRequestCommand (request.command);

    // A post that can be cancelled shows its stream while it connects; one cancelled before
    // that never connects.
    if (posts != nullptr && post != nullptr)
    {
        const std::lock_guard<std::mutex> lock (posts->mutex);

        if (post->cancelled)
            return false;

        post->stream = &stream;
    }

    // The answer's body is never read: the stream goes as soon as the status has arrived.
    const auto connected = stream.connect (nullptr);
    const auto statusCode = stream.getStatusCode();
    auto cancelled = false;

    if (posts != nullptr && post != nullptr)
    {
        const std::lock_guard<std::mutex> lock (posts->mutex);
        post->stream = nullptr;
        cancelled = post->cancelled;
    }

    return connected && ! cancelled && ! stream.isError() && statusCode >= 200 && statusCode <= 299;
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

    auto post = std::make_shared<AsyncPost>();

    {
        const std::lock_guard<std::mutex> lock (asyncPosts->mutex);

        if (asyncPosts->running >= maxAsyncPosts)
        {
            std::promise<bool> refused;
            refused.set_value (false);
            return refused.get_future().share();
        }

        ++asyncPosts->running;
        asyncPosts->live.push_back (post);
    }

    // The thread owns copies of everything it uses (the request is built here, on the calling
    // thread), so it needs nothing of the hub once this call has returned.
    auto outcome = std::make_shared<std::promise<bool>>();
    auto delivery = outcome->get_future().share();

    std::thread ([request = makeRequest (config, payload),
                  timeoutMs = connectionTimeoutMs,
                  delayMs = debugDelayMs,
                  state = asyncPosts,
                  post,
                  outcome] {
        const auto taken = send (request, timeoutMs, delayMs, state.get(), post.get());

        {
            const std::lock_guard<std::mutex> lock (state->mutex);
            auto& live = state->live;
            live.erase (std::remove (live.begin(), live.end(), post), live.end());
        }

        outcome->set_value (taken);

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

void TZWebClient::cancelAsyncPosts()
{
    const std::lock_guard<std::mutex> lock (asyncPosts->mutex);

    for (auto& post : asyncPosts->live)
    {
        post->cancelled = true;

        if (post->stream != nullptr)
            post->stream->cancel();
    }
}

int TZWebClient::getRunningAsyncPosts() const
{
    const std::lock_guard<std::mutex> lock (asyncPosts->mutex);
    return asyncPosts->running;
}
