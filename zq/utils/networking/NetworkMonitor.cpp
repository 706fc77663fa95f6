/*
 * Runs the probe on a worker thread and posts its results to the message thread. The worker
 * probes, reports and then sleeps until the interval is over or stop() or checkNow() wakes it. The
 * mutex guards the two request flags and the interval, while reportsWanted is shared with the
 * posted reports so that stop() can silence those still queued.
 */
#include "NetworkMonitor.h"

#include "Networking.h"

#include <juce_events/juce_events.h>

#include <chrono>

namespace zq::Utils
{
NetworkMonitor::NetworkMonitor (Probe probeToUse) :
    probe (probeToUse != nullptr ? std::move (probeToUse) : Probe ([] { return Networking::isInternetAvailable (true); }))
{
}

NetworkMonitor::~NetworkMonitor()
{
    stop();
}

void NetworkMonitor::start (int newIntervalSeconds)
{
    // A running worker keeps its interval; another one takes effect only after stop().
    if (worker.joinable())
        return;

    {
        const std::scoped_lock scope (mutex);
        stopRequested = false;
        checkNowRequested = false;
        intervalSeconds = newIntervalSeconds;
    }

    reportsWanted->store (true);
    worker = std::thread ([this] { workerMain(); });
}

void NetworkMonitor::stop()
{
    reportsWanted->store (false);

    {
        const std::scoped_lock scope (mutex);
        stopRequested = true;
    }

    wakeCondition.notify_all();

    if (worker.joinable())
        worker.join();
}

void NetworkMonitor::checkNow()
{
    {
        const std::scoped_lock scope (mutex);
        checkNowRequested = true;
    }

    wakeCondition.notify_all();
}

void NetworkMonitor::workerMain()
{
    for (auto firstPass = true;; firstPass = false)
    {
        const auto online = probe();
        const auto changed = online != lastKnownOnline.exchange (online);

        // The first pass reports even without a change: lastKnownOnline starts as false, so an
        // offline first probe would otherwise go unreported.
        if ((firstPass || changed) && onStatusChanged != nullptr)
        {
            // The report carries its own copies; it is dropped when the message loop has ended.
            juce::MessageManager::callAsync ([callback = onStatusChanged, wanted = reportsWanted, online] {
                if (wanted->load())
                    callback (online);
            });
        }

        std::unique_lock scope (mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::max (0, intervalSeconds));
        // The flags are tested before sleeping, so a checkNow() made during the probe leads
        // straight to another one.
        wakeCondition.wait_until (scope, deadline, [this] { return stopRequested || checkNowRequested; });

        if (stopRequested)
            return;

        checkNowRequested = false;
    }
}
} // namespace zq::Utils
