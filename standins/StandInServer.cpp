/*
 * Serves scripted HTTP replies on the loopback address. Catch-all handlers lead every accepted
 * method into one path: the request is recorded, the newest matching route picks a reply, the
 * listener is told, and the reply goes out with its chosen framing, pace and cut. Accepting runs
 * on a thread of its own and the exchanges on the library's workers, so separate mutexes guard the
 * routes with the listener, the recorded requests, and the stop flag. Handlers and the listener
 * are called with none of these locks held. Stopping first wakes every paused reply, then joins
 * the thread.
 */
#include "StandInServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dorvane::test
{
namespace
{
// Folds only A to Z, whatever the locale; other bytes must be identical.
bool equalsIgnoringCase (std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) {
                  const auto lower = [] (char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c; };
                  return lower (x) == lower (y);
              });
}

// Gives 0 to 15, or -1 for a character that is no hex digit, which percentDecode() uses as its
// validity test.
int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// In a query a plus sign stands for a space, unlike in a path.
std::string decodeQueryComponent (std::string_view text)
{
    return percentDecode (text, true);
}

// Splits first and decodes afterwards, so an encoded separator stays inside its value:
// "a=1&&b&c=x%26y" gives a with "1", b with an empty value and c with "x&y". Order and repeated
// names are kept.
std::vector<StandInServer::Field> parseQuery (std::string_view query)
{
    std::vector<StandInServer::Field> parameters;

    while (! query.empty())
    {
        // For the last pair find() returns npos; the minimum turns that into the remaining length.
        const auto end = std::min (query.find ('&'), query.size());
        const auto pair = query.substr (0, end);
        // Skips the separator as well, but is capped because removing more than the view holds is
        // undefined.
        query.remove_prefix (std::min (end + 1, query.size()));

        if (pair.empty())
            continue;

        const auto equals = pair.find ('=');

        // Only the first equals sign separates, so "a=b=c" gives a the value "b=c".
        if (equals == std::string_view::npos)
            parameters.emplace_back (decodeQueryComponent (pair), std::string());
        else
            parameters.emplace_back (decodeQueryComponent (pair.substr (0, equals)), decodeQueryComponent (pair.substr (equals + 1)));
    }

    return parameters;
}

/** The server library adds the addresses of both ends to the request's headers; they were never sent. */
bool isAddedByLibrary (const std::string& name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Unlike a dot, this class also matches line breaks, so no path slips past the catch-all handlers.
constexpr auto anyPath = R"([\s\S]*)";
constexpr auto defaultContentType = "application/octet-stream";
} // namespace

// A malformed or incomplete escape is copied unchanged: "%41" becomes "A", while "100%" and "%zz"
// stay as they are.
std::string percentDecode (std::string_view text, bool plusIsSpace)
{
    std::string result;
    result.reserve (text.size());

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];

        if (c == '+' && plusIsSpace)
        {
            result += ' ';
        }
        else if (c == '%' && i + 2 < text.size() && hexValue (text[i + 1]) >= 0 && hexValue (text[i + 2]) >= 0)
        {
            result += static_cast<char> (hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]));
            // Skips the two digits; the loop's own increment moves past the percent sign.
            i += 2;
        }
        else
        {
            result += c;
        }
    }

    return result;
}

//==============================================================================
std::optional<std::string> StandInServer::RecordedRequest::getHeader (std::string_view name) const
{
    // The first match wins; further headers of the same name can be seen only in the headers list.
    for (const auto& [headerName, value] : headers)
        if (equalsIgnoringCase (headerName, name))
            return value;

    return std::nullopt;
}

std::optional<std::string> StandInServer::RecordedRequest::getParameter (std::string_view name) const
{
    // Parameter names, unlike header names, are compared with their case.
    for (const auto& [parameterName, value] : parameters)
        if (parameterName == name)
            return value;

    return std::nullopt;
}

//==============================================================================
StandInServer::Reply StandInServer::Reply::withBody (int status, std::string body, std::string contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move (body);
    reply.contentType = std::move (contentType);
    return reply;
}

StandInServer::Reply StandInServer::Reply::json (int status, std::string body)
{
    return withBody (status, std::move (body), "application/json");
}

StandInServer::Reply StandInServer::Reply::text (int status, std::string body)
{
    return withBody (status, std::move (body), "text/plain; charset=utf-8");
}

StandInServer::Reply StandInServer::Reply::empty (int status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

StandInServer::Reply StandInServer::Reply::redirect (int status, std::string location)
{
    return empty (status).withHeader ("Location", std::move (location));
}

// This and the modifiers below change a copy, so calls can be chained and one reply can be the
// base of several variants.
StandInServer::Reply StandInServer::Reply::withHeader (std::string name, std::string value) const
{
    auto reply = *this;

    // The content type travels with the body; a second Content-Type header would contradict it.
    if (equalsIgnoringCase (name, "Content-Type"))
        reply.contentType = std::move (value);
    else
        reply.headers.emplace_back (std::move (name), std::move (value));

    return reply;
}

StandInServer::Reply StandInServer::Reply::withFraming (Framing newFraming) const
{
    auto reply = *this;
    reply.framing = newFraming;
    return reply;
}

// Counts body bytes only. A count at or beyond the body's size cuts nothing.
StandInServer::Reply StandInServer::Reply::cutShortAfter (std::size_t bytesSent) const
{
    auto reply = *this;
    reply.cutAfterBytes = bytesSent;
    return reply;
}

// The first piece goes out without a pause: 100 bytes at 40 per step are sent as 40, 40 and 20,
// with two pauses between them. A step size of zero sends all that is left at once.
StandInServer::Reply StandInServer::Reply::slowly (std::size_t bytesPerPause, int pauseMilliseconds) const
{
    auto reply = *this;
    reply.bytesPerStep = bytesPerPause;
    reply.millisecondsPerStep = pauseMilliseconds;
    return reply;
}

// This wait comes before the status and headers are sent, whereas the pauses of slowly() fall
// within the body.
StandInServer::Reply StandInServer::Reply::delayedBy (int milliseconds) const
{
    auto reply = *this;
    reply.delayMilliseconds = milliseconds;
    return reply;
}

//==============================================================================
struct StandInServer::Impl
{
    struct Route
    {
        std::string method;
        std::string path;
        bool isPrefix = false;
        Handler handler;

        bool matches (const std::string& requestMethod, const std::string& requestPath) const
        {
            // rfind() from position 0 tests only the start of the path: the prefix "/downloads/"
            // matches "/downloads/a.exe" but not "/downloads".
            return method == requestMethod
                   && (isPrefix ? requestPath.rfind (path, 0) == 0 : requestPath == path);
        }
    };

    // Handlers are registered before binding, and binding is done before the thread starts, so the
    // port is settled when the constructor returns.
    explicit Impl (int requestedPort)
    {
        // One exchange per connection: a body without a length ends with its connection, and
        // no idle keep-alive connection holds a worker thread when the server stops.
        server.set_keep_alive_max_count (1);
        // These times are in seconds.
        server.set_keep_alive_timeout (2);
        server.set_read_timeout (5);
        server.set_write_timeout (5);

        // The library's default also sets SO_REUSEPORT, which would let a second server share
        // a fixed port with this one instead of failing to bind it.
        server.set_socket_options ([] (socket_t socketHandle) {
            // Lets a fixed port be bound again while closed connections from an earlier run still
            // linger in the system.
            int yes = 1;
            ::setsockopt (socketHandle, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));
        });

        // The library sends HEAD requests to the GET handlers too; answer() tells them apart by
        // the recorded method.
        server.Get (anyPath, [this] (const httplib::Request& request, httplib::Response& response) { answer (request, response, {}); });
        server.Options (anyPath, [this] (const httplib::Request& request, httplib::Response& response) { answer (request, response, {}); });
        server.Delete (anyPath, [this] (const httplib::Request& request, httplib::Response& response) { answer (request, response, {}); });

        // With a content reader the body is not read before the handler runs, which lets
        // readBody() decide how its bytes are treated.
        const auto withBody = [this] (const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
            answer (request, response, readBody (request, reader));
        };

        server.Post (anyPath, withBody);
        server.Put (anyPath, withBody);
        server.Patch (anyPath, withBody);
        // DELETE has a handler of each kind, since such a request may come with or without a body.
        server.Delete (anyPath, withBody);

        // Port 0 asks the system for any free port; another number is used exactly or the bind
        // fails.
        if (requestedPort == 0)
            port = server.bind_to_any_port ("127.0.0.1");
        else if (server.bind_to_port ("127.0.0.1", requestedPort))
            port = requestedPort;

        // Both ways of failing end here with port -1 and no thread, which isListening() reports
        // and stop() copes with.
        if (port <= 0)
        {
            port = -1;
            return;
        }

        thread = std::thread ([this] {
            server.listen_after_bind();
            // Tells stop() that the loop is over even if it never came to run; otherwise stop()
            // could wait for it forever.
            listenEnded = true;
        });
    }

    // Destroying a std::thread that is still joinable would end the program, so the thread is
    // joined before the members go.
    ~Impl()
    {
        stop();
    }

    // A second call, such as the destructor's after an explicit stop, finds no joinable thread and
    // returns. It must not be called from a handler or the listener: the join waits for the accept
    // loop, which in turn waits for running exchanges.
    void stop()
    {
        {
            // Setting the flag under the mutex that pause() waits with keeps a waiter from missing
            // the change between its test and its sleep.
            const std::lock_guard lock (stopMutex);
            stopping = true;
        }

        // Paused replies must wake before the join, or stopping would last as long as their
        // remaining delays.
        stopSignal.notify_all();

        if (! thread.joinable())
            return;

        // The library's stop() only takes effect (and may only be called) once its accept loop
        // runs, which is at once after the thread starts.
        while (! server.is_running() && ! listenEnded)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (server.is_running())
            server.stop();

        thread.join();
    }

    /** Waits, unless the server stops first; false when it did. */
    bool pause (int milliseconds)
    {
        std::unique_lock lock (stopMutex);
        // wait_for() returns the flag's value, so the negation gives true for a full wait. If the
        // server is already stopping, the result is false without waiting.
        return ! stopSignal.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return stopping; });
    }

    bool isStopping()
    {
        const std::lock_guard lock (stopMutex);
        return stopping;
    }

    static std::string readBody (const httplib::Request& request, const httplib::ContentReader& reader)
    {
        // The library would split a multipart body into its parts and keep none of the bytes,
        // so while reading it is told the body is opaque. The request object is the library's
        // own non-const one, lent to the handler for the length of the call.
        auto& headers = const_cast<httplib::Headers&> (request.headers);
        const auto contentType = headers.find ("Content-Type");
        std::optional<std::string> multipartType;

        if (contentType != headers.end() && request.is_multipart_form_data())
        {
            multipartType = contentType->second;
            contentType->second = defaultContentType;
        }

        std::string body;
        // The body arrives in pieces; returning true asks for the next one.
        reader ([&body] (const char* data, std::size_t length) {
            body.append (data, length);
            return true;
        });

        // The original type is restored before record() copies the headers, so the recorded
        // request shows what the client sent, including the multipart boundary.
        if (multipartType.has_value())
            contentType->second = *multipartType;

        return body;
    }

    RecordedRequest record (const httplib::Request& request, std::string body)
    {
        RecordedRequest recorded;
        recorded.method = request.method;

        // The raw target is split, so the path stays encoded and routes are compared with that
        // form: "/a%20b?x=1" gives the path "/a%20b" and the query "x=1".
        const auto questionMark = request.target.find ('?');
        recorded.path = request.target.substr (0, questionMark);

        if (questionMark != std::string::npos)
            recorded.query = request.target.substr (questionMark + 1);

        recorded.parameters = parseQuery (recorded.query);

        for (const auto& [name, value] : request.headers)
            if (! isAddedByLibrary (name))
                recorded.headers.emplace_back (name, value);

        recorded.body = std::move (body);

        {
            const std::lock_guard lock (requestsMutex);
            // A copy is stored and the original returned, so clearRequests() cannot pull the
            // request away from a running handler. This happens before any reply is chosen, so a
            // client that has its answer can rely on the request being listed.
            requests.push_back (recorded);
        }

        requestsChanged.notify_all();
        return recorded;
    }

    // Returns a copy of the handler, so the lock covers only the search. The handler may then add
    // routes itself, and clearing the routes does not destroy it while it runs.
    Handler findHandler (const std::string& method, const std::string& path) const
    {
        const std::lock_guard lock (routesMutex);

        // Searching from the newest route lets a test override an earlier one by adding another.
        // Exact and prefix routes have equal rank; only their order counts.
        for (auto route = routes.rbegin(); route != routes.rend(); ++route)
            if (route->matches (method, path))
                return route->handler;

        return {};
    }

    Reply chooseReply (const RecordedRequest& request) const
    {
        auto handler = findHandler (request.method, request.path);

        // A route registered for HEAD itself comes first. The GET handler used otherwise still
        // sees HEAD as the request's method.
        if (! handler && request.method == "HEAD")
            handler = findHandler ("GET", request.path);

        if (! handler)
            return Reply::text (404, "No route for " + request.method + " " + request.path + "\n");

        return handler (request);
    }

    void answer (const httplib::Request& request, httplib::Response& response, std::string body)
    {
        const auto recorded = record (request, std::move (body));
        // The body is sent after this method has returned, so the content providers below share
        // ownership of the reply.
        const auto reply = std::make_shared<const Reply> (chooseReply (recorded));

        Listener listenerNow;

        {
            const std::lock_guard lock (routesMutex);
            listenerNow = listener;
        }

        // Runs on a worker thread, possibly several at once, so the listener must do its own
        // locking. It hears the chosen status before any delay or sending, which does not prove
        // that the reply arrived.
        if (listenerNow)
            listenerNow (recorded, reply->status);

        if (reply->delayMilliseconds > 0 && ! pause (reply->delayMilliseconds))
        {
            response.status = 503;
            return;
        }

        // The library compresses what it sends when the client accepts it; a stand-in must send
        // exactly the scripted bytes.
        const_cast<httplib::Headers&> (request.headers).erase ("Accept-Encoding");

        response.status = reply->status;

        // set_header() adds rather than replaces, so a name listed twice, such as Set-Cookie, is
        // sent twice.
        for (const auto& [name, value] : reply->headers)
            response.set_header (name, value);

        // An empty body still counts as one when the framing is not by length, so that an empty
        // chunked reply keeps its framing.
        const auto hasBody = ! reply->body.empty() || reply->framing != Framing::contentLength;

        if (recorded.method == "HEAD" || ! hasBody)
        {
            // Without a body the library adds "Content-Length: 0" unless the reply set one.
            if (! reply->contentType.empty())
                response.set_header ("Content-Type", reply->contentType);

            return;
        }

        const auto contentType = reply->contentType.empty() ? std::string (defaultContentType) : reply->contentType;
        const auto total = reply->body.size();
        // For a body of 1000 bytes cut after 300, the limit is 300 while the announced length
        // remains 1000.
        const auto limit = std::min (reply->cutAfterBytes.value_or (total), total);

        if (reply->framing == Framing::contentLength)
        {
            // The library calls the provider again with the next offset until the total is
            // reached, so each call sends just one step.
            response.set_content_provider (total, contentType,
                                           [this, reply, limit] (std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                               // Failing here makes the library close the connection
                                               // short of the announced length.
                                               return offset < limit && sendStep (*reply, offset, std::min (length, limit - offset), sink);
                                           });
            return;
        }

        // Serves both framings without a length. The end is signalled in a call of its own, once
        // the offset has reached the limit.
        auto provider = [this, reply, limit, total] (std::size_t offset, httplib::DataSink& sink) {
            if (offset < limit)
                return sendStep (*reply, offset, limit - offset, sink);

            if (limit < total)
                return false; // cut short: no proper end, just a closed connection

            sink.done();
            return true;
        };

        if (reply->framing == Framing::chunked)
            response.set_chunked_content_provider (contentType, std::move (provider));
        else
            response.set_content_provider (contentType, std::move (provider));
    }

    // Sends one piece from the offset; false makes the library give up the reply. The caller
    // ensures that some bytes are available.
    bool sendStep (const Reply& reply, std::size_t offset, std::size_t available, httplib::DataSink& sink)
    {
        if (offset > 0 && reply.millisecondsPerStep > 0 && ! pause (reply.millisecondsPerStep))
            return false;

        // Checked before each piece, so an unpaced reply also ends soon after a stop or once the
        // client has gone.
        if (isStopping() || ! sink.is_writable())
            return false;

        const auto length = reply.bytesPerStep > 0 ? std::min (available, reply.bytesPerStep) : available;
        return sink.write (reply.body.data() + offset, length);
    }

    httplib::Server server;
    std::thread thread;
    // Atomic because the accept thread sets it while stop() polls it.
    std::atomic<bool> listenEnded { false };
    // Written only in the constructor before the thread starts, so it is read without a lock.
    int port = -1;

    // Guards the listener as well as the routes.
    mutable std::mutex routesMutex;
    std::vector<Route> routes;
    Listener listener;

    mutable std::mutex requestsMutex;
    mutable std::condition_variable requestsChanged;
    std::vector<RecordedRequest> requests;

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
};

//==============================================================================
StandInServer::StandInServer() :
    StandInServer (0)
{
}

StandInServer::StandInServer (int port) :
    impl (std::make_unique<Impl> (port))
{
}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
StandInServer::~StandInServer() = default;

bool StandInServer::isListening() const noexcept
{
    return impl->port > 0;
}

int StandInServer::getPort() const noexcept
{
    return impl->port;
}

// Meaningful only when isListening() is true; otherwise the port in it is -1.
std::string StandInServer::getBaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string (impl->port);
}

void StandInServer::stop()
{
    impl->stop();
}

// Wraps the fixed reply in a handler that returns a copy for each request, so both kinds of route
// are served alike.
void StandInServer::on (std::string method, std::string path, Reply reply)
{
    on (std::move (method), std::move (path), [reply = std::move (reply)] (const RecordedRequest&) { return reply; });
}

// May be called while the server runs; the route counts from the next lookup on.
void StandInServer::on (std::string method, std::string path, Handler handler)
{
    const std::lock_guard lock (impl->routesMutex);
    impl->routes.push_back ({ std::move (method), std::move (path), false, std::move (handler) });
}

void StandInServer::onPrefix (std::string method, std::string pathPrefix, Reply reply)
{
    onPrefix (std::move (method), std::move (pathPrefix), [reply = std::move (reply)] (const RecordedRequest&) { return reply; });
}

// The prefix is plain text, not a path segment: "/api" also matches "/apiary" unless it ends in a
// slash.
void StandInServer::onPrefix (std::string method, std::string pathPrefix, Handler handler)
{
    const std::lock_guard lock (impl->routesMutex);
    impl->routes.push_back ({ std::move (method), std::move (pathPrefix), true, std::move (handler) });
}

// Later requests get the 404 reply until new routes are added; the listener stays in place.
void StandInServer::clearRoutes()
{
    const std::lock_guard lock (impl->routesMutex);
    impl->routes.clear();
}

// An exchange that has already copied the old listener may still call it after this returns, so
// whatever it refers to must live until the server has stopped.
void StandInServer::setListener (Listener newListener)
{
    const std::lock_guard lock (impl->routesMutex);
    impl->listener = std::move (newListener);
}

std::vector<StandInServer::RecordedRequest> StandInServer::getRequests() const
{
    const std::lock_guard lock (impl->requestsMutex);
    return impl->requests;
}

void StandInServer::clearRequests()
{
    const std::lock_guard lock (impl->requestsMutex);
    impl->requests.clear();
}

// Counts requests since the last clearRequests(), including those already there, and returns false
// when the time runs out. A counted request may still be waiting for its reply.
bool StandInServer::waitForRequestCount (std::size_t count, int timeoutMilliseconds) const
{
    std::unique_lock lock (impl->requestsMutex);
    return impl->requestsChanged.wait_for (lock, std::chrono::milliseconds (timeoutMilliseconds),
                                           [this, count] { return impl->requests.size() >= count; });
}
} // namespace dorvane::test
