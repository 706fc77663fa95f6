#include "BroadcasterState.h"

#include "ListenerLink.h"

#include <algorithm>
#include <utility>

namespace zq::Utils
{
bool BroadcasterState::attach (const std::shared_ptr<ListenerLink>& link)
{
    if (link == nullptr)
        return false;

    {
        const std::lock_guard lock (mutex);

        if (! alive || ! link->isOpen())
            return false;

        if (find (link.get()) == listeners.end())
            listeners.push_back (link);
    }

    // Taken after the list's lock is released: the link's lock is never held while a
    // broadcaster's is taken. A link that closed in between is swept out again by its close().
    if (! link->addBroadcaster (shared_from_this()))
    {
        detach (link.get());
        return false;
    }

    return true;
}

bool BroadcasterState::detach (const ListenerLink* link)
{
    const std::lock_guard lock (mutex);
    const auto it = find (link);

    if (it == listeners.end())
        return false;

    listeners.erase (it);
    return true;
}

bool BroadcasterState::contains (const ListenerLink* link) const
{
    const std::lock_guard lock (mutex);
    return find (link) != listeners.end();
}

bool BroadcasterState::beginCallIfAttached (ListenerLink& link) const
{
    // The presence check and the start of the call are one step under the list's lock, so a
    // listener that has been removed (or has started to die) is never called afterwards.
    const std::lock_guard lock (mutex);
    return find (&link) != listeners.end() && link.beginCall();
}

std::vector<std::shared_ptr<ListenerLink>> BroadcasterState::getSnapshot() const
{
    const std::lock_guard lock (mutex);
    return listeners;
}

std::size_t BroadcasterState::getNumListeners() const
{
    const std::lock_guard lock (mutex);
    return listeners.size();
}

bool BroadcasterState::isAlive() const
{
    const std::lock_guard lock (mutex);
    return alive;
}

std::vector<std::shared_ptr<ListenerLink>> BroadcasterState::close()
{
    const std::lock_guard lock (mutex);
    alive = false;
    return std::exchange (listeners, {});
}

std::vector<std::shared_ptr<ListenerLink>>::const_iterator BroadcasterState::find (const ListenerLink* link) const
{
    return std::find_if (listeners.begin(), listeners.end(), [link] (const auto& entry) { return entry.get() == link; });
}
} // namespace zq::Utils
