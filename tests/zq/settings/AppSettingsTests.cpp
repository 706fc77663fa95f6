/*
 * Runs AppSettings against real files in a temporary configuration folder and checks what it
 * stores, when it writes and how it copes with files it cannot fully read. A test creates a
 * TestSettings, opens it with initialiseProperties(), changes values through the setters or
 * straight through getUserSettings(), and then looks at the getters or at the file on disk.
 * Destroying the object saves the file with the marker of a clean exit, so a test can end one run
 * by closing a scope and start the next with a second object. The spelling of the stored keys has
 * its own table.
 */
#include <platform/DataProtection.h>
#include <standins/TemporaryEnvironment.h>
#include <tests/support/MessageLoop.h>
#include <tests/support/PropertiesFileContents.h>
#include <zq/settings/AppSettings.h>
#include <zq/settings/BuildSecrets.h>
#include <zq/settings/SettingsKeys.h>

#include <gtest/gtest.h>

#include <regex>

namespace Keys = zq::Settings::Keys;

namespace
{
// The product name given here also appears in the folder and file names that AppSettingsTest
// builds, so the two have to change together.
class TestSettings : public zq::Settings::AppSettings
{
public:
    TestSettings() :
        AppSettings ("KPX100", "Dorvane", "1.2.0.024", {})
    {}
};

// GoogleTest creates a new fixture object for each test, so no test sees the environment of
// another.
class AppSettingsTest : public testing::Test
{
protected:
    AppSettingsTest()
    {
        // No Secret Service here: the data protection uses its per-user key file.
        environment.unset ("DBUS_SESSION_BUS_ADDRESS");
    }

    juce::File settingsFolder() const { return environment.getConfigHome().getChildFile ("Brindlex/Dorvane"); }
    juce::File settingsFile() const { return settingsFolder().getChildFile ("Dorvane.settings"); }

    // Parses the file on disk, not the values an open TestSettings holds in memory, so a change
    // shows up here after a save.
    dorvane::test::PropertyValues readSavedValues() const { return dorvane::test::readPropertiesFile (settingsFile()); }

    // A fixture member, so it outlives the settings objects local to a test body, whose
    // destructors still write into its folder.
    dorvane::test::TemporaryEnvironment environment;
};
} // namespace

TEST (SettingsKeys, KeepTheSpellingThatFilesOfEarlierBuildsHold)
{
    // The tests name keys by their constants; this table alone holds them to the stored format.
    using zq::Settings::ServiceAddress;
    const auto address = [] (ServiceAddress a) { return zq::Settings::getServiceAddressKey (a); };

    // The left side is a juce::String so that constants and computed address keys fit in one
    // table. Name and spelling may differ, as showEarlyAccess and "ShowEA" do: a constant can be
    // renamed, but a changed spelling would leave the values in existing files unread.
    const std::pair<juce::String, const char*> keys[] {
        { Keys::userId, "UserId" },
        { Keys::userName, "UserName" },
        { Keys::apiRefreshToken, "ApiRefreshToken" },
        { Keys::loginFlow, "LoginFlow" },
        { Keys::useTestEndpoints, "UseTestEndpoints" },
        { Keys::versionData, "VersionData" },
        { Keys::profileImageCachedPrefix, "ProfileImageCached" },
        { Keys::normalExit, "NormalExit" },
        { Keys::lastCloseTime, "LastCloseTime" },
        { Keys::clientId, "ClientId" },
        { Keys::showAddOns, "ShowAddOns" },
        { Keys::showEarlyAccess, "ShowEA" },
        { Keys::showBeta, "ShowBeta" },
        { Keys::windowState, "WindowState" },
        { Keys::installerPath, "InstallerPath" },
        { address (ServiceAddress::platformApi), "PlatformApiUrl" },
        { address (ServiceAddress::platformTestApi), "PlatformTestApiUrl" },
        { address (ServiceAddress::accounts), "AccountsUrl" },
        { address (ServiceAddress::accountsTest), "AccountsTestUrl" },
        { address (ServiceAddress::versionsApi), "VersionsApiUrl" },
        { address (ServiceAddress::reachabilityProbe), "ReachabilityProbeUrl" },
        { address (ServiceAddress::changelogPage), "ChangelogPageUrl" },
        { address (ServiceAddress::contentApi), "ContentApiUrl" },
        { address (ServiceAddress::amplitudeBatch), "AmplitudeBatchUrl" },
        { address (ServiceAddress::ga4Collect), "Ga4CollectUrl" },
        { address (ServiceAddress::makerWebSite), "MakerWebSiteUrl" },
    };

    for (const auto& [key, spelling] : keys)
        EXPECT_EQ (key, spelling);
}

TEST_F (AppSettingsTest, CreatesTheFolderAndSavesAFewSecondsAfterAChangeWithoutTheExitMarker)
{
    TestSettings settings;
    settings.initialiseProperties();

    EXPECT_TRUE (settingsFolder().isDirectory());
    EXPECT_FALSE (settingsFile().exists());

    settings.setUserName ("someone");
    // The timer's callback needs the message loop, which has not run yet, so this check does not
    // race with the save.
    EXPECT_FALSE (settingsFile().exists()) << "the save waits for the framework's timer";

    // Reading needs the file, so the test stops here if it has not appeared by the time limit.
    ASSERT_TRUE (dorvane::test::runMessageLoopUntil ([this] { return settingsFile().existsAsFile(); }, 10000));

    const auto values = readSavedValues();
    // A save in the middle of a run leaves the marker out; if the program then dies, the file on
    // disk shows that it did not end cleanly.
    EXPECT_EQ (values.count (Keys::normalExit), 0u);
    EXPECT_EQ (values.at (Keys::userName), "someone");

    settings.saveOnExit();
}

TEST_F (AppSettingsTest, ACleanExitRecordsTheMarkerAndTheCloseTime)
{
    {
        // No explicit save: the end of this scope destroys the object, and that writes the file,
        // marker and close time included.
        TestSettings settings;
        settings.initialiseProperties();
        settings.setUserId ("42");
    }

    const auto values = readSavedValues();
    EXPECT_EQ (values.at (Keys::normalExit), "1");
    EXPECT_EQ (values.at (Keys::userId), "42");

    // Basic ISO 8601 form with milliseconds and either Z or an offset without a colon:
    // 20240301T101530.123+0100 matches, 20240301T101530.123+01:00 does not.
    const std::regex closeTime (R"(^\d{8}T\d{4}\d{2}\.\d{3}(Z|[+-]\d{4})$)");
    EXPECT_TRUE (std::regex_match (values.at (Keys::lastCloseTime).toStdString(), closeTime))
        << values.at (Keys::lastCloseTime);
}

TEST_F (AppSettingsTest, OpeningTheFileRemovesTheExitMarker)
{
    {
        TestSettings settings;
        settings.initialiseProperties();
    }

    // Makes sure that there is a marker to remove; otherwise the checks below would pass for
    // nothing.
    ASSERT_EQ (readSavedValues().at (Keys::normalExit), "1");

    TestSettings settings;
    settings.initialiseProperties();
    EXPECT_FALSE (settings.getUserSettings()->containsKey (Keys::normalExit));

    // Removing the marker counts as a change, so this writes the file even though no setter was
    // called.
    settings.saveIfNeeded();
    EXPECT_EQ (readSavedValues().count (Keys::normalExit), 0u) << "a file saved during a run has no marker";

    settings.saveOnExit();
}

TEST_F (AppSettingsTest, OpeningTheFileRemovesSaveFilesThatAKilledRunLeftBehind)
{
    // The files have to be in place before initialiseProperties(), which otherwise creates the
    // folder, because the clean-up happens while opening.
    ASSERT_TRUE (settingsFolder().createDirectory());
    ASSERT_TRUE (dorvane::test::writePropertiesFile (settingsFile(), { { Keys::userId, "42" } }));

    struct Case
    {
        const char* name;
        bool removed;
    };

    // Removed are names made of "Dorvane_temp", hexadecimal digits and ".settings". The others
    // fail on one part: no digits, letters outside a to f as in "notes", a further ending, or
    // another prefix.
    const Case cases[] {
        { "Dorvane_temp1a2b3c4d.settings", true },
        { "Dorvane_tempffffffff.settings", true },
        { "Dorvane_temp.settings", false },
        { "Dorvane_tempnotes.settings", false },
        { "Dorvane_temp1a2b.settings.bak", false },
        { "Other_temp1a2b.settings", false },
    };

    // The content is the same for all of these files, so the name alone can decide.
    for (const auto& testCase : cases)
        ASSERT_TRUE (settingsFolder().getChildFile (testCase.name).replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES/>"));

    TestSettings settings;
    settings.initialiseProperties();

    // Exactly one of the two has to be true: the file exists, or it was to be removed.
    for (const auto& testCase : cases)
        EXPECT_NE (settingsFolder().getChildFile (testCase.name).exists(), testCase.removed) << testCase.name;

    EXPECT_EQ (settings.getUserId(), "42") << "the settings file itself stays";
    settings.saveOnExit();
}

TEST_F (AppSettingsTest, DamagedFilesStillOpenWithWhatCanBeReadOfThem)
{
    // Each of these once hung, crashed or read past its text inside the framework's XML code at
    // every start of the program (the sanitizer build sees the last).
    struct Case
    {
        const char* fault;
        const char* damage;
        const char* userIdRead; // empty where the damage leaves the file unreadable
    };

    // The first two leave the entry after them readable, so the user id 42 survives. With the
    // third nothing can be read from the file, and the settings open without a user id.
    const Case cases[] {
        { "reading went round in circles", "  ?U<?xml version=\"1.0\"?>e\n", "42" },
        { "writing the value as one line crashed", "  <VALUE name=\"WindowState\"><a>text<b><c/></b></a></VALUE>\n", "42" },
        { "reading ran past the end of a text", "  <VALUE name=\"WindowState\">&<a>&#x;</VALUE>\n", "" },
    };

    ASSERT_TRUE (settingsFolder().createDirectory());

    for (const auto& testCase : cases)
    {
        // The damage stands before the UserId entry, so reading 42 proves that the parser got past
        // it. Each pass replaces the whole file, including what the previous pass saved.
        ASSERT_TRUE (settingsFile().replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n")
                                                     + testCase.damage
                                                     + "  <VALUE name=\"UserId\" val=\"42\"/>\n"
                                                       "</PROPERTIES>\n"));

        TestSettings settings;
        settings.initialiseProperties();

        EXPECT_EQ (settings.getUserId(), testCase.userIdRead) << testCase.fault;
        settings.saveOnExit();
    }
}

TEST_F (AppSettingsTest, TheRefreshTokenIsNeverStoredInClear)
{
    const std::string token = "refresh-token-7f3a9c";

    {
        TestSettings settings;
        settings.initialiseProperties();
        settings.setApiRefreshToken (token);
        EXPECT_EQ (settings.getApiRefreshToken(), token);
    }

    // Searches the raw text, so the token would be found under whatever key it stood. The check
    // for a non-empty value is needed as well, since a token that was not stored at all would also
    // be absent.
    EXPECT_FALSE (settingsFile().loadFileAsString().contains (token));
    const auto stored = readSavedValues().at (Keys::apiRefreshToken);
    EXPECT_TRUE (stored.isNotEmpty());

    TestSettings settings;
    settings.initialiseProperties();
    EXPECT_EQ (settings.getApiRefreshToken(), token) << "read back in the next run";

    // An empty token is stored as empty text and not as the protected form of nothing.
    settings.setApiRefreshToken ({});
    EXPECT_EQ (settings.getUserSettings()->getValue (Keys::apiRefreshToken), "");
    EXPECT_EQ (settings.getApiRefreshToken(), "");
    settings.saveOnExit();
}

TEST_F (AppSettingsTest, AValueThatCannotBeUnprotectedReadsAsATokenInClear)
{
    juce::String otherUsersValue;

    {
        // The same token protected by another user (another home, another key).
        platform::detail::forgetCachedDataProtectionKeys();
        // The settings object below is declared after this one and so destroyed before it, while
        // the other user's environment still exists.
        dorvane::test::TemporaryEnvironment otherUser;
        otherUser.unset ("DBUS_SESSION_BUS_ADDRESS");
        TestSettings settings;
        settings.initialiseProperties();
        settings.setApiRefreshToken ("someone-elses-token");
        otherUsersValue = settings.getUserSettings()->getValue (Keys::apiRefreshToken);
        settings.saveOnExit();
        // Has to come before the settings below are used: with the other user's key still cached,
        // that value could be unprotected, and the middle row would get the token instead of the
        // stored text.
        platform::detail::forgetCachedDataProtectionKeys();
    }

    ASSERT_TRUE (otherUsersValue.isNotEmpty());

    // Put together by hand, 2 plus 60 characters long, and not by setApiRefreshToken(), so there
    // is no token to recover from it.
    const juce::String damaged = "AQ" + juce::String::repeatedString ("A", 60);

    // In all three rows the getter hands back the stored text as it is. That lets a token kept in
    // clear go on working, but a non-empty result does not prove that unprotecting succeeded.
    const std::pair<juce::String, std::string> cases[] {
        { "token-kept-in-clear", "token-kept-in-clear" },
        { otherUsersValue, otherUsersValue.toStdString() },
        { damaged, damaged.toStdString() },
    };

    TestSettings settings;
    settings.initialiseProperties();

    for (const auto& [stored, expected] : cases)
    {
        // Writes past setApiRefreshToken(), which would protect the value first.
        settings.getUserSettings()->setValue (Keys::apiRefreshToken, stored);
        EXPECT_EQ (settings.getApiRefreshToken(), expected) << stored;
    }

    // The next store replaces a clear token with the protected form.
    settings.setApiRefreshToken ("token-kept-in-clear");
    EXPECT_NE (settings.getUserSettings()->getValue (Keys::apiRefreshToken), "token-kept-in-clear");
    EXPECT_EQ (settings.getApiRefreshToken(), "token-kept-in-clear");
    settings.saveOnExit();
}

TEST_F (AppSettingsTest, KeysReadTheirDefaultsAndLimits)
{
    TestSettings settings;

    // Closed: getters answer the defaults, setters do nothing.
    EXPECT_EQ (settings.getLoginFlow(), 1);
    EXPECT_EQ (settings.getUseTestEndpoints(), 0);
    EXPECT_FALSE (settings.isVersionExpired());
    settings.setUserName ("nobody");
    EXPECT_EQ (settings.getUserName(), "");

    settings.initialiseProperties();
    EXPECT_EQ (settings.getLoginFlow(), 1);

    // Values are limited to the range 0 to 1: 5 is stored as 1 and -3 as 0. The first row spells
    // out std::pair to give the list its element type, which plain braces cannot do.
    for (const auto& [given, stored] : { std::pair { 5, 1 }, { -3, 0 }, { 0, 0 }, { 1, 1 } })
    {
        settings.setLoginFlow (given);
        EXPECT_EQ (settings.getLoginFlow(), stored) << given;
    }

    // The bit of value 16 decides, not the size of the number: 17 is 16 + 1 and 48 is 32 + 16,
    // both expired, while 15 has just the four lower bits.
    for (const auto& [versionData, expired] : { std::pair { 16, true }, { 17, true }, { 15, false }, { 0, false }, { 48, true } })
    {
        settings.getUserSettings()->setValue (Keys::versionData, versionData);
        EXPECT_EQ (settings.isVersionExpired(), expired) << versionData;
    }

    settings.getUserSettings()->setValue (Keys::useTestEndpoints, 4);
    // No limit to 0 and 1 here, unlike the login flow: 4 comes back as 4.
    EXPECT_EQ (settings.getUseTestEndpoints(), 4);

    settings.setProfileImageCached ("someone", true);
    // One key per user: the prefix followed by the name, here "ProfileImageCachedsomeone".
    EXPECT_TRUE (settings.getUserSettings()->getBoolValue (Keys::profileImageCachedPrefix + juce::String ("someone")));

    settings.saveOnExit();
}

TEST_F (AppSettingsTest, UserCacheFoldersStayInsideTheCache)
{
    TestSettings settings;
    settings.initialiseProperties();

    const auto cache = settingsFolder().getChildFile ("Users Cache");

    // Asking for the path also creates the folder, as the next check shows.
    EXPECT_EQ (settings.getUserCacheFolder ("someone"), cache.getChildFile ("someone").getFullPathName().toStdString());
    EXPECT_TRUE (cache.getChildFile ("someone").isDirectory());

    // The exact folder name is left open; what counts is that separators and parent steps in a
    // user name do not lead out of the cache. isAChildOf() is false for the cache folder itself,
    // so that would not pass either.
    for (const auto* name : { "../../escape", "a/b", "..\\x" })
    {
        const juce::File folder (settings.getUserCacheFolder (name));
        EXPECT_TRUE (folder.isAChildOf (cache)) << name << " -> " << folder.getFullPathName();
    }

    // These names would mean the cache folder's parent or the folder itself, so the answer is an
    // empty path, which callers have to expect.
    for (const auto* name : { "..", "." })
        EXPECT_EQ (settings.getUserCacheFolder (name), "") << name;

    // getUserImagesFolder() takes no name and uses the stored user name, so that has to be set
    // first.
    settings.setUserName ("someone");
    EXPECT_EQ (settings.getUserImagesFolder(), cache.getChildFile ("someone/Images").getFullPathName().toStdString());
    EXPECT_TRUE (cache.getChildFile ("someone/Images").isDirectory());

    settings.saveOnExit();
}

TEST_F (AppSettingsTest, ServiceAddressesAndSecretsComeFromTheSettingsFirst)
{
    using zq::Settings::ServiceAddress;

    TestSettings settings;
    settings.initialiseProperties();

    EXPECT_EQ (settings.getServiceAddress (ServiceAddress::versionsApi),
               zq::Settings::getDefaultServiceAddress (ServiceAddress::versionsApi));
    EXPECT_TRUE (settings.getServiceAddress (ServiceAddress::versionsApi).startsWith ("https://"));

    // The stored text wins over the default and is returned as written, even without https.
    settings.getUserSettings()->setValue (zq::Settings::getServiceAddressKey (zq::Settings::ServiceAddress::versionsApi), "http://127.0.0.1:8080/");
    EXPECT_EQ (settings.getServiceAddress (ServiceAddress::versionsApi), "http://127.0.0.1:8080/");

    // Compared with the build's own value, so the check holds whatever secrets the build was made
    // with. The secret's name doubles as the settings key that overrides it.
    EXPECT_EQ (settings.getSecret ("VersionsApiKey"), zq::Settings::BuildSecrets::get ("VersionsApiKey"));
    settings.getUserSettings()->setValue ("VersionsApiKey", "local-key");
    EXPECT_EQ (settings.getSecret ("VersionsApiKey"), "local-key");
    EXPECT_EQ (zq::Settings::BuildSecrets::get ("NoSuchSecret"), "");

    settings.saveOnExit();
}
