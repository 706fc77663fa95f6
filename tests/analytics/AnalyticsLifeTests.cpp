#include "AnalyticsTestSupport.h"

#include <analytics/KPXAnalyticsController.h>
#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using dorvane::test::AnalyticsSinks;
using Sink = AnalyticsSinks::Sink;
using Behaviour = AnalyticsSinks::Behaviour;

class AnalyticsLife : public dorvane::test::AnalyticsControllerTest
{
protected:
    juce::var savedEvents() const { return decodeQueueFile()["events"]; }

    // The length is passed along, so the body needs no terminator. Text that is not JSON gives a
    // void value, whose "events" has size 0, so such a body adds no names.
    static juce::var parse (const std::string& body) { return juce::JSON::parse (juce::String::fromUTF8 (body.data(), static_cast<int> (body.size()))); }

    /** The events that reached one collector, each by the member that names it there. */
    std::vector<std::string> receivedEventNames (Sink sink, const char* nameKey) const
    {
        std::vector<std::string> names;

        // Names are joined body by body and keep their order inside each body, so comparing the
        // whole list also checks order and duplicates. A body counts once it has arrived, even if
        // the collector refused it.
        for (const auto& body : services.sinks->getBodies (sink))
        {
            const auto events = parse (body)["events"];

            for (int i = 0; i < events.size(); ++i)
                names.push_back (events[i][nameKey].toString().toStdString());
        }

        return names;
    }

    std::vector<std::string> amplitudeEventTypes() const { return receivedEventNames (Sink::amplitude, "event_type"); }
    std::vector<std::string> ga4EventNames() const { return receivedEventNames (Sink::ga4, "name"); }
};

TEST_F (AnalyticsLife, StartOnlineInstallQuitOfflineStartAgainQuitOnline)
{
    // Lives outside the first run's block because the second run's batch is compared with it after
    // that controller is gone.
    juce::int64 firstSession = 0;

    // First run: "daily_open" goes to both services at once, nothing else until the end.
    {
        auto controller = makeController();
        firstSession = controller->getHub().sessionStartMs;
        controller->startSession();
        controller->startSession(); // a second start does nothing
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        ASSERT_TRUE (controller->getHub().webClient.waitForAsyncPosts (10000));

        EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open" }));
        EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open" }));
        // The start event uses the session's start both as its session id and as its own time.
        const auto open = parse (services.sinks->getBodies (Sink::amplitude)[0])["events"][0];
        EXPECT_EQ (static_cast<juce::int64> (open["session_id"]), firstSession);
        EXPECT_EQ (static_cast<juce::int64> (open["time"]), firstSession);

        // The second argument selects the event key: in these tests 0 gives "installNormal", 1
        // "installEarlyAccess" and 2 "installRollback".
        trackInstallEvent (*controller, 1, "ORVX100", "2.5.0.100");

        // Must come before endSession, where the online state decides whether the batch is sent or
        // saved.
        services.setOnline (false);
        controller->endSession();
        EXPECT_FALSE (controller->isStarted());
    }

    // Still just the two start posts, so the offline end sent nothing.
    EXPECT_EQ (services.sinks->getBodies (Sink::amplitude).size() + services.sinks->getBodies (Sink::ga4).size(), 2u);
    const auto saved = savedEvents();
    // One event, not two: "daily_open" was taken by both services and so is not saved.
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0]["key"].toString(), "installEarlyAccess");
    EXPECT_EQ (saved[0]["value"]["installed_product_id"].toString(), "ORVX100");
    EXPECT_EQ (saved[0]["value"]["installed_version"].toString(), "2.5.0.100");
    EXPECT_EQ (static_cast<juce::int64> (saved[0]["sessionId"]), firstSession);
    // Kept for the second run's checks, since the queue file is gone by then.
    const auto savedTime = static_cast<juce::int64> (saved[0]["timestamp"]);

    // Second run: the saved event rides with the new session and goes out at an online quit,
    // one body per service, after which the queue file is gone.
    services.sinks->clear();
    // Resets the count, so that the wait for 2 below means this run's start posts and not the
    // first run's.
    services.server.clearRequests();
    {
        auto controller = makeController();
        controller->startSession();
        // The last setOnline call was the one with false, yet both start posts are expected: the
        // start does not hold them back for it.
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        trackInstallEvent (*controller, 0, "LUMX100", "1.0");

        services.setOnline (true);
        controller->endSession();
    }

    // The first name comes from the start post. The other two come from the end's batch, with the
    // saved event ahead of the new one.
    EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open", "installEarlyAccess", "installNormal" }));
    EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open", "installEarlyAccess", "installNormal" }));
    // Guards the index 1 used below, which is the end's batch; index 0 is the start post.
    ASSERT_EQ (services.sinks->getBodies (Sink::amplitude).size(), 2u);

    const auto batch = parse (services.sinks->getBodies (Sink::amplitude)[1])["events"];
    // The saved event keeps the session and time of the run that tracked it, not those of the run
    // that sends it.
    EXPECT_EQ (static_cast<juce::int64> (batch[0]["session_id"]), firstSession);
    EXPECT_EQ (static_cast<juce::int64> (batch[0]["time"]), savedTime);
    EXPECT_EQ (batch[1]["event_properties"]["installed_product_id"].toString(), "LUMX100");

    const auto ga4Batch = parse (services.sinks->getBodies (Sink::ga4)[1])["events"];
    // Saved times are in milliseconds and GA4 gets microseconds, so 1700000000123 becomes
    // 1700000000123000.
    EXPECT_EQ (static_cast<juce::int64> (ga4Batch[0]["timestamp_micros"]), savedTime * 1000);
    EXPECT_EQ (ga4Batch[0]["params"]["installed_version"].toString(), "2.5.0.100");

    EXPECT_FALSE (queueFile().exists());
}

TEST_F (AnalyticsLife, TwoOfflineRunsKeepTheFirstRunsEventsBeforeTheSecondOnes)
{
    services.setOnline (false);

    // The two runs track the same event, and only the version tells the records apart. The second
    // end has to write the first run's event back along with its own.
    for (const auto* version : { "1.0", "2.0" })
    {
        auto controller = makeController();
        controller->startSession();
        trackInstallEvent (*controller, 2, "QLBO100", version);
        controller->endSession();
    }

    const auto saved = savedEvents();
    // Two records also mean that neither run's "daily_open" was saved.
    ASSERT_EQ (saved.size(), 2);
    EXPECT_EQ (saved[0]["key"].toString(), "installRollback");
    EXPECT_EQ (saved[0]["value"]["installed_version"].toString(), "1.0");
    EXPECT_EQ (saved[1]["value"]["installed_version"].toString(), "2.0");
}

TEST_F (AnalyticsLife, ABatchThatIsNotTakenWaitsInTheQueueFileForTheNextRun)
{
    {
        auto controller = makeController();
        controller->startSession();
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));

        // The start posts have had their answers, so the refusal scripted below is the batch's.
        ASSERT_TRUE (controller->getHub().webClient.waitForAsyncPosts (10000));
        trackInstallEvent (*controller, 0, "ORVX100", "7.0");

        // The Amplitude batch is refused; GA4 takes its own.
        services.sinks->scriptNext (Sink::amplitude, Behaviour::refuse);
        controller->endSession();
    }

    // GA4 took the whole batch, so the event stays in the file on Amplitude's account alone.
    EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open", "installNormal" }));
    const auto saved = savedEvents();
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0]["key"].toString(), "installNormal");

    // The four members a reader of the original format knows come first, unchanged; the
    // services that took the event follow as a fifth member.
    const auto members = saved[0].getDynamicObject()->getProperties();
    // The members are read by position below, because a lookup by name would not notice a changed
    // order.
    ASSERT_EQ (members.size(), 5);
    EXPECT_EQ (members.getName (0).toString(), "key");
    EXPECT_EQ (members.getName (1).toString(), "value");
    EXPECT_EQ (members.getName (2).toString(), "timestamp");
    EXPECT_EQ (members.getName (3).toString(), "sessionId");
    EXPECT_EQ (members.getName (4).toString(), "takenBy");
    // The list holds service numbers: 3 is GA4, which took the event here. Amplitude appears as 1
    // in the test with the late refusal.
    EXPECT_EQ (juce::JSON::toString (saved[0]["takenBy"], true), "[3]");

    // The next run sends it only to the service that refused it.
    services.sinks->clear();
    {
        auto controller = makeController();
        controller->startSession();
        // Only the event from the file is pending; this run's "daily_open" is posted directly and
        // not counted here.
        ASSERT_EQ (controller->getPendingEvents().size(), 1u);
        // Tracker 0 is Amplitude's and tracker 1 is GA4's. The saved takenBy list keeps the event
        // out of GA4's batch.
        EXPECT_EQ (controller->getHub().trackers[0]->batch.size(), 1u);
        EXPECT_TRUE (controller->getHub().trackers[1]->batch.empty());
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        controller->endSession();
    }

    EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open", "installNormal" }));
    EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open" }));
    EXPECT_FALSE (queueFile().exists());
}

TEST_F (AnalyticsLife, AStartEventThatWasNotTakenIsKeptAndSentLater)
{
    // Scripted before the controller exists, because startSession posts straight away.
    services.sinks->scriptNext (Sink::amplitude, Behaviour::refuse);
    services.sinks->scriptNext (Sink::ga4, Behaviour::refuse);
    juce::int64 session = 0;

    {
        auto controller = makeController();
        session = controller->getHub().sessionStartMs;
        controller->startSession();
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));

        // Going offline stops the end from sending the refused event again, so it has to reach the
        // queue file.
        services.setOnline (false);
        controller->endSession();
    }

    const auto saved = savedEvents();
    // An event refused by two services is still saved as one record.
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0]["key"].toString(), "daily_open");
    EXPECT_EQ (static_cast<juce::int64> (saved[0]["sessionId"]), session);

    // Refused by one service only: only that one gets it again at the end.
    services.sinks->clear();
    services.setOnline (true);
    services.sinks->scriptNext (Sink::ga4, Behaviour::refuse);
    {
        auto controller = makeController();
        controller->startSession();
        // The request count was not cleared: 2 from the first run plus this run's 2 start posts
        // make 4.
        ASSERT_TRUE (services.server.waitForRequestCount (4, 10000));

        // The refusal has come before the end, so the end's batch carries the event.
        ASSERT_TRUE (controller->getHub().webClient.waitForAsyncPosts (10000));
        controller->endSession();
    }

    // Amplitude gets this run's event at the start and the saved one at the end. GA4 gets a third,
    // because its refused start event joins the saved one in the end's batch.
    EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open", "daily_open" }));
    EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open", "daily_open", "daily_open" }));
    EXPECT_FALSE (queueFile().exists());
}

TEST_F (AnalyticsLife, AStartPostStillUnansweredAtTheEndIsNeitherPostedAgainNorSaved)
{
    // The Amplitude collector takes the start post but answers long after the end's wait.
    connectionTimeoutMs = 30000;
    services.sinks->stallMilliseconds = 60000;

    // Both rounds share one fixture, so the bodies, the request count and the queue file are reset
    // at the top of each. The stall is scripted again too, as it covers one request only.
    for (const auto online : { true, false })
    {
        SCOPED_TRACE (online ? "online" : "offline");
        services.sinks->clear();
        services.server.clearRequests();
        queueFile().deleteFile();
        services.sinks->scriptNext (Sink::amplitude, Behaviour::stall);

        auto controller = makeController();
        controller->startSession();
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        trackInstallEvent (*controller, 0, "ORVX100", "7.0");

        services.setOnline (online);
        // The limit of 10 seconds is far below the 30 second timeout and the 60 second stall, so
        // it holds only if the end gives up on the open post. The unsigned subtraction stays right
        // when the counter wraps.
        const auto started = juce::Time::getMillisecondCounter();
        controller->endSession();
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 10000u);

        const auto received = amplitudeEventTypes();
        // The post arrived but has no answer, so its outcome is unknown. Sending it again could
        // make the collector count it twice.
        EXPECT_EQ (std::count (received.begin(), received.end(), "daily_open"), 1);

        if (online)
        {
            EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open", "installNormal" }));
            EXPECT_FALSE (queueFile().exists());
        }
        else
        {
            // Offline, the tracked event is saved, but the unanswered "daily_open" is left out
            // here as well.
            const auto saved = savedEvents();
            ASSERT_EQ (saved.size(), 1);
            EXPECT_EQ (saved[0]["key"].toString(), "installNormal");
        }
    }
}

TEST_F (AnalyticsLife, AStartPostAnsweredDuringTheEndsWaitCountsAsTaken)
{
    // Still unanswered when the session ends, answered within the end's wait.
    connectionTimeoutMs = 30000;
    // Long enough for the post to be open when endSession begins, and short enough for the answer
    // to come within its wait.
    services.sinks->stallMilliseconds = 1500;
    services.sinks->scriptNext (Sink::amplitude, Behaviour::stall);

    {
        auto controller = makeController();
        controller->startSession();
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        // No waitForAsyncPosts before this call: it would settle the post and leave the end
        // nothing to wait for.
        controller->endSession();
    }

    EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open" }));
    EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open" }));
    EXPECT_FALSE (queueFile().exists());
}

TEST_F (AnalyticsLife, AStartPostRefusedDuringTheEndsWaitIsSavedForThatServiceOnly)
{
    connectionTimeoutMs = 30000;
    services.sinks->stallMilliseconds = 1000;
    // refuseLate holds the refusal back for stallMilliseconds, so it arrives while endSession is
    // waiting.
    services.sinks->scriptNext (Sink::ga4, Behaviour::refuseLate);

    {
        auto controller = makeController();
        controller->startSession();
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        controller->endSession();
    }

    // The program is online, yet the event is expected in the file: a refusal this late leaves it
    // to the next run. Amplitude's acceptance is recorded with it.
    const auto saved = savedEvents();
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0]["key"].toString(), "daily_open");
    EXPECT_EQ (juce::JSON::toString (saved[0]["takenBy"], true), "[1]");

    services.sinks->clear();
    services.server.clearRequests();
    {
        auto controller = makeController();
        controller->startSession();
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        ASSERT_TRUE (controller->getHub().webClient.waitForAsyncPosts (10000));
        controller->endSession();
    }

    // Amplitude gets only the new run's event, while GA4 gets that one and then the saved one.
    EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open" }));
    EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open", "daily_open" }));
    EXPECT_FALSE (queueFile().exists());
}

TEST_F (AnalyticsLife, WithBothCollectorsHangingTheEndIsShortAndKeepsWhatWasNotConfirmed)
{
    // Each post would wait half a minute for its answer.
    connectionTimeoutMs = 30000;
    // Taken before the controller is made, so the 20 second limit after the block covers its
    // deletion too. Waiting out even one 30 second timeout would exceed it.
    const auto started = juce::Time::getMillisecondCounter();

    {
        auto controller = makeController();
        controller->startSession();
        ASSERT_TRUE (services.server.waitForRequestCount (2, 10000));
        // The start posts must be settled before the collectors begin to drop requests, so that
        // only the end's batch is left unanswered.
        ASSERT_TRUE (controller->getHub().webClient.waitForAsyncPosts (10000));
        trackInstallEvent (*controller, 0, "ORVX100", "7.0");

        services.sinks->setBehaviour (Sink::amplitude, Behaviour::drop);
        services.sinks->setBehaviour (Sink::ga4, Behaviour::drop);
        const auto ending = juce::Time::getMillisecondCounter();
        controller->endSession();

        // Both services were posted at once, and the end did not wait for either for long.
        EXPECT_LT (juce::Time::getMillisecondCounter() - ending, 10000u);
        // A dropped request still has its body recorded, so these lists show that both batches
        // were posted, not that they were taken.
        EXPECT_EQ (amplitudeEventTypes(), (std::vector<std::string> { "daily_open", "installNormal" }));
        EXPECT_EQ (ga4EventNames(), (std::vector<std::string> { "daily_open", "installNormal" }));
    }

    // The controller's deletion does not wait for the cancelled posts either.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);

    const auto saved = savedEvents();
    // A batch without an answer is saved, unlike a start post still open at the end. "daily_open"
    // is absent because both services had confirmed it.
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0]["key"].toString(), "installNormal");
    // The member is left out altogether when no service has confirmed the event, so the next run
    // owes it to both.
    EXPECT_FALSE (saved[0].hasProperty ("takenBy"));
}
} // namespace
