/*
 * Keeps the listener's half of each attachment and the gate that its calls pass through. A call is
 * bracketed by beginCall and endCall on the same thread; close() shuts the gate, leaves the
 * broadcasters and then sleeps until endCall has taken out the other threads' entries. One mutex
 * guards the gate flag, the callers and the broadcaster list.
 */
#include "ListenerLink.h"

#include "BroadcasterState.h"

#include <algorithm>
#include <utility>

namespace zq::Utils
{
ListenerLink::ListenerLink (void* listenerToUse, int deliveryModeToUse) noexcept
    :
    listener (listenerToUse),
    deliveryMode (deliveryModeToUse)
{
}

bool ListenerLink::beginCall()
{
    const std::lock_guard lock (mutex);

    if (! open)
        return false;

    // One entry per running call, not per thread: a listener re-entered on one thread has that id
    // here twice, and each endCall takes out one.
    callers.push_back (std::this_thread::get_id());
    return true;
}

void ListenerLink::endCall()
{
    {
        const std::lock_guard lock (mutex);
        const auto it = std::find (callers.begin(), callers.end(), std::this_thread::get_id());

        if (it != callers.end())
            callers.erase (it);
    }

    callEnded.notify_all();
}

bool ListenerLink::isOpen() const
{
    const std::lock_guard lock (mutex);
    return open;
}

bool ListenerLink::addBroadcaster (const std::shared_ptr<BroadcasterState>& broadcaster)
{
    const std::lock_guard lock (mutex);

    if (! open)
        return false;

    const auto known = std::any_of (broadcasters.begin(), broadcasters.end(), [&broadcaster] (const auto& entry) {
        // An expired entry locks to null, so it never matches a live broadcaster.
        return entry.lock() == broadcaster;
    });

    if (! known)
        broadcasters.push_back (broadcaster);

    return true;
}

void ListenerLink::removeBroadcaster (const BroadcasterState* broadcaster)
{
    const std::lock_guard lock (mutex);

    // Entries of broadcasters that no longer exist go as well.
    broadcasters.erase (std::remove_if (broadcasters.begin(), broadcasters.end(), [broadcaster] (const auto& entry) {
                            const auto target = entry.lock();
                            return target == nullptr || target.get() == broadcaster;
                        }),
                        broadcasters.end());
}

std::size_t ListenerLink::getNumBroadcasters() const
{
    const std::lock_guard lock (mutex);
    return static_cast<std::size_t> (std::count_if (broadcasters.begin(), broadcasters.end(), [] (const auto& entry) {
        return ! entry.expired();
    }));
}

bool ListenerLink::isAttachedTo (const BroadcasterState* broadcaster) const
{
    const std::lock_guard lock (mutex);
    return std::any_of (broadcasters.begin(), broadcasters.end(), [broadcaster] (const auto& entry) {
        return entry.lock().get() == broadcaster;
    });
}

void ListenerLink::close()
{
    std::vector<std::weak_ptr<BroadcasterState>> attached;

    {
        const std::lock_guard lock (mutex);
        open = false;
        // Moved out under the lock and walked after it: detach takes the broadcaster's mutex, and
        // beginCallIfAttached takes the two in the opposite order, so holding this one could
        // deadlock.
        attached = std::exchange (broadcasters, {});
    }

    for (const auto& entry : attached)
        if (const auto broadcaster = entry.lock())
            broadcaster->detach (this);

    std::unique_lock lock (mutex);
    const auto self = std::this_thread::get_id();

    // With calls from threads A and B running and close() called on A, the wait ends once B's
    // entry is gone; waiting for A's own would never end.
    callEnded.wait (lock, [this, self] {
        return std::all_of (callers.begin(), callers.end(), [self] (const auto& id) { return id == self; });
    });
}
} // namespace zq::Utils
