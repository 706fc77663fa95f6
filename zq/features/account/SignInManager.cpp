/*
 * Runs a sign-in either through a modal password form or through the user's browser, as the API
 * client's login flow says. For the browser flow, a thread opens a loopback listener, launches the
 * login page and waits for the redirect that carries the code. Requests that are not this run's
 * callback are answered and dropped; the right one keeps its connection open while the code is
 * exchanged, so that the final page can show the outcome. Closing always happens on the message
 * thread, which writes that page, closes the sockets and then waits for the thread. Starting a
 * sign-in first ends whatever any other manager is doing.
 */
#include "SignInManager.h"

#include "UserLoginForm.h"

#include <platform/Launcher.h>
#include <zq/view/Dialog.h>
#include <zq/vqapi/ApiClient.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <sodium.h>

namespace zq::Features::Account
{
namespace
{
// The port in this address has to be the one that run() listens on, or the browser's redirect
// finds nobody there.
const juce::URL kSignInRedirectUrl ("http://localhost:4342/callback");
const juce::String kLoopbackAddress ("127.0.0.1");

// The longest single waits on a socket. Between them the loops look at the exit flag and the
// deadlines, so these values bound how late a stop is noticed.
constexpr int listenerWaitMs = 500;
constexpr int connectionWaitMs = 250;

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

VQAPI::ApiClient& client()
{
    return *VQAPI::ApiClient::GetInstance();
}

/** A failed sign-in's status: the HTTP status of the request that failed, or 1 when it has none. */
int failureStatusFrom (int lastStatus)
{
    // The last request can have succeeded although the sign-in failed, for example when tokens
    // came without a user. Passing on its 200 would hide the failure, so failureStatus replaces
    // it; a 401 is passed on unchanged.
    return VQAPI::ApiClient::isSuccess (lastStatus) ? SignInManager::failureStatus : lastStatus;
}

/** Percent escapes decoded as UTF-8 bytes, "+" as a blank. */
juce::String decodeQueryComponent (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    const auto utf8 = text.toStdString();

    const auto hexValue = [] (char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };

    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        // An escape needs two hex digits after it: "%2B" gives 2 * 16 + 11 = 43, a plus sign,
        // which is written directly and not turned into a blank. An incomplete or malformed escape
        // such as "%4" at the end or "%zz" stays as it is.
        if (utf8[i] == '%' && i + 2 < utf8.size() && hexValue (utf8[i + 1]) >= 0 && hexValue (utf8[i + 2]) >= 0)
        {
            bytes.writeByte (static_cast<char> (hexValue (utf8[i + 1]) * 16 + hexValue (utf8[i + 2])));
            i += 2;
        }
        else
        {
            bytes.writeByte (utf8[i] == '+' ? ' ' : utf8[i]);
        }
    }

    // Converted only once all bytes are there, because one character may be spread over several
    // escapes, as in "%C3%A9".
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getDataSize()));
}

juce::String base64Url (const void* data, size_t size)
{
    // The length includes the terminating null: 32 bytes need 43 characters plus 1. The string is
    // built from c_str() so that this null does not become part of the text.
    std::string encoded (sodium_base64_ENCODED_LEN (size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64 (encoded.data(), encoded.size(), static_cast<const unsigned char*> (data), size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return juce::String (encoded.c_str());
}

void showAlert (const juce::String& title, const juce::String& text)
{
    // Callers run on the sign-in thread, and windows belong to the message thread. The texts are
    // copied into the message because the caller has moved on by the time it runs.
    juce::MessageManager::callAsync ([title, text] {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::InfoIcon)
                                          .withTitle (title)
                                          .withMessage (text)
                                          .withButton ("OK"),
                                      nullptr);
    });
}
} // namespace

// Has no lock, so managers are to be created, started and destroyed on the message thread.
// Closings posted by a sign-in thread look themselves up here.
std::unordered_set<SignInManager*> SignInManager::activeSignInManagers;
std::atomic<bool> SignInManager::loginFormShowing { false };

//==============================================================================
std::optional<juce::String> SignInManager::CallbackRequest::getParameter (const juce::String& name) const
{
    // The first parameter of a name wins when it is repeated. One that is present but empty gives
    // an empty string, which differs from the nullopt of a missing one.
    for (const auto& [parameterName, value] : parameters)
        if (parameterName == name)
            return value;

    return std::nullopt;
}

//==============================================================================
SignInManager::SignInManager (int newRequestId) :
    juce::Thread ({}),
    requestId (newRequestId),
    listenSocket (std::make_unique<juce::StreamingSocket>())
{
    activeSignInManagers.insert (this);
}

SignInManager::~SignInManager()
{
    // Every wait of the thread is bounded and ends at once when its socket closes; only a token
    // request under way can keep it longer, and that has its own time-out. The thread is never
    // killed, and the sockets go only once it has ended.
    signalThreadShouldExit();
    listenSocket->close();

    {
        const std::scoped_lock scope (connectionMutex);

        if (connectionSocket != nullptr)
            connectionSocket->close();
    }

    waitForThreadToExit (-1);
    // Removed only after the thread has ended. A closing that the thread posted before then no
    // longer finds the manager here and does nothing.
    activeSignInManagers.erase (this);

    const std::scoped_lock scope (connectionMutex);
    connectionSocket.reset();
    listenSocket.reset();
}

void SignInManager::setTimeLimits (int newCallbackTimeLimitMs, int newConnectionTimeLimitMs)
{
    callbackTimeLimitMs = newCallbackTimeLimitMs;
    connectionTimeLimitMs = newConnectionTimeLimitMs;
}

//==============================================================================
void SignInManager::startSignIn (void* nativeParentWindow)
{
    // Whatever any manager does ends first: a waiting browser gets its page, every listener
    // closes, and only then does anything new start.
    for (auto* manager : activeSignInManagers)
    {
        // A run that is cut short still reports an end, -1, under its own request id. This
        // includes an earlier run of this same manager.
        if (manager->isThreadRunning())
            client().SetAuthCompletionStatus (-1, manager->requestId);

        manager->closeSockets();
    }

    const auto flow = client().loginFlow.load();

    if (flow == VQAPI::ApiClient::PasswordLoginFlow)
    {
        runPasswordForm (nativeParentWindow);
    }
    else if (flow == VQAPI::ApiClient::BrowserLoginFlow)
    {
        // Raised before the thread starts, so that a closing still queued from the previous run
        // carries an older number and cannot end this one. The state and verifier are also in
        // place before the thread reads them.
        ++runSerial;
        expectedState = makeRandomToken();
        codeVerifier = makeRandomToken();
        startThread();
    }
}

void SignInManager::runPasswordForm (void* nativeParentWindow)
{
    // Tests and sets the flag in one step. The flag is shared by all managers, so a second request
    // returns here while a form is open, whichever manager it came from.
    if (loginFormShowing.exchange (true))
        return;

    auto result = 0;

    {
        UserLoginForm form ("Please sign in using your Vantrel username and password:", juce::String::fromUTF8 (client().GetUserName().c_str()), {});
        form.setSize (330, 215);
        result = View::Dialog::showModalDialog_Deprecated (nativeParentWindow, "Sign-In Required", form, false, nullptr);
    }

    // Only a result of 1 is taken as a submitted form, and even then the client must confirm the
    // login. Any other result sends no status from here.
    if (result == 1)
    {
        succeeded = client().IsLoggedIn();

        if (succeeded)
        {
            client().SetAuthCompletionStatus (0, requestId);
        }
        else
        {
            // Tokens without a user are no sign-in: nothing of this one stays behind.
            const auto status = failureStatusFrom (client().getLastStatus());
            client().SignOut();
            client().SetAuthCompletionStatus (status, requestId);
        }
    }

    loginFormShowing = false;
}

//==============================================================================
void SignInManager::run()
{
    succeeded = false;

    // Listening starts before the browser opens, so that even an immediate redirect finds the port
    // ready.
    if (! listenSocket->createListener (port, kLoopbackAddress))
    {
        showAlert ("Sign-In Not Possible",
                   "Dorvane cannot receive the answer of the sign-in page, because another program uses port "
                       + juce::String (port) + " of this computer. Close that program and try signing in again.");
        return;
    }

    if (! launchSignInPage())
    {
        listenSocket->close();
        return;
    }

    waitForCallback();
}

bool SignInManager::launchSignInPage()
{
    // Only the hash of the verifier goes out with the address. The verifier itself stays here
    // until the code is exchanged.
    const auto address = buildSignInUrl (expectedState, makeCodeChallenge (codeVerifier));

    if (platform::openUrlInBrowser (address.toString (true)))
        return true;

    showAlert ("Error Launching Browser",
               "You must have a web browser installed on your computer and be connected to the internet in order to access the help document.");
    return false;
}

bool SignInManager::waitForCallback()
{
    // Fixed once for the whole run, so stray connections use up the same time instead of extending
    // it.
    const auto deadline = now() + callbackTimeLimitMs;

    for (;;)
    {
        if (threadShouldExit())
            return false;

        const auto ready = listenSocket->waitUntilReady (true, listenerWaitMs);

        // Negative means that the socket failed or was closed, which is how closeSockets ends this
        // wait from the message thread.
        if (ready < 0)
            return false;

        if (ready == 0)
        {
            if (threadShouldExit())
                return false;

            if (now() >= deadline)
            {
                cancelSignIn();
                return false;
            }

            continue;
        }

        std::unique_ptr<juce::StreamingSocket> connection (listenSocket->waitForNextConnection());

        if (connection == nullptr)
            continue;

        juce::String head;
        const auto result = readRequestHead (*connection, deadline, head);

        if (result == HeadResult::tooLarge)
        {
            answerAndDrain (*connection, "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                                         "Content-Length: 0\r\nConnection: close\r\n\r\n");
            continue;
        }

        // Nothing is answered when the head never became complete. The connection closes as its
        // pointer goes out of scope, and the wait goes on.
        if (result != HeadResult::complete)
            continue;

        const auto request = parseRequestHead (head);

        // Browsers also ask a server for things of their own, such as a site icon. These get a
        // "not found" reply and must not end the wait for the callback.
        if (! request.has_value() || ! request->isCallback())
        {
            answerAndDrain (*connection, buildNotFoundReply());
            continue;
        }

        // A callback of another run, or one that no sign-in page sent: nothing is exchanged, and
        // the real callback may still come.
        if (! statesMatch (expectedState, request->getParameter ("state").value_or (juce::String())))
        {
            answerAndDrain (*connection, buildReplyFor (productKey, false));
            continue;
        }

        {
            const std::scoped_lock scope (connectionMutex);
            // The connection moves to the member so that closeSockets, on the message thread, can
            // send the final page. The lock covers the handover because that thread may look at
            // the member at the same moment.
            connectionSocket = std::move (connection);
        }

        // The exchange comes before closeSockets, since the page sent on closing is chosen by the
        // outcome stored here.
        handleCallbackRequest (*request);
        closeSockets();
        return true;
    }
}

SignInManager::HeadResult SignInManager::readRequestHead (juce::StreamingSocket& connection, double runDeadline, juce::String& head)
{
    // The earlier limit counts: with 200 ms left of the run, a connection gets no more than 200
    // ms, however long its own limit is.
    const auto deadline = juce::jmin (runDeadline, now() + connectionTimeLimitMs);
    std::string received;

    while (! threadShouldExit())
    {
        const auto remaining = deadline - now();

        if (remaining <= 0)
            return HeadResult::incomplete;

        // Rounded up, so that 0.4 ms left becomes a wait of 1 ms and not of 0, which would make
        // the loop spin until the deadline.
        const auto ready = connection.waitUntilReady (true, juce::jmin (connectionWaitMs, juce::roundToInt (std::ceil (remaining))));

        if (ready < 0)
            return HeadResult::incomplete;

        if (ready == 0)
            continue;

        char buffer[2048];
        const auto count = connection.read (buffer, static_cast<int> (sizeof (buffer)), false);

        // Ready but nothing to read: the other end has closed.
        if (count <= 0)
            return HeadResult::incomplete;

        received.append (buffer, static_cast<size_t> (count));

        // The search covers everything received so far, because the blank line may be split
        // between two reads. The offset found excludes its four bytes, which the size check adds
        // back.
        if (const auto end = received.find ("\r\n\r\n"); end != std::string::npos)
        {
            if (end + 4 > static_cast<size_t> (requestHeadLimitBytes))
                return HeadResult::tooLarge;

            // The framework's strings trust their UTF-8: a head that is not valid UTF-8 is
            // kept as no head at all, which no request line matches.
            if (juce::CharPointer_UTF8::isValidString (received.data(), static_cast<int> (end)))
                head = juce::String::fromUTF8 (received.data(), static_cast<int> (end));
            else
                head = {};

            return HeadResult::complete;
        }

        // Checked after the search, so a head that ends exactly at the limit is still accepted.
        if (received.size() >= static_cast<size_t> (requestHeadLimitBytes))
            return HeadResult::tooLarge;
    }

    return HeadResult::incomplete;
}

void SignInManager::handleCallbackRequest (const CallbackRequest& request)
{
    const auto code = request.getParameter ("code").value_or (juce::String()).toStdString();
    auto status = failureStatus;
    succeeded = false;

    if (! code.empty())
    {
        // Tells stopRunningThread that a token request is under way and deserves the longer wait.
        // It is held for that call alone.
        exchanging = true;
        const auto accessToken = client().RequestAccessTokenWithAuthorizationCode (code, codeVerifier.toStdString());
        exchanging = false;

        if (! accessToken.empty() && client().HasCredentials())
        {
            succeeded = true;
            status = 0;
        }
        else
        {
            // Read before SignOut, so that nothing done there can change the status reported for
            // this failure.
            status = failureStatusFrom (client().getLastStatus());

            // Tokens without a user id are no sign-in: nothing of this one stays behind.
            if (! accessToken.empty())
                client().SignOut();
        }
    }

    client().SetAuthCompletionStatus (status, requestId);
}

void SignInManager::cancelSignIn()
{
    if (isThreadRunning())
        client().SetAuthCompletionStatus (-1, requestId);

    closeSockets();
}

void SignInManager::closeSockets()
{
    // The sign-in thread cannot do the closing itself, since the last step waits for that very
    // thread to end. It posts the work and returns.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // The message is dropped when there is no message loop or quitting has begun; it does
        // nothing when the manager has gone or started another run meanwhile.
        juce::MessageManager::callAsync ([this, serial = runSerial] {
            if (activeSignInManagers.count (this) != 0 && runSerial == serial)
                closeSockets();
        });
        return;
    }

    {
        // The lock ends with this block, before the wait for the thread. The thread takes the same
        // mutex to hand over its connection and could not finish if it were still held.
        const std::scoped_lock scope (connectionMutex);

        if (connectionSocket != nullptr && connectionSocket->isConnected())
        {
            // Without a completed exchange the flag is still false, so a browser cut off midway
            // gets the failure page. The socket is closed right after, so a second call does not
            // answer again.
            writeAll (*connectionSocket, buildReplyFor (productKey, succeeded));
            connectionSocket->close();
        }
    }

    if (listenSocket != nullptr)
        listenSocket->close();

    stopRunningThread();
}

// Asks the thread to end and waits for it. During a token request each wait lasts the client's
// time-out plus 5 seconds, so 30000 ms would give 35000, and is repeated until the thread ends or
// the request is over. Otherwise one second is allowed, as the thread's socket waits last 500 ms
// at most.
void SignInManager::stopRunningThread()
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();

    // Never killed: a token request under way finishes within its own time-out.
    while (! waitForThreadToExit (exchanging ? client().connectionTimeoutMs.load() + 5000 : 1000))
        if (! exchanging)
            break;
}

void SignInManager::answerAndDrain (juce::StreamingSocket& connection, const std::string& reply)
{
    writeAll (connection, reply);

    // Bytes still unread when a socket closes make it reset the connection, and the peer may
    // then lose the answer: what the peer still sends is read and dropped first, briefly.
    const auto deadline = now() + 1000;
    auto dropped = 0;

    // Draining stops after one second, after 64 KiB or once the peer is quiet for 100 ms,
    // whichever comes first, so a peer that keeps sending cannot hold up the real callback for
    // long.
    while (! threadShouldExit() && now() < deadline && dropped < 65536)
    {
        if (connection.waitUntilReady (true, 100) <= 0)
            break;

        char buffer[4096];
        const auto count = connection.read (buffer, static_cast<int> (sizeof (buffer)), false);

        if (count <= 0)
            break;

        dropped += count;
    }

    connection.close();
}

void SignInManager::writeAll (juce::StreamingSocket& socket, const std::string& bytes)
{
    // One write of the whole reply; the browser reads until the connection closes.
    socket.write (bytes.data(), static_cast<int> (bytes.size()));
}

//==============================================================================
std::optional<SignInManager::CallbackRequest> SignInManager::parseRequestHead (const juce::String& head)
{
    const auto requestLine = head.upToFirstOccurrenceOf ("\r\n", false, false);
    const auto parts = juce::StringArray::fromTokens (requestLine, " ", "");

    // Exactly three parts are required, as in "GET /callback?code=ab&state=cd HTTP/1.1". An empty
    // head, which stands for invalid UTF-8, has none and is turned away here.
    if (parts.size() != 3 || ! parts[2].startsWith ("HTTP/"))
        return std::nullopt;

    CallbackRequest request;
    request.method = parts[0];

    // The fragment is cut off first, so that a "?" inside it is not mistaken for the start of the
    // query.
    const auto target = parts[1].upToFirstOccurrenceOf ("#", false, false);
    request.path = target.upToFirstOccurrenceOf ("?", false, false);

    if (target.containsChar ('?'))
    {
        for (const auto& pair : juce::StringArray::fromTokens (target.fromFirstOccurrenceOf ("?", false, false), "&", ""))
        {
            if (pair.isEmpty())
                continue;

            // Names and values are decoded after splitting, so an escaped "&" or "=" stays part of
            // its value. "a=b=c" gives the value "b=c", and a name without "=" gets an empty
            // value.
            request.parameters.emplace_back (decodeQueryComponent (pair.upToFirstOccurrenceOf ("=", false, false)),
                                             decodeQueryComponent (pair.fromFirstOccurrenceOf ("=", false, false)));
        }
    }

    return request;
}

std::string SignInManager::getCodeParameter (const juce::String& request)
{
    const auto parsed = parseRequestHead (request);

    if (! parsed.has_value() || ! parsed->isCallback())
        return {};

    return parsed->getParameter ("code").value_or (juce::String()).toStdString();
}

juce::URL SignInManager::buildSignInUrl (const juce::String& state, const juce::String& codeChallenge)
{
    // The client hands out all three together; only the id goes into the address.
    std::string id, version, secret;
    client().GetClientCredentials (id, version, secret);

    const auto authorize = client().getAuthorizeUrl().withParameter ("redirect_uri", kSignInRedirectUrl.toString (false)).withParameter ("client_id", juce::String::fromUTF8 (id.c_str())).withParameter ("response_type", "code").withParameter ("scope", "openid offline_access").withParameter ("state", state).withParameter ("code_challenge", codeChallenge).withParameter ("code_challenge_method", "S256");

    // The whole authorize address becomes one parameter of the login page. It is escaped as a
    // value, so its own "&" and "=" do not mix with the outer query.
    return client().getLoginPageUrl().withParameter ("ReturnUrl", authorize.toString (true));
}

// Returns 32 random bytes as 43 URL-safe characters, which is also the shortest length PKCE allows
// for a verifier. If the library cannot start, the result is empty, and statesMatch then refuses
// every callback.
juce::String SignInManager::makeRandomToken()
{
    // sodium_init may be called any number of times, from any thread.
    if (sodium_init() < 0)
        return {};

    unsigned char bytes[32];
    randombytes_buf (bytes, sizeof (bytes));
    auto token = base64Url (bytes, sizeof (bytes));
    sodium_memzero (bytes, sizeof (bytes));
    return token;
}

juce::String SignInManager::makeCodeChallenge (const juce::String& verifier)
{
    // The hash is taken over the verifier's text, not over the bytes it encodes, because the
    // server hashes the text it receives.
    const auto text = verifier.toStdString();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, reinterpret_cast<const unsigned char*> (text.data()), text.size());
    return base64Url (digest, sizeof (digest));
}

bool SignInManager::statesMatch (const juce::String& expected, const juce::String& received)
{
    const auto a = expected.toStdString();
    const auto b = received.toStdString();

    // The comparison below needs equal lengths. An empty expected state matches nothing, not even
    // an empty received one, so a run without a state accepts no callback.
    if (a.empty() || a.size() != b.size())
        return false;

    // Takes the same time wherever the first difference lies, so the duration does not reveal how
    // much of the state was right.
    return sodium_memcmp (a.data(), b.data(), a.size()) == 0;
}
} // namespace zq::Features::Account
