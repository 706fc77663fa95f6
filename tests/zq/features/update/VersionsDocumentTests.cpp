/*
 * Checks what VersionsDocument makes of an update server's JSON answer: whether it counts as valid
 * and how a failure is worded, which expiration policy a product gets, which items and channel
 * entries it offers, and which build is chosen along with its older builds. The answer checks and
 * the newest-entry checks run from tables of small inline JSON texts; the other tests load the
 * same fixture document anew, so no state passes between them. In the build tests a BuildInfo goes
 * in with product, channel and installed version and comes back filled.
 */
#include "UpdateFixtures.h"

#include <zq/features/update/VersionsDocument.h>

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using namespace zq::Features::Update;

// Passed as the last argument of getLatestBuildInfo in the build tests below, which cover this one
// value.
constexpr int x64 = 0;

// JUCE answers text that does not parse with a void var, the same value that stands for a missing
// answer, so a typing error in a table's JSON shows up as a wrong result and not as a parse error.
juce::var json (const char* text)
{
    return juce::JSON::parse (juce::String::fromUTF8 (text));
}

// One row of the answer table. The code and the alert text are compared when valid is false, so
// the valid rows just hold 0 and an empty text there.
struct ValidationCase
{
    // Becomes the last part of the test's name; GoogleTest accepts letters, digits and underscores
    // there and needs it to be unique in the table.
    const char* name;
    const char* body; // nullptr: no answer
    int status;
    bool valid;
    int code;
    const char* alertText;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidationCase. Streaming a null char pointer is undefined behaviour, hence the substitute for a
// missing body.
void PrintTo (const ValidationCase& c, std::ostream* out)
{
    *out << c.status << " " << (c.body != nullptr ? c.body : "<none>");
}

class ValidateAnswer : public ::testing::TestWithParam<ValidationCase>
{
};

TEST_P (ValidateAnswer, DecidesAndWordsTheAlert)
{
    const auto& c = GetParam();
    const auto result = VersionsDocument::validateUpdateResponse (c.body != nullptr ? json (c.body) : juce::var(), c.status);

    EXPECT_EQ (result.valid, c.valid);

    if (! c.valid)
    {
        EXPECT_EQ (result.errorCode, c.code);
        EXPECT_EQ (result.getAlertText(), juce::String (c.alertText));
    }
}

// The rows fix which source of an error wins. A failing HTTP status gives the code: 403, 502, and
// 302 even though "updates" is present. Under status 200 the body's "errorCode" is used, so 503
// gives (503), and its message "down" is not shown. With status 0 and no body the code is 1 and
// the text "No Response". In the row with messages and code 0 the empty message is passed over,
// which leaves "Key expired".
INSTANTIATE_TEST_SUITE_P (
    Answers,
    ValidateAnswer,
    ::testing::Values (
        ValidationCase { "Updates", R"({"updates":{}})", 200, true, 0, "" },
        ValidationCase { "UpdatesWithCodeZeroAndNoStatus", R"({"updates":{},"errorCode":0})", 0, true, 0, "" },
        ValidationCase { "UpdatesWithNullErrors", R"({"updates":{},"errors":null})", 200, true, 0, "" },
        ValidationCase { "NoAnswer", nullptr, 0, false, 1, "Update check request failed or timed out (1).\nPlease try again later.\n\nError: No Response" },
        ValidationCase { "ErrorCode", R"({"errorCode":503,"errors":[{"message":"down"}]})", 200, false, 503, "Update check request failed or timed out (503).\nPlease try again later." },
        ValidationCase { "ErrorMessages", R"({"errors":[{"message":""},{"message":"Key expired"}]})", 200, false, 0, "Update check request failed or timed out (0).\nPlease try again later.\n\nError: Key expired" },
        ValidationCase { "EmptyErrors", R"({"errors":[]})", 200, false, 0, "Update check request failed or timed out (0).\nPlease try again later." },
        ValidationCase { "ErrorsNotAList", R"({"errors":"text"})", 200, false, 0, "Update check request failed or timed out (0).\nPlease try again later." },
        // An HTTP error is an error even when its body has no "errorCode" (a gateway's own answer).
        ValidationCase { "HttpErrorWithoutCode", R"({"message":"Forbidden"})", 403, false, 403, "Update check request failed or timed out (403).\nPlease try again later." },
        ValidationCase { "HttpErrorWithoutBody", nullptr, 502, false, 502, "Update check request failed or timed out (502).\nPlease try again later." },
        ValidationCase { "RedirectWithUpdates", R"({"updates":{}})", 302, false, 302, "Update check request failed or timed out (302).\nPlease try again later." }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (VersionsDocumentExpiration, ReadsPolicyOrDefaults)
{
    const auto document = update_test::loadFixtureDocument ("versions-release.json");

    const auto orvix = VersionsDocument::readExpirationPolicy (document, ClientId::Orvix);
    EXPECT_EQ (orvix.minSupportedVersion, "29.0.0.0");
    EXPECT_EQ (orvix.gracePeriod, 3);
    EXPECT_EQ (orvix.terminalVersions, juce::StringArray ("29.0.5.0"));

    // 7 is the grace period that readExpirationPolicy falls back on, as the unusable values in the
    // loop below show.
    const auto lumo = VersionsDocument::readExpirationPolicy (document, ClientId::Lumo);
    EXPECT_EQ (lumo.gracePeriod, 7);
    EXPECT_TRUE (lumo.terminalVersions.isEmpty());

    EXPECT_EQ (VersionsDocument::readExpirationPolicy (document, ClientId::Dorvane).gracePeriod, 7);
    EXPECT_EQ (VersionsDocument::readExpirationPolicy (document, ClientId::Thwackel).minSupportedVersion, "");

    // Raw JSON values that cannot serve as a grace period: a quoted number, 2147483648, which is
    // one more than a 32-bit int holds, a negative number and a fraction. None is converted,
    // rounded or cut to fit; the default is used.
    for (const auto* grace : { R"("3")", "2147483648", "-1", "2.5" })
    {
        // The text has to carry the product key that ClientId::Lumo is read from, or the bad value
        // would not be looked at.
        const auto text = juce::String (R"({"updates":{"zdn":{"expiration":{"gracePeriod":)") + grace + "}}}}";
        EXPECT_EQ (VersionsDocument::readExpirationPolicy (juce::JSON::parse (text), ClientId::Lumo).gracePeriod, 7) << grace;
    }
}

TEST (VersionsDocumentItems, WalksProductMembersInOrder)
{
    const auto document = update_test::loadFixtureDocument ("versions-release.json");

    std::vector<DownloadableItemData> items;
    VersionsDocument::getUpdateItems (document, ClientId::Orvix, items);

    // Channel, channel key and add-on key, in the document's member order. A member that is no
    // channel still gives an item, with Channel::Unknown and its own key, while "addOns" gives one
    // item per add-on in it, all with the same channel key.
    const std::vector<std::tuple<Channel, std::string, std::string>> expected {
        { Channel::Unknown, "expiration", "" },
        { Channel::Production, "production", "" },
        { Channel::Beta, "beta", "" },
        { Channel::EarlyAccess, "earlyAccess", "" },
        { Channel::AddOns, "addOns", "instruments" },
        { Channel::AddOns, "addOns", "kettrune" },
        { Channel::AddOns, "addOns", "newThing" },
        { Channel::Unknown, "promo", "" },
    };

    // Stops here on a different size, because the loop uses one index for both lists.
    ASSERT_EQ (items.size(), expected.size());

    for (std::size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].channel, std::get<0> (expected[i])) << i;
        EXPECT_EQ (items[i].channelKey, std::get<1> (expected[i])) << i;
        EXPECT_EQ (items[i].addOnKey, std::get<2> (expected[i])) << i;
        EXPECT_TRUE (items[i].installedVersion.empty());
    }

    // An "addOns" array gives no item; a product without object members gives none; so does no product.
    std::vector<DownloadableItemData> lumo, qlb, none;
    VersionsDocument::getUpdateItems (document, ClientId::Lumo, lumo);
    VersionsDocument::getUpdateItems (document, ClientId::Qlb, qlb);
    VersionsDocument::getUpdateItems (juce::var(), ClientId::Orvix, none);
    EXPECT_EQ (lumo.size(), 2u);
    EXPECT_TRUE (qlb.empty());
    EXPECT_TRUE (none.empty());
}

// An empty expected text means that no version could be chosen.
struct NewestCase
{
    const char* name;
    const char* channelObject;
    const char* expected;
};

void PrintTo (const NewestCase& c, std::ostream* out)
{
    *out << c.channelObject;
}

class NewestEntry : public ::testing::TestWithParam<NewestCase>
{
};

TEST_P (NewestEntry, LatestDateWinsTiesToTheEarlier)
{
    EXPECT_EQ (VersionsDocument::getChannelLatestVersion (json (GetParam().channelObject)), juce::String (GetParam().expected));
}

// A channel object without a "versions" list is itself the entry and needs no date. In a list the
// date decides: an entry without a readable date cannot win, and of two equal dates the first
// stays, so 1.0 beats 2.0. In the fourth row 2.0 wins with March over January, although 3.0 is the
// higher number. The epoch date counts as no date, which leaves the last row empty.
INSTANTIATE_TEST_SUITE_P (
    Channels,
    NewestEntry,
    ::testing::Values (
        NewestCase { "SingleEntryWithoutDate", R"({"version":"1.0","releaseDate":""})", "1.0" },
        NewestCase { "ListWithoutDates", R"({"versions":[{"version":"1.0"},{"version":"2.0"}]})", "" },
        NewestCase { "SameDates", R"({"versions":[{"version":"1.0","releaseDate":"2024-01-01T00:00:00Z"},{"version":"2.0","releaseDate":"2024-01-01T00:00:00Z"}]})", "1.0" },
        NewestCase { "LatestDateAndABadDate", R"({"versions":[{"version":"1.0","releaseDate":"2024-01-01T00:00:00Z"},{"version":"2.0","releaseDate":"2024-03-01T00:00:00Z"},{"version":"3.0","releaseDate":"not a date"}]})", "2.0" },
        NewestCase { "OnlyEpochDate", R"({"versions":[{"version":"0.1","releaseDate":"1970-01-01T00:00:00Z"}]})", "" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (VersionsDocumentChannels, LatestProductionVersionComesFromProductionOnly)
{
    const auto document = update_test::loadFixtureDocument ("versions-release.json");
    juce::String latest;

    const auto addOn = VersionsDocument::getChannelData (document, ClientId::Orvix, Channel::AddOns, "instruments", latest);
    EXPECT_EQ (addOn["version"].toString(), "5.1.0.0");
    EXPECT_EQ (latest, "29.1.0.0");

    // A lookup that finds nothing returns a void var and leaves the out-parameter as it was, so a
    // caller must not take its content for a fresh result.
    juce::String untouched ("kept");
    EXPECT_TRUE (VersionsDocument::getChannelData (document, ClientId::Qlb, Channel::Beta, {}, untouched).isVoid());
    EXPECT_EQ (untouched, "kept");
    EXPECT_TRUE (VersionsDocument::getChannelData (juce::var ("text"), ClientId::Orvix, Channel::Production, {}, untouched).isVoid());
}

TEST (VersionsDocumentLatestBuild, OrvixCollectsSupportedOlderBuilds)
{
    const auto document = update_test::loadFixtureDocument ("versions-release.json");
    const auto policy = VersionsDocument::readExpirationPolicy (document, ClientId::Orvix);
    juce::String latest;

    // Goes in and comes out: the fields set here select the product and channel, and the call
    // fills in the rest.
    BuildInfo build;
    build.productClientId = ClientId::Orvix;
    build.channel = Channel::Production;
    build.channelKey = "production";
    build.installedVersion = "29.0.0.0";

    ASSERT_TRUE (VersionsDocument::getLatestBuildInfo (document, build, policy, latest, x64));
    EXPECT_EQ (build.version, "29.1.0.0");
    EXPECT_EQ (build.displayVersion, "2025.02");
    EXPECT_EQ (build.downloadUrl.toString (false), "https://dl.invalid/orvix/OrvixUpdate-29.1.exe");

    // 28.9 is below the minimum, 29.0.5 is terminal, the entry without a version is skipped.
    ASSERT_EQ (build.rollbackBuilds.size(), 2u);
    EXPECT_EQ (build.rollbackBuilds[0].version, "29.0.0.0");
    EXPECT_EQ (build.rollbackBuilds[0].channel, Channel::Rollback);
    EXPECT_EQ (build.rollbackBuilds[1].version, "29.1.0.0");
    EXPECT_EQ (build.rollbackBuilds[1].channel, Channel::Production);
    EXPECT_TRUE (build.rollbackBuilds[1].installedVersion.isEmpty());
}

TEST (VersionsDocumentLatestBuild, UndatedArrayLeavesBuildInvalidButCollectsOlderBuilds)
{
    const auto document = update_test::loadFixtureDocument ("versions-release.json");
    juce::String latest;

    BuildInfo build;
    build.productClientId = ClientId::Lumo;
    build.channel = Channel::Production;

    // Without dates no newest entry can be chosen (see the ListWithoutDates row), so the call
    // fails. The older builds are gathered all the same, so false does not mean that the build is
    // unchanged.
    EXPECT_FALSE (VersionsDocument::getLatestBuildInfo (document, build, {}, latest, x64));
    EXPECT_EQ (build.updateStatus, UpdateStatus::Invalid);
    ASSERT_EQ (build.rollbackBuilds.size(), 2u);
    EXPECT_EQ (build.rollbackBuilds[0].channel, Channel::Rollback);
}

TEST (VersionsDocumentLatestBuild, EarlyAccessIsMeasuredAgainstProduction)
{
    const auto document = update_test::loadFixtureDocument ("versions-release.json");
    juce::String latest;

    BuildInfo build;
    build.productClientId = ClientId::Orvix;
    build.channel = Channel::EarlyAccess;
    build.installedVersion = "29.1.0.0";

    // The installed version equals the newest production version, so the update reported here has
    // to come from the early access entry, while latest still holds the production version.
    ASSERT_TRUE (VersionsDocument::getLatestBuildInfo (document, build, {}, latest, x64));
    EXPECT_EQ (latest, "29.1.0.0");
    EXPECT_EQ (build.updateStatus, UpdateStatus::UpdateAvailable);
    EXPECT_EQ (build.displayVersion, "29.3 EA2");
    EXPECT_EQ (build.fileSize, 1200);
}
} // namespace
