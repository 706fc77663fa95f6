#include "StandInServices.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace dorvane::test
{
namespace
{
using Reply = StandInServer::Reply;

// Quotes and escapes text as a JSON string, with the quotation marks included. The result can go
// straight into jsonObject, which expects its values already encoded.
std::string jsonText (const std::string& text)
{
    std::string out = "\"";

    for (const auto c : text)
    {
        switch (c)
        {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast matters where char is signed: bytes of multi-byte UTF-8 characters
                // would be negative there and would be taken for control characters. With it they
                // pass through unchanged.
                if (static_cast<unsigned char> (c) < 0x20)
                {
                    char escaped[8];
                    std::snprintf (escaped, sizeof (escaped), "\\u%04x", static_cast<unsigned> (c));
                    out += escaped;
                }
                else
                {
                    out += c;
                }
        }
    }

    return out + "\"";
}

/** A JSON object from name and already-encoded value pairs, in order. */
std::string jsonObject (const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string out = "{";

    for (const auto& [name, value] : members)
    {
        // The opening brace alone makes the size 1, so a comma is written before each member
        // except the first, and an empty list gives {}.
        if (out.size() > 1)
            out += ",";

        // Only the name is escaped here. A value goes in as it stands, which lets callers nest
        // objects, arrays and numbers, but a plain string must pass through jsonText first.
        out += jsonText (name) + ":" + value;
    }

    return out + "}";
}

// Error shape of the token endpoint: a textual code under "error", where platformError uses a
// numeric "errorCode". The two must not be swapped, because a client reads different keys from the
// two services.
Reply oauthError (int status, const std::string& error, const std::string& message)
{
    return Reply::json (status, jsonObject ({ { "error", jsonText (error) }, { "message", jsonText (message) } }));
}

// The errorCode goes into the body as a bare JSON number, independent of the HTTP status, so the
// two may differ if a caller wants that.
Reply platformError (int status, int errorCode, const std::string& message)
{
    return Reply::json (status, jsonObject ({ { "errorCode", std::to_string (errorCode) }, { "message", jsonText (message) } }));
}

// Encodes three bytes as four characters of six bits each, using the URL alphabet with '-' and
// '_'. "Man" gives "TWFu", "Ma" gives "TWE" and "M" gives "TQ".
std::string base64Url (const std::string& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;

    // Stops while one or two bytes may still be left over. Writing the test as i + 2 < size avoids
    // the unsigned wrap-around that size - 2 would cause for input shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3)
    {
        const auto n = (static_cast<unsigned char> (bytes[i]) << 16) | (static_cast<unsigned char> (bytes[i + 1]) << 8) | static_cast<unsigned char> (bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }

    if (const auto rest = bytes.size() - i; rest > 0)
    {
        // The missing low bytes count as zero. One leftover byte fills two characters and two fill
        // three, so the reader can tell from the length how many bytes there were.
        const auto n = (static_cast<unsigned char> (bytes[i]) << 16) | (rest == 2 ? static_cast<unsigned char> (bytes[i + 1]) << 8 : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];

        if (rest == 2)
            out += alphabet[(n >> 6) & 63];
    }

    // No padding: JSON Web Tokens leave it out.
    return out;
}

// Returns the value of the first field of this name, compared exactly. An absent field and an
// empty one both give an empty string; pass present when the difference matters, as it does for
// client_secret and code_verifier.
std::string fieldOf (const std::vector<StandInServer::Field>& fields, const std::string& name, bool* present = nullptr)
{
    for (const auto& [fieldName, value] : fields)
    {
        if (fieldName == name)
        {
            if (present != nullptr)
                *present = true;

            return value;
        }
    }

    if (present != nullptr)
        *present = false;

    return {};
}

// Encodes text so that it fits as one query value: letters, digits and - _ . ~ stay, every other
// byte becomes %XX. "/a?b=1" turns into "%2Fa%3Fb%3D1", so its own separators cannot split the
// address it is put into.
std::string percentEncode (const std::string& text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;

    for (const auto c : text)
    {
        // isalnum has undefined behaviour for negative values other than EOF, and the shift below
        // needs a value from 0 to 255, so the byte is made unsigned first.
        const auto byte = static_cast<unsigned char> (c);

        if (std::isalnum (byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~')
        {
            out += c;
        }
        else
        {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }

    return out;
}

// Escapes for element text and for attributes in double quotes. Single quotes pass through, so
// attributes filled with the result must be written with double quotes, as loginForm does.
std::string htmlEscape (const std::string& text)
{
    std::string out;

    for (const auto c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }

    return out;
}

/** The value of one cookie in the request's Cookie header; empty when it has none. */
std::string cookieOf (const StandInServer::RecordedRequest& request, const std::string& name)
{
    const auto header = request.getHeader ("Cookie").value_or ("");
    std::size_t start = 0;

    while (start < header.size())
    {
        auto end = header.find (';', start);

        // The last cookie has no semicolon after it, so it ends with the header.
        if (end == std::string::npos)
            end = header.size();

        auto pair = header.substr (start, end - start);
        // Drops the blanks after the previous semicolon. In a piece of nothing but blanks the
        // search finds no position, and erase then removes the whole piece.
        pair.erase (0, pair.find_first_not_of (' '));

        // The '=' belongs to the comparison, so a cookie whose name merely begins with the wanted
        // one does not match. For "a=1; b=2" and the name b, the second piece matches and gives
        // "2".
        if (pair.rfind (name + "=", 0) == 0)
            return pair.substr (name.size() + 1);

        start = end + 1;
    }

    return {};
}

// answerLoginPost sets this cookie and answerAuthorize looks for it, so both must go on using the
// same name.
constexpr auto sessionCookie = "stand_in_session";

// Builds the page that posts back to the login path. The return address travels in a hidden field,
// since the server keeps no record of where a visitor came from until sign-in succeeds. The same
// page serves a first visit and a refused attempt, with the status and notice telling them apart.
Reply loginForm (int status, const std::string& basePath, const std::string& returnUrl, const std::string& notice)
{
    const auto page = "<!DOCTYPE html><html><body><h1>Sign in</h1>" + (notice.empty() ? std::string() : "<p>" + htmlEscape (notice) + "</p>")
                      + "<form method=\"post\" action=\"" + htmlEscape (basePath + "/login") + "\">"
                      + "<input type=\"hidden\" name=\"ReturnUrl\" value=\"" + htmlEscape (returnUrl) + "\">"
                      + "<input name=\"username\"><input type=\"password\" name=\"password\"><button>Sign in</button>"
                      + "</form></body></html>";

    return Reply::withBody (status, page, "text/html; charset=utf-8");
}

/** The next scripted answer, taken off the front of its queue; none when the queue is empty. */
template <typename Answer>
std::optional<Answer> takeScripted (std::deque<Answer>& queue)
{
    // The queue is shared state and is not locked here, so the caller must already hold the mutex
    // that guards it.
    if (queue.empty())
        return std::nullopt;

    auto answer = std::move (queue.front());
    queue.pop_front();
    return answer;
}
} // namespace

//==============================================================================
void addReachabilityProbe (StandInServer& server)
{
    // The program asks with HEAD; an empty body goes with Content-Length: 0, which lets the
    // client finish without waiting for bytes that never come.
    server.on ("HEAD", "/", Reply::empty (200));
    server.on ("GET", "/", Reply::empty (200));
}

// Takes effect from the next probe; answers already given are not touched.
void ReachabilitySwitch::setReachable (bool shouldBeReachable)
{
    const std::scoped_lock lock (mutex);
    reachable = shouldBeReachable;
}

bool ReachabilitySwitch::isReachable() const
{
    const std::scoped_lock lock (mutex);
    return reachable;
}

// Counts HEAD and GET probes together, including those answered while the switch was set to
// unreachable.
int ReachabilitySwitch::countProbes() const
{
    const std::scoped_lock lock (mutex);
    return probes;
}

// Counting and reading the switch happen under one lock, so a probe is answered according to the
// state at the moment it was counted. Unreachable means status 503 here: the connection itself
// still succeeds.
ReachabilitySwitch::Reply ReachabilitySwitch::answer()
{
    const std::scoped_lock lock (mutex);
    ++probes;
    return Reply::empty (reachable ? 200 : 503);
}

void addReachabilityProbe (StandInServer& server, std::shared_ptr<ReachabilitySwitch> probe)
{
    // One handler serves both methods. Its copy of the shared pointer keeps the switch alive as
    // long as the route exists, even if the test lets go of its own.
    const auto handler = [probe] (const StandInServer::RecordedRequest&) { return probe->answer(); };
    server.on ("HEAD", "/", handler);
    server.on ("GET", "/", handler);
}

//==============================================================================
PlatformAccounts::PlatformAccounts()
{
    // An empty secret marks a public client, which answerTokenRequest requires for the password
    // grant. This client is therefore known from the start, without a call to addClient.
    clientSecrets[passwordClientId] = {};
}

void PlatformAccounts::addUser (User user)
{
    const std::scoped_lock scope (mutex);
    users.push_back (std::move (user));
}

// Registers a client or replaces the secret of a known one. An empty secret makes it a public
// client, which must then send no client_secret field at all.
void PlatformAccounts::addClient (const std::string& clientId, const std::string& secret)
{
    const std::scoped_lock scope (mutex);
    clientSecrets[clientId] = secret;
}

// Hands out a code without going through the login pages. No challenge is stored for it, so it can
// be redeemed without a code_verifier, though only by this client and with the default redirect
// address.
std::string PlatformAccounts::addAuthorizationCode (const std::string& userId, const std::string& clientId)
{
    const std::scoped_lock scope (mutex);
    // Codes, access tokens, refresh tokens and sessions draw on one counter, so a number is not
    // used twice, even across kinds.
    auto code = "code-" + std::to_string (++tokenCounter);
    codes[code] = { userId, clientId };
    return code;
}

// As above, but the code is tied to a challenge. Pass it in the form codeChallengeOf returns,
// since redemption compares the two strings exactly.
std::string PlatformAccounts::addAuthorizationCode (const std::string& userId, const std::string& clientId, const std::string& codeChallenge)
{
    const std::scoped_lock scope (mutex);
    auto code = "code-" + std::to_string (++tokenCounter);
    codes[code] = { userId, clientId };
    codeChallenges[code] = codeChallenge;
    return code;
}

// Hashes the verifier with SHA-256 and encodes the 32 raw bytes, not their hex form, as unpadded
// URL-safe Base64. That gives 43 characters: 40 for the first 30 bytes and 3 for the last two. It
// takes no lock, so answerTokenRequest can call it while holding the mutex.
std::string PlatformAccounts::codeChallengeOf (const std::string& codeVerifier)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, reinterpret_cast<const unsigned char*> (codeVerifier.data()), codeVerifier.size());
    return base64Url (std::string (reinterpret_cast<const char*> (digest), sizeof (digest)));
}

// The refusal comes late in answerAuthorize: a visitor must still have signed in and sent a
// well-formed request before being sent back with access_denied.
void PlatformAccounts::setDenyAuthorization (bool deny)
{
    const std::scoped_lock scope (mutex);
    denyAuthorization = deny;
}

// Stores a working refresh token directly, whatever setIssueRefreshTokens says, because that
// switch is only read when a token request is answered.
std::string PlatformAccounts::issueRefreshToken (const std::string& userId, const std::string& clientId)
{
    const std::scoped_lock scope (mutex);
    return newRefreshToken (userId, clientId);
}

std::string PlatformAccounts::issueAccessToken (const std::string& userId)
{
    const std::scoped_lock scope (mutex);
    return newAccessToken (userId);
}

// Marks the tokens that exist now as expired. They stay in accessTokens, and tokens issued
// afterwards work normally, so a client can recover by refreshing.
void PlatformAccounts::expireAccessTokens()
{
    const std::scoped_lock scope (mutex);

    for (const auto& [token, owner] : accessTokens)
        expiredAccessTokens.insert (token);
}

// Makes every refresh token issued so far invalid while access tokens go on working. The next
// refresh attempt then gets invalid_grant.
void PlatformAccounts::revokeRefreshTokens()
{
    const std::scoped_lock scope (mutex);
    refreshTokens.clear();
}

// With rotation on, a refresh uses up the old token and returns a new one. With it off, the old
// token stays valid and the answer carries no refresh_token.
void PlatformAccounts::setRotateRefreshTokens (bool rotate)
{
    const std::scoped_lock scope (mutex);
    rotateRefreshTokens = rotate;
}

// Governs the password and authorization code grants. A refresh answer looks at the rotation
// switch instead.
void PlatformAccounts::setIssueRefreshTokens (bool issue)
{
    const std::scoped_lock scope (mutex);
    issueRefreshTokens = issue;
}

// Queued replies are used in the order added, one per token request, before the content type,
// client or grant is checked.
void PlatformAccounts::scriptTokenReply (Reply reply)
{
    const std::scoped_lock scope (mutex);
    scriptedTokenReplies.push_back (std::move (reply));
}

// One queue serves the me, user and picture endpoints together, so a scripted reply goes to
// whichever of them is asked next.
void PlatformAccounts::scriptApiReply (Reply reply)
{
    const std::scoped_lock scope (mutex);
    scriptedApiReplies.push_back (std::move (reply));
}

// Counts token requests by the grant_type they sent, including refused ones and those answered
// from the script. Looking a type up with find avoids adding an entry in this const method.
int PlatformAccounts::countGrants (const std::string& grantType) const
{
    const std::scoped_lock scope (mutex);
    const auto found = grantCounts.find (grantType);
    return found != grantCounts.end() ? found->second : 0;
}

bool PlatformAccounts::isAccessTokenValid (const std::string& token) const
{
    const std::scoped_lock scope (mutex);
    return accessTokens.count (token) != 0 && expiredAccessTokens.count (token) == 0;
}

// Builds the three dot-separated parts of a JSON Web Token: header, payload and signature. The
// last part is fixed text, so a client that verifies signatures will reject the token; only its
// payload is meaningful.
std::string PlatformAccounts::makeIdToken (const std::string& payloadJson)
{
    return base64Url (R"({"alg":"RS256","typ":"JWT"})") + "." + base64Url (payloadJson) + "." + base64Url ("not-a-signature");
}

const std::string& PlatformAccounts::getPictureBytes()
{
    static const unsigned char png[] {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1,
        0x4d, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
        0x41, 0x0c, 0x70, 0x16, 0x00, 0x41, 0xd2, 0x05, 0xfb, 0x87, 0xf0, 0xb9, 0x48, 0x00, 0x00, 0x00,
        0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
    };

    // The size is passed explicitly because the data contains zero bytes, at which a string built
    // from the pointer alone would end. It is built once, and callers share the reference.
    static const std::string bytes (reinterpret_cast<const char*> (png), sizeof (png));
    return bytes;
}

// Splits first and decodes afterwards, so an encoded '&' or '=' stays inside its value.
// "a=b%26c&d" gives a with "b&c" and d with an empty value. Order and duplicates are kept.
std::vector<StandInServer::Field> PlatformAccounts::parseForm (const std::string& body)
{
    std::vector<StandInServer::Field> fields;
    std::size_t start = 0;

    // start may equal the body's size after a trailing '&'. That last piece is empty and is
    // skipped below, and the next start lies past the end and stops the loop.
    while (start <= body.size() && ! body.empty())
    {
        auto end = body.find ('&', start);

        if (end == std::string::npos)
            end = body.size();

        const auto pair = body.substr (start, end - start);

        if (! pair.empty())
        {
            const auto equals = pair.find ('=');
            // Without an '=' the position is npos, and the whole piece becomes the name. Only the
            // first '=' separates, so a value may contain more of them.
            const auto name = pair.substr (0, equals);
            const auto value = equals == std::string::npos ? std::string() : pair.substr (equals + 1);
            fields.emplace_back (percentDecode (name, true), percentDecode (value, true));
        }

        start = end + 1;
    }

    return fields;
}

//==============================================================================
const PlatformAccounts::User* PlatformAccounts::findUser (const std::string& idOrName) const
{
    for (const auto& user : users)
        if (user.id == idOrName || user.userName == idOrName)
            return &user;

    return nullptr;
}

// Does not lock: the caller must hold the mutex. This lets answerTokenRequest issue several tokens
// within one locked step.
std::string PlatformAccounts::newAccessToken (const std::string& userId)
{
    auto token = "access-" + std::to_string (++tokenCounter);
    accessTokens[token] = userId;
    return token;
}

// Remembers the client along with the user, because a refresh request is accepted only from the
// client the token was issued to. The caller must hold the mutex.
std::string PlatformAccounts::newRefreshToken (const std::string& userId, const std::string& clientId)
{
    auto token = "refresh-" + std::to_string (++tokenCounter);
    refreshTokens[token] = { userId, clientId };
    return token;
}

// Has three outcomes: a user id for a good token, nothing with refused false when there is no
// Authorization header, and nothing with refused true for another scheme or an unknown or expired
// token. answerUser relies on the difference to serve anonymous requests. The caller must hold the
// mutex.
std::optional<std::string> PlatformAccounts::bearerUser (const Request& request, bool& refused) const
{
    refused = false;
    const auto header = request.getHeader ("Authorization");

    if (! header.has_value())
        return std::nullopt;

    static const std::string prefix = "Bearer ";

    if (header->rfind (prefix, 0) != 0)
    {
        refused = true;
        return std::nullopt;
    }

    const auto token = header->substr (prefix.size());
    const auto found = accessTokens.find (token);

    if (found == accessTokens.end() || expiredAccessTokens.count (token) != 0)
    {
        refused = true;
        return std::nullopt;
    }

    return found->second;
}

// Checks run from the outside in: script, content type, client, then the grant itself. The mutex
// is held throughout, so checking a code or refresh token and using it up form one step, and two
// simultaneous requests cannot both redeem the same code.
Reply PlatformAccounts::answerTokenRequest (const Request& request)
{
    const std::scoped_lock scope (mutex);

    const auto fields = parseForm (request.body);
    const auto grantType = fieldOf (fields, "grant_type");
    // Counted before anything can return, so countGrants also sees scripted and refused attempts.
    // A request without the field is counted under the empty name.
    ++grantCounts[grantType];

    if (auto scripted = takeScripted (scriptedTokenReplies))
        return *scripted;

    const auto contentType = request.getHeader ("Content-Type").value_or ("");

    // Only the beginning is compared, so a charset parameter after the type is accepted.
    if (contentType.rfind ("application/x-www-form-urlencoded", 0) != 0)
        return oauthError (400, "invalid_request", "The request must be form-encoded.");

    // Client authentication: a confidential client names its own secret, the public client none.
    bool secretPresent = false;
    const auto clientId = fieldOf (fields, "client_id");
    const auto secret = fieldOf (fields, "client_secret", &secretPresent);
    const auto client = clientSecrets.find (clientId);

    if (client == clientSecrets.end())
        return oauthError (401, "invalid_client", "Unknown client.");

    const auto isPublic = client->second.empty();

    // A public client fails if the field is sent at all, even empty. A confidential client fails
    // if the field is missing or differs from its secret.
    if ((isPublic && secretPresent) || (! isPublic && (! secretPresent || secret != client->second)))
        return oauthError (401, "invalid_client", "Client authentication failed.");

    // Issues new tokens on each call, so it must run only once all checks of a grant have passed.
    // The refresh and id tokens are left out of the JSON entirely when not wanted, rather than
    // sent empty.
    const auto tokenAnswer = [this] (const std::string& userId, const std::string& forClient, bool withRefresh, const std::string& idTokenOfAnswer) {
        std::vector<std::pair<std::string, std::string>> members {
            { "access_token", jsonText (newAccessToken (userId)) },
            { "token_type", jsonText ("Bearer") },
            { "expires_in", "3600" }
        };

        if (withRefresh)
            members.emplace_back ("refresh_token", jsonText (newRefreshToken (userId, forClient)));

        if (! idTokenOfAnswer.empty())
            members.emplace_back ("id_token", jsonText (idTokenOfAnswer));

        return Reply::json (200, jsonObject (members));
    };

    if (grantType == "password")
    {
        if (! isPublic)
            return oauthError (400, "unauthorized_client", "This client may not use the password grant.");

        const auto* user = findUser (fieldOf (fields, "username"));

        // findUser also accepts an id, so the name is compared again: signing in with the id and
        // the right password is refused. An unknown name and a wrong password get the same answer.
        if (user == nullptr || user->userName != fieldOf (fields, "username") || user->password != fieldOf (fields, "password"))
            return oauthError (400, "invalid_grant", "The user name or password is incorrect.");

        // A refresh token needs both sides: the client must ask for offline_access in its scope
        // and the test must not have switched issuing off.
        const auto wantsRefresh = fieldOf (fields, "scope").find ("offline_access") != std::string::npos;
        return tokenAnswer (user->id, clientId, wantsRefresh && issueRefreshTokens, {});
    }

    if (grantType == "authorization_code")
    {
        const auto code = codes.find (fieldOf (fields, "code"));

        // The code must exist, belong to the asking client and come with the same redirect address
        // that answerAuthorize requires. A failed attempt does not use the code up.
        if (code == codes.end() || code->second.clientId != clientId || fieldOf (fields, "redirect_uri") != defaultRedirectUri)
            return oauthError (400, "invalid_grant", "The authorization code is not valid.");

        // A code bound to a PKCE challenge goes only to the one who holds its verifier.
        if (const auto challenge = codeChallenges.find (code->first); challenge != codeChallenges.end())
        {
            bool verifierPresent = false;
            const auto verifier = fieldOf (fields, "code_verifier", &verifierPresent);

            // A wrong verifier returns before anything is erased, so the code can still be
            // redeemed with the right one.
            if (! verifierPresent || codeChallengeOf (verifier) != challenge->second)
                return oauthError (400, "invalid_grant", "The code verifier does not match.");

            codeChallenges.erase (challenge);
        }

        // The user id is copied before the erase, which makes the iterator invalid. Erasing makes
        // the code single-use: a second attempt gets invalid_grant.
        const auto userId = code->second.userId;
        codes.erase (code);

        return tokenAnswer (userId, clientId, issueRefreshTokens, makeIdToken (jsonObject ({ { "sub", jsonText (userId) } })));
    }

    if (grantType == "refresh_token")
    {
        const auto token = refreshTokens.find (fieldOf (fields, "refresh_token"));

        if (token == refreshTokens.end() || token->second.clientId != clientId)
            return oauthError (400, "invalid_grant", "The refresh token is not valid.");

        // A copy, because the entry may be erased on the next step while its user id is still
        // needed for the answer.
        const auto grant = token->second;

        if (rotateRefreshTokens)
            refreshTokens.erase (token);

        return tokenAnswer (grant.userId, clientId, rotateRefreshTokens, {});
    }

    return oauthError (400, "unsupported_grant_type", "Unknown grant type.");
}

// Requires a valid token: a missing header, a refused token and a token whose user is not
// registered all end in the same 401.
Reply PlatformAccounts::answerMe (const Request& request)
{
    const std::scoped_lock scope (mutex);

    if (auto scripted = takeScripted (scriptedApiReplies))
        return *scripted;

    bool refused = false;
    const auto userId = bearerUser (request, refused);
    const auto* user = userId.has_value() ? findUser (*userId) : nullptr;

    if (user == nullptr)
        return platformError (401, 401, "The access token was refused.");

    return Reply::json (200, jsonObject ({ { "id", jsonText (user->id) }, { "username", jsonText (user->userName) } }));
}

Reply PlatformAccounts::answerUser (const Request& request, const std::string& segment)
{
    const std::scoped_lock scope (mutex);

    if (auto scripted = takeScripted (scriptedApiReplies))
        return *scripted;

    // The user id returned by bearerUser is not needed here. No token at all is acceptable, but a
    // bad one is refused, so a client with an expired token learns of it instead of being served
    // anonymously.
    bool refused = false;
    bearerUser (request, refused);

    if (refused)
        return platformError (401, 401, "The access token was refused.");

    // The segment may be an id or a user name. It comes from a path, so a '+' stays a plus sign
    // and only percent escapes are decoded.
    const auto* user = findUser (percentDecode (segment, false));

    // The raw segment is searched, so a further path level below a user gives 404, while an
    // encoded slash within a name does not count as one.
    if (user == nullptr || segment.find ('/') != std::string::npos)
        return platformError (404, 404, "No such user.");

    std::vector<std::pair<std::string, std::string>> members { { "id", jsonText (user->id) }, { "username", jsonText (user->userName) } };

    if (! user->pictureUrl.empty())
        members.emplace_back ("picture", jsonObject ({ { "url", jsonText (user->pictureUrl) } }));

    return Reply::json (200, jsonObject (members));
}

Reply PlatformAccounts::answerPicture (const Request& request, const std::string& userId)
{
    const std::scoped_lock scope (mutex);

    if (auto scripted = takeScripted (scriptedApiReplies))
        return *scripted;

    bool refused = false;

    // Unlike answerUser, a request without a token is refused as well. Every existing user gets
    // the same image.
    if (! bearerUser (request, refused).has_value())
        return platformError (401, 401, "The access token was refused.");

    if (findUser (userId) == nullptr)
        return Reply::text (404, "<html><body>Not found</body></html>");

    return Reply::withBody (200, getPictureBytes(), "image/png");
}

//==============================================================================
void addAccountsServer (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts, const std::string& basePath)
{
    // The handler holds its own share of the accounts object, so the object lives as long as the
    // route does.
    server.on ("POST", basePath + "/oauth/connect/token", [accounts] (const StandInServer::RecordedRequest& request) {
        return accounts->answerTokenRequest (request);
    });
}

// Touches no shared state and so takes no lock. The return address is only carried over into the
// form; answerLoginPost checks it when the form comes back.
Reply PlatformAccounts::answerLoginPage (const Request& request, const std::string& basePath)
{
    return loginForm (200, basePath, request.getParameter ("ReturnUrl").value_or (""), {});
}

Reply PlatformAccounts::answerLoginPost (const Request& request, const std::string& basePath)
{
    const auto fields = parseForm (request.body);
    const auto name = fieldOf (fields, "username");
    const auto returnUrl = fieldOf (fields, "ReturnUrl");

    // Only this server's own authorize page is a place to go back to.
    const auto authorizePath = basePath + "/oauth/connect/authorize";
    const auto schemeEnd = returnUrl.find ("://");
    const auto pathStart = schemeEnd == std::string::npos ? 0 : returnUrl.find ('/', schemeEnd + 3);
    const auto onThisServer = returnUrl.rfind ("http://127.0.0.1:", 0) == 0 || returnUrl.rfind ("/", 0) == 0;

    // The refused address is not put into the new form, so signing in again from that page has
    // nowhere to return to and gets 400 again.
    if (! onThisServer || pathStart == std::string::npos || returnUrl.compare (pathStart, authorizePath.size(), authorizePath) != 0)
        return loginForm (400, basePath, {}, "The return address is not valid.");

    const std::scoped_lock scope (mutex);
    const auto* user = findUser (name);

    // The name is compared again because findUser also matches ids. The return address is kept in
    // the form, so the visitor can simply try again.
    if (user == nullptr || user->userName != name || user->password != fieldOf (fields, "password"))
        return loginForm (401, basePath, returnUrl, "The user name or password is incorrect.");

    // The cookie carries only this session name; the server looks up the user behind it in
    // sessions. Each successful sign-in adds a session, and earlier ones stay valid.
    const auto session = "s-" + std::to_string (++tokenCounter);
    sessions[session] = user->id;

    // Sends the browser back to the authorize page, this time with the cookie that lets it get
    // past the session check there.
    return Reply::redirect (302, returnUrl).withHeader ("Set-Cookie", std::string (sessionCookie) + "=" + session + "; Path=/; HttpOnly");
}

// A visitor without a session is sent to the login page first and arrives here again afterwards
// with the same query. The checks that follow then decide between a plain error page, an error
// passed to the client's redirect address and a new code.
Reply PlatformAccounts::answerAuthorize (const Request& request, const std::string& basePath)
{
    const std::scoped_lock scope (mutex);
    const auto session = sessions.find (cookieOf (request, sessionCookie));

    if (session == sessions.end())
    {
        // Rebuilds the address as it was requested, query included. It is encoded as a whole
        // below, since its own '&' would otherwise end the ReturnUrl parameter early.
        const auto self = request.path + (request.query.empty() ? std::string() : "?" + request.query);
        return Reply::redirect (302, basePath + "/login?ReturnUrl=" + percentEncode (self));
    }

    const auto parameter = [&request] (const char* name) { return request.getParameter (name).value_or (""); };
    const auto redirectUri = parameter ("redirect_uri");

    // Answered with a page rather than a redirect, because until both values are known to be right
    // there is no address to which an error could properly be sent.
    if (clientSecrets.count (parameter ("client_id")) == 0 || redirectUri != defaultRedirectUri)
        return Reply::text (400, "<html><body>The client or its redirect address is not known.</body></html>");

    const auto state = request.getParameter ("state");
    // The state goes back with the code as well as with each error. If the client sent none, the
    // parameter is left out; if it sent an empty one, an empty one is returned.
    const auto stateSuffix = state.has_value() ? "&state=" + percentEncode (*state) : std::string();

    if (parameter ("response_type") != "code")
        return Reply::redirect (302, redirectUri + "?error=unsupported_response_type" + stateSuffix);

    const auto challenge = request.getParameter ("code_challenge");

    // Only S256 is supported, since redemption compares hashed verifiers. A challenge without a
    // method is refused too. A request without any challenge is fine and yields a code that needs
    // no verifier.
    if (challenge.has_value() && parameter ("code_challenge_method") != "S256")
        return Reply::redirect (302, redirectUri + "?error=invalid_request" + stateSuffix);

    if (denyAuthorization)
        return Reply::redirect (302, redirectUri + "?error=access_denied" + stateSuffix);

    // The code is stored with the signed-in user and the client, which answerTokenRequest compares
    // on redemption. A challenge is kept apart in codeChallenges, so its mere presence there tells
    // that a verifier is needed.
    auto code = "code-" + std::to_string (++tokenCounter);
    codes[code] = { session->second, parameter ("client_id") };

    if (challenge.has_value())
        codeChallenges[code] = *challenge;

    return Reply::redirect (302, redirectUri + "?code=" + percentEncode (code) + stateSuffix);
}

// The three routes must share one base path, because the pages build links and form targets to
// each other from it.
void addAccountsLoginPages (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts, const std::string& basePath)
{
    server.on ("GET", basePath + "/login", [accounts, basePath] (const StandInServer::RecordedRequest& request) {
        return accounts->answerLoginPage (request, basePath);
    });

    server.on ("POST", basePath + "/login", [accounts, basePath] (const StandInServer::RecordedRequest& request) {
        return accounts->answerLoginPost (request, basePath);
    });

    server.on ("GET", basePath + "/oauth/connect/authorize", [accounts, basePath] (const StandInServer::RecordedRequest& request) {
        return accounts->answerAuthorize (request, basePath);
    });
}

void addPlatformApi (StandInServer& server, std::shared_ptr<PlatformAccounts> accounts, const std::string& basePath)
{
    server.on ("GET", basePath + "/v1.3/me", [accounts] (const StandInServer::RecordedRequest& request) {
        return accounts->answerMe (request);
    });

    const auto usersPrefix = basePath + "/v1.3/users/";

    // The prefix is copied into the handler, which runs long after this function has returned.
    // Cutting off its length cannot go out of range, as the route only matches paths that start
    // with it.
    server.onPrefix ("GET", usersPrefix, [accounts, usersPrefix] (const StandInServer::RecordedRequest& request) {
        return accounts->answerUser (request, request.path.substr (usersPrefix.size()));
    });

    const auto picturesPrefix = basePath + "/pictures/";

    server.onPrefix ("GET", picturesPrefix, [accounts, picturesPrefix] (const StandInServer::RecordedRequest& request) {
        auto file = request.path.substr (picturesPrefix.size());

        // "7.png" becomes the user id "7". A name of just ".png" is left alone because nothing
        // would remain of it, and a name without the ending is used as it is.
        if (file.size() > 4 && file.compare (file.size() - 4, 4, ".png") == 0)
            file.resize (file.size() - 4);

        return accounts->answerPicture (request, file);
    });
}

// Publishes a file or replaces its bytes. Scripted replies, counts and a hold set earlier under
// the same name stay in force.
void HostedFiles::add (const std::string& name, std::string bytes)
{
    const std::lock_guard lock (mutex);
    auto& entry = files[name];
    entry.bytes = std::move (bytes);
    // An entry also comes into being when a name is scripted, held or merely requested. This flag
    // is what separates a published file, even an empty one, from such an entry, which gets 404.
    entry.exists = true;
}

std::string HostedFiles::getBytes (const std::string& name) const
{
    const std::lock_guard lock (mutex);
    const auto it = files.find (name);
    return it == files.end() ? std::string() : it->second.bytes;
}

// Queues a reply for this one file. It needs no published bytes, so an error or redirect can be
// scripted for a name that otherwise does not exist.
void HostedFiles::scriptReply (const std::string& name, Reply reply)
{
    const std::lock_guard lock (mutex);
    files[name].scripted.push_back (std::move (reply));
}

void HostedFiles::setHeld (const std::string& name, bool held)
{
    {
        const std::lock_guard lock (mutex);
        files[name].held = held;
    }

    // Notified after the lock is gone, so that woken requests need not wait for it at once. When a
    // hold is set rather than lifted, waiters wake, find nothing changed and wait on.
    released.notify_all();
}

// Lets this many held requests through while the hold stays in force. Releases given before anyone
// waits are saved up, so a later held request passes without waiting.
void HostedFiles::releaseHeld (const std::string& name, int count)
{
    {
        const std::lock_guard lock (mutex);
        files[name].releases += count;
    }

    released.notify_all();
}

void HostedFiles::releaseAll()
{
    {
        const std::lock_guard lock (mutex);

        for (auto& [name, entry] : files)
        {
            entry.held = false;
            // Lifting the hold alone would miss a request that wakes only after a new hold was
            // set. Giving one release per waiting request gets each of them through in that case
            // too.
            entry.releases += entry.waiting;
        }
    }

    released.notify_all();
}

// A request counts on arrival, so those still held are included, as are the ones that end in 404
// or a scripted reply.
int HostedFiles::countRequests (const std::string& name) const
{
    const std::lock_guard lock (mutex);
    const auto it = files.find (name);
    return it == files.end() ? 0 : it->second.requests;
}

// Lets a test find out that a request has really reached the hold before it releases it or changes
// something in between.
int HostedFiles::countHeld (const std::string& name) const
{
    const std::lock_guard lock (mutex);
    const auto it = files.find (name);
    return it == files.end() ? 0 : it->second.waiting;
}

// Counts the request, lets it wait if the file is held, and only then picks the answer. Bytes or
// replies set during the hold therefore apply to the held request.
HostedFiles::Reply HostedFiles::answer (const std::string& name)
{
    std::unique_lock lock (mutex);
    auto& entry = files[name];
    ++entry.requests;

    if (entry.held)
    {
        ++entry.waiting;
        // Waiting gives the mutex up, so test code and requests for other files carry on. After 30
        // seconds the request is answered even without a release, so a forgotten hold cannot block
        // a server thread forever.
        released.wait_for (lock, std::chrono::seconds (30), [&entry] { return ! entry.held || entry.releases > 0; });
        --entry.waiting;

        // Each request uses up one release. With two waiting and a count of 1, both wake, the
        // first to get the lock takes the release, and the second finds none and waits again.
        if (entry.releases > 0)
            --entry.releases;
    }

    if (auto scripted = takeScripted (entry.scripted))
        return *scripted;

    if (! entry.exists)
        return Reply::text (404, "no such file");

    return Reply::withBody (200, entry.bytes, "application/octet-stream");
}

void addFileHost (StandInServer& server, std::shared_ptr<HostedFiles> files, const std::string& basePath)
{
    const auto prefix = basePath + "/";
    const auto handler = [files, prefix] (const StandInServer::RecordedRequest& request) {
        return files->answer (request.path.substr (prefix.size()));
    };

    // HEAD gets a route of its own with the same handler, so it is counted, held and scripted just
    // like GET, and takes a reply off the same queue.
    server.onPrefix ("GET", prefix, handler);
    server.onPrefix ("HEAD", prefix, handler);
}

//==============================================================================
void AnalyticsSinks::setBehaviour (Sink sink, Behaviour behaviour)
{
    const std::lock_guard<std::mutex> lock (mutex);
    stateOf (sink).behaviour = behaviour;
}

void AnalyticsSinks::scriptNext (Sink sink, Behaviour behaviour)
{
    const std::lock_guard<std::mutex> lock (mutex);
    stateOf (sink).scripted.push_back (behaviour);
}

std::vector<std::string> AnalyticsSinks::getBodies (Sink sink) const
{
    std::vector<std::string> bodies;

    // getRequests takes the lock itself. Locking here as well would deadlock, because a std::mutex
    // cannot be locked twice by the same thread.
    for (const auto& request : getRequests (sink))
        bodies.push_back (request.body);

    return bodies;
}

std::vector<AnalyticsSinks::Request> AnalyticsSinks::getRequests (Sink sink) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return stateOf (sink).received;
}

// Forgets only the recorded requests. Behaviours and queued scripts stay as they were.
void AnalyticsSinks::clear()
{
    const std::lock_guard<std::mutex> lock (mutex);
    amplitude.received.clear();
    ga4.received.clear();
}

// Records the request whatever the outcome, so a test also sees those that were refused or never
// answered in time. A scripted behaviour replaces the lasting one for this request only.
AnalyticsSinks::Reply AnalyticsSinks::answer (Sink sink, const Request& request)
{
    Behaviour behaviour;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& state = stateOf (sink);
        state.received.push_back (request);
        behaviour = state.behaviour;

        if (auto scripted = takeScripted (state.scripted))
            behaviour = *scripted;
    }

    // Runs without the lock. The delays are only written into the reply and take place in the
    // server, so a stalled sink does not hold up the recording of other requests.
    switch (behaviour)
    {
        case Behaviour::refuse: return Reply::json (400, R"({"error":"invalid request"})");
        case Behaviour::stall: return Reply::json (200, R"({"code":200})").delayedBy (stallMilliseconds);
        // The delay of 24 hours, 86,400,000 milliseconds, still fits an int. In practice the
        // client gives up first, or the server's stop cuts the wait short.
        case Behaviour::drop: return Reply::empty (200).delayedBy (24 * 60 * 60 * 1000);
        case Behaviour::refuseLate: return Reply::json (400, R"({"error":"invalid request"})").delayedBy (stallMilliseconds);
        case Behaviour::accept: break;
    }

    return Reply::json (200, R"({"code":200})");
}

void addAnalyticsSinks (StandInServer& server, std::shared_ptr<AnalyticsSinks> sinks)
{
    server.on ("POST", AnalyticsSinks::amplitudePath, [sinks] (const StandInServer::RecordedRequest& request) { return sinks->answer (AnalyticsSinks::Sink::amplitude, request); });
    server.on ("POST", AnalyticsSinks::ga4Path, [sinks] (const StandInServer::RecordedRequest& request) { return sinks->answer (AnalyticsSinks::Sink::ga4, request); });
}

//==============================================================================
void VersionsService::setDocument (bool test, std::string json)
{
    const std::scoped_lock lock (mutex);
    (test ? testDocument : releaseDocument) = std::move (json);
}

void VersionsService::setApiKey (std::string key)
{
    const std::scoped_lock lock (mutex);
    apiKey = std::move (key);
}

void VersionsService::scriptReply (Reply reply)
{
    const std::scoped_lock lock (mutex);
    scripted.push_back (std::move (reply));
}

// A scripted reply comes before the key check, so it also reaches a client that sends a wrong key.
// Both documents share one queue, whichever of them is asked for.
VersionsService::Reply VersionsService::answer (const Request& request, bool test)
{
    const std::scoped_lock lock (mutex);

    if (auto next = takeScripted (scripted))
        return *next;

    if (request.getHeader ("x-api-key").value_or ("") != apiKey)
        return Reply::json (403, R"({"message":"Forbidden"})");

    return Reply::json (200, test ? testDocument : releaseDocument);
}

// Builds the whole catalogue from the inside out, each object becoming a ready-made value of the
// one around it. The versions and dates are fixed, so tests can rely on them; only the own
// version, the file size and the base addresses vary. The dorvane product is always listed, the
// other two on request.
std::string makeCatalogDocument (const std::string& downloadBase, const std::string& ownVersion, bool withOrvix, bool withLumo, long long installerFileSize, const std::string& whatsNewBase)
{
    // Joins the base and the file name with a slash, so downloadBase must not end in one. The size
    // is the same for every installer, whatever bytes a file host serves.
    const auto installer = [&downloadBase, installerFileSize] (const std::string& name) {
        return jsonObject ({ { "installer", jsonText (downloadBase + "/" + name) }, { "installerFileSize", std::to_string (installerFileSize) } });
    };

    const auto entry = [&installer] (const std::string& version, const std::string& date, const std::string& file) {
        return jsonObject ({ { "version", jsonText (version) }, { "releaseDate", jsonText (date) }, { "downloadWin", installer (file) } });
    };

    // An Orvix build, with its what's-new page when there are pages.
    const auto orvixEntry = [&] (const std::string& version, const std::string& date, const std::string& file) {
        if (whatsNewBase.empty())
            return entry (version, date, file);

        return jsonObject ({ { "version", jsonText (version) },
                             { "releaseDate", jsonText (date) },
                             { "linkWhatsNew", jsonText (whatsNewBase + "/orvix-" + version) },
                             { "downloadWin", installer (file) } });
    };

    std::vector<std::pair<std::string, std::string>> products;

    products.emplace_back ("dorvane", jsonObject ({ { "production", entry (ownVersion, "2025-02-01T09:00:00Z", "DorvaneSetup.exe") } }));

    if (withOrvix)
    {
        // jsonObject only makes objects, so the array is put together by hand, from oldest to
        // newest.
        const auto history = "[" + orvixEntry ("29.0.0.0", "2024-06-10T09:00:00Z", "Orvix-29.0.exe") + ","
                             + orvixEntry ("29.0.5.0", "2024-08-10T09:00:00Z", "Orvix-29.0.5.exe") + ","
                             + orvixEntry ("29.1.0.0", "2025-02-10T09:00:00Z", "Orvix-29.1.exe") + "]";

        const auto addOn = [&entry] (const std::string& version, const std::string& file) {
            return entry (version, "2025-01-01T09:00:00Z", file);
        };

        // An add-on that is no catalog product is listed under the short name of its version.
        const auto namedAddOn = [&installer] (const std::string& version, const std::string& name, const std::string& file) {
            return jsonObject ({ { "version", jsonText (version) },
                                 { "versionNameShort", jsonText (name) },
                                 { "releaseDate", jsonText ("2025-01-01T09:00:00Z") },
                                 { "downloadWin", installer (file) } });
        };

        // Early-access builds are listed under their short name.
        const auto earlyAccess = jsonObject ({ { "version", jsonText ("29.3.0.2") },
                                               { "versionNameShort", jsonText ("29.3 EA2") },
                                               { "releaseDate", jsonText ("2025-03-05T09:00:00Z") },
                                               { "downloadWin", installer ("Orvix-29.3ea.exe") } });

        // Production and early access hold lists under "versions", while beta is a single build.
        // The add-ons include two keys that differ only in the case of their first letter and have
        // different versions, so a reader that ignores case would merge them.
        products.emplace_back ("Orvix", jsonObject ({
                                            { "production", jsonObject ({ { "versions", history } }) },
                                            { "beta", orvixEntry ("29.2.0.1", "2025-03-01T09:00:00Z", "Orvix-29.2b.exe") },
                                            { "earlyAccess", jsonObject ({ { "versions", "[" + earlyAccess + "]" } }) },
                                            { "addOns", jsonObject ({ { "kettrune", addOn ("2.0.0.0", "Kettrune-2.0.exe") },
                                                                      { "demoProjects", addOn ("1.0.0.0", "DemoProjects-1.0.exe") },
                                                                      { "DemoProjects", namedAddOn ("1.1.0.0", "Demo Projects", "DemoProjects-1.1.exe") } }) },
                                        }));
    }

    if (withLumo)
    {
        // Here production is a single build without a "versions" list, the other shape a reader of
        // the catalogue has to handle.
        products.emplace_back ("zdn", jsonObject ({
                                          { "production", entry ("12.1.0.3", "2025-01-20T09:00:00Z", "Lumo-12.1.exe") },
                                          { "addOns", jsonObject ({ { "instruments", entry ("5.1.0.0", "2025-01-01T09:00:00Z", "Instruments-5.1.exe") } }) },
                                      }));
    }

    return jsonObject ({ { "updates", jsonObject (products) } });
}

void addVersionsApi (StandInServer& server, std::shared_ptr<VersionsService> service, const std::string& basePath)
{
    // Both routes share one service, so they have the same key and script queue; the flag alone
    // picks the document.
    server.on ("GET", basePath + "/versions/release", [service] (const StandInServer::RecordedRequest& request) { return service->answer (request, false); });
    server.on ("GET", basePath + "/versions/test", [service] (const StandInServer::RecordedRequest& request) { return service->answer (request, true); });
}

// Puts every service on one server with its default paths. The state objects are reachable only
// through the routes, so callers cannot script or fill them afterwards; a test that needs to do so
// should call the single add functions with objects of its own.
void addAllServices (StandInServer& server)
{
    addReachabilityProbe (server);

    // No account is built in: a hand-run stand-in answers every sign-in with invalid_grant.
    auto accounts = std::make_shared<PlatformAccounts>();
    addAccountsServer (server, accounts);
    addAccountsLoginPages (server, accounts);
    addPlatformApi (server, accounts);
    // No files are added, so each name asked for gets 404.
    addFileHost (server, std::make_shared<HostedFiles>());
    addAnalyticsSinks (server, std::make_shared<AnalyticsSinks>());
    addVersionsApi (server, std::make_shared<VersionsService>());
}
} // namespace dorvane::test
