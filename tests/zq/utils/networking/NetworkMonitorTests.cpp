#include <zq/utils/networking/NetworkMonitor.h>

#include <tests/support/MessageLoop.h>

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace
{
/** A probe that answers from a script and lets the test know how far the worker has come. */
class ScriptedProbe
{
public:
    explicit ScriptedProbe (std::vector<bool> answersToGive) :
        answers (std::move (answersToGive))
    {}

    bool next()
    {
        std::scoped_lock scope (mutex);
        const auto answer = answers[std::min (calls, answers.size() - 1)];
        ++calls;
        called.notify_all();
        return answer;
    }

    void waitForCalls (std::size_t count)
    {
        std::unique_lock scope (mutex);
        called.wait (scope, [&] { return calls >= count; });
    }

private:
    std::mutex mutex;
    std::condition_variable called;
    std::vector<bool> answers;
    std::size_t calls = 0;
};

} // namespace

TEST (NetworkMonitor, ReportsTheFirstStateAndThenOnlyChangesOnTheMessageThread)
{
    ScriptedProbe probe ({ true, true, false, false, true, true });

    std::vector<bool> reports;
    auto reportedOnMessageThread = true;

    zq::Utils::NetworkMonitor monitor ([&probe] { return probe.next(); });
    monitor.onStatusChanged = [&] (bool online) {
        reportedOnMessageThread = reportedOnMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        reports.push_back (online);
    };

    // An interval of 0 probes again at once: six passes without waiting for any clock.
    monitor.start (0);
    probe.waitForCalls (6);

    // Every report of the passes before the sixth probe was posted before this marker.
    dorvane::test::deliverPostedMessages();
    monitor.stop();

    EXPECT_EQ (reports, (std::vector<bool> { true, false, true }));
    EXPECT_TRUE (reportedOnMessageThread);
    EXPECT_TRUE (monitor.isOnline());
}

TEST (NetworkMonitor, CheckNowWakesTheWorkerAndStopEndsIt)
{
    ScriptedProbe probe ({ false, true });

    std::vector<bool> reports;
    zq::Utils::NetworkMonitor monitor ([&probe] { return probe.next(); });
    monitor.onStatusChanged = [&] (bool online) { reports.push_back (online); };

    // A long interval: only checkNow brings the second pass.
    monitor.start (3600);
    probe.waitForCalls (1);
    monitor.checkNow();
    probe.waitForCalls (2);

    // The first pass posted its report before the second probe began.
    dorvane::test::deliverPostedMessages();
    monitor.stop();

    ASSERT_FALSE (reports.empty());
    EXPECT_FALSE (reports[0]);
    EXPECT_LE (reports.size(), 2u);
}

TEST (NetworkMonitor, NoReportRunsAfterStop)
{
    ScriptedProbe probe ({ true });

    auto reportCount = 0;
    zq::Utils::NetworkMonitor monitor ([&probe] { return probe.next(); });
    monitor.onStatusChanged = [&] (bool) { ++reportCount; };

    monitor.start (3600);
    probe.waitForCalls (1);
    monitor.stop();
    dorvane::test::deliverPostedMessages();

    EXPECT_EQ (reportCount, 0) << "the first report was posted but stop() came before it ran";
}
