#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zq::Utils
{
class BroadcasterState;

/**
    The shared side of one listener: the listener itself (untyped), its delivery mode, the
    broadcasters it is attached to, and a gate that counts the calls running into it.

    A listener that goes away closes its gate: no call starts any more, and the closing thread waits
    for the calls that other threads are making into it, so a call never runs into a freed object.
    Calls that the closing thread itself is making (a listener destroyed from inside its own
    callback) are not waited for.
*/
class ListenerLink
{
public:
    /** Links the given listener, delivered in mode 0 (any thread) or 1 (message thread only). */
    ListenerLink (void* listenerToUse, int deliveryModeToUse) noexcept;

    /** The listener (a Listener<Hint> of the broadcaster's hint type). */
    [[nodiscard]] void* getListener() const noexcept { return listener; }

    /** 0: may be called on any thread; 1: must be called on the message thread. */
    [[nodiscard]] int getDeliveryMode() const noexcept { return deliveryMode; }

    /** Starts a call on this thread; false when the listener is going or gone. */
    [[nodiscard]] bool beginCall();

    /** Ends a call that beginCall started on this thread. */
    void endCall();

    /** True until the listener has started to go away. */
    [[nodiscard]] bool isOpen() const;

    /** Records a broadcaster the listener is attached to; false when the listener is going away. */
    bool addBroadcaster (const std::shared_ptr<BroadcasterState>& broadcaster);

    /** Forgets a broadcaster (nothing when it was not recorded). */
    void removeBroadcaster (const BroadcasterState* broadcaster);

    /** The number of broadcasters the listener is attached to. */
    [[nodiscard]] std::size_t getNumBroadcasters() const;

    /** True when the listener is attached to the broadcaster. */
    [[nodiscard]] bool isAttachedTo (const BroadcasterState* broadcaster) const;

    /**
        The listener's end: closes the gate, detaches the listener from every broadcaster, then
        waits until no other thread is in a call into it. Calling it again does nothing more.
    */
    void close();

private:
    void* const listener;
    const int deliveryMode;

    mutable std::mutex mutex;
    std::condition_variable callEnded;
    bool open = true;
    std::vector<std::thread::id> callers;
    std::vector<std::weak_ptr<BroadcasterState>> broadcasters;

    ListenerLink (const ListenerLink&) = delete;
    ListenerLink& operator= (const ListenerLink&) = delete;
};
} // namespace zq::Utils
