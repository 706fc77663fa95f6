#include "SignInTestSupport.h"

#include <tests/support/DesktopComponents.h>
#include <zq/features/account/SignInManager.h>

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

using namespace signin_test;
using zq::Features::Account::SignInManager;

namespace
{
/** One client connection to the callback port: sends the pieces (pausing between them) and reads the answer until the server closes. */
std::string talkToCallback (std::vector<std::string> pieces, int pauseMs = 0, int lingerMs = 0)
{
    juce::StreamingSocket socket;

    // The marker keeps a failed connection apart from an empty answer, which means that the server
    // closed without sending anything.
    if (! socket.connect ("127.0.0.1", SignInManager::callbackPort, 2000))
        return "<no connection>";

    // With no pieces at all the client connects and stays silent, which is how the tests play an
    // idle connection.
    for (const auto& piece : pieces)
    {
        socket.write (piece.data(), static_cast<int> (piece.size()));

        if (pauseMs > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
    }

    if (lingerMs > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (lingerMs));

    std::string answer;
    // Bounds the whole read, so a server that never closes cannot hold the client for more than
    // about 15 seconds.
    const auto deadline = juce::Time::getMillisecondCounter() + 15000;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // Waits in steps of 200 ms so that the deadline is looked at again: below 0 is an error, 0
        // means nothing yet, above 0 means there is something to read.
        const auto ready = socket.waitUntilReady (true, 200);

        if (ready < 0)
            break;

        if (ready == 0)
            continue;

        char buffer[4096];
        // Takes what has arrived without waiting for a full buffer.
        const auto count = socket.read (buffer, sizeof (buffer), false);

        // Readable with no bytes means that the server has closed, and this is what marks the end
        // of the answer.
        if (count <= 0)
            break;

        answer.append (buffer, static_cast<size_t> (count));
    }

    // After an error or at the deadline this is whatever had arrived until then.
    return answer;
}

/** Runs a client connection on a thread of its own while the message loop runs, and returns its answer. */
std::string exchange (std::vector<std::string> pieces, int pauseMs = 0)
{
    // The pieces are copied into the task, so it does not depend on the caller's strings.
    auto answer = std::async (std::launch::async, [pieces, pauseMs] { return talkToCallback (pieces, pauseMs); });
    // Pumping instead of blocking in get() lets work that the run hands to the message thread go
    // on. The 30 seconds are well above the client's own read limit of 15.
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return answer.wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 30000));
    return answer.get();
}

std::string callbackRequest (const std::string& query)
{
    // The query goes in as it stands, so the caller must escape whatever would end the target,
    // such as a space.
    return "GET /callback?" + query + " HTTP/1.1\r\nHost: localhost:4342\r\nUser-Agent: test\r\nAccept: */*\r\n\r\n";
}

std::vector<std::string> oneByteAtATime (const std::string& text)
{
    std::vector<std::string> pieces;

    for (const auto c : text)
        pieces.emplace_back (1, c);

    return pieces;
}

bool isPortFree()
{
    juce::StreamingSocket probe;
    // Free means that nobody accepts a connection. While a manager listens, the probe would itself
    // count as a client, so it is used only after a run has ended.
    return ! probe.connect ("127.0.0.1", SignInManager::callbackPort, 500);
}

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

// Serves both as the expected start of a reply and as the length to cut off when only the body is
// wanted. There is no Content-Length, so a client finds the end of the page by the connection
// closing.
const std::string pageHeader = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n";
} // namespace

//==============================================================================
TEST (SignInRequestParsing, TheCodeComesFromTheCallbackTargetsQueryOnly)
{
    struct Case
    {
        std::string request;
        std::string code;
    };

    // An empty code stands for "none found". For "a%2Fb%2Bc+d" the plain "+" becomes a space while
    // "%2B" becomes a real "+", giving "a/b+c d"; decoding the escapes first and the plus signs
    // afterwards would turn both into spaces. The row with "codes" and "Code" shows that the name
    // must match whole and in lower case.
    const Case cases[] = {
        { "GET /callback?code=abc&scope=openid HTTP/1.1\r\nHost: localhost:4342\r\n\r\n", "abc" },
        { "GET /callback?state=s&code=value-2&scope=x HTTP/1.1\r\n\r\n", "value-2" },
        // The last parameter ends with the target: nothing runs on into the protocol or headers.
        { "GET /callback?code=last HTTP/1.1\r\nHost: localhost:4342\r\nAccept: */*\r\n\r\n", "last" },
        // Percent escapes and "+" are decoded.
        { "GET /callback?code=a%2Fb%2Bc+d HTTP/1.1\r\n\r\n", "a/b+c d" },
        { "GET /callback?code=%C3%A9t%C3%A9 HTTP/1.1\r\n\r\n", "\xc3\xa9t\xc3\xa9" },
        // A code that only the headers name is no code.
        { "GET /callback?state=s HTTP/1.1\r\nReferer: http://evil.example/?code=stolen\r\n\r\n", "" },
        { "GET /callback HTTP/1.1\r\nCookie: code=stolen\r\n\r\n", "" },
        // Only GET "/callback".
        { "POST /callback?code=abc HTTP/1.1\r\n\r\n", "" },
        { "GET /callback/more?code=abc HTTP/1.1\r\n\r\n", "" },
        { "GET /other?code=abc HTTP/1.1\r\n\r\n", "" },
        { "GET /callback?codes=1&Code=2 HTTP/1.1\r\n\r\n", "" },
        { "GET /callback?code=abc#code=other HTTP/1.1\r\n\r\n", "abc" },
        { "", "" },
        { "garbage", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SignInManager::getCodeParameter (juce::String::fromUTF8 (c.request.c_str())), c.code) << c.request;
}

TEST (SignInSecrets, StateAndVerifierAreFreshBase64UrlAndTheChallengeIsS256)
{
    const auto first = SignInManager::makeRandomToken();
    const auto second = SignInManager::makeRandomToken();

    EXPECT_EQ (first.length(), 43);
    // None of these characters needs escaping in a query, and the "=" padding is absent.
    EXPECT_TRUE (first.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"));
    EXPECT_NE (first, second);

    // The example of the PKCE standard.
    EXPECT_EQ (SignInManager::makeCodeChallenge ("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ (SignInManager::makeCodeChallenge (first).toStdString(), PlatformAccounts::codeChallengeOf (first.toStdString()));

    struct Case
    {
        const char* expected;
        const char* received;
        bool match;
    };

    // Two empty strings do not match: a run without a state must not accept a callback that lacks
    // one.
    const Case cases[] = {
        { "abc", "abc", true },
        { "abc", "abd", false },
        { "abc", "ab", false },
        { "abc", "abcd", false },
        { "abc", "", false },
        { "", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SignInManager::statesMatch (c.expected, c.received), c.match) << c.expected << " / " << c.received;
}

TEST_F (SignInFixture, TheSignInAddressCarriesTheAuthorizeAddressWithStateAndChallenge)
{
    const auto address = SignInManager::buildSignInUrl ("st-1", "ch-2");

    // Without its parameters the address is the plain login page; the authorize address travels
    // entirely in ReturnUrl.
    EXPECT_EQ (address.toString (false), base() + "/login");
    EXPECT_EQ (address.getParameterNames(), juce::StringArray ({ "ReturnUrl" }));

    const auto text = address.toString (true);
    EXPECT_TRUE (text.startsWith (base() + "/login?ReturnUrl=" + juce::URL::addEscapeChars (base() + "/oauth/connect/authorize", true)));

    // The inner query is encoded twice.
    EXPECT_TRUE (text.contains ("%3Fredirect_uri%3Dhttp%253A%252F%252Flocalhost%253A4342%252Fcallback%26client_id%3D")) << text;

    // Reading the parameter undoes one round of encoding, which leaves an authorize address that
    // can be parsed in its own right.
    const juce::URL authorize (address.getParameterValues()[0]);
    EXPECT_EQ (authorize.toString (false), base() + "/oauth/connect/authorize");
    // Joining the names checks their order too, and the values below are joined in the same order.
    EXPECT_EQ (authorize.getParameterNames().joinIntoString ("|"), "redirect_uri|client_id|response_type|scope|state|code_challenge|code_challenge_method");
    EXPECT_EQ (authorize.getParameterValues().joinIntoString ("|"),
               "http://localhost:4342/callback|" + juce::String (zq::VQAPI::kClientKeyDorvane) + "|code|openid offline_access|st-1|ch-2|S256");
}

//==============================================================================
TEST (SignInReplyPage, ThePageBytesArePinned)
{
    const auto fixture = juce::File (DORVANE_SIGN_IN_FIXTURES).getChildFile ("reply-dorvane-success.http");
    juce::MemoryBlock expected;
    ASSERT_TRUE (fixture.loadFileAsData (expected));

    const auto page = SignInManager::buildReplyFor (zq::VQAPI::kClientKeyDorvane, true);
    // The header and the page are compared as one text, so any change of wording, style or logo
    // needs the fixture file changed with it.
    EXPECT_EQ (page, expected.toString().toStdString());
}

TEST (SignInReplyPage, ProductsOutcomesAndLogos)
{
    struct Case
    {
        std::string key;
        bool success;
        std::string name;
        // The logo sits in a data address, where quotes are escaped: "width=%22429%22" is
        // width="429".
        std::string logoSize;
        std::string link;
    };

    // The last row has a key that belongs to no product and gets the general name, logo and link.
    const Case cases[] = {
        { zq::VQAPI::kClientKeyQlb, true, "Brindlex by Vantrel", "width=%22429%22", "https://qlb.brindlex.com/" },
        { zq::VQAPI::kClientKeyOrvix, true, "Brindlex Orvix", "width=%22657%22", "https://www.brindlex.com/orvix" },
        { zq::VQAPI::kClientKeyOrvix, false, "Brindlex Orvix", "width=%22657%22", "https://www.brindlex.com/orvix" },
        { zq::VQAPI::kClientKeyLumo, true, "Brindlex Lumo", "width=%22596%22", "https://www.brindlex.com/lumo" },
        { zq::VQAPI::kClientKeyLumo, false, "Brindlex Lumo", "width=%22596%22", "https://www.brindlex.com/lumo" },
        { zq::VQAPI::kClientKeyDorvane, false, "Brindlex Dorvane", "width=%22429%22", "https://www.brindlex.com/" },
        { "someone-else", true, "Brindlex", "width=%22429%22", "https://www.brindlex.com/" },
    };

    for (const auto& c : cases)
    {
        const auto page = SignInManager::buildReplyFor (c.key, c.success);
        const auto heading = std::string (c.success ? "Sign-in Successful" : "Sign-in Failed");

        // rfind() with position 0 can only match at the very start, so this means "begins with"
        // and does not search the page.
        EXPECT_EQ (page.rfind (pageHeader, 0), 0u) << c.key;
        EXPECT_TRUE (contains (page, "<title>" + c.name + " - " + heading + "</title>")) << c.key;
        EXPECT_TRUE (contains (page, "<h1>" + heading + "</h1>")) << c.key;
        EXPECT_TRUE (contains (page, "<a href=\"" + c.link + "\"><img class=\"brindlex-logo\" src=\"data:image/svg+xml,%3Csvg")) << c.key;
        EXPECT_TRUE (contains (page, c.logoSize)) << c.key;
        EXPECT_TRUE (contains (page, c.success ? "background: #1C2D1A;" : "background: #560E32;")) << c.key;
        EXPECT_TRUE (contains (page, c.success ? "background: #35E081;" : "background: #FE585D;")) << c.key;

        if (c.success)
            EXPECT_TRUE (contains (page, "<p>You have successfully signed in to " + c.name + ". You may close this window.</p>"));
        else
            EXPECT_TRUE (contains (page, "<p>There's a problem with signing in, which might be caused by network issues.<br><br> Please close this "
                                         "browser window and try logging in again.  If you keep having trouble, please check your firewall "
                                         "settings.</p>"));

        // The workstations' marks are drawn in the outcome's accent colour.
        if (c.key == zq::VQAPI::kClientKeyOrvix || c.key == zq::VQAPI::kClientKeyLumo)
        {
            // The escapes spell ".mark{fill:#35E081}" for success. A bare "#" would start the
            // fragment of the data address and cut the drawing off there.
            EXPECT_TRUE (contains (page, c.success ? ".mark%7Bfill:%2335E081%7D" : ".mark%7Bfill:%23FE585D%7D")) << c.key;
        }
    }
}

//==============================================================================
// The real listener on 127.0.0.1:4342, driven by real connections.

TEST_F (SignInFixture, AHostileLocalProgramCannotMakeTheSignInAcceptACode)
{
    // The 7 comes back as the second number of the status line.
    SignInManager manager (7);
    manager.productKey = zq::VQAPI::kClientKeyDorvane;
    // The first limit is for the whole wait, the second for a single connection. A minute keeps
    // the run alive through all the requests below, while 1.5 seconds lets the silent connection
    // time out during the test.
    manager.setTimeLimits (60000, 1500);
    manager.startSignIn (nullptr);

    ASSERT_TRUE (waitForOpenedAddresses (1));
    // The state and challenge are made for the run and can be learned only from the address it
    // opens.
    const auto state = authorizeParameter (openedAddresses()[0], "state");
    const auto challenge = authorizeParameter (openedAddresses()[0], "code_challenge");
    ASSERT_EQ (state.length(), 43);
    ASSERT_EQ (authorizeParameter (openedAddresses()[0], "code_challenge_method"), "S256");

    // A connection that sends nothing is dropped after its own time; the listener goes on.
    auto silent = std::async (std::launch::async, [] { return talkToCallback ({}, 0, 0); });

    // Every other request gets a plain 404 and the listener keeps waiting; so does a head that
    // is not valid UTF-8 (found by fuzzing: a sequence cut short made the parsing read past it).
    for (const auto& request : { std::string ("GET /favicon.ico HTTP/1.1\r\nHost: localhost:4342\r\n\r\n"),
                                 std::string ("POST /callback?code=x&state=" + state.toStdString() + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n"),
                                 std::string ("GET /callback/x?code=x HTTP/1.1\r\n\r\n"),
                                 std::string ("GET /callback?code=x&state=" + state.toStdString() + " HTTP/1.1\r\nX: \xe2\x82\r\n\r\n") })
    {
        // Every request uses a connection of its own, so each further answer also proves that the
        // listener survived the one before.
        const auto answer = exchange ({ request });
        EXPECT_EQ (answer.rfind ("HTTP/1.1 404 Not Found\r\n", 0), 0u) << request << answer;
        EXPECT_THAT (answer, testing::EndsWith ("\r\n\r\nNot Found"));
    }

    // A code without the state, or with another state, gets the failure page and is not exchanged.
    const auto stolen = accounts->addAuthorizationCode (userId, zq::VQAPI::kClientKeyDorvane);

    for (const auto& query : { "code=" + stolen, "code=" + stolen + "&state=wrong", "code=" + stolen + "&state=" + state.toStdString() + "x",
                               "state=&code=" + stolen })
    {
        const auto answer = exchange ({ callbackRequest (query) });
        EXPECT_EQ (answer, SignInManager::buildReplyFor (zq::VQAPI::kClientKeyDorvane, false)) << query;
    }

    // More than 8 KiB of request head is refused.
    const auto huge = exchange ({ "GET /callback?code=" + stolen + "&state=" + state.toStdString() + " HTTP/1.1\r\nX-Filler: " + std::string (9000, 'a') + "\r\n\r\n" });
    EXPECT_EQ (huge.rfind ("HTTP/1.1 431 ", 0), 0u) << huge.substr (0, 80);

    EXPECT_EQ (accounts->countGrants ("authorization_code"), 0);
    EXPECT_TRUE (listener.statuses().empty());
    // No status and a running thread mean that all the refused requests left the run untouched.
    EXPECT_TRUE (manager.isThreadRunning());

    // The real callback, split into one-byte writes, with a code bound to the run's challenge.
    const auto code = accounts->addAuthorizationCode (userId, zq::VQAPI::kClientKeyDorvane, challenge.toStdString());
    // The request arrives in many reads, so the listener has to gather the head up to its blank
    // line before it parses anything. The pause of 1 ms keeps the writes from being sent as one.
    const auto answer = exchange (oneByteAtATime (callbackRequest ("code=" + code + "&state=" + state.toStdString() + "&scope=openid")), 1);

    EXPECT_EQ (answer, SignInManager::buildReplyFor (zq::VQAPI::kClientKeyDorvane, true));
    ASSERT_TRUE (waitForStatuses (1));
    EXPECT_EQ (listener.statuses(), std::vector<std::string> ({ "status 0 7" }));
    EXPECT_TRUE (manager.hasSucceeded());
    EXPECT_TRUE (client().HasCredentials());
    EXPECT_EQ (accounts->countGrants ("authorization_code"), 1);

    const auto grants = requestsTo ("/oauth/connect/token");
    ASSERT_EQ (grants.size(), 1u);
    const auto fields = PlatformAccounts::parseForm (grants[0].body);
    EXPECT_THAT (fields, testing::Contains (testing::Pair ("code", code)));
    // The verifier is not in the opened address; it first leaves the program with the exchange.
    EXPECT_THAT (fields, testing::Contains (testing::Pair ("code_verifier", testing::SizeIs (43))));

    // An empty answer, not the "<no connection>" marker: the connection was accepted and then
    // dropped without a reply.
    EXPECT_EQ (silent.get(), "");
    EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return ! manager.isThreadRunning(); }, 5000));
    // The port must be released after a success, or the next sign-in could not listen.
    EXPECT_TRUE (isPortFree());
}

TEST_F (SignInFixture, FailedCallbacksReportAFailureStatusAndSignNobodyIn)
{
    struct Case
    {
        const char* what;
        // Takes the challenge because each run makes a new one, which is not known when the table
        // is built.
        std::function<std::string (const juce::String& challenge)> query;
        // Runs once the login address is open and before the callback is sent, so a scripted reply
        // meets this case's exchange.
        std::function<void()> prepare;
        // Either the manager's own failureStatus, when there was no code to exchange, or the HTTP
        // status of the request that failed.
        int status;
    };

    const Case cases[] = {
        { "an error redirect", [] (const juce::String&) { return std::string ("error=access_denied"); }, [] {}, SignInManager::failureStatus },
        { "no code", [] (const juce::String&) { return std::string ("scope=openid"); }, [] {}, SignInManager::failureStatus },
        { "an unknown code", [] (const juce::String&) { return std::string ("code=made-up"); }, [] {}, 400 },
        // A code bound to another verifier's challenge: the exchange needs this run's verifier.
        { "a code of another asker",
          [this] (const juce::String&) { return "code=" + accounts->addAuthorizationCode (userId, zq::VQAPI::kClientKeyDorvane, PlatformAccounts::codeChallengeOf ("other")); },
          [] {}, 400 },
        // Tokens but no user id: signed out again; the status is that of the failed profile look-up.
        { "an answer without a user",
          [this] (const juce::String& challenge) { return "code=" + accounts->addAuthorizationCode (userId, zq::VQAPI::kClientKeyDorvane, challenge.toStdString()); },
          [this] { accounts->scriptTokenReply (StandInServer::Reply::json (200, R"({"access_token":"a-1","refresh_token":"r-1"})")); },
          401 },
    };

    for (const auto& c : cases)
    {
        // With the log emptied, openedAddresses()[0] is the address of this case's run and not
        // that of an earlier one.
        browserLog().deleteFile();
        auto statusesBefore = listener.statuses().size();

        // Lives for one round only, so its destructor is done with the port before the next case
        // listens.
        SignInManager manager (3);
        manager.startSignIn (nullptr);
        ASSERT_TRUE (waitForOpenedAddresses (1)) << c.what;

        const auto state = authorizeParameter (openedAddresses()[0], "state").toStdString();
        c.prepare();
        // The state is right in every case, so each failure comes from the rest of the query or
        // from the server. Unlike a wrong state, it ends the run.
        const auto answer = exchange ({ callbackRequest (c.query (authorizeParameter (openedAddresses()[0], "code_challenge")) + "&state=" + state) });

        // The manager was given no productKey, so the page is the one for an empty key.
        EXPECT_EQ (answer, SignInManager::buildReplyFor ({}, false)) << c.what;
        ASSERT_TRUE (waitForStatuses (statusesBefore + 1)) << c.what;
        EXPECT_EQ (listener.statuses().back(), "status " + std::to_string (c.status) + " 3") << c.what;
        EXPECT_FALSE (manager.hasSucceeded()) << c.what;
        EXPECT_FALSE (client().HasCredentials()) << c.what;
        // Matters most for the last case, where tokens did arrive and have to be dropped again.
        EXPECT_TRUE (client().GetAccessToken (false).empty()) << c.what;
        EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return ! manager.isThreadRunning(); }, 5000)) << c.what;
    }

    // Neither the error redirect nor the missing code went to the accounts server.
    EXPECT_EQ (accounts->countGrants ("authorization_code"), 3);
}

TEST_F (SignInFixture, ALaterStartEndsTheEarlierRunAndListensAgain)
{
    SignInManager first (1);
    first.startSignIn (nullptr);
    ASSERT_TRUE (waitForOpenedAddresses (1));

    SignInManager second (2);
    second.startSignIn (nullptr);
    ASSERT_TRUE (waitForOpenedAddresses (2));
    // The first run is told that it is over, with -1 and its own number, although nobody called
    // its callback.
    ASSERT_TRUE (waitForStatuses (1));
    EXPECT_EQ (listener.statuses(), std::vector<std::string> ({ "status -1 1" }));
    EXPECT_FALSE (first.isThreadRunning());

    // The first run's state is not good any more.
    const auto oldState = authorizeParameter (openedAddresses()[0], "state").toStdString();
    const auto newState = authorizeParameter (openedAddresses()[1], "state").toStdString();
    EXPECT_NE (oldState, newState);

    // Bound to the second run's challenge, because that run's verifier is the one sent with the
    // exchange.
    const auto code = accounts->addAuthorizationCode (userId, zq::VQAPI::kClientKeyDorvane, authorizeParameter (openedAddresses()[1], "code_challenge").toStdString());
    // The refusal of the old state neither ends the second run nor uses up the code, so the next
    // line can succeed with the very same code.
    EXPECT_EQ (exchange ({ callbackRequest ("code=" + code + "&state=" + oldState) }), SignInManager::buildReplyFor ({}, false));
    EXPECT_EQ (exchange ({ callbackRequest ("code=" + code + "&state=" + newState) }), SignInManager::buildReplyFor ({}, true));

    ASSERT_TRUE (waitForStatuses (2));
    EXPECT_EQ (listener.statuses(), std::vector<std::string> ({ "status -1 1", "status 0 2" }));
}

TEST_F (SignInFixture, TheWaitEndsWhenTimeRunsOutAndTheDestructorEndsAWaitingRun)
{
    {
        SignInManager manager (5);
        // Nothing connects in this part, so the 1.5 seconds of the whole wait are what ends the
        // run.
        manager.setTimeLimits (1500, 1000);
        manager.startSignIn (nullptr);
        ASSERT_TRUE (waitForOpenedAddresses (1));

        ASSERT_TRUE (waitForStatuses (1, 10000));
        EXPECT_EQ (listener.statuses(), std::vector<std::string> ({ "status -1 5" }));
        EXPECT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return ! manager.isThreadRunning(); }, 5000));
        EXPECT_TRUE (isPortFree());
    }

    // Shutdown while the run waits, with a connection that sends nothing.
    auto manager = std::make_unique<SignInManager> (6);
    // Both limits are a minute, so if the run ends within the two seconds allowed below, the
    // destructor ended it and not a timeout.
    manager->setTimeLimits (60000, 60000);
    manager->startSignIn (nullptr);
    // The log still holds the address of the first manager, hence two.
    ASSERT_TRUE (waitForOpenedAddresses (2));

    auto silent = std::async (std::launch::async, [] { return talkToCallback ({}, 0, 0); });
    // Gives the silent client time to connect, so that the destructor meets a run that is busy
    // with a connection.
    dorvane::test::dispatchFor (300);

    const auto started = juce::Time::getMillisecondCounter();
    manager.reset();
    // The difference is unsigned and stays right even if the millisecond counter wraps round in
    // between.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
    // The client is let go as well, with no reply, instead of waiting for its own deadline.
    EXPECT_EQ (silent.get(), "");
    EXPECT_TRUE (isPortFree());
}

TEST_F (SignInFixture, ABusyPortIsReportedAndNoBrowserOpens)
{
    juce::StreamingSocket other;
    // Takes the same address and port first, so the manager cannot open its listener.
    ASSERT_TRUE (other.createListener (SignInManager::callbackPort, "127.0.0.1"));

    SignInManager manager (4);
    manager.startSignIn (nullptr);

    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return (alert = dorvane::test::findDesktopComponent<juce::AlertWindow>()) != nullptr; }, 10000));
    EXPECT_EQ (alert->getName(), "Sign-In Not Possible");

    // Nothing is expected to happen, so the loop runs for a while before the absence of a browser
    // and a status is checked.
    dorvane::test::dispatchFor (300);
    EXPECT_TRUE (openedAddresses().isEmpty());
    EXPECT_TRUE (listener.statuses().empty());

    // Closed and pumped here so that the window does not stay on the desktop for a later test.
    alert->exitModalState (0);
    dorvane::test::dispatchFor (100);
}

//==============================================================================
// The whole browser road: the stand-in browser follows the login address with curl.

TEST_F (SignInFixture, TheBrowserRoadSignsInThroughTheAccountsServer)
{
    environment.set ("DORVANE_TEST_BROWSER", "follow");
    environment.set ("DORVANE_TEST_BROWSER_USER", userName);
    environment.set ("DORVANE_TEST_BROWSER_PASSWORD", password);

    SignInManager manager (11);
    manager.productKey = zq::VQAPI::kClientKeyDorvane;
    manager.startSignIn (nullptr);

    const auto page = browserLog().withFileExtension ("log.page");
    ASSERT_TRUE (waitForStatuses (1, 30000));
    EXPECT_EQ (listener.statuses(), std::vector<std::string> ({ "status 0 11" }));
    EXPECT_THAT (listener.get(), testing::Contains (std::string ("signedIn ada u-1001")));
    EXPECT_TRUE (client().HasCredentials());
    EXPECT_EQ (client().GetUserName(), userName);

    // Another process writes this file, and it may appear only after the status has been reported.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return page.existsAsFile(); }, 10000));
    // The saved page has no response header, so the header is cut from the expected reply before
    // comparing.
    EXPECT_EQ (page.loadFileAsString().toStdString(), SignInManager::buildReplyFor (zq::VQAPI::kClientKeyDorvane, true).substr (pageHeader.size()));

    // The browser went through the login page and the authorize page with state and challenge.
    EXPECT_EQ (requestsTo ("/login").size(), 2u);
    const auto authorize = requestsTo ("/oauth/connect/authorize");
    ASSERT_EQ (authorize.size(), 1u);
    EXPECT_EQ (authorize[0].getParameter ("state").value_or (""), authorizeParameter (openedAddresses()[0], "state").toStdString());
    EXPECT_EQ (authorize[0].getParameter ("code_challenge_method").value_or (""), "S256");

    const auto grants = requestsTo ("/oauth/connect/token");
    ASSERT_EQ (grants.size(), 1u);
    const auto fields = PlatformAccounts::parseForm (grants[0].body);
    const auto verifier = std::find_if (fields.begin(), fields.end(), [] (auto& field) { return field.first == "code_verifier"; });
    ASSERT_NE (verifier, fields.end());
    // Ties the two requests together: hashing the verifier from the token request must give the
    // challenge that the authorize request carried.
    EXPECT_EQ (PlatformAccounts::codeChallengeOf (verifier->second), authorize[0].getParameter ("code_challenge").value_or (""));

    // The user look-ups followed the exchange.
    EXPECT_FALSE (requestsTo ("/api/v1.3/users/u-1001").empty());
}

TEST_F (SignInFixture, ADeniedAuthorizationEndsInTheFailurePage)
{
    environment.set ("DORVANE_TEST_BROWSER", "follow");
    environment.set ("DORVANE_TEST_BROWSER_USER", userName);
    environment.set ("DORVANE_TEST_BROWSER_PASSWORD", password);
    // The login itself still works, but the authorize step now sends the browser back without a
    // code.
    accounts->setDenyAuthorization (true);

    SignInManager manager (12);
    manager.startSignIn (nullptr);

    ASSERT_TRUE (waitForStatuses (1, 30000));
    // The callback did arrive, so the status is 1 and not the -1 of a run that timed out or was
    // replaced.
    EXPECT_EQ (listener.statuses(), std::vector<std::string> ({ "status 1 12" }));
    EXPECT_FALSE (client().HasCredentials());
    // Without a code there is nothing to exchange, so the token address is never asked for a
    // grant.
    EXPECT_EQ (accounts->countGrants ("authorization_code"), 0);

    const auto page = browserLog().withFileExtension ("log.page");
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([&] { return page.existsAsFile(); }, 10000));
    EXPECT_THAT (page.loadFileAsString().toStdString(), testing::HasSubstr ("<h1>Sign-in Failed</h1>"));
}

TEST_F (SignInFixture, AnEmptyProductKeyNamesTheClientsCurrentProduct)
{
    // Makes Lumo the client's product, so the empty key below has to be looked up from the client
    // and not fall back to the general "Brindlex" page.
    client().SetClientCredentials (zq::VQAPI::kClientKeyLumo, "LUMX100", "secret");
    EXPECT_EQ (SignInManager::buildReplyFor ({}, true), SignInManager::buildReplyFor (zq::VQAPI::kClientKeyLumo, true));
    EXPECT_TRUE (contains (SignInManager::buildReplyFor ({}, false), "<title>Brindlex Lumo - Sign-in Failed</title>"));
}
