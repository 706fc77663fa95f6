#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zq::Features::Account
{
/**
    Carries out one interactive sign-in for the process-wide web-API client.

    With the client's loginFlow at 1 (the browser flow) it opens the accounts server's login page
    in the default browser, listens on 127.0.0.1, port 4342, for the OAuth 2 redirect, has the
    client exchange the code for tokens, tells the client's login-state listeners how it ended
    (SetAuthCompletionStatus) and answers the browser with a page that says so. With loginFlow
    at 0 it shows the user-name and password form in a modal dialog instead.

    The authorization request carries a random "state" and a PKCE S256 challenge, both fresh for
    every run: a callback is accepted only with the same state, and the code goes to the token
    endpoint with the verifier. The listener reads each connection's request head (at most
    8 KiB, a few seconds per connection), answers anything but GET "/callback" with 404 and
    keeps listening until a callback with the right state arrives, the sign-in is cancelled or
    its time (300000 ms) runs out. Every wait is bounded, so a later start and the destructor
    end a waiting run within moments.

    Completion statuses: 0 signed in; -1 cancelled by a later start or timed out; 1 waiting for
    the accepted connection failed, or the sign-in failed without an HTTP error status of its
    own; otherwise the HTTP status of the failed token or look-up request.

    Threads: everything runs on the message thread except run() and what it calls (the
    manager's thread); closeSockets may be called on either and does its work on the message
    thread.
*/
class SignInManager : public juce::Thread
{
public:
    /** The port of the local callback; the accounts server knows the redirect address with it. */
    static constexpr int callbackPort = 4342;

    /** How long a browser run waits for the callback. */
    static constexpr int defaultCallbackTimeLimitMs = 300000;

    /** The longest request head the listener reads. */
    static constexpr int requestHeadLimitBytes = 8192;

    /** How long one connection may take to send its request head. */
    static constexpr int defaultConnectionTimeLimitMs = 5000;

    /** The status of a sign-in that failed without an HTTP error status of its own. */
    static constexpr int failureStatus = 1;

    /** The request line of a received request head, with the query of its target decoded. */
    struct CallbackRequest
    {
        juce::String method;
        juce::String path;
        std::vector<std::pair<juce::String, juce::String>> parameters;

        /** True for GET "/callback". */
        [[nodiscard]] bool isCallback() const { return method == "GET" && path == "/callback"; }

        /** The value of the first parameter of this name (names compare exactly), if any. */
        [[nodiscard]] std::optional<juce::String> getParameter (const juce::String& name) const;
    };

    explicit SignInManager (int requestId);
    ~SignInManager() override;

    /** Ends whatever every manager is doing, then starts the flow that the client's loginFlow names. */
    void startSignIn (void* nativeParentWindow);

    //==============================================================================
    /** The request line of a request head (everything up to the blank line); none when it has none. */
    [[nodiscard]] static std::optional<CallbackRequest> parseRequestHead (const juce::String& head);

    /** The authorization code of a request head: the "code" of a GET "/callback" target's query, decoded; else empty. */
    [[nodiscard]] static std::string getCodeParameter (const juce::String& request);

    /** The login-page address that the browser opens, with the authorize address (state and PKCE challenge included) in "ReturnUrl". */
    [[nodiscard]] static juce::URL buildSignInUrl (const juce::String& state, const juce::String& codeChallenge);

    /** 32 bytes of the cryptographic random source, base64url without padding (43 characters). */
    [[nodiscard]] static juce::String makeRandomToken();

    /** The PKCE S256 challenge of a verifier: base64url (without padding) of its SHA-256. */
    [[nodiscard]] static juce::String makeCodeChallenge (const juce::String& codeVerifier);

    /** Compares two states in constant time (for texts of the same length); an empty expected state matches nothing. */
    [[nodiscard]] static bool statesMatch (const juce::String& expected, const juce::String& received);

    /** The complete reply: status line, headers and the HTML page. */
    [[nodiscard]] static std::string buildReplyPage (const std::string& backgroundColour,
                                                     const std::string& accentColour,
                                                     const std::string& productName,
                                                     const std::string& heading,
                                                     const std::string& message,
                                                     const std::string& logo,
                                                     const std::string& link);

    /** The reply for the product of this key (empty: the client's current client id) and the outcome. */
    [[nodiscard]] static std::string buildReplyFor (const std::string& key, bool success);

    /** The plain 404 that everything but the callback gets. */
    [[nodiscard]] static std::string buildNotFoundReply();

    //==============================================================================
    /** Shortens the browser run's limits, for tests that cannot wait five minutes. */
    void setTimeLimits (int callbackTimeLimitMs, int connectionTimeLimitMs);

    /** True once the current or last run was signed in. */
    [[nodiscard]] bool hasSucceeded() const noexcept { return succeeded.load(); }

    /** Set by the constructor and by the application before every start; sent with every status. */
    int requestId = 0;

    /** The product named on the reply page; empty stands for the client's current client id. */
    std::string productKey;

private:
    void run() override;

    /** Reads connections until a callback with the right state arrived; false when the run ended otherwise. */
    bool waitForCallback();

    enum class HeadResult
    {
        complete,
        tooLarge,
        incomplete
    };

    /** Reads one connection's request head, within the connection's and the run's time. */
    HeadResult readRequestHead (juce::StreamingSocket& connection, double runDeadline, juce::String& head);

    /** Exchanges the callback's code (with the verifier) and reports the outcome. */
    void handleCallbackRequest (const CallbackRequest& request);

    /** Opens the login page through the platform's launcher; false after showing the failure alert. */
    bool launchSignInPage();

    /** Reports -1 when the thread runs, then closeSockets. */
    void cancelSignIn();

    /** Answers the accepted callback, closes both sockets and stops the thread; on the message thread. */
    void closeSockets();

    /** Asks the thread to stop and waits for it, longer while a token request is under way. */
    void stopRunningThread();

    /** The form flow, inside startSignIn. */
    void runPasswordForm (void* nativeParentWindow);

    /** Answers a connection that is not the callback, then closes it. */
    void answerAndDrain (juce::StreamingSocket& connection, const std::string& reply);

    static void writeAll (juce::StreamingSocket& socket, const std::string& bytes);

    std::unique_ptr<juce::StreamingSocket> listenSocket;
    std::unique_ptr<juce::StreamingSocket> connectionSocket;
    std::mutex connectionMutex;
    int port = callbackPort;
    std::atomic<bool> succeeded { false };
    std::atomic<bool> exchanging { false };
    std::atomic<int> callbackTimeLimitMs { defaultCallbackTimeLimitMs };
    std::atomic<int> connectionTimeLimitMs { defaultConnectionTimeLimitMs };

    // Fresh for every browser run; written before the thread starts, read on it.
    juce::String expectedState;
    juce::String codeVerifier;

    // Which run a message posted by the thread belongs to.
    int runSerial = 0;

    static std::unordered_set<SignInManager*> activeSignInManagers;
    static std::atomic<bool> loginFormShowing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignInManager)
};
} // namespace zq::Features::Account
