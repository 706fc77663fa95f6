#include <platform/QuitSignals.h>

#include <tests/support/MessageLoop.h>

#include <gtest/gtest.h>

#include <csignal>

namespace
{
TEST (QuitSignals, EachSignalBecomesOneQuitRequestOnTheMessageThread)
{
    int requests = 0;
    bool allOnTheMessageThread = true;

    platform::QuitSignals signals ([&] {
        ++requests;
        allOnTheMessageThread = allOnTheMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    });

    ASSERT_TRUE (signals.isActive());

    for (const auto signalNumber : { SIGTERM, SIGHUP, SIGTERM })
    {
        ASSERT_EQ (::raise (signalNumber), 0);

        // Each signal is handled before the next is sent: a signal still pending would merge.
        const auto expected = requests + 1;
        ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return requests == expected; }, 10000));
    }

    dorvane::test::dispatchFor (100);
    EXPECT_EQ (requests, 3);
    EXPECT_TRUE (allOnTheMessageThread);
}

TEST (QuitSignals, OnceGoneNothingRunsAndTheEarlierActionsAreBack)
{
    struct sigaction ignore
    {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);

    struct sigaction before
    {};
    ASSERT_EQ (::sigaction (SIGHUP, &ignore, &before), 0);

    int requests = 0;

    {
        platform::QuitSignals signals ([&] { ++requests; });
        ASSERT_TRUE (signals.isActive());

        platform::QuitSignals second ([&] { ++requests; });
        EXPECT_FALSE (second.isActive()) << "one object at a time";

        // Sent, but the object goes before the message thread gets to it.
        ASSERT_EQ (::raise (SIGHUP), 0);
    }

    dorvane::test::dispatchFor (200);
    EXPECT_EQ (requests, 0);

    struct sigaction now
    {};
    ASSERT_EQ (::sigaction (SIGHUP, &before, &now), 0);
    EXPECT_EQ (now.sa_handler, SIG_IGN);

    ASSERT_EQ (::sigaction (SIGTERM, nullptr, &now), 0);
    EXPECT_EQ (now.sa_handler, SIG_DFL);
}
} // namespace
