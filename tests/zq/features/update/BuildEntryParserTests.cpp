/*
 * Feeds small JSON entries to the build parser and checks what it leaves in a BuildInfo: status,
 * display text, address and size. The build goes in carrying its channel and the installed
 * version, because the parser decides by comparing that version with the entry's. A return value
 * of true does not mean there is something to offer, so the tests read the return value and
 * updateStatus separately. Production and early access run through tables, while fallbacks,
 * dispatch by channel, copying of records and URL escaping have tests of their own.
 */
#include <zq/features/update/BuildEntryParser.h>

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using namespace zq::Features::Update;

// Passed as the machine argument. With the production entry, arm64 selects downloadWinArm64 and
// x64 selects downloadWin.
constexpr int x64 = 0;
constexpr int arm64 = 3;

// JUCE returns a void var for text it cannot parse, so a typo in a literal shows up as a failed
// expectation in the test and not here.
juce::var json (const char* text)
{
    return juce::JSON::parse (juce::String::fromUTF8 (text));
}

// Sets the fields a build needs before it is parsed. An empty installed text stands for a product
// that is not installed.
BuildInfo makeBuild (Channel channel, const juce::String& installed)
{
    BuildInfo build;
    build.productClientId = ClientId::Orvix;
    build.channel = channel;
    build.channelKey = channelToKey (channel);
    build.installedVersion = installed;
    return build;
}

// One production entry with both download objects, an updater range and sizes at both levels.
constexpr auto productionEntry = R"({
    "version": "31.2.0.12", "versionNameShort": "2025.02", "releaseDate": "2025-02-10T09:00:00Z",
    "description": "February", "changelog_id": "cl-3120", "updaterMin": "31.0.0.0", "updaterMax": "31.1.9.9",
    "linkGeneral": "https://example.invalid/orvix", "linkWhatsNew": "https://example.invalid/orvix/new",
    "installerFileSize": 900, "installerFileSizeUpdater": 90,
    "downloadWin": { "installer": "https://dl.invalid/OrvixSetup.exe", "updater": "https://dl.invalid/OrvixUpdate.exe",
                     "installerFileSize": 1000, "installerFileSizeUpdater": 100 },
    "downloadWinArm64": { "installer": "https://dl.invalid/OrvixSetupArm64.exe", "installerFileSize": 2000 }
})";

struct ProductionCase
{
    // Becomes the suffix of the generated test name, so it must be unique within the table and
    // hold just letters, digits or underscores.
    const char* name;
    const char* installed;
    int machine;
    UpdateStatus status;
    const char* display;
    const char* address;
    juce::int64 size;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo (const ProductionCase& c, std::ostream* out)
{
    *out << c.name << " (installed \"" << c.installed << "\")";
}

class ParseProduction : public ::testing::TestWithParam<ProductionCase>
{
};

TEST_P (ParseProduction, ChoosesDisplayAddressAndSize)
{
    const auto& c = GetParam();
    auto build = makeBuild (Channel::Production, c.installed);

    // An ASSERT, because the field checks below would mean little after a refused entry.
    ASSERT_TRUE (BuildEntryParser::parseBuild (json (productionEntry), build, c.machine));
    EXPECT_EQ (build.updateStatus, c.status);
    EXPECT_EQ (build.displayVersion, juce::String (c.display));
    EXPECT_EQ (build.downloadUrl.toString (false), juce::String (c.address));
    // The sizes in the download object win over those of the entry: the x64 installer gives 1000
    // and not 900, the updater 100 and not 90.
    EXPECT_EQ (build.fileSize, c.size);
    EXPECT_EQ (build.version, "31.2.0.12");
    EXPECT_EQ (build.description, "February");
    EXPECT_EQ (build.changelogId, "cl-3120");
    EXPECT_EQ (build.linkWhatsNew.toString (false), "https://example.invalid/orvix/new");
    // The ISO text is stored as milliseconds since the epoch, so the expected value is converted
    // the same way.
    EXPECT_EQ (build.releaseDate, juce::Time::fromISO8601 ("2025-02-10T09:00:00Z").toMilliseconds());
}

INSTANTIATE_TEST_SUITE_P (
    Entries,
    ParseProduction,
    ::testing::Values (
        ProductionCase { "OlderInstalledInUpdaterRange", "31.1.0.5", x64, UpdateStatus::UpdateAvailable, "2025.02", "https://dl.invalid/OrvixUpdate.exe", 100 },
        ProductionCase { "OlderInstalledBelowUpdaterRange", "30.9.0.0", x64, UpdateStatus::UpdateAvailable, "2025.02", "https://dl.invalid/OrvixSetup.exe", 1000 },
        ProductionCase { "NotInstalled", "", x64, UpdateStatus::UpdateAvailable, "2025.02", "https://dl.invalid/OrvixSetup.exe", 1000 },
        ProductionCase { "SameInstalled", "31.2.0.12", x64, UpdateStatus::UpToDate, "31.2.0.12", "https://dl.invalid/OrvixSetup.exe", 1000 },
        ProductionCase { "SameNumbersInstalled", "31.2.0.12.0", x64, UpdateStatus::UpToDate, "31.2.0.12", "https://dl.invalid/OrvixSetup.exe", 1000 },
        ProductionCase { "Arm64Machine", "31.1.0.5", arm64, UpdateStatus::UpdateAvailable, "2025.02 (ARM64)", "https://dl.invalid/OrvixSetupArm64.exe", 2000 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ParseBuild, UpperUpdaterBoundCountsNumerically)
{
    const auto entry = json (R"({ "version": "1.1", "updaterMin": "0.9", "updaterMax": "1.0.0.0",
        "download": { "installer": "https://dl.invalid/full.exe", "updater": "https://dl.invalid/up.exe" } })");
    // This Beta entry keeps its files under "download", whereas the production entries above use
    // "downloadWin".
    auto build = makeBuild (Channel::Beta, "1.0");

    ASSERT_TRUE (BuildEntryParser::parseBuild (entry, build, x64));
    EXPECT_EQ (build.downloadUrl.toString (false), "https://dl.invalid/up.exe");
}

TEST (ParseBuild, SizesFallBackToTheEntryAndTheInstallerWithoutAnUpdater)
{
    // No size in the download object, no updater bounds: the entry's size.
    auto noBounds = makeBuild (Channel::Production, "1.0");
    ASSERT_TRUE (BuildEntryParser::parseBuild (json (R"({ "version": "2.0", "installerFileSize": 77,
        "downloadWin": { "installer": "https://dl.invalid/a.exe" } })"),
                                               noBounds, x64));
    EXPECT_EQ (noBounds.fileSize, 77);

    // Within the updater range but no updater named: the installer and its size.
    auto noUpdater = makeBuild (Channel::Production, "1.5");
    // Installed 1.5 is inside 1.0 to 1.9, yet the size must be 77 and not 7: the size follows the
    // file that was really chosen, not the range check.
    ASSERT_TRUE (BuildEntryParser::parseBuild (json (R"({ "version": "2.0", "updaterMin": "1.0", "updaterMax": "1.9",
        "installerFileSize": 77, "installerFileSizeUpdater": 7, "downloadWin": { "installer": "https://dl.invalid/a.exe" } })"),
                                               noUpdater, x64));
    EXPECT_EQ (noUpdater.downloadUrl.toString (false), "https://dl.invalid/a.exe");
    EXPECT_EQ (noUpdater.fileSize, 77);
}

// Without a version the call still answers true, but the build stays Invalid and its address,
// display text and description stay empty. Callers therefore have to look at updateStatus before
// using the build.
TEST (ParseBuild, EntryWithoutVersionStaysInvalid)
{
    auto build = makeBuild (Channel::Production, "1.0");
    ASSERT_TRUE (BuildEntryParser::parseBuild (json (R"({ "description": "x", "download": { "installer": "https://dl.invalid/a.exe" } })"), build, x64));
    EXPECT_EQ (build.updateStatus, UpdateStatus::Invalid);
    EXPECT_TRUE (build.downloadUrl.isEmpty());
    EXPECT_TRUE (build.displayVersion.isEmpty());
    EXPECT_TRUE (build.description.isEmpty());
}

// Here "download" is a plain text and not an object, and that text is the installer address. The
// size comes from the entry, and with no versionNameShort the display falls back to the version,
// 3.0.
TEST (ParseBuild, AddOnTakesAnAddressTextAsInstaller)
{
    auto build = makeBuild (Channel::AddOns, "");
    build.addOnKey = "instruments";
    ASSERT_TRUE (BuildEntryParser::parseBuild (json (R"({ "version": "3.0", "download": "https://dl.invalid/Instruments.exe", "installerFileSize": 5 })"), build, x64));
    EXPECT_EQ (build.downloadUrl.toString (false), "https://dl.invalid/Instruments.exe");
    EXPECT_EQ (build.fileSize, 5);
    EXPECT_EQ (build.displayVersion, "3.0");
}

// The expected return value and the expected status are separate columns, because an entry can be
// well formed (true) and still not be listed (Invalid).
struct EarlyAccessCase
{
    const char* name;
    const char* installed;
    const char* latestProduction;
    bool answer;
    UpdateStatus status;
    // Expected earlyAccessInstalled, which is true when the installed version has the same numbers
    // as the entry.
    bool installedFlag;
    const char* address;
    juce::int64 size;
};

void PrintTo (const EarlyAccessCase& c, std::ostream* out)
{
    *out << c.name << " (installed \"" << c.installed << "\", production \"" << c.latestProduction << "\")";
}

class ParseEarlyAccess : public ::testing::TestWithParam<EarlyAccessCase>
{
};

// The updater is present but empty and counts as none. Its size of 30 must not leak into the
// result, so installs within 31.0 to 31.9 get EA.exe with the entry's 300.
constexpr auto earlyAccessEntry = R"({ "version": "32.0.0.3", "versionNameShort": "32 EA3", "updaterMin": "31.0", "updaterMax": "31.9",
    "installerFileSize": 300,
    "downloadWin": { "installer": "https://dl.invalid/EA.exe", "updater": "", "installerFileSizeUpdater": 30 } })";

TEST_P (ParseEarlyAccess, ListsOnlyNewerThanProductionAndInstalled)
{
    const auto& c = GetParam();
    auto build = makeBuild (Channel::EarlyAccess, c.installed);

    EXPECT_EQ (BuildEntryParser::parseEarlyAccessBuild (json (earlyAccessEntry), build, c.latestProduction, x64), c.answer);
    EXPECT_EQ (build.updateStatus, c.status);
    EXPECT_EQ (build.earlyAccessInstalled, c.installedFlag);
    EXPECT_EQ (build.downloadUrl.toString (false), juce::String (c.address));
    EXPECT_EQ (build.fileSize, c.size);

    // Rows that are not listed make no statement about the display text. Unlike a production
    // build, an early access build keeps its short name even when it is up to date.
    if (c.status != UpdateStatus::Invalid)
    {
        EXPECT_EQ (build.displayVersion, "32 EA3");
    }
}

INSTANTIATE_TEST_SUITE_P (
    Entries,
    ParseEarlyAccess,
    ::testing::Values (
        // In the updater range with an empty updater: the installer and the entry's size.
        EarlyAccessCase { "OfferedOverProduction", "31.2.0.12", "31.2.0.12", true, UpdateStatus::UpdateAvailable, false, "https://dl.invalid/EA.exe", 300 },
        EarlyAccessCase { "InstalledAlready", "32.0.0.3", "31.2.0.12", true, UpdateStatus::UpToDate, true, "https://dl.invalid/EA.exe", 300 },
        EarlyAccessCase { "InstalledSameNumbers", "32.0.0.3.0", "31.2.0.12", true, UpdateStatus::UpToDate, true, "https://dl.invalid/EA.exe", 300 },
        EarlyAccessCase { "NewerInstalled", "32.0.0.4", "31.2.0.12", true, UpdateStatus::Invalid, false, "", 0 },
        EarlyAccessCase { "EqualToProduction", "", "32.0.0.3", true, UpdateStatus::Invalid, false, "", 0 },
        EarlyAccessCase { "EqualNumbersToProduction", "", "32.0.0.3.0", true, UpdateStatus::Invalid, false, "", 0 },
        EarlyAccessCase { "OlderThanProduction", "", "32.1", true, UpdateStatus::Invalid, false, "", 0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// False is kept for entries that lack a version or an installer; an updater alone is not enough.
// This differs from parseBuild, which answers true for an entry without a version.
TEST (ParseEarlyAccess, NeedsVersionAndInstaller)
{
    auto noInstaller = makeBuild (Channel::EarlyAccess, "");
    EXPECT_FALSE (BuildEntryParser::parseEarlyAccessBuild (json (R"({ "version": "9.0", "downloadWin": { "updater": "https://dl.invalid/u.exe" } })"), noInstaller, "1.0", x64));

    auto noVersion = makeBuild (Channel::EarlyAccess, "");
    EXPECT_FALSE (BuildEntryParser::parseEarlyAccessBuild (json (R"({ "downloadWin": { "installer": "https://dl.invalid/i.exe" } })"), noVersion, "1.0", x64));
    EXPECT_EQ (noVersion.updateStatus, UpdateStatus::Invalid);
}

// The build starts out default-constructed, so the channel, add-on key and installed version
// checked below can only have come from the item. The status shows that they were in place for the
// comparison: 1.0 against 2.0 gives an available update.
TEST (ParseMatchingBuild, TakesTheItemAndDispatchesByChannel)
{
    DownloadableItemData item;
    item.channel = Channel::AddOns;
    item.channelKey = "addOns";
    item.addOnKey = "thwackel";
    item.installedVersion = "1.0";

    BuildInfo build;
    ASSERT_TRUE (BuildEntryParser::parseMatchingBuild (json (R"({ "version": "2.0", "download": "https://dl.invalid/t.exe" })"), item, build, "", x64));
    EXPECT_EQ (build.channel, Channel::AddOns);
    EXPECT_EQ (build.addOnKey, "thwackel");
    EXPECT_EQ (build.installedVersion, "1.0");
    EXPECT_EQ (build.updateStatus, UpdateStatus::UpdateAvailable);

    // No parser belongs to an unknown channel, so the answer is false even though the entry has a
    // version.
    item.channel = Channel::Unknown;
    BuildInfo unknown;
    EXPECT_FALSE (BuildEntryParser::parseMatchingBuild (json (R"({ "version": "2.0" })"), item, unknown, "", x64));
}

// A default-constructed record already has a non-null uuid, and constructing one from a client id
// puts it on the Rollback channel.
TEST (BuildInfoRecord, CopiesAreDeepAndEachRecordHasItsId)
{
    BuildInfo build;
    EXPECT_FALSE (build.uuid.isNull());
    EXPECT_EQ (BuildInfo (ClientId::Lumo).channel, Channel::Rollback);

    for (auto i = 0; i < 3; ++i)
    {
        BuildInfo older (ClientId::Orvix);
        older.version = "1." + juce::String (i);
        build.rollbackBuilds.push_back (older);
    }

    // Changing element 1 of the copy must leave the source at "1.1", the text the loop built for i
    // = 1. Shared elements would show "changed" in both.
    auto copy = build;
    copy.rollbackBuilds[1].version = "changed";
    EXPECT_EQ (build.rollbackBuilds[1].version, "1.1");
    ASSERT_EQ (copy.rollbackBuilds.size(), 3u);

    // Moving has to carry all three nested records along. The moved-from copy is not read
    // afterwards.
    const auto moved = std::move (copy);
    EXPECT_EQ (moved.rollbackBuilds.size(), 3u);
}

// Works in place on the text passed in. The percent sign is left alone, so an escape already in
// the text, such as %20, is not turned into %2520.
TEST (EscapeUrlText, EscapesTheFiveCharacters)
{
    juce::String text ("a b\"c#d&e'f%g");
    BuildEntryParser::escapeUrlText (text);
    EXPECT_EQ (text, "a%20b%22c%23d%26e%27f%g");
}
} // namespace
