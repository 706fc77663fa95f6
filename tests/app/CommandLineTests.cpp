/*
 * Checks how the application object splits a command line into options, how it looks them up, and
 * how product ids, names and codes map to one another. Parsing keeps each key as it was spelled,
 * while look-ups ignore letter case, so the two are tested apart.
 */
#include <app/DorvaneApplication.h>

#include <gtest/gtest.h>

namespace
{
using ClientId = DorvaneApplication::ClientId;
using Options = std::map<std::string, std::string>;

struct CommandLineCase
{
    const char* commandLine;
    Options expected;
};
} // namespace

TEST (CommandLine, OptionsAreParsedAsTheDesktopShortcutsWriteThem)
{
    // A dash or slash starts an option, and an equals sign or a space ends its name. In "-clientId
    // =2" the space has already ended the name, so the value is "=2". A repeated key keeps the
    // last value, but another spelling is a key of its own. An option without a name is dropped.
    const CommandLineCase cases[] {
        { "", {} },
        { "clientId=2", {} },
        { "-clientId=2", { { "clientId", "2" } } },
        { "/clientId 2", { { "clientId", "2" } } },
        { "-clientId \"2\"", { { "clientId", "2" } } },
        { "-\"clientId=2\"", { { "clientId", "2" } } },
        { "/clientId=1 -clientId=2", { { "clientId", "2" } } },
        { "-ClientId=1 -clientId=2", { { "ClientId", "1" }, { "clientId", "2" } } },
        { "-clientId=\"2-3\"", { { "clientId", "2-3" } } },
        { "-clientId =2", { { "clientId", "=2" } } },
        { "-verbose -clientId=0", { { "verbose", "" }, { "clientId", "0" } } },
        { "-- / -=x", {} },
    };

    // One object parses every case, so each call has to replace the earlier options: the last row
    // expects none after a row that left two.
    DorvaneApplication app;

    for (const auto& testCase : cases)
    {
        app.parseCommandLine (testCase.commandLine);
        EXPECT_EQ (app.commandLine, testCase.commandLine);
        EXPECT_EQ (app.commandLineOptions, testCase.expected) << testCase.commandLine;
    }
}

TEST (CommandLine, LookUpsIgnoreLetterCaseAndTakeTheFirstKeyInOrder)
{
    DorvaneApplication app;
    app.parseCommandLine ("-ClientId=1 -clientId=2");

    EXPECT_TRUE (app.hasCommandLineOption ("CLIENTID"));
    // The map sorts upper case before lower case, so "ClientId" comes first and its 1 wins over
    // the later 2.
    EXPECT_EQ (app.getCommandLineOption ("clientId"), "1");
    EXPECT_FALSE (app.hasCommandLineOption ("client"));
    EXPECT_EQ (app.getCommandLineOption ("client"), "");
}

TEST (ProductIdentity, NamesAndCodesFollowTheProductTable)
{
    EXPECT_EQ (DorvaneApplication::getProductName (ClientId::Orvix, true), "Orvix");
    EXPECT_EQ (DorvaneApplication::getProductName (ClientId::Orvix, false), "Brindlex Orvix");
    EXPECT_EQ (DorvaneApplication::getProductName (ClientId::Dorvane, true), "Brindlex Dorvane");
    EXPECT_EQ (DorvaneApplication::getProductName (ClientId::ZelToScriptolo, true), "ZEL2Scriptolo");

    // Numbers with no product behind them give empty text.
    for (auto id : { 4, 5, 100 })
    {
        EXPECT_EQ (DorvaneApplication::getProductName (static_cast<ClientId> (id), false), "") << id;
        EXPECT_EQ (DorvaneApplication::getProductCode (static_cast<ClientId> (id)), "") << id;
    }

    const std::pair<const char*, ClientId> codes[] {
        { "QLBO100", ClientId::Qlb },
        { "ORVX100", ClientId::Orvix },
        { "LUMX100", ClientId::Lumo },
        { "KPX100", ClientId::Dorvane },
        { "kpx100", ClientId::None },
        { "", ClientId::None },
    };

    // Codes match by exact letter case, so "kpx100" finds nothing. Rows that end in None are not
    // turned back into a code.
    for (const auto& [code, id] : codes)
    {
        EXPECT_EQ (DorvaneApplication::getClientIdForProductCode (code), id) << code;

        if (id != ClientId::None)
        {
            EXPECT_EQ (DorvaneApplication::getProductCode (id), code);
        }
    }
}
