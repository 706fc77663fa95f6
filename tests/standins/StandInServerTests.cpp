#include <standins/LocalRunSettings.h>
#include <standins/StandInServer.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/PropertiesFileContents.h>
#include <zq/settings/ServiceAddress.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace dorvane::test
{
namespace
{
using Reply = StandInServer::Reply;
using Framing = StandInServer::Framing;
using Field = StandInServer::Field;

/** What came back over a plain socket, taken apart just enough to look at the bytes. */
struct RawResponse
{
    std::string head;
    std::string body;

    // The line breaks on both sides make this match a whole line, with exact case:
    // "Content-Length: 0" does not match inside "Content-Length: 05". The last header line can
    // match too, because exchangeRaw keeps its line break.
    bool hasHeaderLine (const std::string& line) const { return head.find ("\r\n" + line + "\r\n") != std::string::npos; }
    bool mentions (const std::string& text) const { return head.find (text) != std::string::npos; }
};

/** Opens a connection to the server; -1 when that failed. */
int connectTo (const StandInServer& server)
{
    const auto socketHandle = ::socket (AF_INET, SOCK_STREAM, 0);

    if (socketHandle < 0)
        return -1;

    // Bounds every read below: no test waits for ever on a server that went quiet.
    timeval timeout { 10, 0 };
    ::setsockopt (socketHandle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (static_cast<uint16_t> (server.getPort()));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    if (::connect (socketHandle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        ::close (socketHandle);
        return -1;
    }

    return socketHandle;
}

/** Appends what arrives to received until the server closes the connection, then closes the socket. */
void receiveUntilClosed (int socketHandle, std::string& received)
{
    char buffer[4096];

    for (;;)
    {
        // 0 means that the server closed the connection, a negative value an error or the 10
        // second timeout. Either way the caller keeps what has arrived so far.
        const auto n = ::recv (socketHandle, buffer, sizeof (buffer), 0);

        if (n <= 0)
            break;

        received.append (buffer, static_cast<std::size_t> (n));
    }

    ::close (socketHandle);
}

/** Sends the request as it is and reads until the server closes the connection. */
RawResponse exchangeRaw (const StandInServer& server, const std::string& request)
{
    RawResponse response;
    const auto socketHandle = connectTo (server);

    // A failed connection gives an empty response, so it shows up in the caller's checks on the
    // head.
    if (socketHandle < 0)
        return response;

    for (std::size_t sent = 0; sent < request.size();)
    {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error here; otherwise SIGPIPE would end the whole test
        // program. After an error the response is still read, since the server may have answered
        // early.
        const auto n = ::send (socketHandle, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);

        if (n <= 0)
            break;

        sent += static_cast<std::size_t> (n);
    }

    std::string received;
    receiveUntilClosed (socketHandle, received);

    const auto endOfHead = received.find ("\r\n\r\n");

    // Without a blank line there is no telling head from body, so everything counts as head.
    if (endOfHead == std::string::npos)
        return { received, {} };

    // The head keeps the line break of its last line and the blank line is dropped. In
    // "A\r\nB\r\n\r\nxy" endOfHead is 4: the head is the first 6 characters, "A\r\nB\r\n", and the
    // body starts at 8 with "xy".
    return { received.substr (0, endOfHead + 2), received.substr (endOfHead + 4) };
}

std::string get (const std::string& path, const std::string& method = "GET")
{
    // The request does not ask for the connection to be closed, though HTTP/1.1 keeps it open by
    // default. exchangeRaw therefore depends on the server closing it after the answer.
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

/** What the framework's own HTTP client makes of a response: the way the program sees it. */
struct Fetched
{
    // Stays false when the client handed back no stream; the other fields then say little, so
    // tests assert this one before they look further.
    bool opened = false;
    int status = 0;
    juce::StringPairArray headers;
    // The length announced by the response, not the number of bytes read; -1 when none was
    // announced.
    juce::int64 totalLength = -1;
    std::string body;
};

// Makes one request with JUCE's client and reads the body until the stream ends. A status such as
// 404 or 503 is not a failure here: opened is true and the body is filled in as for 200.
Fetched fetch (const std::string& url, const juce::String& method = "GET", int redirectsToFollow = 5, const juce::String& postData = {})
{
    Fetched fetched;

    // The options hold pointers to the status and headers in fetched, which are filled in while
    // the stream is being created, so fetched has to exist before them.
    auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                       .withConnectionTimeoutMs (10000)
                       .withStatusCode (&fetched.status)
                       .withResponseHeaders (&fetched.headers)
                       .withNumRedirectsToFollow (redirectsToFollow)
                       .withHttpRequestCmd (method);

    auto address = juce::URL (juce::String (url));

    if (postData.isNotEmpty())
        address = address.withPOSTData (postData);

    auto stream = address.createInputStream (options);

    if (stream == nullptr)
        return fetched;

    fetched.opened = true;
    fetched.totalLength = stream->getTotalLength();

    char buffer[1024];

    // A read that gives nothing ends the loop as well, so a body cut short of its announced length
    // comes back as the part that arrived instead of looping for ever.
    while (! stream->isExhausted())
    {
        const auto n = stream->read (buffer, sizeof (buffer));

        if (n <= 0)
            break;

        fetched.body.append (buffer, static_cast<std::size_t> (n));
    }

    return fetched;
}

// Repeats the alphabet, so that lost or shifted bytes show up in a comparison: position 25 is 'z',
// 26 is 'a' again and 1000 is 'm', as 1000 % 26 is 12. A shift by a multiple of 26 would go
// unnoticed inside the text, but not in its length.
std::string bytesOfLength (std::size_t length)
{
    std::string bytes;

    for (std::size_t i = 0; i < length; ++i)
        bytes += static_cast<char> ('a' + static_cast<int> (i % 26));

    return bytes;
}
} // namespace

//==============================================================================
TEST (StandInServer, RecordsEveryRequestAsItArrivedAndAnswersUnroutedOnesWith404)
{
    StandInServer server;
    ASSERT_TRUE (server.isListening());

    const std::string body = R"({"event":"started","count":2})";
    // The query holds a repeated name, a plus sign, a percent escape and a name without a value,
    // so that the raw and the decoded form differ.
    const auto post = "POST /collect/v2?b=2&a=1&b=3&text=hello+world%21&flag HTTP/1.1\r\n"
                      "Host: 127.0.0.1\r\n"
                      "X-Custom-Header: Mixed Case\r\n"
                      "Content-Type: application/json\r\n"
                      "Content-Length: "
                      + std::to_string (body.size()) + "\r\n"
                                                       "\r\n"
                      + body;

    const auto firstResponse = exchangeRaw (server, post);
    const auto secondResponse = exchangeRaw (server, get ("/files/a%20b.zip"));

    // rfind with position 0 can match only at the very start, which makes it a test for a prefix.
    EXPECT_EQ (firstResponse.head.rfind ("HTTP/1.1 404 ", 0), 0u) << firstResponse.head;
    EXPECT_EQ (secondResponse.head.rfind ("HTTP/1.1 404 ", 0), 0u) << secondResponse.head;

    // Waiting first means that it does not matter whether the server records a request before or
    // after it answers.
    ASSERT_TRUE (server.waitForRequestCount (2, 10000));
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 2u);

    const auto& first = requests[0];
    EXPECT_EQ (first.method, "POST");
    EXPECT_EQ (first.path, "/collect/v2");
    EXPECT_EQ (first.query, "b=2&a=1&b=3&text=hello+world%21&flag");
    // Parameters are decoded and keep their order and their duplicates, while query above stays as
    // sent: "hello+world%21" becomes "hello world!", and "flag" gets an empty value.
    EXPECT_EQ (first.parameters, (std::vector<Field> { { "b", "2" }, { "a", "1" }, { "b", "3" }, { "text", "hello world!" }, { "flag", "" } }));
    // Of the two values of b, 2 and then 3, the first is returned.
    EXPECT_EQ (first.getParameter ("b"), "2");
    EXPECT_EQ (first.getParameter ("missing"), std::nullopt);
    EXPECT_EQ (first.body, body);

    // Looking up a header ignores the case of its name, though the stored name keeps it.
    EXPECT_EQ (first.getHeader ("x-custom-header"), "Mixed Case");
    EXPECT_EQ (first.getHeader ("CONTENT-TYPE"), "application/json");
    EXPECT_NE (std::find (first.headers.begin(), first.headers.end(), Field { "X-Custom-Header", "Mixed Case" }), first.headers.end())
        << "header names are kept as received";
    EXPECT_EQ (first.getHeader ("REMOTE_ADDR"), std::nullopt) << "only headers that were sent";
    // The four are Host, X-Custom-Header, Content-Type and Content-Length.
    EXPECT_EQ (first.headers.size(), 4u);

    EXPECT_EQ (requests[1].method, "GET");
    // Unlike the parameters, the path is not decoded: the escaped space stays "%20".
    EXPECT_EQ (requests[1].path, "/files/a%20b.zip");
    EXPECT_TRUE (requests[1].query.empty());
    EXPECT_TRUE (requests[1].body.empty());

    server.clearRequests();
    EXPECT_TRUE (server.getRequests().empty());
    // Clearing also starts the count again, so the two earlier requests do not satisfy this wait
    // and it ends after 10 ms.
    EXPECT_FALSE (server.waitForRequestCount (1, 10));
}

TEST (StandInServer, RecordsBodiesByteForByteWhateverTheirType)
{
    struct Case
    {
        const char* method;
        const char* contentType;
        std::string body;
    };

    using namespace std::string_literals;

    // The s suffix keeps the zero byte in the middle. As a plain literal the text would end there
    // when it is turned into a string, and the test would no longer cover binary content.
    const auto multipart = "--XyZ\r\n"
                           "Content-Disposition: form-data; name=\"report\"; filename=\"crash.txt\"\r\n"
                           "Content-Type: text/plain\r\n\r\n"
                           "line one\r\n\0binary\r\n"
                           "--XyZ--\r\n"s;

    const std::vector<Case> cases {
        { "POST", "application/x-www-form-urlencoded", "grant_type=refresh_token&refresh_token=abc%2Bdef" },
        { "POST", "multipart/form-data; boundary=XyZ", multipart },
        { "PUT", "application/octet-stream", "\0\x01\xff\r\n"s },
        { "PATCH", "application/json", R"({"name":"x"})" },
        { "DELETE", "application/json", R"({"ids":[1,2]})" },
    };

    StandInServer server;
    // This route is for POST alone. The loop only asks for some answer from the other methods,
    // because a request is recorded whether or not a route fits it.
    server.onPrefix ("POST", "/", Reply::empty (204));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.method) + " " + c.contentType);
        server.clearRequests();

        const auto request = std::string (c.method) + " /upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             + "Content-Type: " + c.contentType + "\r\n"
                             + "Content-Length: " + std::to_string (c.body.size()) + "\r\n\r\n" + c.body;
        const auto response = exchangeRaw (server, request);
        EXPECT_FALSE (response.head.empty());

        ASSERT_TRUE (server.waitForRequestCount (1, 10000));
        const auto recorded = server.getRequests().at (0);
        EXPECT_EQ (recorded.method, c.method);
        EXPECT_EQ (recorded.body, c.body);
        EXPECT_EQ (recorded.getHeader ("Content-Type"), c.contentType);
        EXPECT_TRUE (recorded.parameters.empty()) << "a form body is not a query";
    }

    // A chunked upload is recorded joined.
    server.clearRequests();
    // Chunk sizes are hexadecimal and count only the data: 5 for "hello", 6 for " world" with its
    // leading space, and 0 for the end. The recorded body is the 11 bytes without sizes and line
    // breaks.
    const auto chunked = exchangeRaw (server, "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                              "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    EXPECT_EQ (chunked.head.rfind ("HTTP/1.1 204 ", 0), 0u) << chunked.head;
    ASSERT_TRUE (server.waitForRequestCount (1, 10000));
    EXPECT_EQ (server.getRequests().at (0).body, "hello world");
}

TEST (StandInServer, ScriptedRepliesReachTheFrameworkClientAsScripted)
{
    StandInServer server;
    server.onPrefix ("GET", "/versions/", Reply::text (418, "prefix"));
    server.on ("GET", "/versions/release", Reply::json (200, R"({"version":"0.9.0"})"));
    server.on ("GET", "/versions/release", Reply::json (200, R"({"version":"1.2.0"})").withHeader ("X-Served-By", "stand-in"));
    // "/versions/beta" fits only the first prefix. "/versions/extra" fits both and gets the newer
    // one. "/versions/exact" fits both as well as its own route below, which is added last and
    // wins.
    server.onPrefix ("GET", "/versions/ex", Reply::text (418, "newer prefix"));
    server.on ("GET", "/versions/exact", Reply::text (200, "exact"));
    // This reply is worked out from each request as it comes in, with a fallback for a missing
    // parameter, and is held back for 50 ms.
    server.on ("GET", "/echo", [] (const StandInServer::RecordedRequest& request) { return Reply::text (200, request.getParameter ("say").value_or ("nothing")).delayedBy (50); });

    {
        const auto fetched = fetch (server.getBaseUrl() + "/versions/release");
        ASSERT_TRUE (fetched.opened);
        EXPECT_EQ (fetched.status, 200);
        EXPECT_EQ (fetched.body, R"({"version":"1.2.0"})") << "the newest route wins";
        EXPECT_EQ (fetched.totalLength, static_cast<juce::int64> (fetched.body.size()));
        EXPECT_EQ (fetched.headers.getValue ("Content-Type", {}), "application/json");
        EXPECT_EQ (fetched.headers.getValue ("X-Served-By", {}), "stand-in");
    }

    EXPECT_EQ (fetch (server.getBaseUrl() + "/versions/beta").body, "prefix");
    EXPECT_EQ (fetch (server.getBaseUrl() + "/versions/extra").body, "newer prefix");
    EXPECT_EQ (fetch (server.getBaseUrl() + "/versions/exact").body, "exact");
    EXPECT_EQ (fetch (server.getBaseUrl() + "/echo?say=hi%20there").body, "hi there");

    // Error statuses come through with their bodies; routes change while the server runs.
    for (const auto status : { 400, 401, 403, 404, 429, 500, 502, 503 })
    {
        SCOPED_TRACE (status);
        // Each turn adds another route for the same path; the newest one wins, so the status of
        // the turn before no longer shows.
        server.on ("GET", "/failing", Reply::json (status, R"({"error":"scripted"})"));
        const auto fetched = fetch (server.getBaseUrl() + "/failing");
        ASSERT_TRUE (fetched.opened);
        EXPECT_EQ (fetched.status, status);
        EXPECT_EQ (fetched.body, R"({"error":"scripted"})");
    }

    const auto unrouted = fetch (server.getBaseUrl() + "/nowhere");
    EXPECT_EQ (unrouted.status, 404);

    // This removes the routes but not the recorded requests, which are looked at below.
    server.clearRoutes();
    EXPECT_EQ (fetch (server.getBaseUrl() + "/versions/release").status, 404);

    const auto requests = server.getRequests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests.back().path, "/versions/release");
    // Counted from 0 in the order of the fetches above: release, beta, extra, exact, echo. A fetch
    // added before the echo moves this index.
    EXPECT_EQ (requests[4].query, "say=hi%20there");
}

TEST (StandInServer, HeadAnswersWithContentLengthZeroAndTheFrameworkClientDoesNotWait)
{
    StandInServer server;
    addReachabilityProbe (server);
    server.on ("GET", "/file.zip", Reply::withBody (200, bytesOfLength (5000), "application/zip"));

    const auto probe = exchangeRaw (server, get ("/", "HEAD"));
    EXPECT_EQ (probe.head.rfind ("HTTP/1.1 200 ", 0), 0u) << probe.head;
    EXPECT_TRUE (probe.hasHeaderLine ("Content-Length: 0")) << probe.head;
    EXPECT_TRUE (probe.body.empty());

    // A HEAD request without a route of its own takes the GET route, body left out.
    const auto file = exchangeRaw (server, get ("/file.zip", "HEAD"));
    EXPECT_EQ (file.head.rfind ("HTTP/1.1 200 ", 0), 0u) << file.head;
    // A GET would announce 5000 here. With 0 instead, a client that takes the header at its word
    // has no body to wait for.
    EXPECT_TRUE (file.hasHeaderLine ("Content-Length: 0")) << file.head;
    EXPECT_TRUE (file.hasHeaderLine ("Content-Type: application/zip")) << file.head;
    EXPECT_TRUE (file.body.empty());

    for (const auto* path : { "/", "/file.zip" })
    {
        SCOPED_TRACE (path);
        const auto fetched = fetch (server.getBaseUrl() + path, "HEAD");
        ASSERT_TRUE (fetched.opened);
        EXPECT_EQ (fetched.status, 200);
        EXPECT_TRUE (fetched.body.empty());
        EXPECT_EQ (fetched.headers.getValue ("Content-Length", {}), "0");
    }

    // The probe's address answers GET as well as HEAD.
    EXPECT_EQ (fetch (server.getBaseUrl() + "/").status, 200);

    // Two raw requests, two HEAD fetches and one GET make five. Index 2 is the first that came
    // from the framework's client, which shows that it really sent HEAD and not GET.
    ASSERT_TRUE (server.waitForRequestCount (5, 10000));
    EXPECT_EQ (server.getRequests()[2].method, "HEAD");
}

TEST (StandInServer, CutsABodyShortOfItsAnnouncedLength)
{
    StandInServer server;
    const auto whole = bytesOfLength (1000);
    // The head announces all 1000 bytes, but the connection closes after 100 of them.
    const auto reply = Reply::withBody (200, whole, "application/octet-stream").cutShortAfter (100);
    server.on ("GET", "/download", reply);

    // A download that stops after a while. (When the connection breaks before the framework's
    // client has handed back the stream, it hands back none at all: a program sees both.)
    server.on ("GET", "/download-stalling", reply.slowly (50, 300));

    const auto raw = exchangeRaw (server, get ("/download"));
    EXPECT_TRUE (raw.hasHeaderLine ("Content-Length: 1000")) << raw.head;
    EXPECT_EQ (raw.body, whole.substr (0, 100)) << "then the connection closed";

    // At 50 bytes every 300 ms the 100 bytes go out in two pieces, so the client has time to hand
    // back the stream before the connection breaks.
    const auto fetched = fetch (server.getBaseUrl() + "/download-stalling");
    ASSERT_TRUE (fetched.opened);
    EXPECT_EQ (fetched.status, 200);
    // The client reports the announced length, not the 100 bytes that came. The difference between
    // the two is how a program can notice the cut.
    EXPECT_EQ (fetched.totalLength, 1000);
    EXPECT_EQ (fetched.body, whole.substr (0, 100));
}

TEST (StandInServer, SendsBodiesWithoutContentLength)
{
    const auto whole = bytesOfLength (3000);

    for (const auto framing : { Framing::untilClose, Framing::chunked })
    {
        SCOPED_TRACE (framing == Framing::chunked ? "chunked" : "until close");

        StandInServer server;
        // Pieces of 1000 bytes split the 3000 into three, which also decides where the chunks
        // begin and end below.
        server.on ("GET", "/stream", Reply::json (200, whole).withFraming (framing).slowly (1000, 1));

        // A client that says it accepts compression still gets the bytes as scripted.
        const auto raw = exchangeRaw (server, "GET /stream HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip, br\r\n\r\n");
        EXPECT_FALSE (raw.mentions ("Content-Length")) << raw.head;
        EXPECT_FALSE (raw.mentions ("Content-Encoding")) << raw.head;
        EXPECT_EQ (raw.hasHeaderLine ("Transfer-Encoding: chunked"), framing == Framing::chunked) << raw.head;

        // exchangeRaw does not undo the framing, so the chunk sizes are part of the raw body: 3e8
        // is 1000 in hexadecimal, three times, and then the chunk of size 0 that ends the body.
        if (framing == Framing::untilClose)
            EXPECT_EQ (raw.body, whole);
        else
            EXPECT_EQ (raw.body, "3e8\r\n" + whole.substr (0, 1000) + "\r\n3e8\r\n" + whole.substr (1000, 1000) + "\r\n3e8\r\n" + whole.substr (2000) + "\r\n0\r\n\r\n");

        const auto fetched = fetch (server.getBaseUrl() + "/stream");
        ASSERT_TRUE (fetched.opened);
        EXPECT_EQ (fetched.status, 200);
        // Neither framing announces a length, so the client reports it as unknown.
        EXPECT_EQ (fetched.totalLength, -1);
        EXPECT_EQ (fetched.body, whole);
    }
}

TEST (StandInServer, TricklesASlowBodyAndStoppingCutsItShort)
{
    const auto whole = bytesOfLength (30);

    {
        StandInServer server;
        server.on ("GET", "/slow", Reply::text (200, whole).slowly (7, 20).delayedBy (20));

        const auto started = std::chrono::steady_clock::now();
        const auto fetched = fetch (server.getBaseUrl() + "/slow");
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started);

        ASSERT_TRUE (fetched.opened);
        EXPECT_EQ (fetched.totalLength, 30);
        EXPECT_EQ (fetched.body, whole);
        // The time is printed and not checked, so a slow machine cannot fail the test. The 30
        // bytes go out as four pieces of 7 and one of 2.
        std::cout << "30 bytes, 7 every 20 ms after 20 ms: " << took.count() << " ms\n";
    }

    // A reply that would take a minute: the server stops in the middle of it.
    StandInServer server;
    // One byte every 2 seconds makes about a minute for 30 bytes, while each gap stays well below
    // the 10 second timeout of the socket.
    server.on ("GET", "/endless", Reply::text (200, whole).slowly (1, 2000));

    // The socket is used directly because exchangeRaw would return only after the connection had
    // closed, too late to stop the server in the middle of the body.
    const auto socketHandle = connectTo (server);
    ASSERT_GE (socketHandle, 0);
    const auto request = get ("/endless");
    ASSERT_EQ (::send (socketHandle, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t> (request.size()));

    std::string received;
    char buffer[256];

    // True once at least one byte follows the blank line, which is itself 4 characters long.
    // Stopping any earlier could leave no body to check.
    const auto hasBodyBytes = [&received] {
        const auto endOfHead = received.find ("\r\n\r\n");
        return endOfHead != std::string::npos && received.size() > endOfHead + 4;
    };

    while (! hasBodyBytes())
    {
        const auto n = ::recv (socketHandle, buffer, sizeof (buffer), 0);
        ASSERT_GT (n, 0);
        received.append (buffer, static_cast<std::size_t> (n));
    }

    server.stop();

    // Collects what was still on its way when the server stopped, and closes the socket.
    receiveUntilClosed (socketHandle, received);

    const auto body = received.substr (received.find ("\r\n\r\n") + 4);
    EXPECT_GE (body.size(), 1u);
    // Fewer than 30 bytes proves that stopping did not wait for the reply to finish; the
    // comparison below proves that those which came are the right ones.
    EXPECT_LT (body.size(), whole.size());
    EXPECT_EQ (body, whole.substr (0, body.size()));
}

TEST (StandInServer, RedirectsAreFollowedOnlyWhenTheClientAsks)
{
    StandInServer server;
    server.on ("GET", "/latest", Reply::redirect (302, server.getBaseUrl() + "/files/1.2.0.zip"));
    server.on ("GET", "/files/1.2.0.zip", Reply::withBody (200, "zip bytes", "application/zip"));

    // With no redirects to follow, the client hands back the 302 itself, so its Location header
    // can be read.
    const auto notFollowed = fetch (server.getBaseUrl() + "/latest", "GET", 0);
    ASSERT_TRUE (notFollowed.opened);
    EXPECT_EQ (notFollowed.status, 302);
    EXPECT_EQ (notFollowed.headers.getValue ("Location", {}), juce::String (server.getBaseUrl() + "/files/1.2.0.zip"));
    ASSERT_TRUE (server.waitForRequestCount (1, 10000));
    // A second request would mean that the client had followed the redirect after all.
    EXPECT_EQ (server.getRequests().size(), 1u);

    server.clearRequests();
    const auto followed = fetch (server.getBaseUrl() + "/latest", "GET", 5);
    EXPECT_EQ (followed.status, 200);
    EXPECT_EQ (followed.body, "zip bytes");
    ASSERT_TRUE (server.waitForRequestCount (2, 10000));
    EXPECT_EQ (server.getRequests()[1].path, "/files/1.2.0.zip");
}

// The settings written for a local run name addresses at which the stand-ins answer.
TEST (StandInServices, SettingsPointedAtTheStandInsReachTheServices)
{
    TemporaryEnvironment environment;
    StandInServer server;
    addAllServices (server);

    const auto settingsFile = environment.getConfigHome().getChildFile ("Dorvane.settings");
    ASSERT_TRUE (pointSettingsAtStandIns (settingsFile, server.getBaseUrl()));
    auto values = readPropertiesFile (settingsFile);
    // Takes the address from the file just written and not from the server, so a wrong key or
    // value in the file makes the requests below fail.
    const auto address = [&values] (zq::Settings::ServiceAddress service) { return values[zq::Settings::getServiceAddressKey (service)]; };

    struct Row
    {
        juce::String url;
        juce::String method;
        int status;
    };

    const Row rows[] = {
        // Without its key the versions API refuses: it is there, at that address.
        { address (zq::Settings::ServiceAddress::versionsApi) + "/versions/release", "GET", 403 },
        { address (zq::Settings::ServiceAddress::amplitudeBatch), "POST", 200 },
        { address (zq::Settings::ServiceAddress::ga4Collect), "POST", 200 },
    };

    // None of the expected statuses is 404, the server's answer where no route fits, so an address
    // with a wrong path is noticed. The POST rows send "{}" because fetch attaches a body only
    // when it is not empty.
    for (const auto& row : rows)
        EXPECT_EQ (fetch (row.url.toStdString(), row.method, 5, row.method == "POST" ? "{}" : "").status, row.status) << row.url;
}
} // namespace dorvane::test
