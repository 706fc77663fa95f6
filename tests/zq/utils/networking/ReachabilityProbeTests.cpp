/*
 * Drives ReachabilityProbe against local servers and uses their request logs, not just the
 * returned answer, to tell whether a probe was made. A 2xx status means reachable. The answer,
 * good or bad, is kept for fifteen seconds unless a forced call, a new address or a clock that
 * runs backwards calls for a new probe. The caching tests pass in a manual clock, so time moves
 * only by their own steps, and callers that arrive during a probe share its single request.
 */
#include <standins/StandInServer.h>
#include <standins/StandInServices.h>
#include <tests/support/HostileHttpServer.h>
#include <zq/utils/networking/ReachabilityProbe.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using dorvane::test::StandInServer;
using Reply = StandInServer::Reply;
using zq::Utils::ReachabilityProbe;

/** A clock that moves only when the test says so. */
struct ManualClock
{
    // Starts well above zero, so a step back of 60000 still leaves a positive time. It is atomic
    // because the probe may read it from several threads.
    std::atomic<std::int64_t> now { 1000000 };

    // The returned function points at this object, so the clock must outlive the probe. The tests
    // declare it first for that reason.
    ReachabilityProbe::Clock function()
    {
        return [this] { return now.load(); };
    }
};

juce::URL probeAddress (const StandInServer& server)
{
    return juce::URL (juce::String (server.getBaseUrl()) + "/");
}
} // namespace

struct ProbeAnswerCase
{
    // The expected status code is read from this reply as well, so a case needs no separate field
    // for it.
    Reply reply;
    bool expected;
    // Also becomes the suffix of the generated test name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
};

// GoogleTest finds this overload by its name and prints the case with it; otherwise a failure
// would show the raw bytes of the struct.
void PrintTo (const ProbeAnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReachabilityProbeAnswers : public testing::TestWithParam<ProbeAnswerCase>
{
};

TEST_P (ReachabilityProbeAnswers, OnlyA2xxStatusCountsAsReachable)
{
    StandInServer server;
    server.on ("HEAD", "/", GetParam().reply);
    // The redirect's destination would answer 200. If the probe followed it, the result would turn
    // true and a second request would appear in the log.
    server.on ("HEAD", "/elsewhere", Reply::empty (200));

    ReachabilityProbe probe (probeAddress (server));

    EXPECT_EQ (probe.isAvailable (false), GetParam().expected) << GetParam().name;
    EXPECT_EQ (probe.getLastStatusCode(), GetParam().reply.status);

    // One HEAD request, with no body read and no redirect followed.
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "HEAD");
    EXPECT_EQ (requests[0].path, "/");
}

INSTANTIATE_TEST_SUITE_P (Statuses,
                          ReachabilityProbeAnswers,
                          testing::Values (ProbeAnswerCase { Reply::empty (200), true, "Ok" },
                                           ProbeAnswerCase { Reply::empty (204), true, "NoContent" },
                                           ProbeAnswerCase { Reply::empty (299), true, "Last2xx" },
                                           ProbeAnswerCase { Reply::redirect (301, "/elsewhere"), false, "RedirectNotFollowed" },
                                           ProbeAnswerCase { Reply::empty (404), false, "NotFound" },
                                           ProbeAnswerCase { Reply::empty (503), false, "Unavailable" }),
                          [] (const testing::TestParamInfo<ProbeAnswerCase>& paramInfo) { return std::string (paramInfo.param.name); });

TEST (ReachabilityProbe, AHeadAnswerThatAnnouncesABodyEndsWithItsHead)
{
    // A server that announces a body for HEAD and then stays silent with the connection open:
    // the answer is complete with its head, and the framework's transfer ends without an error.
    using dorvane::test::HostileHttpServer;
    HostileHttpServer server;
    // The announced megabyte never arrives and the connection stays open, so a client that waited
    // for the body would hang until its timeout.
    server.on ("/", "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\nContent-Type: text/html\r\n\r\n", HostileHttpServer::AfterAnswer::stayOpen);
    server.on ("/gone", "HTTP/1.1 404 Not Found\r\nContent-Length: 5000\r\n\r\n", HostileHttpServer::AfterAnswer::stayOpen);

    struct Case
    {
        const char* path;
        bool expected;
        int status;
    };

    for (const auto& c : { Case { "/", true, 200 }, Case { "/gone", false, 404 } })
    {
        SCOPED_TRACE (c.path);
        const auto address = juce::URL (juce::String (server.getBaseUrl() + c.path));
        ReachabilityProbe probe (address);

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ (probe.isAvailable (true), c.expected);
        // The time is printed for the reader and not asserted, so a slow machine cannot fail the
        // test.
        const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ (probe.getLastStatusCode(), c.status);
        std::printf ("probe of %s: %.1f ms\n", c.path, elapsed);

        // Repeats the request on the framework's own stream, to pin the behaviour the probe relies
        // on: after the head of a HEAD answer the stream is exhausted and not in error.
        juce::WebInputStream stream (address, false);
        stream.withCustomRequestCommand ("HEAD").withConnectionTimeout (ReachabilityProbe::connectionTimeoutMs).withNumRedirectsToFollow (0);
        ASSERT_TRUE (stream.connect (nullptr));
        EXPECT_EQ (stream.getStatusCode(), c.status);
        EXPECT_TRUE (stream.isExhausted());
        EXPECT_FALSE (stream.isError());
    }

    // Covers the requests of the probe and of the plain stream; rfind with position 0 matches only
    // at the start of the line.
    for (const auto& line : server.getRequestLines())
        EXPECT_EQ (line.rfind ("HEAD ", 0), 0u) << line;
}

TEST (ReachabilityProbe, NoServerMeansUnreachableWithStatusZero)
{
    juce::URL address;

    {
        // The server is gone at the end of this block, which leaves an address that was valid but
        // has nothing listening on it.
        StandInServer server;
        address = probeAddress (server);
    }

    ReachabilityProbe probe (address);
    EXPECT_FALSE (probe.isAvailable (false));
    EXPECT_EQ (probe.getLastStatusCode(), 0);
}

TEST (ReachabilityProbe, KeepsItsAnswerForFifteenSecondsOfTheMonotonicClockUnlessForced)
{
    StandInServer server;
    dorvane::test::addReachabilityProbe (server);

    ManualClock clock;
    ReachabilityProbe probe (probeAddress (server), clock.function());

    struct Step
    {
        std::int64_t advanceMs;
        bool force;
        std::size_t requestsAfter;
        const char* description;
    };

    // The steps build on each other. Counted from the first probe, the clock stands at 0, 5000,
    // 14999 and 15000 ms, where the second probe falls; the forced one comes at 16000 and is
    // reused at once. The last step goes back to -44000, where the kept answer would otherwise
    // look fresh for a minute and more.
    const Step steps[] {
        { 0, false, 1, "the first call always probes" },
        { 5000, false, 1, "5 s later the answer is reused" },
        { 9999, false, 1, "14.999 s after the probe it still is" },
        { 1, false, 2, "15 s after the probe a new one is made" },
        { 1000, true, 3, "a forced call probes at once" },
        { 0, false, 3, "right after a forced probe the answer is reused" },
        { -60000, false, 4, "a clock that seems to go back is not trusted" },
    };

    for (const auto& step : steps)
    {
        clock.now += step.advanceMs;
        EXPECT_TRUE (probe.isAvailable (step.force)) << step.description;
        // The server always says yes, so only the number of requests tells a new answer from a
        // kept one.
        EXPECT_EQ (server.getRequests().size(), step.requestsAfter) << step.description;
    }
}

TEST (ReachabilityProbe, AnOfflineAnswerIsKeptToo)
{
    StandInServer server;
    server.on ("HEAD", "/", Reply::empty (503));

    ManualClock clock;
    ReachabilityProbe probe (probeAddress (server), clock.function());

    EXPECT_FALSE (probe.isAvailable (false));

    // The server recovers while the offline answer is still fresh, so the false below can only be
    // the kept one.
    server.on ("HEAD", "/", Reply::empty (200));
    clock.now += 5000;
    EXPECT_FALSE (probe.isAvailable (false)) << "the cached status answers";
    EXPECT_EQ (server.getRequests().size(), 1u);

    EXPECT_TRUE (probe.isAvailable (true));
    EXPECT_EQ (server.getRequests().size(), 2u);
}

TEST (ReachabilityProbe, CallersDuringAProbeWaitForItAndTakeItsAnswer)
{
    StandInServer server;
    // The delay holds the first probe open long enough for the other threads to arrive during it.
    // A thread that starts late still finds a fresh answer, because the manual clock stands still.
    server.on ("HEAD", "/", Reply::empty (200).delayedBy (300));

    ManualClock clock;
    ReachabilityProbe probe (probeAddress (server), clock.function());

    std::atomic<int> reachable { 0 };
    std::vector<std::thread> callers;

    for (int i = 0; i < 6; ++i)
        callers.emplace_back ([&] { reachable += probe.isAvailable (false) ? 1 : 0; });

    for (auto& caller : callers)
        caller.join();

    // The answers are counted in an atomic and checked only after the threads have been joined.
    EXPECT_EQ (reachable.load(), 6);
    EXPECT_EQ (server.getRequests().size(), 1u) << "one probe at a time, and the others take its answer";
}

TEST (ReachabilityProbe, ANewAddressIsProbedOnTheNextCall)
{
    StandInServer first, second;
    dorvane::test::addReachabilityProbe (first);
    second.on ("HEAD", "/", Reply::empty (404));

    ManualClock clock;
    ReachabilityProbe probe (probeAddress (first), clock.function());

    EXPECT_TRUE (probe.isAvailable (false));

    // The clock has not moved, so the answer for the first address would still be fresh; the new
    // address alone must make it void.
    probe.setAddress (probeAddress (second));
    EXPECT_FALSE (probe.isAvailable (false));
    EXPECT_EQ (first.getRequests().size(), 1u);
    EXPECT_EQ (second.getRequests().size(), 1u);
}
