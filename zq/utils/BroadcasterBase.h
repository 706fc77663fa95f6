#pragma once

#include "BroadcasterState.h"

#include <atomic>
#include <memory>

namespace zq::Utils
{
/**
    What every broadcaster holds whatever its hint type: the suspend counter and the shared state
    with the listener list (made with the broadcaster, so deliveries that outlive a call can tell
    whether it still exists).

    Thread rules: any thread may attach, detach and notify; the list is locked only for copies,
    presence checks and changes, never during a listener's callback.
*/
class BroadcasterBase
{
public:
    /** How a notification reaches the listeners (see Broadcaster::notifyListeners). */
    enum ENotificationPriority : int
    {
        Immediate = 0, ///< at once where allowed; message-thread listeners called from another thread get a posted message
        Synchronous = 1, ///< message-thread listeners run on the message thread while the caller waits
        Asynchronous = 2 ///< never on the caller's stack: a posted message or a new thread per listener
    };

    /** The number of listeners attached now. */
    [[nodiscard]] std::size_t getNumListeners() const { return state->getNumListeners(); }

    /** The shared state of this broadcaster (its list and its liveness). */
    [[nodiscard]] const std::shared_ptr<BroadcasterState>& getState() const noexcept { return state; }

protected:
    BroadcasterBase() = default;

    /** Detaches every listener on both sides and marks the broadcaster as gone. */
    ~BroadcasterBase();

    /** While above 0, notifications deliver nothing (and nothing is kept for later). */
    std::atomic<int> suspendCount { 0 };

    const std::shared_ptr<BroadcasterState> state = std::make_shared<BroadcasterState>();

private:
    BroadcasterBase (const BroadcasterBase&) = delete;
    BroadcasterBase& operator= (const BroadcasterBase&) = delete;
};
} // namespace zq::Utils
