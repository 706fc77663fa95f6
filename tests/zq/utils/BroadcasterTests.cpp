/*
 * Checks on which thread a Broadcaster calls its listeners, and what happens when listeners or
 * broadcasters change or die around a notification. The test's own thread acts as the message
 * thread: posted calls arrive when it runs the loop through dispatchUntil() or dispatchFor().
 * TestBroadcaster sends, and RecordingListener notes thread, hint and payload, runs an optional
 * callback and then raises its count, so a test that has seen the count can read the record. Tests
 * that need a certain overlap of threads force it with events.
 */
#include <zq/utils/Broadcaster.h>
#include <zq/utils/UIListener.h>

#include <tests/support/MessageLoop.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// TestBroadcaster sends second, because a default Delivery already holds first and could not show
// that the hint arrived.
enum class TestHint
{
    first,
    second
};

using Priority = zq::Utils::BroadcasterBase::ENotificationPriority;

class TestBroadcaster : public zq::Utils::Broadcaster<TestHint>
{
public:
    // Takes an int so that tests can pass priorities outside the enumeration. The payload has to
    // be an int, since RecordingListener extracts exactly that type.
    void send (int priorityToUse, int value = 0)
    {
        notifyListeners ({ this, TestHint::second, value }, static_cast<Priority> (priorityToUse));
    }

    // Nothing here lowers the count again, so the tests use a new broadcaster for each suspended
    // case.
    void suspend() { ++suspendCount; }
};

struct Delivery
{
    std::thread::id thread;
    TestHint hint {};
    int value = 0;
    bool whileSending = false;
};

/** Records every notification it hears; `sending` tells whether the sender had not returned yet. */
template <typename Base>
class RecordingListener : public Base
{
public:
    // Detaches while this class's mutex, records and callback still exist; by the time the base
    // destructor runs they are gone, and a call on another thread could still reach for them.
    // Written with this-> because the name depends on the template parameter.
    ~RecordingListener() override { this->stopListening(); }

    void handleNotification (const zq::Utils::Notification<TestHint>& notification) override
    {
        {
            // The lock ends before onCall runs, since that callback may block, as the gate in a
            // test below does, and getDeliveries() must stay usable meanwhile.
            const std::lock_guard lock (mutex);
            // any_cast throws std::bad_any_cast if the payload is not an int. Without a sending
            // flag, whileSending is false.
            deliveries.push_back ({ std::this_thread::get_id(),
                                    notification.hint,
                                    std::any_cast<int> (notification.payload),
                                    sending != nullptr && sending->load() });
        }

        if (onCall)
            onCall();

        // Raised last: a count of 1 means that the record is stored and onCall has returned.
        count.fetch_add (1);
    }

    // Returns a copy made under the lock, so the caller can read it while further notifications
    // arrive.
    std::vector<Delivery> getDeliveries() const
    {
        const std::lock_guard lock (mutex);
        return deliveries;
    }

    std::atomic<int> count { 0 };
    // Not owned, and null unless a test wants to know whether the sender was still inside send().
    const std::atomic<bool>* sending = nullptr;
    // Read without the mutex, so it has to be set before the first notification is sent.
    std::function<void()> onCall;

private:
    mutable std::mutex mutex;
    std::vector<Delivery> deliveries;
};

using AnyThreadListener = RecordingListener<zq::Utils::Listener<TestHint>>;
using MessageThreadListener = RecordingListener<zq::Utils::UIListener<TestHint>>;

/** Runs the message loop until the condition holds. */
void dispatchUntil (const std::function<bool()>& condition)
{
    // Runs the loop in slices of 5 ms and has no time limit: a condition that never comes true
    // hangs the test. Must be called on the message thread.
    while (! condition())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

enum class Where
{
    caller,
    messageThread,
    newThread
};

// One combination of priority, sending thread and listener kind. Mode 0 stands for
// AnyThreadListener, mode 1 for MessageThreadListener.
struct DeliveryRow
{
    int priority;
    bool fromWorker;
    int mode;
    Where where;
    bool whileSending; // checked only where the order is certain
    bool orderCertain;
};
} // namespace

TEST (Broadcaster, DeliversOnTheThreadThatEachPriorityAndModeCallFor)
{
    // An any-thread listener is called by the sender, except for Asynchronous, which uses a new
    // thread. A message-thread listener is called directly if the sender is on that thread and the
    // priority is not Asynchronous, and otherwise through the message loop. From a worker,
    // Synchronous waits for that call, so it falls inside send(); Immediate does not, so the order
    // is open. Asynchronous from the message thread is certain to arrive later, because the loop
    // runs after send() has returned.
    const DeliveryRow rows[] = {
        { Priority::Immediate, false, 0, Where::caller, true, true },
        { Priority::Immediate, false, 1, Where::caller, true, true },
        { Priority::Immediate, true, 0, Where::caller, true, true },
        { Priority::Immediate, true, 1, Where::messageThread, false, false },
        { Priority::Synchronous, false, 0, Where::caller, true, true },
        { Priority::Synchronous, false, 1, Where::caller, true, true },
        { Priority::Synchronous, true, 0, Where::caller, true, true },
        { Priority::Synchronous, true, 1, Where::messageThread, true, true },
        { Priority::Asynchronous, false, 0, Where::newThread, false, false },
        { Priority::Asynchronous, false, 1, Where::messageThread, false, true },
        { Priority::Asynchronous, true, 0, Where::newThread, false, false },
        { Priority::Asynchronous, true, 1, Where::messageThread, false, false },
    };

    const auto messageThread = std::this_thread::get_id();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << "priority " << row.priority << ", worker " << row.fromWorker << ", mode " << row.mode);

        TestBroadcaster broadcaster;
        std::unique_ptr<zq::Utils::Listener<TestHint>> listener;
        std::atomic<bool> sending { false };
        // The listener is kept as its base type, which has no records, so these two functions
        // remember the concrete object.
        std::function<std::vector<Delivery>()> read;
        std::function<int()> count;

        if (row.mode == 0)
        {
            auto l = std::make_unique<AnyThreadListener>();
            l->sending = &sending;
            read = [p = l.get()] { return p->getDeliveries(); };
            count = [p = l.get()] { return p->count.load(); };
            listener = std::move (l);
        }
        else
        {
            auto l = std::make_unique<MessageThreadListener>();
            l->sending = &sending;
            read = [p = l.get()] { return p->getDeliveries(); };
            count = [p = l.get()] { return p->count.load(); };
            listener = std::move (l);
        }

        broadcaster.addListener (listener.get());

        std::thread::id caller = messageThread;
        // The flag covers the time inside broadcaster.send(), and the listener samples it when it
        // is called.
        auto send = [&] {
            sending = true;
            broadcaster.send (row.priority, 7);
            sending = false;
        };

        if (row.fromWorker)
        {
            std::atomic<bool> workerDone { false };
            std::thread worker ([&] {
                send();
                workerDone = true;
            });
            // Taken before join(), after which the thread object has no id any more.
            caller = worker.get_id();
            // The loop has to run while the worker sends: a Synchronous call waits for the message
            // thread, so going straight to join() would block both threads for good.
            dispatchUntil ([&] { return workerDone.load() && count() == 1; });
            worker.join();
        }
        else
        {
            send();
            dispatchUntil ([&] { return count() == 1; });
        }

        // Leaves time for a second delivery to show up, which the size check would then catch.
        dorvane::test::dispatchFor (20);
        const auto deliveries = read();
        ASSERT_EQ (deliveries.size(), 1u);
        EXPECT_EQ (deliveries[0].hint, TestHint::second);
        EXPECT_EQ (deliveries[0].value, 7);

        switch (row.where)
        {
            case Where::caller: EXPECT_EQ (deliveries[0].thread, caller); break;
            case Where::messageThread: EXPECT_EQ (deliveries[0].thread, messageThread); break;
            case Where::newThread:
                EXPECT_NE (deliveries[0].thread, caller);
                EXPECT_NE (deliveries[0].thread, messageThread);
                break;
        }

        if (row.orderCertain)
        {
            EXPECT_EQ (deliveries[0].whileSending, row.whileSending);
        }
    }
}

TEST (Broadcaster, AsynchronousStartsOneThreadPerAnyThreadListener)
{
    TestBroadcaster broadcaster;
    AnyThreadListener a, b;
    broadcaster.addListener (&a);
    broadcaster.addListener (&b);

    broadcaster.send (Priority::Asynchronous, 1);
    // Both counts have to be seen first, because the records are then read at index 0 without a
    // check.
    dispatchUntil ([&] { return a.count == 1 && b.count == 1; });

    const auto threadA = a.getDeliveries()[0].thread;
    const auto threadB = b.getDeliveries()[0].thread;
    EXPECT_NE (threadA, threadB);
    EXPECT_NE (threadA, std::this_thread::get_id());
    EXPECT_NE (threadB, std::this_thread::get_id());
}

TEST (Broadcaster, AttachingTwiceIsAttachingOnceAndNullIsIgnored)
{
    TestBroadcaster broadcaster;
    MessageThreadListener listener;
    broadcaster.addListener (&listener);
    broadcaster.addListener (&listener);
    broadcaster.addListener (nullptr);

    // Broadcaster and listener both keep track of the connection, and each side has to count it
    // once.
    EXPECT_EQ (broadcaster.getNumListeners(), 1u);
    EXPECT_EQ (listener.getNumBroadcasters(), 1u);

    broadcaster.send (Priority::Immediate);
    EXPECT_EQ (listener.count, 1);
}

TEST (Broadcaster, OutOfRangePrioritiesAndSuspensionDeliverNothingNowOrLater)
{
    // The valid priorities are 0 to 2, so -1 and 3 are the nearest values outside.
    for (const auto priority : { -1, 3, 42 })
    {
        TestBroadcaster broadcaster;
        MessageThreadListener ui;
        AnyThreadListener any;
        broadcaster.addListener (&ui);
        broadcaster.addListener (&any);
        broadcaster.send (priority);
        dorvane::test::dispatchFor (20);
        EXPECT_EQ (ui.count + any.count, 0) << priority;
    }

    for (const auto priority : { 0, 1, 2 })
    {
        TestBroadcaster broadcaster;
        MessageThreadListener ui;
        broadcaster.addListener (&ui);
        broadcaster.suspend();
        broadcaster.send (priority);
        // Running the loop shows that the notification was dropped and not kept back for later.
        dorvane::test::dispatchFor (20);
        EXPECT_EQ (ui.count, 0) << priority;
    }
}

TEST (Broadcaster, ChangesOfTheListDuringANotificationTakeEffectForLaterListeners)
{
    TestBroadcaster broadcaster;
    MessageThreadListener first, second, lateComer;

    // Runs on this thread in the middle of the first send(): second is taken out before its turn,
    // and lateComer joins too late for the round in progress.
    first.onCall = [&] {
        broadcaster.removeListener (&second);
        broadcaster.addListener (&lateComer);
    };

    broadcaster.addListener (&first);
    broadcaster.addListener (&second);
    broadcaster.send (Priority::Immediate);

    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (second.count, 0);
    EXPECT_EQ (lateComer.count, 0);
    EXPECT_EQ (second.getNumBroadcasters(), 0u);

    // The callback runs once more, but now second is already gone and lateComer already attached,
    // so neither call changes the list.
    broadcaster.send (Priority::Synchronous);
    EXPECT_EQ (first.count, 2);
    EXPECT_EQ (lateComer.count, 1);
}

TEST (Broadcaster, PostedNotificationsToAListenerThatDiedAreDropped)
{
    TestBroadcaster broadcaster;
    auto listener = std::make_unique<MessageThreadListener>();
    // Lives outside the listener, whose own count dies with it.
    std::atomic<int> calls { 0 };
    listener->onCall = [&] { ++calls; };
    broadcaster.addListener (listener.get());

    broadcaster.send (Priority::Asynchronous);
    // The call is posted but cannot have run, since the loop has not been run after send().
    listener.reset();
    EXPECT_EQ (broadcaster.getNumListeners(), 0u);

    dorvane::test::dispatchFor (20);
    EXPECT_EQ (calls, 0);
}

TEST (Broadcaster, PostedNotificationsFromABroadcasterThatDiedAreDropped)
{
    MessageThreadListener listener;
    {
        TestBroadcaster broadcaster;
        broadcaster.addListener (&listener);
        // Still waiting in the message queue when the broadcaster dies at the end of this scope.
        broadcaster.send (Priority::Asynchronous);
        EXPECT_EQ (listener.getNumBroadcasters(), 1u);
    }

    EXPECT_EQ (listener.getNumBroadcasters(), 0u);
    dorvane::test::dispatchFor (20);
    EXPECT_EQ (listener.count, 0);
}

TEST (Broadcaster, RemovingAListenerDetachesBothSides)
{
    // The listener outlives the list entry, the broadcaster dies, then the listener: neither
    // reaches the other after it is gone (the sanitizer build watches this).
    auto listener = std::make_unique<AnyThreadListener>();
    auto broadcaster = std::make_unique<TestBroadcaster>();
    broadcaster->addListener (listener.get());
    EXPECT_TRUE (broadcaster->hasListener (listener.get()));

    broadcaster->removeListener (listener.get());
    EXPECT_FALSE (broadcaster->hasListener (listener.get()));
    EXPECT_EQ (listener->getNumBroadcasters(), 0u);

    broadcaster.reset();
    listener.reset();

    // And the other order: the broadcaster's destructor detaches a listener that stays.
    AnyThreadListener survivor;
    {
        TestBroadcaster shortLived;
        shortLived.addListener (&survivor);
    }
    EXPECT_EQ (survivor.getNumBroadcasters(), 0u);
}

TEST (Broadcaster, ListenerDestructionWaitsForACallRunningOnAnotherThread)
{
    TestBroadcaster broadcaster;
    // entered tells that the callback has begun, and release keeps it inside until the test lets
    // go.
    juce::WaitableEvent entered, release;
    std::atomic<bool> callFinished { false };
    std::atomic<bool> finishedWhenStopped { false };

    // Its results go to variables of the test, because they are read after the listener is
    // destroyed.
    class SlowListener : public zq::Utils::Listener<TestHint>
    {
    public:
        SlowListener (juce::WaitableEvent& e, juce::WaitableEvent& r, std::atomic<bool>& f, std::atomic<bool>& s) :
            enteredEvent (e),
            releaseEvent (r),
            finished (f),
            finishedWhenStopped (s)
        {
        }

        ~SlowListener() override
        {
            // Blocks while handleNotification() runs on another thread. The flag is copied
            // straight afterwards, so it would be false if stopListening() returned while the
            // callback was still waiting for its release.
            stopListening();
            finishedWhenStopped = finished.load();
        }

        void handleNotification (const zq::Utils::Notification<TestHint>&) override
        {
            enteredEvent.signal();
            releaseEvent.wait();
            finished = true;
        }

    private:
        juce::WaitableEvent& enteredEvent;
        juce::WaitableEvent& releaseEvent;
        std::atomic<bool>& finished;
        std::atomic<bool>& finishedWhenStopped;
    };

    auto listener = std::make_unique<SlowListener> (entered, release, callFinished, finishedWhenStopped);
    broadcaster.addListener (listener.get());
    // Asynchronous puts the call on a thread of its own, so this thread is free to wait for it.
    broadcaster.send (Priority::Asynchronous);
    entered.wait();

    // The destructor may start before or after the release; in both cases the callback has to be
    // finished when stopListening() returns.
    std::thread destroyer ([&] { listener.reset(); });
    release.signal();
    destroyer.join();

    EXPECT_TRUE (finishedWhenStopped);
}

TEST (Broadcaster, ListenerMayDestroyItselfInsideItsCallback)
{
    class SelfDeletingListener : public zq::Utils::Listener<TestHint>
    {
    public:
        // Needs a listener created with new, and must stay the last thing the callback does, as
        // the object is gone afterwards.
        void handleNotification (const zq::Utils::Notification<TestHint>&) override { delete this; }
    };

    TestBroadcaster broadcaster;
    AnyThreadListener after;
    broadcaster.addListener (new SelfDeletingListener());
    broadcaster.addListener (&after);

    // The first listener dies in the middle of the round: the broadcaster has to go on without
    // touching it and still reach the next one. Its entry disappears too, which leaves 1 listener.
    broadcaster.send (Priority::Immediate);

    EXPECT_EQ (broadcaster.getNumListeners(), 1u);
    EXPECT_EQ (after.count, 1);
}

TEST (Broadcaster, SynchronousFromAWorkerRechecksTheListenerOnTheMessageThread)
{
    TestBroadcaster broadcaster;
    AnyThreadListener gate;
    MessageThreadListener ui;
    juce::WaitableEvent entered, proceed;

    // Holds the worker inside send() between the two listeners.
    gate.onCall = [&] {
        entered.signal();
        proceed.wait();
    };

    // The gate has to be attached first, so that it is called before the turn of ui comes.
    broadcaster.addListener (&gate);
    broadcaster.addListener (&ui);

    std::atomic<bool> workerDone { false };
    std::thread worker ([&] {
        broadcaster.send (Priority::Synchronous);
        workerDone = true;
    });

    // Waiting without running the loop is possible here, because the gate is called on the worker
    // itself.
    entered.wait();
    // Queued before the worker's own message: by the time that one runs, the listener is gone.
    juce::MessageManager::callAsync ([&] { broadcaster.removeListener (&ui); });
    proceed.signal();

    // Runs the removal first and then the worker's message, which finds ui no longer attached and
    // does not call it; the worker can then return from send().
    dispatchUntil ([&] { return workerDone.load(); });
    worker.join();

    EXPECT_EQ (gate.count, 1);
    EXPECT_EQ (ui.count, 0);
}

TEST (Broadcaster, SynchronousFromAWorkerHoldingTheMessageManagerLockCallsOnTheWorker)
{
    TestBroadcaster broadcaster;
    MessageThreadListener ui;
    broadcaster.addListener (&ui);

    std::atomic<bool> workerDone { false };
    std::thread::id workerId;
    std::thread worker ([&] {
        {
            // A thread gets this lock with the help of the message loop, which the test runs in
            // dispatchUntil(). While it is held the message thread stands still, so posting the
            // call and waiting for it would never end; it is made directly on the worker instead.
            const juce::MessageManagerLock lock;
            broadcaster.send (Priority::Synchronous);
        }
        workerDone = true;
    });
    workerId = worker.get_id();

    dispatchUntil ([&] { return workerDone.load(); });
    worker.join();

    ASSERT_EQ (ui.count, 1);
    EXPECT_EQ (ui.getDeliveries()[0].thread, workerId);
}

TEST (Broadcaster, NotifyWithPriorityUsesTheBroadcastersPriority)
{
    struct AsyncBroadcaster : zq::Utils::Broadcaster<TestHint>
    {
        // The priority given to the base constructor is the one notifyWithPriority() uses, as the
        // call itself passes just a hint and a payload.
        AsyncBroadcaster() :
            Broadcaster (Asynchronous)
        {}
    };

    AsyncBroadcaster broadcaster;
    MessageThreadListener listener;
    broadcaster.addListener (&listener);

    broadcaster.notifyWithPriority (TestHint::first, 3);
    // Still 0, as the call is posted and the loop has not run.
    EXPECT_EQ (listener.count, 0);

    dispatchUntil ([&] { return listener.count == 1; });
    EXPECT_EQ (listener.getDeliveries()[0].hint, TestHint::first);
    EXPECT_EQ (listener.getDeliveries()[0].value, 3);
    EXPECT_EQ (broadcaster.getNotificationPriority(), Priority::Asynchronous);
}
