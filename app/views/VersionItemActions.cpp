#include "VersionItem.h"

#include "DeferredInstall.h"

#include <app/DorvaneApplication.h>
#include <platform/Launcher.h>
#include <zq/features/update/VersionCompare.h>

/*
    The row's actions. The two questions are the framework's synchronous message boxes: while
    one is open, its modal loop handles timer refreshes and download reports, and a republished
    build list destroys this row. So every step after a box works on copies taken before it and
    touches the row only through a safe pointer.
*/

namespace
{
using zq::Features::UpdateManager;

constexpr int installDelayMs = 1000;

/** The component that outlives the rows: the boxes centre on it. */
juce::Component* boxOwnerFor (juce::Component& row)
{
    return row.getTopLevelComponent() != &row ? row.getTopLevelComponent() : nullptr;
}
} // namespace

void VersionItem::onInstallClicked()
{
    // 1. Whether to ask first.
    const auto installed = readInstalledVersion();
    const auto production = build.channel == Channel::Production;
    auto asks = false;

    if (UpdateManager::getInstance() != nullptr && (production || rollback || earlyAccess || beta) && installed.isNotEmpty())
    {
        if (rollback)
            asks = true;
        else if ((earlyAccess || beta) && installedIsLatest)
            asks = true;
        else
            asks = zq::Features::isVersionLess (build.version, installed);
    }

    const juce::Component::SafePointer<VersionItem> row (this);
    const auto buildCopy = build;
    const auto statusCopy = status;
    const auto address = downloadUrl;

    // 2. The question runs a modal loop, during which this row may be destroyed.
    if (asks && ! confirmInstallation (buildCopy.version, installed))
        return;

    // 3. Install the installer that is there, else download it first.
    if (row != nullptr)
    {
        if (row->installerExists())
        {
            if (auto* app = DorvaneApplication::getInstance())
                app->installBuild (juce::File (row->installerFile), row->status, BuildInfo (row->build));
        }
        else
        {
            row->startDownload();
        }

        return;
    }

    // The list was rebuilt while the box was open: the answer still stands for the build.
    const auto file = getInstallerFileFor (DorvaneApplication::getDownloadsFolder(), address);

    if (isInstallerPresent (file))
    {
        if (auto* app = DorvaneApplication::getInstance())
            app->installBuild (file, statusCopy, buildCopy);
    }
    else
    {
        startDownloadOf (buildCopy, file, nullptr, nullptr);
    }
}

std::pair<juce::String, juce::String> VersionItem::describeConfirmation (const juce::String& newVersion, const juce::String& installedVersionText) const
{
    const auto earlyAccessInstalled = isEarlyAccessInstalled();

    juce::String title = "Confirm Installation Overwrite";

    if (earlyAccessInstalled)
        title = "Confirm Early Access Installation";
    else if (rollback)
        title = "Confirm Installation Rollback";
    else if (beta)
        title = "Confirm Beta Installation";

    juce::String kind = "Production";

    if (beta)
        kind = "Beta";
    else if (rollback)
        kind = "Rollback";
    else if (earlyAccess)
        kind = "Early Access";

    const auto message = juce::String (earlyAccessInstalled ? "An Early Access installation of " : "An existing installation of ")
                         + DorvaneApplication::getProductName (build.productClientId, false)
                         + " (Version " + installedVersionText
                         + ") was detected.\n\nDo you wish to proceed with installing "
                         + kind + " Version " + newVersion
                         + "? This will replace the current installation.";

    return { title, message };
}

bool VersionItem::confirmInstallation (const juce::String& newVersion, const juce::String& installedVersionText)
{
    const auto [title, message] = describeConfirmation (newVersion, installedVersionText);

    // Yes 1, No 2, Cancel and closing 0. Nothing of the row is touched after the box.
    return juce::NativeMessageBox::showYesNoCancelBox (juce::MessageBoxIconType::WarningIcon, title, message, boxOwnerFor (*this), nullptr) == 1;
}

void VersionItem::startDownload()
{
    startDownloadOf (build, installerFile, this, boxOwnerFor (*this));
}

void VersionItem::startDownloadOf (BuildInfo buildToGet, juce::File installer, juce::Component::SafePointer<VersionItem> row, juce::Component* boxOwner)
{
    auto* app = DorvaneApplication::getInstance();

    if (app == nullptr)
        return;

    // 1. Nothing running: download now.
    if (app->currentDownload == nullptr || app->currentDownload->isFinished())
    {
        app->downloadInstaller (buildToGet, installer);
        return;
    }

    // 2-3. Offer to queue it; No changes nothing.
    const juce::Component::SafePointer<juce::Component> owner (boxOwner);
    const auto answer = juce::NativeMessageBox::showYesNoBox (juce::MessageBoxIconType::WarningIcon,
                                                              "Download In Progress",
                                                              "Another item is currently being downloaded. Automatically download this item afterward?",
                                                              owner.getComponent(),
                                                              nullptr);

    if (answer != 1)
        return;

    // 4. Queue it (the entry queued last starts first) and show the row waiting.
    if (auto* application = DorvaneApplication::getInstance())
        application->queueDownload (buildToGet, installer);

    if (row != nullptr)
        row->setButtonStatus (ButtonStatus::Queued);
}

void VersionItem::install (bool deferred)
{
    if (! deferred)
    {
        if (auto* app = DorvaneApplication::getInstance())
            app->installBuild (installerFile, status, build);

        return;
    }

    // One second later, with the row's values as they are now: the row may be gone by then.
    DeferredInstall::start (installDelayMs, [file = installerFile, statusNow = status, buildNow = build] {
        if (auto* app = DorvaneApplication::getInstance())
            app->installBuild (file, statusNow, buildNow);
    });
}

void VersionItem::revealInstaller()
{
    if (isInstallerPresent (installerFile))
        (void) platform::openFolderInFileManager (installerFile.getParentDirectory());
    else
        (void) platform::openFolderInFileManager (DorvaneApplication::getDownloadsFolder());
}

//==============================================================================
void VersionItem::onDownloadStarted (const juce::Uuid& id)
{
    if (id != build.uuid)
        return;

    setButtonStatus (ButtonStatus::Downloading);
}

void VersionItem::onDownloadProgress (const juce::Uuid& id, float fraction)
{
    if (id != build.uuid)
        return;

    downloadFraction = fraction;
    repaint();
    setButtonStatus (ButtonStatus::Downloading);
}

void VersionItem::onDownloadCompleted (const juce::Uuid& id, bool failed)
{
    if (id != build.uuid)
        return;

    // 1. The bar goes.
    downloadFraction = 0.0f;

    if (mainButton.progress != 0.0f)
    {
        mainButton.progress = 0.0f;
        mainButton.repaint();
    }

    // 2. A partial or cancelled download is no installer.
    if (failed)
    {
        if (installerFile.existsAsFile())
            installerFile.deleteFile();

        setButtonStatus (ButtonStatus::DownloadAndInstall);
        return;
    }

    // 3. A complete installer runs one second later.
    queued = false;
    mainButton.setInterceptsMouseClicks (true, false);
    statusIcon.setVisible (statusIconShown);
    mainButton.setVisible (false);
    install (true);
}

//==============================================================================
juce::PopupMenu VersionItem::createKebabMenu()
{
    const auto hasInstaller = installerExists();

    juce::String text;

    if (status == VersionStatus::Installed)
        text = "Reinstall";
    else if (hasInstaller)
        text = "Update";
    else
        text = "Download (" + getActionButtonText() + ")";

    juce::PopupMenu menu;
    menu.addItem (3, text, true);
    menu.addItem (2, "Show Installer Location", hasInstaller);
    return menu;
}

void VersionItem::showKebabPopupMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&kebabButton)
                             .withTargetScreenArea (kebabButton.getScreenBounds());

    const juce::Component::SafePointer<VersionItem> row (this);

    createKebabMenu().showMenuAsync (options, [row] (int result) {
        // A result for a row that is gone is dropped.
        if (row != nullptr)
            row->onKebabMenuResult (result);
    });
}

void VersionItem::onKebabMenuResult (int result)
{
    if (result == 3)
        onInstallClicked();
    else if (result == 2)
        revealInstaller();
}
