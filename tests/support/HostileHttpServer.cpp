/*
 * Answers HTTP requests on the loopback address with raw bytes set by a test, sent just as they
 * are, however malformed. One thread accepts connections and starts another for each, which reads
 * a request head, looks up the answer by path, sends it and then closes or stays silent. The
 * threads share the scripts and request lines under one mutex, and a stop flag that they poll.
 */
#include "HostileHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>

namespace dorvane::test
{
struct HostileHttpServer::Impl
{
    struct Script
    {
        std::string bytes;
        AfterAnswer after = AfterAnswer::close;
    };

    Impl()
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (listener < 0)
            return;

        int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads which one it was.
        address.sin_port = 0;

        socklen_t size = sizeof (address);

        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::listen (listener, 16) != 0
            || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &size) != 0)
        {
            ::close (listener);
            listener = -1;
            return;
        }

        port = ntohs (address.sin_port);
        // Started last, when the listener and the port are set; if setup failed, there is no
        // thread to join.
        acceptThread = std::thread ([this] { acceptLoop(); });
    }

    ~Impl()
    {
        stopping = true;

        // The accepting thread goes first, so that no connection can be added after the list is
        // taken.
        if (acceptThread.joinable())
            acceptThread.join();

        std::vector<std::thread> toJoin;

        {
            const std::lock_guard lock (mutex);
            toJoin.swap (connections);
        }

        // Joined without the lock, because serve needs the mutex to finish.
        for (auto& t : toJoin)
            t.join();

        if (listener >= 0)
            ::close (listener);
    }

    /** Waits for the socket to become readable; false when the server stops first. */
    bool waitReadable (int socket) const
    {
        while (! stopping)
        {
            pollfd entry { socket, POLLIN, 0 };
            // Waits 50 ms at most at a time, so that a thread with nothing to read soon notices
            // the stop flag.
            const auto ready = ::poll (&entry, 1, 50);

            if (ready > 0)
                return true;

            if (ready < 0 && errno != EINTR)
                return false;
        }

        return false;
    }

    void acceptLoop()
    {
        while (waitReadable (listener))
        {
            const auto socket = ::accept4 (listener, nullptr, nullptr, SOCK_CLOEXEC);

            if (socket < 0)
                continue;

            const std::lock_guard lock (mutex);
            connections.emplace_back ([this, socket] { serve (socket); });
        }
    }

    void serve (int socket)
    {
        std::string head;
        char buffer[4096];

        // Reads up to the blank line that ends the head; the size limit stops a head that never
        // ends.
        while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 65536)
        {
            if (! waitReadable (socket))
                break;

            const auto n = ::recv (socket, buffer, sizeof (buffer), 0);

            if (n <= 0)
                break;

            head.append (buffer, static_cast<std::size_t> (n));
        }

        const auto requestLine = head.substr (0, head.find ("\r\n"));
        const auto pathStart = requestLine.find (' ');
        const auto pathEnd = requestLine.find_first_of (" ?", pathStart + 1);
        // For "GET /a?x=1 HTTP/1.1" pathStart is 3 and pathEnd 6, which gives "/a": the query
        // plays no part in the lookup.
        const auto path = pathStart == std::string::npos ? std::string() : requestLine.substr (pathStart + 1, pathEnd - pathStart - 1);

        Script script { "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", AfterAnswer::close };

        {
            const std::lock_guard lock (mutex);
            // A connection that closes without sending anything is recorded too, as an empty line.
            requestLines.push_back (requestLine);

            // The script is copied under the lock, so a slow client does not hold up the others
            // during sending.
            if (const auto found = scripts.find (path); found != scripts.end())
                script = found->second;
        }

        for (std::size_t sent = 0; sent < script.bytes.size();)
        {
            const auto n = ::send (socket, script.bytes.data() + sent, script.bytes.size() - sent, MSG_NOSIGNAL);

            if (n <= 0)
                break;

            sent += static_cast<std::size_t> (n);
        }

        if (script.after == AfterAnswer::stayOpen)
        {
            // Silent until the client closes its end (or the server stops).
            while (waitReadable (socket))
                if (::recv (socket, buffer, sizeof (buffer), 0) <= 0)
                    break;
        }
        else
        {
            // Everything sent arrives before the end of the stream, not a reset.
            ::shutdown (socket, SHUT_WR);
        }

        ::close (socket);
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::thread acceptThread;

    // Guards the three members below, which the test's thread and the server's threads both use.
    mutable std::mutex mutex;
    std::vector<std::thread> connections;
    std::map<std::string, Script> scripts;
    std::vector<std::string> requestLines;
};

HostileHttpServer::HostileHttpServer() :
    impl (std::make_unique<Impl>())
{
}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
HostileHttpServer::~HostileHttpServer() = default;

std::string HostileHttpServer::getBaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string (impl->port);
}

void HostileHttpServer::on (const std::string& path, std::string rawAnswer, AfterAnswer after)
{
    const std::lock_guard lock (impl->mutex);
    // Replaces an earlier answer for the same path.
    impl->scripts[path] = { std::move (rawAnswer), after };
}

std::vector<std::string> HostileHttpServer::getRequestLines() const
{
    const std::lock_guard lock (impl->mutex);
    return impl->requestLines;
}

std::string HostileHttpServer::makeAnswer (const std::string& statusLine,
                                           const std::vector<std::string>& headerLines,
                                           const std::string& body)
{
    // Adds no headers of its own: a Content-Length, right or wrong, has to come from the caller.
    auto answer = statusLine + "\r\n";

    for (const auto& line : headerLines)
        answer += line + "\r\n";

    return answer + "\r\n" + body;
}

std::string HostileHttpServer::chunked (const std::string& body, std::size_t chunkSize)
{
    std::string framed;
    char size[32];

    // "hello" in chunks of 2 becomes sizes 2, 2 and 1, then the closing 0. chunkSize must be above
    // 0 for the loop to advance.
    for (std::size_t at = 0; at < body.size(); at += chunkSize)
    {
        const auto piece = body.substr (at, chunkSize);
        std::snprintf (size, sizeof (size), "%zx\r\n", piece.size());
        framed += size + piece + "\r\n";
    }

    return framed + "0\r\n\r\n";
}
} // namespace dorvane::test
