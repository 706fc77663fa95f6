#pragma once

#include "ListenerLink.h"
#include "Notification.h"

#include <memory>

namespace zq::Utils
{
/**
    A listener of broadcasters of one hint type. It is held weakly: when it goes it leaves every
    broadcaster it was attached to, and deliveries still on their way to it are dropped.

    A plain Listener may be called on any thread (delivery mode 0); UIListener is called on the
    message thread only (mode 1).

    Its destructor waits for calls that other threads are making into it. Those calls run in the
    derived class, whose members are already gone by the time this base destructor runs, so a
    listener that other threads call and that has state of its own calls stopListening() first in
    its own destructor.
*/
template <typename Hint>
class Listener
{
public:
    Listener() :
        Listener (0)
    {}

    /** Leaves every broadcaster and waits for calls running on other threads. */
    virtual ~Listener() { stopListening(); }

    /** Called for each notification that reaches this listener. */
    virtual void handleNotification (const Notification<Hint>& notification) = 0;

    /** 0: may be called on any thread; 1: message thread only. */
    [[nodiscard]] int getDeliveryMode() const noexcept { return link->getDeliveryMode(); }

    /** The number of broadcasters this listener is attached to. */
    [[nodiscard]] std::size_t getNumBroadcasters() const { return link->getNumBroadcasters(); }

    /** The shared side of this listener, through which broadcasters reach it. */
    [[nodiscard]] const std::shared_ptr<ListenerLink>& getLink() const noexcept { return link; }

protected:
    /** A listener delivered in the given mode (0 any thread, 1 message thread). */
    explicit Listener (int deliveryMode) :
        link (std::make_shared<ListenerLink> (static_cast<void*> (this), deliveryMode))
    {
    }

    /**
        Leaves every broadcaster, refuses further calls and waits until no other thread is in a
        call into this listener. Safe to call more than once.
    */
    void stopListening() { link->close(); }

private:
    const std::shared_ptr<ListenerLink> link;

    Listener (const Listener&) = delete;
    Listener& operator= (const Listener&) = delete;
};
} // namespace zq::Utils
