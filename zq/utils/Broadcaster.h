#pragma once

#include "BroadcasterBase.h"
#include "Listener.h"
#include "Notification.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <thread>
#include <utility>

namespace zq::Utils
{
/**
    Tells any number of listeners that something happened, by a value of the hint enum and an
    optional payload. Owners of a broadcaster derive from it.

    Any thread may attach, detach and notify. Listeners are held weakly (see Listener); a delivery
    that outlives the call (a posted message or a thread of its own) is dropped when the
    broadcaster or the listener is gone by the time it runs.
*/
template <typename Hint>
class Broadcaster : public BroadcasterBase
{
public:
    /** A broadcaster whose notifyWithPriority sends with the given priority. */
    explicit Broadcaster (ENotificationPriority priorityToUse = Immediate) noexcept
        :
        defaultPriority (priorityToUse)
    {
    }

    virtual ~Broadcaster() = default;

    /** Attaches a listener (once: attaching it again changes nothing; null is ignored). */
    void addListener (Listener<Hint>* listener)
    {
        if (listener != nullptr)
            state->attach (listener->getLink());
    }

    /** Detaches a listener on both sides: it leaves this list, and this broadcaster leaves its set. */
    void removeListener (Listener<Hint>* listener)
    {
        if (listener == nullptr)
            return;

        const auto& link = listener->getLink();
        state->detach (link.get());
        link->removeBroadcaster (state.get());
    }

    /** The same as removeListener. */
    void detachListener (Listener<Hint>* listener) { removeListener (listener); }

    /** True while the listener is attached. */
    [[nodiscard]] bool hasListener (const Listener<Hint>* listener) const
    {
        return listener != nullptr && state->contains (listener->getLink().get());
    }

    /** Sends the hint and payload with this broadcaster's priority. */
    void notifyWithPriority (Hint hint, std::any payload = {})
    {
        notifyListeners ({ this, hint, std::move (payload) }, defaultPriority);
    }

    /** The priority notifyWithPriority sends with. */
    [[nodiscard]] ENotificationPriority getNotificationPriority() const noexcept { return defaultPriority; }

protected:
    /**
        Delivers a notification to every attached listener, in attach order. A listener detached
        before its turn (by an earlier callback or another thread) is skipped; one attached during
        the call is not reached by it.

        | priority     | caller on the message thread       | other thread, any-thread listener | other thread, message-thread listener |
        | Immediate    | called at once                     | called at once on the caller      | posted message                        |
        | Synchronous  | called at once                     | called at once on the caller      | called on the message thread, caller waits |
        | Asynchronous | any-thread: new thread; else post  | new thread                        | posted message                        |

        Any other priority reaches nobody. A thread that holds the message-manager lock counts as
        the message thread for synchronous deliveries, so it is never blocked waiting for a
        message thread that is waiting for it. Failing to start a thread raises std::system_error.
    */
    virtual void notifyListeners (const Notification<Hint>& notification, ENotificationPriority priorityToUse)
    {
        if (suspendCount.load() > 0)
            return;

        if (priorityToUse != Immediate && priorityToUse != Synchronous && priorityToUse != Asynchronous)
            return;

        const auto links = state->getSnapshot();

        if (links.empty())
            return;

        const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

        for (const auto& link : links)
        {
            if (link == nullptr || ! state->contains (link.get()))
                continue;

            const auto anyThread = link->getDeliveryMode() == 0;

            switch (priorityToUse)
            {
                case Immediate:
                    if (onMessageThread || anyThread)
                        callNow (*link, notification);
                    else
                        postToMessageThread (link, notification);
                    break;

                case Synchronous:
                    if (onMessageThread || anyThread || holdsMessageManagerLock())
                        callNow (*link, notification);
                    else
                        callOnMessageThreadAndWait (link, notification);
                    break;

                case Asynchronous:
                    if (anyThread)
                        startThread (link, notification);
                    else
                        postToMessageThread (link, notification);
                    break;
            }
        }
    }

private:
    /** Ends a call into a listener however the callback leaves. */
    struct ScopedCall
    {
        explicit ScopedCall (ListenerLink& l) noexcept :
            link (l)
        {}
        ~ScopedCall() { link.endCall(); }
        ListenerLink& link;
    };

    /** What a delivery that outlives the call carries: both shared states and a copy of the notification. */
    struct Package
    {
        std::shared_ptr<BroadcasterState> broadcaster;
        std::shared_ptr<ListenerLink> listener;
        Notification<Hint> notification;
    };

    static bool holdsMessageManagerLock()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->currentThreadHasLockedMessageManager();
    }

    static void call (ListenerLink& link, const Notification<Hint>& notification)
    {
        const ScopedCall scope (link);
        static_cast<Listener<Hint>*> (link.getListener())->handleNotification (notification);
    }

    void callNow (ListenerLink& link, const Notification<Hint>& notification) const
    {
        if (state->beginCallIfAttached (link))
            call (link, notification);
    }

    static void deliverPackage (const Package& package)
    {
        // One liveness test each, just before the call; the listener's gate keeps it alive
        // until the call returns.
        if (! package.broadcaster->isAlive() || ! package.listener->beginCall())
            return;

        call (*package.listener, package.notification);
    }

    void postToMessageThread (const std::shared_ptr<ListenerLink>& link, const Notification<Hint>& notification) const
    {
        auto package = std::make_shared<Package> (Package { state, link, notification });

        // When the framework cannot post (no message manager, or quitting), the package is
        // released undelivered.
        juce::MessageManager::callAsync ([package] { deliverPackage (*package); });
    }

    void startThread (const std::shared_ptr<ListenerLink>& link, const Notification<Hint>& notification) const
    {
        std::thread ([package = Package { state, link, notification }] { deliverPackage (package); }).detach();
    }

    void callOnMessageThreadAndWait (const std::shared_ptr<ListenerLink>& link, const Notification<Hint>& notification) const
    {
        struct Call
        {
            Package package;
            juce::WaitableEvent done { true };
        };

        auto pending = std::make_shared<Call>();
        pending->package = Package { state, link, notification };

        const auto posted = juce::MessageManager::callAsync ([pending] {
            // Checked again here, on the message thread: the listener may have been detached or
            // destroyed while the message waited.
            const auto& package = pending->package;

            if (package.broadcaster->isAlive() && package.broadcaster->beginCallIfAttached (*package.listener))
                call (*package.listener, package.notification);

            pending->done.signal();
        });

        if (! posted)
            return;

        // Waits until the listener has run; gives up when the message loop stops, since a quitting
        // loop never runs the message (which then finds everything it needs in its own copy).
        while (! pending->done.wait (100))
        {
            auto* mm = juce::MessageManager::getInstanceWithoutCreating();

            if (mm == nullptr || mm->hasStopMessageBeenSent())
                return;
        }
    }

    const ENotificationPriority defaultPriority;
};
} // namespace zq::Utils
