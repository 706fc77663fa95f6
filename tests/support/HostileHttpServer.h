#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dorvane::test
{
/**
    A file host on 127.0.0.1 that answers with bytes scripted exactly as they go on the wire,
    for the answers that a well-behaved HTTP library never sends: chunk sizes that are no
    numbers, chunks shorter than they say, a body cut off half-way, two different lengths,
    headers in any order, a HEAD answer that announces a body.

    Each connection carries one request. The server reads the request head, sends the scripted
    bytes of the request's path (everything after the blank line is the body the client gets),
    and then either closes the connection or, for an answer scripted to stay open, keeps it open
    without sending more until the client closes it or the server stops. A path without a script
    gets a plain 404.

    @code
    HostileHttpServer server;
    server.on ("/cut", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123");
    // ... fetch server.getBaseUrl() + "/cut" ...
    @endcode
*/
class HostileHttpServer
{
public:
    /** What happens after the scripted bytes went out. */
    enum class AfterAnswer
    {
        close, /**< the server closes the connection */
        stayOpen /**< the connection stays open, silent, until the client or the server ends it */
    };

    /** Starts listening at a free port of 127.0.0.1. */
    HostileHttpServer();

    /** Stops the server, closes every connection and waits for its threads. */
    ~HostileHttpServer();

    /** "http://127.0.0.1:<port>". */
    [[nodiscard]] std::string getBaseUrl() const;

    /** Answers requests for exactly this path (before any '?') with these raw bytes. */
    void on (const std::string& path, std::string rawAnswer, AfterAnswer after = AfterAnswer::close);

    /** The request lines received so far ("HEAD /probe HTTP/1.1"), oldest first. */
    [[nodiscard]] std::vector<std::string> getRequestLines() const;

    /** A raw answer: the status line, the header lines in the order given, a blank line, the body. */
    [[nodiscard]] static std::string makeAnswer (const std::string& statusLine,
                                                 const std::vector<std::string>& headerLines,
                                                 const std::string& body);

    /** The body in chunked framing, in chunks of at most chunkSize bytes, with the last chunk. */
    [[nodiscard]] static std::string chunked (const std::string& body, std::size_t chunkSize);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    HostileHttpServer (const HostileHttpServer&) = delete;
    HostileHttpServer& operator= (const HostileHttpServer&) = delete;
};
} // namespace dorvane::test
