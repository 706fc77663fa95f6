/*
 * Plays the alert sound once with a display and once without; with no expectations set, a test
 * passes when the call simply returns.
 */
#include <platform/AlertSound.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
TEST (AlertSound, RingsWithADisplay)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";

    platform::playAlertSound();
}

TEST (AlertSound, DoesNothingWithoutADisplay)
{
    dorvane::test::TemporaryEnvironment environment;
    environment.unset ("DISPLAY");

    platform::playAlertSound();
}
} // namespace
