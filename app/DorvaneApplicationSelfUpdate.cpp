#include "DorvaneApplication.h"

#include "KPXSettings.h"
#include "views/MainComponent.h"

#include <zq/features/ButtonBar.h>
#include <zq/features/update/VersionCompare.h>
#include <zq/settings/SettingsKeys.h>

#include <cstdlib>

// This program's own updates: which items of a check it keeps, whether this build has expired,
// the offer of a newer build and the "Update Required" dialog.

namespace
{
using Channel = zq::Features::UpdateManager::Channel;
using UpdateStatus = zq::Features::UpdateManager::UpdateStatus;

constexpr int versionExpiredBit = zq::Settings::AppSettings::versionExpiredBit;
} // namespace

//==============================================================================
bool DorvaneApplication::acceptUpdateItem (zq::Features::UpdateManager::DownloadableItemData& item, bool)
{
    auto* updateManager = zq::Features::UpdateManager::getInstance();
    const auto product = updateManager != nullptr ? updateManager->getCurrentClientId() : ClientId::None;

    // 1. A check of no product keeps nothing.
    if (product == ClientId::None)
        return false;

    // 2. Betas only of the products that have them.
    if (item.channel == Channel::Beta && product != ClientId::Orvix && product != ClientId::Lumo && product != ClientId::Basalplug)
        return false;

    // 3-5. The installed version the build is measured against.
    switch (item.channel)
    {
        case Channel::Beta:
        case Channel::EarlyAccess:
        case Channel::Production:
        {
            const auto installed = product == ClientId::Dorvane ? getApplicationVersion()
                                                                : zq::Features::UpdateManager::getInstalledProductVersion (product);
            item.installedVersion = installed.toStdString();
            return true;
        }

        case Channel::AddOns:
        {
            const auto addOn = zq::Features::UpdateManager::clientIdFromKey (juce::String::fromUTF8 (item.addOnKey.c_str()));
            item.installedVersion = zq::Features::UpdateManager::getInstalledProductVersion (addOn).toStdString();
            return true;
        }

        case Channel::Rollback:
        case Channel::Unknown:
        default:
            return false;
    }
}

bool DorvaneApplication::isBuildExpired (int)
{
    return checkBuildExpired();
}

bool DorvaneApplication::checkBuildExpired()
{
    auto* updateManager = zq::Features::UpdateManager::getInstance();

    // 1. Only a check of this program says anything about this build.
    if (updateManager == nullptr || updateManager->getCurrentClientId() != ClientId::Dorvane)
        return false;

    // 2. Below the lowest supported version, or one of the terminal versions (exact text).
    const auto ownVersion = getApplicationVersion();
    auto expired = false;

    if (ownVersion.isNotEmpty())
    {
        auto minimum = updateManager->getMinSupportedVersion();

        if (minimum.isEmpty())
            minimum = "0.0.0.0";

        expired = zq::Features::isVersionLess (ownVersion, minimum);

        for (const auto& terminal : updateManager->getTerminalVersions())
            if (terminal.isNotEmpty() && terminal == ownVersion)
                expired = true;
    }

    // 3. Stored on every check, so a build supported again loses the flag.
    storeBuildExpiredFlag (expired);
    return expired;
}

void DorvaneApplication::latestBuildFound (const BuildInfo& build, bool updateAvailable, bool interactive)
{
    if (build.productClientId == ClientId::Dorvane)
        showSelfUpdatePrompt (build, updateAvailable, interactive);
}

bool DorvaneApplication::readBuildExpiredFlag() const
{
    if (settings == nullptr)
        return false;

    if (auto* user = settings->getUserSettings())
        return (user->getIntValue (zq::Settings::Keys::versionData, 0) & versionExpiredBit) != 0;

    return false;
}

void DorvaneApplication::storeBuildExpiredFlag (bool expired)
{
    buildExpired = expired;

    if (settings == nullptr)
        return;

    // Every other bit is noise, so the value says nothing by itself.
    if (auto* user = settings->getUserSettings())
        user->setValue (zq::Settings::Keys::versionData, (std::rand() & ~versionExpiredBit) | (expired ? versionExpiredBit : 0));
}

//==============================================================================
bool DorvaneApplication::isSelfUpdateInstallerPresent() const
{
    // Present only when it may be run: downloaded complete in this run, or of the stated size.
    return selfUpdateInstallerFile != juce::File() && isTrustedInstaller (selfUpdateInstallerFile, selfUpdateBuild.fileSize);
}

void DorvaneApplication::showSelfUpdatePrompt (const BuildInfo& build, bool updateAvailable, bool interactive)
{
    // 1. The newer build and where its installer goes.
    selfUpdateBuild = build;
    selfUpdateInstallerFile = getSelfUpdateInstallerFile();

    // 2. Whether its installer is here already.
    const auto installerPresent = updateAvailable && isSelfUpdateInstallerPresent();

    // 3. An expired build only ever gets the "Update Required" dialog; when the user asked
    // there for a download before the newer build was known, it starts now.
    if (buildExpired)
    {
        if (selfUpdateDownloadWanted && build.updateStatus == UpdateStatus::UpdateAvailable && build.displayVersion.isNotEmpty())
        {
            selfUpdateDownloadWanted = false;

            if (isSelfUpdateInstallerPresent())
                (void) runInstaller (selfUpdateInstallerFile, ClientId::None);
            else
                downloadInstaller (selfUpdateBuild, selfUpdateInstallerFile);

            return;
        }

        handleBuildExpired();
        return;
    }

    // 6. Nothing for a build that was not read, or once per sequence.
    if (build.updateStatus == UpdateStatus::Invalid || build.displayVersion.isEmpty() || selfUpdatePromptShown)
        return;

    auto* owner = getMainComponent();
    const auto name = getApplicationName();

    // 4. The question.
    if (updateAvailable && build.updateStatus == UpdateStatus::UpdateAvailable)
    {
        juce::String title, text;

        if (installerPresent)
        {
            title = "An Update Is Ready to Install";
            text = "Version '" + build.version + "' of " + name + " is ready to install.\n\nInstall now?";
        }
        else
        {
            title = "Update Available";
            text = "Version '" + build.version + "' of " + name + " is now available!\n\nGet the latest version now?";
        }

        if (build.channel == Channel::Beta)
            title << " (Beta)";
        else if (build.channel == Channel::EarlyAccess)
            title << " (Early Access)";

        // 7. Asked once per sequence.
        selfUpdatePromptShown = true;

        const auto accepted = juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, owner, nullptr);

        if (! accepted)
            return;

        if (installerPresent)
            (void) runInstaller (selfUpdateInstallerFile, ClientId::None);
        else
            downloadInstaller (selfUpdateBuild, selfUpdateInstallerFile);

        return;
    }

    // 5 and 8. The notice, when the user asked.
    if (interactive && build.productClientId == ClientId::Dorvane && build.channel != Channel::AddOns)
    {
        selfUpdatePromptShown = true;

        const auto text = build.installedVersion.isNotEmpty() ? build.installedVersion + " is the latest available version."
                                                              : juce::String ("Please check for updates later.");
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, name + ": No Updates Available", text, owner);
    }
}

void DorvaneApplication::handleBuildExpired()
{
    // 1. Whether the installer is here and may be run.
    const auto installerPresent = isSelfUpdateInstallerPresent();
    const auto buildKnown = selfUpdateBuild.productClientId == ClientId::Dorvane;

    // 3-4. Once per run (again after a failed attempt), and only for an expired build. Before
    // the first check neither the newer build nor its installer is known: the dialog comes all
    // the same, and its "Download" asks for the check that finds the build.
    if (expiryDialogShown || ! (buildExpired || readBuildExpiredFlag()))
        return;

    // 5. The dialog.
    expiryDialogShown = true;

    const auto name = getApplicationName();
    const auto text = "This version of " + name + " has expired. You must update the application to continue using it.\n\n"
                      + (installerPresent ? "Install the latest version now?" : "Download the latest version now?");

    const std::weak_ptr<DorvaneApplication*> token = lifetimeToken;
    const auto installer = selfUpdateInstallerFile;

    // 6. The answer.
    auto onResult = [token, installerPresent, buildKnown, installer] (int result) {
        auto app = token.lock();

        if (app == nullptr)
            return;

        auto& self = **app;

        if (result != zq::Features::ButtonBar::okKind)
        {
            exitApp (0);
            return;
        }

        if (installerPresent)
        {
            (void) self.runInstaller (installer, ClientId::None);
        }
        else if (buildKnown)
        {
            self.downloadInstaller (self.selfUpdateBuild, installer);
        }
        else
        {
            self.selfUpdateDownloadWanted = true;
            self.requestUpdateChecks (false);
        }
    };

    showChoiceDialog (getMainComponent(), std::move (onResult), "Update Required", text, installerPresent ? "Update" : "Download", "Exit", {});
}

void DorvaneApplication::selfUpdateAttemptFailed()
{
    // An expired build must not run on because its update did not work out.
    if (! (buildExpired || readBuildExpiredFlag()))
        return;

    expiryDialogShown = false;

    const std::weak_ptr<DorvaneApplication*> token = lifetimeToken;

    juce::MessageManager::callAsync ([token] {
        if (auto app = token.lock())
            (*app)->handleBuildExpired();
    });
}
