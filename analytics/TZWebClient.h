#pragma once

#include "AnalyticsConfig.h"
#include "AnalyticsCredentials.h"

#include <future>
#include <memory>

class TZAnalytics;

/** Where the two analytics services collect events (settings; the paths are "/batch" and "/mp/collect"). */
struct AnalyticsEndpoints
{
    juce::URL amplitudeBatchUrl; ///< the Amplitude HTTP API batch endpoint
    juce::URL ga4CollectUrl; ///< the GA4 Measurement Protocol collection endpoint
};

/**
    Sends one JSON payload to the analytics service of a tracker's kind as one POST, without
    following redirects, and tells whether the service took it (a 2xx status).

    A post either runs on the calling thread or on a detached thread of its own that works only
    on copies. At most maxAsyncPosts such threads run at once (a post beyond that fails at
    once); waitForAsyncPosts lets the owner wait a bounded time for them, and cancelAsyncPosts
    ends those still running (their deliveries read false: not confirmed).
    Request addresses and bodies carry the service keys: they are never logged.
*/
class TZWebClient
{
public:
    /** The outcome of a post: true once the service answered with a 2xx status. */
    using Delivery = std::shared_future<bool>;

    static constexpr int defaultConnectionTimeoutMs = 5000;
    static constexpr int maxAsyncPosts = 8;

    /** How long the owner waits for running posts at shutdown. */
    static constexpr int shutdownWaitMs = 2000;

    /** How long the end of a session waits for its posts (and the start posts) to be answered. */
    static constexpr int endOfSessionWaitMs = 3000;

    TZWebClient (AnalyticsEndpoints endpoints,
                 AnalyticsCredentials credentials,
                 TZAnalytics* owner,
                 int connectionTimeoutMs = defaultConnectionTimeoutMs,
                 int debugDelayMs = 0);

    /** Cancels the posts still running on their threads and waits up to shutdownWaitMs for them to end. */
    ~TZWebClient();

    /** Posts the payload for the tracker's configuration, on this thread or a new detached one. */
    Delivery post (const AnalyticsConfig& config, const juce::var& payload, bool synchronous);

    /** Sends the request on the calling thread; true when the service answered with a 2xx status. */
    [[nodiscard]] bool httpRequest (const AnalyticsConfig& config, const juce::var& payload) const;

    /** The endpoint of a kind; an empty URL for kinds other than 0 to 3. */
    [[nodiscard]] juce::URL getEndpoint (TrackerKind kind) const;

    /** Waits until no asynchronous post runs or the time is up; true when none runs. */
    bool waitForAsyncPosts (int timeoutMs) const;

    /** Ends every asynchronous post running now, as soon as its connection can be closed. */
    void cancelAsyncPosts();

    /** The number of asynchronous posts still running. */
    [[nodiscard]] int getRunningAsyncPosts() const;

    /** The service keys the trackers and the poster use. */
    [[nodiscard]] const AnalyticsCredentials& getCredentials() const noexcept { return credentials; }

    const int connectionTimeoutMs;
    const int debugDelayMs;
    TZAnalytics* const owner;

private:
    struct Request
    {
        juce::URL url;
        juce::String headers;
        juce::String command;
        bool valid = false;
    };

    struct AsyncPosts;
    struct AsyncPost;

    [[nodiscard]] Request makeRequest (const AnalyticsConfig& config, const juce::var& payload) const;
    static bool send (const Request& request, int timeoutMs, int delayMs, AsyncPosts* posts = nullptr, AsyncPost* post = nullptr);

    const AnalyticsEndpoints endpoints;
    const AnalyticsCredentials credentials;
    std::shared_ptr<AsyncPosts> asyncPosts;

    JUCE_DECLARE_NON_COPYABLE (TZWebClient)
};
