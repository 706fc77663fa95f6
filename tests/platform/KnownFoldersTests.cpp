#include <platform/KnownFolders.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

namespace
{
TEST (KnownFolders, UserApplicationDataFollowsXdgConfigHome)
{
    dorvane::test::TemporaryEnvironment environment;

    EXPECT_EQ (platform::getUserApplicationDataFolder(), environment.getConfigHome());

    environment.set ("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ (platform::getUserApplicationDataFolder(), environment.getHome().getChildFile (".config"));

    environment.set ("XDG_CONFIG_HOME", "");
    EXPECT_EQ (platform::getUserApplicationDataFolder(), environment.getHome().getChildFile (".config"));

    environment.unset ("XDG_CONFIG_HOME");
    EXPECT_EQ (platform::getUserApplicationDataFolder(), environment.getHome().getChildFile (".config"));
}

TEST (KnownFolders, CommonApplicationDataIsTheFirstAbsoluteXdgDataDir)
{
    dorvane::test::TemporaryEnvironment environment;

    EXPECT_EQ (platform::getCommonApplicationDataFolder(), environment.getMachineDataDir());

    const struct
    {
        const char* value;
        const char* expected;
    } cases[] = {
        { "/opt/share:/usr/share", "/opt/share" },
        { "relative:/srv/data/:/usr/share", "/srv/data" },
        { "::/var/lib/brindlex", "/var/lib/brindlex" },
        { "relative:other", "/usr/local/share" },
        { "", "/usr/local/share" },
    };

    for (const auto& c : cases)
    {
        environment.set ("XDG_DATA_DIRS", c.value);
        EXPECT_EQ (platform::getCommonApplicationDataFolder(), juce::File (c.expected)) << c.value;
    }

    environment.unset ("XDG_DATA_DIRS");
    EXPECT_EQ (platform::getCommonApplicationDataFolder(), juce::File ("/usr/local/share"));
}

TEST (KnownFolders, DownloadsFolderComesFromUserDirs)
{
    const struct
    {
        const char* contents; // of user-dirs.dirs; nullptr: no such file
        const char* expected; // relative to HOME, or absolute
    } cases[] = {
        { nullptr, "Downloads" },
        { "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n", "Herunterladen" },
        { "# XDG_DOWNLOAD_DIR=\"$HOME/Commented\"\nXDG_DOWNLOAD_DIR=\"$HOME/Real\"\n", "Real" },
        { "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n", "/srv/downloads" },
        { "XDG_DOWNLOAD_DIR=\"Incoming/Files\"\n", "Incoming/Files" },
        { "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\n", "My \"Files\"" },
        { "  XDG_DOWNLOAD_DIR = \"$HOME/Spaced\"  # trailing\n", "Spaced" },
        { "XDG_DOWNLOAD_DIR=\"$HOME/First\"\nXDG_DOWNLOAD_DIR=\"$HOME/Second\"\n", "Second" },
        { "XDG_DOWNLOAD_DIR=\"$HOME\"\n", "" },
        { "XDG_DOWNLOAD_DIRECTORY=\"$HOME/Other\"\n", "Downloads" },
        { "XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\n", "Downloads" },
        { "XDG_DOWNLOAD_DIR=\"$HOME/Unclosed\n", "Downloads" },
        { "XDG_DOWNLOAD_DIR=\"\"\n", "Downloads" },
        { "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Downloads" },
    };

    for (const auto& c : cases)
    {
        dorvane::test::TemporaryEnvironment environment;

        if (c.contents != nullptr)
        {
            ASSERT_TRUE (environment.getConfigHome().getChildFile ("user-dirs.dirs").replaceWithText (c.contents));
        }

        const juce::String expected (c.expected);
        const auto expectedFolder = expected.startsWithChar ('/') ? juce::File (expected)
                                    : expected.isEmpty()          ? environment.getHome()
                                                                  : environment.getHome().getChildFile (expected);

        const auto downloads = platform::getDownloadsFolder();
        EXPECT_EQ (downloads, expectedFolder) << (c.contents != nullptr ? c.contents : "(no user-dirs.dirs)");

        if (! expected.isEmpty() && ! expected.startsWithChar ('/'))
        {
            EXPECT_FALSE (downloads.exists()) << "must not be created";
        }
    }
}

TEST (KnownFolders, UserDirsAreReadFromTheConfigHome)
{
    dorvane::test::TemporaryEnvironment environment;
    environment.unset ("XDG_CONFIG_HOME");

    const auto dotConfig = environment.getHome().getChildFile (".config");
    ASSERT_TRUE (dotConfig.createDirectory());
    ASSERT_TRUE (dotConfig.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_DOWNLOAD_DIR=\"$HOME/FromDotConfig\"\n"));

    EXPECT_EQ (platform::getDownloadsFolder(), environment.getHome().getChildFile ("FromDotConfig"));
}
} // namespace
