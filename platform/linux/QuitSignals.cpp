#include <platform/QuitSignals.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform
{
namespace
{
constexpr int handledSignals[] { SIGTERM, SIGHUP };

// The pipe's write end, for the signal handler; -1 while no object exists.
std::atomic<int> signalPipe { -1 };

struct sigaction previousActions[std::size (handledSignals)];

extern "C" void forwardQuitSignal (int signalNumber)
{
    const auto savedErrno = errno;
    const auto fd = signalPipe.load();

    if (fd >= 0)
    {
        const auto byte = static_cast<unsigned char> (signalNumber);
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> onQuitRequest) :
    quitRequest (std::make_shared<std::function<void()>> (std::move (onQuitRequest)))
{
    int fds[2];

    if (signalPipe.load() >= 0 || ::pipe2 (fds, O_CLOEXEC) != 0)
        return;

    readEnd = fds[0];
    writeEnd = fds[1];

    // A full pipe drops the signal rather than blocking the handler; enough are queued by then.
    ::fcntl (writeEnd, F_SETFL, ::fcntl (writeEnd, F_GETFL) | O_NONBLOCK);
    signalPipe = writeEnd;

    watcher = std::thread ([this] { watch(); });

    struct sigaction action
    {};
    action.sa_handler = forwardQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);

    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &action, &previousActions[i]);

    active = true;
}

QuitSignals::~QuitSignals()
{
    if (active)
        for (size_t i = 0; i < std::size (handledSignals); ++i)
            ::sigaction (handledSignals[i], &previousActions[i], nullptr);

    // Nothing queued runs any more; then a zero byte stops the watcher.
    *quitRequest = nullptr;

    if (writeEnd >= 0)
    {
        signalPipe = -1;
        const unsigned char stop = 0;

        while (::write (writeEnd, &stop, 1) < 0 && errno == EINTR)
        {
        }
    }

    if (watcher.joinable())
        watcher.join();

    if (readEnd >= 0)
        ::close (readEnd);

    if (writeEnd >= 0)
        ::close (writeEnd);
}

void QuitSignals::watch()
{
    for (;;)
    {
        unsigned char signalNumber = 0;
        const auto got = ::read (readEnd, &signalNumber, 1);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0 || signalNumber == 0)
            return;

        // The request is cleared on the message thread, where it also runs: no lock is needed.
        juce::MessageManager::callAsync ([request = quitRequest] {
            if (*request)
                (*request)();
        });
    }
}
} // namespace platform
