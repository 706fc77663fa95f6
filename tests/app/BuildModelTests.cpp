/*
 * Checks how BuildModel rates an offered version against an installed one, and how it files builds
 * by product, channel and add-on. The installed side comes from JSON files that the fixture writes
 * into a temporary machine data directory; the offered side is made by hand and passed to
 * addBuild. Install files are written before builds are added, because a status is recorded on
 * filing and stays until the product is cleared.
 */
#include <app/BuildModel.h>
#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using ClientId = BuildModel::ClientId;
using Channel = zq::Features::UpdateManager::Channel;
using BuildInfo = BuildModel::BuildInfo;

// Fills in a display version and an UpdateAvailable status, so the model accepts the build. A test
// that wants a rejected build spoils one field afterwards.
BuildInfo makeBuild (ClientId product, Channel channel, const juce::String& version, const juce::String& addOnKey = {})
{
    BuildInfo build;
    build.productClientId = product;
    build.channel = channel;
    build.version = version;
    build.displayVersion = version;
    build.addOnKey = addOnKey;
    build.updateStatus = zq::Features::UpdateManager::UpdateStatus::UpdateAvailable;
    return build;
}

std::vector<juce::String> versionsOf (const BuildModel::Builds& list)
{
    std::vector<juce::String> versions;

    for (const auto& build : list)
        versions.push_back (build.version);

    return versions;
}

class BuildModelFiling : public ::testing::Test
{
protected:
    // Passing "Orvix.json", "Orvix" and "29.1" writes {"Orvix":{"version":"29.1"}}. The ASSERT
    // macros return from the enclosing function, so this one has to return void.
    void install (const char* fileName, const char* key, const char* version) const
    {
        const auto file = environment.getMachineDataDir().getChildFile ("Brindlex/Versions").getChildFile (fileName);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (juce::String ("{\"") + key + "\":{\"version\":\"" + version + "\"}}"));
    }

    // Declared before the model, so the temporary directories exist when the model is constructed
    // and outlast it.
    dorvane::test::TemporaryEnvironment environment;
    BuildModel model;
};

struct StatusCase
{
    // Becomes part of the generated test name, so it must be unique in the list and hold just
    // letters, digits and underscores.
    const char* name;
    const char* installed;
    const char* version;
    VersionStatus status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StatusCase.
void PrintTo (const StatusCase& c, std::ostream* out)
{
    *out << "installed \"" << c.installed << "\", offered \"" << c.version << "\"";
}

class StatusRule : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P (StatusRule, ComparesNumerically)
{
    EXPECT_EQ (BuildModel::getVersionStatus (GetParam().installed, GetParam().version), GetParam().status);
}

// An empty version on either side means NotInstalled. Parts left out count as zero, so 1.2 equals
// 1.2.0.0. The pairs of 2.0 and 10.0 tell numbers from text: as text, "2.0" sorts after "10.0" and
// both answers would be reversed.
INSTANTIATE_TEST_SUITE_P (
    Pairs,
    StatusRule,
    ::testing::Values (
        StatusCase { "NothingInstalled", "", "1.0", VersionStatus::NotInstalled },
        StatusCase { "NoVersion", "1.0", "", VersionStatus::NotInstalled },
        StatusCase { "SameText", "1.2.0.0", "1.2.0.0", VersionStatus::Installed },
        StatusCase { "SameNumbers", "1.2", "1.2.0.0", VersionStatus::Installed },
        StatusCase { "OlderInstalledNumerically", "2.0", "10.0", VersionStatus::UpdateAvailable },
        StatusCase { "NewerInstalledNumerically", "10.0", "2.0", VersionStatus::InstalledNewer }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (BuildModelFiling, IgnoresUnusableBuildsAndOtherProducts)
{
    auto invalid = makeBuild (ClientId::Orvix, Channel::Production, "1.0");
    invalid.updateStatus = zq::Features::UpdateManager::UpdateStatus::Invalid;
    auto noDisplay = makeBuild (ClientId::Orvix, Channel::Production, "1.0");
    noDisplay.displayVersion = {};

    // Each build is dropped for a reason of its own: an Invalid status, an empty display version,
    // an Unknown channel, or a product the model doesn't file.
    for (const auto& build : { invalid, noDisplay, makeBuild (ClientId::Orvix, Channel::Unknown, "1.0"), makeBuild (ClientId::Dorvane, Channel::Production, "1.0") })
        model.addBuild (build, false);

    EXPECT_TRUE (model.getFilteredBuilds (ClientId::Orvix, true, false, true).empty());
    EXPECT_TRUE (model.getLatestVersion (ClientId::Dorvane).isEmpty());
    EXPECT_EQ (model.getStatus (ClientId::Dorvane), VersionStatus::NotInstalled);
}

TEST_F (BuildModelFiling, FilesByChannelAndFilters)
{
    install ("Orvix.json", "Orvix", "29.1");
    install ("instruments.json", "instruments", "5.0.0.0");

    model.addBuild (makeBuild (ClientId::Orvix, Channel::Production, "29.1.0.0"), false);
    model.addBuild (makeBuild (ClientId::Orvix, Channel::Rollback, "29.0.0.0"), true);
    model.addBuild (makeBuild (ClientId::Orvix, Channel::Production, "29.1.0.0"), true);
    model.addBuild (makeBuild (ClientId::Orvix, Channel::Beta, "29.2.0.1"), false);
    model.addBuild (makeBuild (ClientId::Orvix, Channel::EarlyAccess, "29.3.0.2"), false);
    model.addBuild (makeBuild (ClientId::Orvix, Channel::AddOns, "5.1.0.0", "instruments"), false);
    model.addBuild (makeBuild (ClientId::Orvix, Channel::AddOns, "0.9", "newThing"), false);
    model.addBuild (makeBuild (ClientId::Qlb, Channel::Beta, "3.0"), false);
    model.addBuild (makeBuild (ClientId::Qlb, Channel::AddOns, "1.0", "thwackel"), false);

    using V = std::vector<juce::String>;
    // The middle flag switches Orvix to its rollback builds alone. Qlb below gets its ordinary
    // builds although that flag is set, and its beta 3.0 although the outer flags are off.
    EXPECT_EQ (versionsOf (model.getFilteredBuilds (ClientId::Orvix, true, true, true)), (V { "29.0.0.0", "29.1.0.0" }));
    EXPECT_EQ (versionsOf (model.getFilteredBuilds (ClientId::Orvix, false, false, false)), (V { "29.1.0.0", "5.1.0.0", "0.9" }));
    EXPECT_EQ (versionsOf (model.getFilteredBuilds (ClientId::Orvix, true, false, true)), (V { "29.1.0.0", "29.2.0.1", "29.3.0.2", "5.1.0.0", "0.9" }));
    EXPECT_EQ (versionsOf (model.getFilteredBuilds (ClientId::Qlb, false, true, false)), (V { "3.0", "1.0" }));
    EXPECT_TRUE (model.getFilteredBuilds (static_cast<ClientId> (5), true, true, true).empty());

    // Production build installed under another spelling of the same numbers.
    EXPECT_EQ (model.getStatus (ClientId::Orvix), VersionStatus::Installed);
    EXPECT_EQ (model.getStatus (ClientId::Instruments), VersionStatus::UpdateAvailable);
    EXPECT_EQ (model.getAddOnStatus ("newThing"), VersionStatus::NotInstalled);
    EXPECT_EQ (model.getStatus (ClientId::None), VersionStatus::NotInstalled);
    EXPECT_EQ (model.getStatus (ClientId::Qlb), VersionStatus::NotInstalled);

    EXPECT_EQ (model.getLatestVersion (ClientId::Orvix), "29.1.0.0");
    // Qlb answers with 1.0, the build filed last, and not with the higher 3.0.
    EXPECT_EQ (model.getLatestVersion (ClientId::Qlb), "1.0");
    EXPECT_EQ (model.getLatestProductionVersion (ClientId::Orvix), "29.1.0.0");
    EXPECT_EQ (model.getLatestEarlyAccessVersion (ClientId::Orvix), "29.3.0.2");
    EXPECT_TRUE (model.getLatestProductionVersion (ClientId::Qlb).isEmpty());
    EXPECT_FALSE (model.isEarlyAccessInstalled (ClientId::Orvix));
    EXPECT_TRUE (model.hasBetaBuilds (ClientId::Orvix) && model.hasEarlyAccessBuilds (ClientId::Orvix) && model.hasRollbackBuilds (ClientId::Orvix));
    EXPECT_FALSE (model.hasBetaBuilds (ClientId::Qlb));

    const BuildModel copy (model);
    EXPECT_EQ (copy.getStatus (ClientId::Orvix), VersionStatus::Installed);
}

TEST_F (BuildModelFiling, RefilingAProductRecordsFreshStatuses)
{
    install ("Orvix.json", "Orvix", "29.1.0.0");
    model.addBuild (makeBuild (ClientId::Orvix, Channel::Production, "29.1.0.0"), false);
    model.addBuild (makeBuild (ClientId::Lumo, Channel::Production, "12.0"), false);
    EXPECT_EQ (model.getStatus (ClientId::Orvix), VersionStatus::Installed);

    // A later build without refiling leaves the recorded status.
    model.addBuild (makeBuild (ClientId::Orvix, Channel::Production, "29.2.0.0"), false);
    EXPECT_EQ (model.getStatus (ClientId::Orvix), VersionStatus::Installed);

    model.clearProduct (ClientId::Orvix);
    EXPECT_TRUE (model.getLatestVersion (ClientId::Orvix).isEmpty());
    EXPECT_EQ (model.getLatestVersion (ClientId::Lumo), "12.0");
    model.addBuild (makeBuild (ClientId::Orvix, Channel::Production, "29.2.0.0"), false);
    EXPECT_EQ (model.getStatus (ClientId::Orvix), VersionStatus::UpdateAvailable);

    model.clearProduct (ClientId::Dorvane);
    EXPECT_EQ (model.getLatestVersion (ClientId::Orvix), "29.2.0.0");

    // Orvix.json is still on disk here, so NotInstalled shows that a status needs a filed build as
    // well as an installed version.
    model.clear();
    EXPECT_EQ (model.getStatus (ClientId::Orvix), VersionStatus::NotInstalled);
}
} // namespace
