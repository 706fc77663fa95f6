#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane::test
{
/**
    A scriptable HTTP/1.1 server on 127.0.0.1 that stands in for one of the maker's web
    services during a test.

    It listens on a free port from construction until destruction (or stop()), records every
    request it receives and answers each with the newest matching route's reply, or 404.

    @code
    StandInServer server;
    server.on ("GET", "/versions/release", Reply::json (200, R"({"version":"1.2.0"})"));
    // ... let the program talk to server.getBaseUrl() ...
    ASSERT_TRUE (server.waitForRequestCount (1, 5000));
    EXPECT_EQ (server.getRequests()[0].getParameter ("channel"), "stable");
    @endcode

    Each connection carries exactly one exchange and is then closed by the server (every
    response says "Connection: close"): bodies without a length end where the connection ends,
    and no idle connection keeps the server from stopping.

    A HEAD request without a route of its own takes the GET route of its path; HEAD answers
    never carry a body and say "Content-Length: 0" unless the reply sets Content-Length itself
    (a client that asked with HEAD may otherwise wait for the announced bytes).

    Bodies go out exactly as scripted: the server never compresses them, whatever the client
    accepts.

    Routes may be added and changed while the server runs; a handler may add routes too.

    Requests with methods other than GET, HEAD, POST, PUT, PATCH, DELETE and OPTIONS are
    refused with 400 by the HTTP library before they reach the recorder.
*/
/** Decodes %XX escapes (a malformed escape stays as it is) and, when asked, '+' as a space. */
std::string percentDecode (std::string_view text, bool plusIsSpace);

class StandInServer
{
public:
    /** Name and value, as received or as to be sent. */
    using Field = std::pair<std::string, std::string>;

    /** One request as it arrived. */
    struct RecordedRequest
    {
        /** "GET", "POST", ... */
        std::string method;

        /** The path as sent, before the '?', with its percent escapes left as they were. */
        std::string path;

        /** The raw query string without the '?' (empty when there is none). */
        std::string query;

        /** The query's parameters in the order sent, percent escapes and '+' decoded. */
        std::vector<Field> parameters;

        /** Every header with its name as received (the HTTP library keeps them in name order). */
        std::vector<Field> headers;

        /** The body bytes exactly as received (chunked uploads already joined). */
        std::string body;

        /** The first header of this name, compared without regard to case. */
        [[nodiscard]] std::optional<std::string> getHeader (std::string_view name) const;

        /** The first query parameter of this name (names compare exactly). */
        [[nodiscard]] std::optional<std::string> getParameter (std::string_view name) const;
    };

    /** How a reply's body is delimited on the wire. */
    enum class Framing
    {
        contentLength, /**< Content-Length announces the size (the usual case). */
        untilClose, /**< No Content-Length, no chunks: the body ends when the connection closes. */
        chunked /**< Transfer-Encoding: chunked, no Content-Length. */
    };

    /** What a route answers; build one with the static makers and refine it with the with...() calls. */
    struct Reply
    {
        int status = 200;
        std::vector<Field> headers;
        std::string body;

        /** Sent as Content-Type when not empty (a body without one goes as application/octet-stream). */
        std::string contentType;

        Framing framing = Framing::contentLength;

        /** When set, only this many body bytes are sent and the connection is then closed. */
        std::optional<std::size_t> cutAfterBytes;

        /** When not zero, the body goes out this many bytes at a time ... */
        std::size_t bytesPerStep = 0;

        /** ... with this pause between two steps. */
        int millisecondsPerStep = 0;

        /** A pause before the status line is sent. */
        int delayMilliseconds = 0;

        /** A body of the given content type. */
        [[nodiscard]] static Reply withBody (int status, std::string body, std::string contentType);

        /** A JSON body (application/json). */
        [[nodiscard]] static Reply json (int status, std::string body);

        /** A plain text body (text/plain; charset=utf-8). */
        [[nodiscard]] static Reply text (int status, std::string body);

        /** Just a status, with an empty body. */
        [[nodiscard]] static Reply empty (int status);

        /** A redirect: the status (301, 302, 303, 307, 308) with a Location header. */
        [[nodiscard]] static Reply redirect (int status, std::string location);

        /** This reply with one more header. */
        [[nodiscard]] Reply withHeader (std::string name, std::string value) const;

        /** This reply with its body delimited otherwise than by Content-Length. */
        [[nodiscard]] Reply withFraming (Framing newFraming) const;

        /** This reply announcing its whole body (Content-Length) but sending only the first bytes, then closing. */
        [[nodiscard]] Reply cutShortAfter (std::size_t bytesSent) const;

        /** This reply sending its body a few bytes at a time with a pause in between. */
        [[nodiscard]] Reply slowly (std::size_t bytesPerPause, int pauseMilliseconds) const;

        /** This reply waiting before it answers at all. */
        [[nodiscard]] Reply delayedBy (int milliseconds) const;
    };

    /** Makes the reply of a route from the request, for answers that depend on what was asked. */
    using Handler = std::function<Reply (const RecordedRequest&)>;

    /** Called once per request once its reply is chosen: the request and the status it gets. */
    using Listener = std::function<void (const RecordedRequest&, int status)>;

    /** Starts listening at a free port of 127.0.0.1. */
    StandInServer();

    /** Starts listening at this port of 127.0.0.1 (0 for a free one); isListening() tells whether it could. */
    explicit StandInServer (int port);

    /** Stops the server and waits for its threads. */
    ~StandInServer();

    /** False when the port could not be bound. */
    [[nodiscard]] bool isListening() const noexcept;

    /** The port the server listens at. */
    [[nodiscard]] int getPort() const noexcept;

    /** "http://127.0.0.1:<port>". */
    [[nodiscard]] std::string getBaseUrl() const;

    /** Stops listening, cuts short any slow or delayed reply and waits for the server's threads. */
    void stop();

    /** Answers requests of this method for exactly this path (as sent, before any '?'). */
    void on (std::string method, std::string path, Reply reply);

    /** Answers requests of this method for exactly this path with what the handler returns. */
    void on (std::string method, std::string path, Handler handler);

    /** Answers requests of this method whose path starts with this prefix. */
    void onPrefix (std::string method, std::string pathPrefix, Reply reply);

    /** Answers requests of this method whose path starts with this prefix with what the handler returns. */
    void onPrefix (std::string method, std::string pathPrefix, Handler handler);

    /** Forgets every route: every request gets 404 again. */
    void clearRoutes();

    /** Sets the one function told of every request (replaces the previous one; empty removes it). */
    void setListener (Listener newListener);

    /** A copy of the requests received so far, oldest first. */
    [[nodiscard]] std::vector<RecordedRequest> getRequests() const;

    /** Forgets the requests received so far. */
    void clearRequests();

    /** Waits until at least this many requests were received; false when the time ran out first. */
    [[nodiscard]] bool waitForRequestCount (std::size_t count, int timeoutMilliseconds) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    StandInServer (const StandInServer&) = delete;
    StandInServer& operator= (const StandInServer&) = delete;
};
} // namespace dorvane::test
