#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zq::Utils
{
/**
    Watches the internet connection: a worker thread probes every intervalSeconds and reports
    the state on the message thread, on its first pass and then whenever it changes.

    @code
    NetworkMonitor monitor;
    monitor.onStatusChanged = [this] (bool online) { showOffline (! online); };
    monitor.start (30);
    @endcode

    Threads: start, stop and checkNow may be called from any thread but the worker's own;
    onStatusChanged must be set before start. No report runs after stop has returned on the
    message thread.
*/
class NetworkMonitor
{
public:
    /** Answers whether the internet is there; it runs on the worker thread. */
    using Probe = std::function<bool()>;

    /** A monitor that asks the process-wide reachability check (forced) unless given its own probe. */
    explicit NetworkMonitor (Probe probe = {});

    /** Stops the worker. */
    ~NetworkMonitor();

    /** Called on the message thread with the new state; may be empty. */
    std::function<void (bool online)> onStatusChanged;

    /** Starts the worker (does nothing while it runs); 0 or less probes again at once. */
    void start (int intervalSeconds);

    /** Ends the worker and waits for it. */
    void stop();

    /** Asks the worker for a probe now instead of at the end of its interval. */
    void checkNow();

    /** The state that the last probe found. */
    [[nodiscard]] bool isOnline() const noexcept { return lastKnownOnline.load(); }

private:
    void workerMain();

    Probe probe;
    std::mutex mutex;
    std::condition_variable wakeCondition;
    bool stopRequested = false;
    bool checkNowRequested = false;
    int intervalSeconds = 0;
    std::atomic<bool> lastKnownOnline { false };

    // Shared with the posted reports, which run only while it is set.
    std::shared_ptr<std::atomic<bool>> reportsWanted = std::make_shared<std::atomic<bool>> (false);
    std::thread worker;

    NetworkMonitor (const NetworkMonitor&) = delete;
    NetworkMonitor& operator= (const NetworkMonitor&) = delete;
};
} // namespace zq::Utils
