#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace zq::Utils
{
class ListenerLink;

/**
    The shared side of one broadcaster: its listener list, the lock that guards it, and whether the
    broadcaster still exists. It is made with the broadcaster and outlives it for as long as a
    pending delivery or an attached listener still refers to it, so neither side ever reaches a
    freed object of the other.

    Lock order: a broadcaster's mutex may be held while a listener link's mutex is taken, never the
    other way round; no listener callback runs while either is held.
*/
class BroadcasterState : public std::enable_shared_from_this<BroadcasterState>
{
public:
    BroadcasterState() = default;

    /** Appends the listener unless it is already there; false when either side is going away. */
    bool attach (const std::shared_ptr<ListenerLink>& link);

    /** Removes the listener from the list; true when it was there. The link's side is not touched. */
    bool detach (const ListenerLink* link);

    /** True while the listener is in the list. */
    [[nodiscard]] bool contains (const ListenerLink* link) const;

    /** Starts a call to the listener when it is still in the list and not going away. */
    [[nodiscard]] bool beginCallIfAttached (ListenerLink& link) const;

    /** A copy of the list, in attach order. */
    [[nodiscard]] std::vector<std::shared_ptr<ListenerLink>> getSnapshot() const;

    /** The number of attached listeners. */
    [[nodiscard]] std::size_t getNumListeners() const;

    /** True until the broadcaster has started to go away. */
    [[nodiscard]] bool isAlive() const;

    /** Marks the broadcaster as gone and hands back the listeners that were attached. */
    [[nodiscard]] std::vector<std::shared_ptr<ListenerLink>> close();

private:
    [[nodiscard]] std::vector<std::shared_ptr<ListenerLink>>::const_iterator find (const ListenerLink* link) const;

    mutable std::mutex mutex;
    bool alive = true;
    std::vector<std::shared_ptr<ListenerLink>> listeners;

    BroadcasterState (const BroadcasterState&) = delete;
    BroadcasterState& operator= (const BroadcasterState&) = delete;
};
} // namespace zq::Utils
