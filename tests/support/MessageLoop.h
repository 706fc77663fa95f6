#pragma once

#include <functional>

namespace dorvane::test
{
/** Runs the message loop until the condition holds; false when it did not within the time. */
[[nodiscard]] bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 30000);

/** Runs the message loop for a while, so that posted messages and queued input are handled. */
void dispatchFor (int milliseconds);

/** Runs the message loop until everything posted before this call has been delivered. */
void deliverPostedMessages();
} // namespace dorvane::test
