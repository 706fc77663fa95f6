#pragma once

#include "RequestHeaderOptions.h"
#include "TransferTypes.h"
#include "VQAPIConstants.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zq::Settings
{
class AppSettings;
}

namespace zq::VQAPI
{
/**
    The debug delay hook of every request: sleeps delayMilliseconds × (0.5 + r) with r uniform
    in [0, 1) from a per-thread generator; does nothing for a delay of 0. The label (the
    caller's qualified name) serves diagnostics only.
*/
void SIMULATE_CONNECTION_DELAY (const char* label, int delayMilliseconds);

/**
    The one process-wide client of the Vantrel platform: its REST API (user look-ups, the
    user's profile and picture) and its OAuth 2 accounts server (the password, authorization-code
    and refresh-token grants).

    It holds the OAuth client identity of the current product, the user's tokens and identity,
    the time-outs and the login-state listeners. Every request is synchronous on the calling
    thread; nothing throws. A request's outcome (HTTP status, outcome code, error text) is kept
    per thread, so each caller reads the outcome of its own last request (getLastStatus,
    getLastError, getLastMessage). Outcome codes: 0 or 200..204 success; 1 no connection, an
    error status or an answer that is not JSON; 6 and 8 end the sign-in (both tokens cleared,
    endsSignIn); 9 and 401 refuse the access token (refusesAccessToken); anything else is the
    service's "errorCode" or the status.

    The requests and the outcome are in ApiClient.cpp, the OAuth grants and the sign-in state
    built on them in ApiClientGrants.cpp, the user look-ups in ApiClientUsers.cpp.

    Base addresses come from the settings (configureAddresses); until then the production ones.

    Threads: any thread may call in. The recursive token lock guards the tokens and the user
    identity; the token queries and the refresh grant hold it across the refresh request, so a
    thread that needs a token while another refreshes it waits and then finds the new one. No
    listener is ever called while the token lock is held. Listener callbacks run on the
    message thread.

    Besides its requests the client downloads assets in batches and keeps book of them (see
    DownloadAssetWithUrl and IVQAPITransferListener), and fetches the sound-bank inventory.
*/
class ApiClient : public juce::URL::DownloadTaskListener
{
public:
    /**
        Hears of every change of the sign-in state. Callbacks arrive on the message thread, as
        posted messages carrying copies of their arguments, except that GetAccessToken called on
        the message thread calls OnSignInRequired directly before it returns. Several listeners
        are called most recently added first.
    */
    class IVQAPILoginStateListener
    {
    public:
        virtual ~IVQAPILoginStateListener() = default;

        /** A request needs a session: -1 from the token and id queries, 1 from PromptUserForAuthorizationIfRequired. */
        virtual void OnSignInRequired (int requestId) = 0;

        /** A password or authorization-code grant obtained an access token. */
        virtual void OnSignedIn (const std::string& userName, const std::string& userId) = 0;

        /** A password or authorization-code grant brought a refresh token (to be stored). */
        virtual void OnRefreshTokenReceived (const std::string& refreshToken) = 0;

        /** The refresh grant obtained a new access token. */
        virtual void OnAccessTokenRefreshed (const std::string& accessToken) = 0;

        /** SignOut dropped the tokens. */
        virtual void OnSignedOut() = 0;

        /** A sign-in flow ended: 0 success, otherwise the flow's own code. */
        virtual void OnAuthCompletionStatus (int status, int requestId) = 0;

        /** The body of the "me" answer, as it arrived. */
        virtual void OnUserProfileInfo (const std::string& profile) { juce::ignoreUnused (profile); }
    };

    /**
        Hears of asset transfers: progress of a file and of its batch, retries and the end of a
        batch, always on the message thread. A listener may set cancelAll in the first three
        calls; once all listeners ran, a set flag makes the client cancel every download.
    */
    class IVQAPITransferListener
    {
    public:
        virtual ~IVQAPITransferListener() = default;

        virtual void OnXferStart (const juce::Uuid& batch, XferType type, XferDirection direction) = 0;
        virtual void OnProgressUpdate (const juce::Uuid& batch, const juce::File& file, XferType type, XferDirection direction, float fraction, bool& cancelAll) = 0;
        virtual void OnProgressBatchUpdate (const juce::Uuid& batch, XferType type, XferDirection direction, const XferBatchProgress& progress, bool& cancelAll) = 0;
        virtual void OnXferRetry (const juce::Uuid& batch, const juce::File& file, XferType type, XferDirection direction, bool& cancelAll) = 0;
        virtual void OnXferEnd (const juce::Uuid& batch, XferType type, XferDirection direction, bool cancelAll, WebApiResult result) = 0;
    };

    /**
        While one is open, batch progress is posted to the transfer listeners; when the last one
        closes, the batch's end is posted and (for downloads) its accounts are dropped.
    */
    class TransferProgressScope
    {
    public:
        TransferProgressScope (ApiClient& client, XferType type, XferDirection direction, const juce::Uuid& batch);
        ~TransferProgressScope();

        /** How many progress scopes are open in the process. */
        [[nodiscard]] static int getNumOpen() noexcept;

    private:
        ApiClient& client;
        XferType type;
        XferDirection direction;
        juce::Uuid batch;

        JUCE_DECLARE_NON_COPYABLE (TransferProgressScope)
    };

    /**
        Holds the transfer lock while open, so the completions of the downloads it started wait
        until it closes. Closed on the thread that opened it.
    */
    class TransferBatchScope
    {
    public:
        explicit TransferBatchScope (ApiClient& client);
        ~TransferBatchScope();

        /** How many batch scopes are open in the process. */
        [[nodiscard]] static int getNumOpen() noexcept;

    private:
        ApiClient& client;

        JUCE_DECLARE_NON_COPYABLE (TransferBatchScope)
    };

    /** The two sign-in methods. */
    enum LoginFlow
    {
        PasswordLoginFlow = 0, ///< the user-name and password form
        BrowserLoginFlow = 1 ///< the browser with the local callback
    };

    /** The client id and version that the password grant (and its refresh) present. */
    static constexpr auto passwordGrantClientId = "vantrel";
    static constexpr auto passwordGrantClientVersion = "1.0.0";

    ~ApiClient() override;

    /** The one client of the process, built on the first call. */
    [[nodiscard]] static ApiClient* GetInstance();

    //==============================================================================
    /** Copies the four base addresses (API, test API, accounts, test accounts) from the settings. */
    void configureAddresses (const Settings::AppSettings& settings);

    /** Stores the OAuth client id, the "x-client-version" value and the client secret together. */
    void SetClientCredentials (const std::string& id, const std::string& version, const std::string& secret);

    /** Copies out the three values of SetClientCredentials. */
    void GetClientCredentials (std::string& id, std::string& version, std::string& secret) const;

    /** Stores the refresh token; an empty one also clears the token-valid flag. */
    void SetRefreshToken (const std::string& token);

    /** Stores the access token; an empty one also clears the token-valid flag. */
    void SetAccessToken (const std::string& token);

    /** A copy of the refresh token. */
    [[nodiscard]] std::string GetRefreshToken() const;

    /** A copy of the id token of the last authorization-code grant. */
    [[nodiscard]] std::string GetIdToken() const;

    /** True when IsLoggedIn confirmed the access token since a token was last cleared. */
    [[nodiscard]] bool IsTokenValid() const noexcept { return tokenValid.load(); }

    /** The signed-in user's name. */
    void SetUserName (const std::string& name);
    [[nodiscard]] std::string GetUserName() const;

    /** The signed-in user's platform id (GetUserId reads it). */
    void SetUserId (const std::string& id);

    /** The signed-in test that sends no request: a refresh token and a user id are held. */
    [[nodiscard]] bool HasCredentials() const;

    /** Sets the calling thread's outcome to 0; tokens, identities and the last message stay. */
    void ResetState();

    //==============================================================================
    /** The API base address (the test one while useTestApi is set), then the version segment. */
    [[nodiscard]] juce::URL getApiUrl (const juce::String& version) const;

    /** getApiUrl (kApiVersion1_3), then "me". */
    [[nodiscard]] juce::URL getMeUrl() const;

    /** getApiUrl (kApiVersion1_3), then "users". */
    [[nodiscard]] juce::URL getUsersUrl() const;

    /** getUsersUrl, then the id or name as one percent-encoded path segment. */
    [[nodiscard]] juce::URL getUserUrl (const juce::String& userIdOrName) const;

    /** getApiUrl (kApiVersion4_3), then "soundbanks". */
    [[nodiscard]] juce::URL getSoundbanksUrl() const;

    /** The accounts base address (the test one while useTestAccounts is set). */
    [[nodiscard]] juce::URL getAccountsUrl() const;

    /** The accounts server's login page. */
    [[nodiscard]] juce::URL getLoginPageUrl() const;

    /** The accounts server's "oauth" / "connect" / "authorize". */
    [[nodiscard]] juce::URL getAuthorizeUrl() const;

    /** The accounts server's "oauth" / "connect" / "token". */
    [[nodiscard]] juce::URL getTokenUrl() const;

    /** The redirect address of the browser sign-in, character for character. */
    [[nodiscard]] static juce::String getRedirectUri();

    /** One path segment with every byte outside the unreserved set percent-encoded ("." and ".." too). */
    [[nodiscard]] static juce::String encodePathSegment (const juce::String& segment);

    //==============================================================================
    /**
        The header lines of a request, joined by CR LF: "Cache-Control: no-cache", the bearer
        token when asked for (the empty text when none can be had), "x-client-id: ",
        "x-client-version: " and, when the options give one, "Content-Type: ".
    */
    [[nodiscard]] juce::String buildRequestHeaders (bool withAuthorization, bool refreshIfMissing, const RequestHeaderOptions& options = {});

    /** Reads an answer body: records the outcome, drops refused tokens, returns the parsed JSON. */
    juce::var readErrorResponse (const juce::String& body);

    /** The HTTP status of the calling thread's last request (0 when no response arrived). */
    [[nodiscard]] int getLastStatus() const;

    /** The outcome code of the calling thread's last request (see the class description). */
    [[nodiscard]] int getLastError() const;

    /** The error text of the calling thread's last error answer. */
    [[nodiscard]] juce::String getLastMessage() const;

    /** True for the outcome codes that count as success: 0 and 200..204. */
    [[nodiscard]] static bool isSuccess (int code) noexcept { return code == 0 || (code >= 200 && code <= 204); }

    /** True for the outcome codes with which the service ends the sign-in (6 and 8): both tokens are dropped. */
    [[nodiscard]] static bool endsSignIn (int code) noexcept { return code == 6 || code == 8; }

    /** True for the outcome codes with which the service refuses the access token (9 and 401): a refresh may bring a new one. */
    [[nodiscard]] static bool refusesAccessToken (int code) noexcept { return code == 9 || code == 401; }

    /** True for the outcome codes that refuse a request its authorization: those that end the sign-in or refuse the access token. */
    [[nodiscard]] static bool isAuthorizationRefused (int code) noexcept { return endsSignIn (code) || refusesAccessToken (code); }

    /** True for the HTTP status with which a server refuses the bearer token (401). */
    [[nodiscard]] static bool isUnauthorizedStatus (int status) noexcept { return status == 401; }

    /**
        True for the outcome of a refresh grant that refuses the refresh token, and so ends the
        sign-in: an outcome code that ends it, or HTTP status 400 or 401. A time-out, a lost
        connection or a server failure refuses nothing.
    */
    [[nodiscard]] static bool refusesRefreshToken (int status, int code) noexcept
    {
        return endsSignIn (code) || status == 400 || isUnauthorizedStatus (status);
    }

    //==============================================================================
    /**
        The password grant; returns the access token (empty on failure). Keeps no password.
        Each of the three grants starts from a clean outcome (status, code and message).
    */
    std::string Login (const std::string& userName, const std::string& password);

    /**
        The authorization-code grant of the browser sign-in; returns the access token (empty on
        failure). A non-empty verifier goes along as "code_verifier", the PKCE proof that this
        program asked for the code.
    */
    std::string RequestAccessTokenWithAuthorizationCode (std::string code, const std::string& codeVerifier = {});

    /** The refresh grant; returns the new access token (empty on failure or when nothing was sent). */
    std::string RequestAccessTokenWithRefreshToken (const std::string& token, bool unused = false);

    /** The access token; when missing and asked to, refreshes it or asks for a sign-in. */
    std::string GetAccessToken (bool refreshIfMissing);

    /** Confirms the access token (refreshing it when needed); true with tokens and a user id. */
    bool IsLoggedIn();

    /** The user id; when missing and asked to, looks it up by user name or asks for a sign-in. */
    std::string GetUserId (bool fetchIfMissing);

    /** Drops both tokens and tells the listeners; the user's name and id stay. */
    void SignOut();

    /** Tells the listeners how a sign-in attempt ended. */
    void SetAuthCompletionStatus (int status, int requestId);

    /** True while signed in; otherwise asks the listeners for a sign-in (request id 1). */
    bool PromptUserForAuthorizationIfRequired (int unused);

    /** The "sub" claim of an OpenID id token; empty when there is none. */
    [[nodiscard]] static std::string getSubjectFromIdToken (const std::string& idToken);

    void addLoginStateListener (IVQAPILoginStateListener* listener);
    void removeLoginStateListener (IVQAPILoginStateListener* listener);

    //==============================================================================
    /** Fetches "me" with the current access token and posts the body to OnUserProfileInfo. */
    void RequestUserProfileInfo();

    /** Looks up the user name of the id token's subject (or of the user id); empty on failure. */
    std::string RequestUserName();

    /** Looks up the user id of a user name and stores it; empty on failure. */
    std::string RequestUserId (const std::string& userName);

    /** The user record of an id or name (one retry after a refused token); void when not JSON. */
    juce::var RequestUserInfo (const std::string& userIdOrName);

    /** The user's profile picture; null when there is none. */
    juce::Image RequestProfilePicture (const std::string& userId);

    /** An image from an http or https address (the bearer token only to the platform's hosts). */
    juce::Image RequestImageResource (const juce::URL& address);

    //==============================================================================
    /**
        Downloads the address into the target as one file of the batch; any thread. Returns the
        file in which the asset is or will be, or an empty file when nothing will arrive. A
        target that already holds data is counted as done and not requested.
    */
    juce::File DownloadAssetWithUrl (juce::URL& url, const juce::Uuid& batch, XferType type, const juce::File& target);

    /** Sets or clears the cancel-all state; setting it deletes every running download with its file. */
    void cancelAllDownloads (bool on);

    /** True while cancel-all is set. */
    [[nodiscard]] bool isCancelAllRequested() const noexcept { return cancelAllRequested.load(); }

    /** The download tasks' progress and completion (their own threads). */
    void progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;
    void finished (juce::URL::DownloadTask* task, bool success) override;

    /** Each posts its notification to the transfer listeners on the message thread (dropped without a message loop). */
    void PostNotifyProgressUpdate (const juce::Uuid& batch, const juce::File& file, XferType type, XferDirection direction, float fraction);
    void PostNotifyProgressBatchUpdate (const juce::Uuid& batch, XferType type, XferDirection direction, const XferBatchProgress& progress);
    void PostNotifyXferRetry (const juce::Uuid& batch, const juce::File& file, XferType type, XferDirection direction);
    void PostNotifyXFerEnd (juce::Uuid batch, XferType type, XferDirection direction, WebApiResult result);

    void addTransferListener (IVQAPITransferListener* listener);
    void removeTransferListener (IVQAPITransferListener* listener);

    /** A copy of the counters of a batch (all 0 when it has none). */
    [[nodiscard]] BatchCounters getBatchCounters (const juce::Uuid& batch) const;

    /** A copy of a batch's file states by full path. */
    [[nodiscard]] std::map<juce::String, FileTransferState> getFileStates (const juce::Uuid& batch) const;

    /** The number of download tasks running. */
    [[nodiscard]] int getNumRunningTransfers() const;

    /**
        Fetches the sound-bank inventory into the folder (soundbanks.json, its entity tag in
        soundbanks.etag, one folder per sound bank with its document). Returns 0 when the
        inventory is unchanged, 1 without an answer or when it cannot be stored, 404 for an
        error answer that is no JSON, else the outcome code (normally the status, such as 200).
    */
    int DownloadSoundbanksInventory (const juce::File& folder);

    /** Sends the body as JSON with the given verb (POST when empty); returns the answer's body. */
    juce::String postBodyParams (juce::URL url, const juce::var& body, const juce::String& headers, const juce::String& method);

    //==============================================================================
    std::atomic<bool> useTestApi { false }; ///< API requests go to the test API host
    std::atomic<bool> useTestAccounts { false }; ///< accounts requests go to the test accounts host
    std::atomic<int> connectionTimeoutMs { 15000 }; ///< time-out of the three grants
    std::atomic<int> requestTimeoutMs { 30000 }; ///< time-out of every other request
    std::atomic<int> simulatedDelayMs { 0 }; ///< debug delay handed to SIMULATE_CONNECTION_DELAY
    std::atomic<int> loginFlow { BrowserLoginFlow }; ///< decides the refresh grant's client id

protected:
    ApiClient();

    /** One request; returns the body (empty without a connection) and records the outcome. */
    juce::String readEntireStreamAsString (const juce::URL& url, const juce::String& headers, const juce::String& method, bool unused, int timeoutMs);

    /** The transfer lock (held by an open batch scope and by a completion) and the lock of the transfer maps. */
    std::recursive_mutex transferMutex;
    mutable std::recursive_mutex transferMapMutex;

    /** Guards the tokens, the token-valid flag and the user identity. */
    mutable std::recursive_mutex tokenMutex;

private:
    class ListenerHub;
    struct BaseAddresses;
    struct TokenForm;

    /** The outcome of one thread's last request. */
    struct Outcome
    {
        int status = 0;
        int error = 0;
        juce::String message;
    };

    /** Holds the token lock and counts it, so that nothing calls a listener while it is held. */
    class TokenLock
    {
    public:
        explicit TokenLock (std::recursive_mutex& mutexToLock);
        ~TokenLock();

    private:
        std::scoped_lock<std::recursive_mutex> scope;

        TokenLock (const TokenLock&) = delete;
        TokenLock& operator= (const TokenLock&) = delete;
    };

    /** The calling thread's outcome of its last request. */
    static thread_local Outcome outcome;

    /** The access token that GetAccessToken last handed to the calling thread. */
    static thread_local std::string lastIssuedAccessToken;

    static juce::String toJuce (const std::string& text);
    static std::string textOf (const juce::var& object, const juce::Identifier& name);

    /** A status the framework left below 0 (no response arrived) becomes 0. */
    static void normaliseStatus();

    std::optional<juce::var> requestTokens (const TokenForm& form);
    void clearTokens();

    /** Drops the access token after the server refused it, unless another thread has put a new one in place since this thread fetched its own. */
    void forgetRefusedAccessToken();
    void post (std::function<void (IVQAPILoginStateListener&)> callback);
    void raiseSignInRequired (int requestId, bool callDirectlyOnMessageThread);
    bool isPlatformAddress (const juce::URL& address) const;
    BaseAddresses getBaseAddresses() const;

    mutable std::mutex credentialsMutex;
    std::string clientId { "wsmfmln-aom" };
    std::string clientVersion { "ZDN100" };
    std::string clientSecret;

    mutable std::mutex addressMutex;
    std::unique_ptr<BaseAddresses> baseAddresses;

    std::atomic<bool> signInPromptPosted { false };
    std::atomic<bool> tokenValid { false };
    std::string userName;
    std::string userId;
    std::string refreshToken;
    std::string accessToken;
    std::string idToken;

    std::shared_ptr<ListenerHub> listeners;

    //==============================================================================
    // Asset transfers (ApiClientTransfers.cpp); every map is guarded by transferMapMutex.
    class TransferListenerHub;
    struct TransferNotification;

    /** The request-body progress callback of readEntireStreamAsString, with an optional record. */
    std::function<bool (int, int)> makeBodyProgressCallback (std::shared_ptr<TransferRecord> record);

    void updateBatchProgress (const juce::String& batchKey, XferType type, const juce::File& file, bool force);
    void setFileState (const TransferRecord& record, int status, juce::int64 bytesDone, juce::int64 bytesTotal, float fraction, int statusCode);
    bool isErrorDocument (const TransferRecord& record) const;
    bool retryTransfer (const TransferRecord& record);
    void releaseTask (juce::URL::DownloadTask* task, bool batchEnded);
    void postReleaseTask (juce::URL::DownloadTask* task, bool batchEnded);
    void clearBatchBytes();
    void forgetBatch (const juce::String& batchKey);
    void resetTransfers();
    std::shared_ptr<TransferListenerHub> makeTransferListenerHub();

    /** Records the calling thread's outcome (status and outcome code) of a request made elsewhere. */
    void setOutcome (int status, int error);
    void endTransfers();
    void postToTransferListeners (std::function<void (IVQAPITransferListener&, bool&)> call, bool applyCancelAll);

    /** Takes the lock by trying every 10 ms; false (not taken) as soon as cancel-all is set. */
    bool pollLock (std::recursive_mutex& mutex);

    std::shared_ptr<TransferListenerHub> transferListeners;
    std::atomic<bool> transferListenerAdded { false };
    std::atomic<float> progressOffset { 0.0f };
    std::atomic<float> progressScale { 1.0f };
    std::atomic<float> lastReportedProgress { 0.0f };
    std::atomic<bool> batchesEnded { false };
    std::map<juce::String, juce::int64> batchBytes;
    juce::int64 uploadBytesTotal = 0;
    juce::int64 uploadBytesFinished = 0;
    std::atomic<bool> cancelAllRequested { false };
    std::atomic<bool> downloadFailed { false };
    std::atomic<bool> retryDeclined { false };
    std::map<juce::URL::DownloadTask*, TransferRecord> tasks;

    /** Tasks that ended and wait for their release on the message thread (owned, like those in tasks). */
    std::map<juce::URL::DownloadTask*, TransferRecord> endedTasks;
    std::map<juce::String, int> attempts;
    std::map<juce::String, BatchCounters> batchCounters;
    std::map<juce::String, std::map<juce::String, FileTransferState>> fileStates;

    ApiClient (const ApiClient&) = delete;
    ApiClient& operator= (const ApiClient&) = delete;
};
} // namespace zq::VQAPI
