/*
 * Checks where the installed version of a product is recorded and how it is read back. Each test
 * writes small files below the machine data folder of a temporary environment, then asks for the
 * version by client id. The product key serves twice, as file name and as the member inside the
 * file. Whatever cannot be read, from a missing file to broken JSON, gives an empty version.
 */
#include <standins/TemporaryEnvironment.h>
#include <tests/support/DeepJson.h>
#include <zq/features/update/InstalledVersions.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace
{
using zq::Features::Update::ClientId;
using zq::Features::Update::InstalledVersions;

class InstalledVersionFiles : public ::testing::Test
{
protected:
    juce::File versionsFolder() const
    {
        return environment.getMachineDataDir().getChildFile ("Brindlex").getChildFile ("Versions");
    }

    // The ASSERTs leave just this helper, not the calling test, which runs on after a failed
    // write. The length comes from strlen, so content cannot hold a NUL byte.
    void write (const juce::String& name, const char* content) const
    {
        const auto file = versionsFolder().getChildFile (name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (content, std::strlen (content)));
    }

    // Constructed with the fixture, which GoogleTest creates anew for each test, so it exists
    // before the body asks for a path.
    dorvane::test::TemporaryEnvironment environment;
};

TEST_F (InstalledVersionFiles, FileNamesFollowTheProductKeys)
{
    EXPECT_EQ (InstalledVersions::getVersionFile (ClientId::Orvix), versionsFolder().getChildFile ("Orvix.json"));
    EXPECT_EQ (InstalledVersions::getVersionFile (ClientId::Lumo), versionsFolder().getChildFile ("zdn.json"));
    EXPECT_EQ (InstalledVersions::getVersionFile (ClientId::ZelToScriptolo), versionsFolder().getChildFile ("ZEL2Scriptolo.json"));
    // None has an empty key, and its path is Versions.json beside the folder, not a file within
    // it.
    EXPECT_EQ (InstalledVersions::getVersionFile (ClientId::None), versionsFolder().getParentDirectory().getChildFile ("Versions.json"));
}

struct FileCase
{
    const char* name;
    const char* content; // nullptr: no file at all
    const char* expected;
};

void PrintTo (const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

// Joins the file helpers with a parameter, so that the table cases can use write().
class InstalledVersionContent : public InstalledVersionFiles, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P (InstalledVersionContent, ReadsTheProductMember)
{
    if (GetParam().content != nullptr)
        write ("zdn.json", GetParam().content);

    EXPECT_EQ (InstalledVersions::getInstalledProductVersion (ClientId::Lumo), juce::String (GetParam().expected));
}

// Kept at namespace scope because the table stores just the pointer from c_str(); a temporary
// string would leave it dangling by the time the test runs.
const std::string deeplyNested = dorvane::test::deeplyNestedJson (100000);

// All contents go into zdn.json. A numeric version is read as text, 12 giving "12", and a leading
// byte order mark is skipped. The product member must sit in a top-level object, so the same data
// wrapped in an array gives nothing.
INSTANTIATE_TEST_SUITE_P (
    Files,
    InstalledVersionContent,
    ::testing::Values (
        FileCase { "Recorded", R"({"zdn":{"version":"12.1.0.3","path":"/opt/zdn"},"other":1})", "12.1.0.3" },
        FileCase { "ByteOrderMark", "\xef\xbb\xbf{\"zdn\":{\"version\":\"12.1.0.4\"}}", "12.1.0.4" },
        FileCase { "NumberVersion", R"({"zdn":{"version":12}})", "12" },
        FileCase { "NoProductMember", R"({"Orvix":{"version":"31.2.0.12"}})", "" },
        FileCase { "NoVersionMember", R"({"zdn":{"path":"/opt/zdn"}})", "" },
        FileCase { "NotJson", "version=12", "" },
        FileCase { "DeeplyNested", deeplyNested.c_str(), "" },
        FileCase { "TopLevelArray", R"([{"zdn":{"version":"1.0"}}])", "" },
        FileCase { "NoFile", nullptr, "" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (InstalledVersionFiles, NameCaseMattersAndNoneHasNoProduct)
{
    // The content is right but the file name has the wrong case, so nothing is found until the
    // exact name is written below.
    write ("orvix.json", R"({"Orvix":{"version":"31.2.0.12"}})");
    EXPECT_EQ (InstalledVersions::getInstalledProductVersion (ClientId::Orvix), "");

    write ("Orvix.json", R"({"Orvix":{"version":"31.2.0.12"}})");
    EXPECT_EQ (InstalledVersions::getInstalledProductVersion (ClientId::Orvix), "31.2.0.12");

    EXPECT_EQ (InstalledVersions::getInstalledProductVersion (ClientId::None), "");
    // The query is repeated with the file in place, showing that None is empty by rule and not
    // just because its file was missing.
    ASSERT_TRUE (versionsFolder().getParentDirectory().getChildFile ("Versions.json").replaceWithText (R"({"x":{"version":"1"}})"));
    EXPECT_EQ (InstalledVersions::getInstalledProductVersion (ClientId::None), "");
}
} // namespace
