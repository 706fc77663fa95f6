/*
 * Shows one build as a row and derives what the row offers from three facts: the installed
 * version, the installer file on disk and the application's download state. refresh is the central
 * path: it compares versions, picks a button state, then has setButtonStatus set up the main
 * button and updateLabels the texts, tooltip and icon. Clicks lead to the application or back into
 * setButtonStatus. The build's product id is the key for the lookups, so it has to be final before
 * the first refresh.
 */
#include "VersionItem.h"

#include <app/DorvaneApplication.h>
#include <zq/features/update/DownloadFileName.h>
#include <zq/features/update/VersionCompare.h>
#include <zq/view/components/ButtonIcons.h>
#include <zq/view/presentation/ImageCache.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

#include <DorvaneResources.h>

namespace
{
using zq::Features::UpdateManager;
namespace ButtonIcons = zq::View::Components::ButtonIcons;

constexpr juce::uint32 installedGreen = 0xff35e081;
constexpr juce::uint32 warningYellow = 0xffffd618;

std::unique_ptr<juce::Drawable> colouredIcon (const char* data, int size, juce::Colour colour)
{
    // Without the image cache the result is empty; updateLabels tests for that before it hands the
    // icon on.
    if (auto* cache = zq::View::Presentation::ImageCache::getInstance())
        return cache->getColouredDrawable (data, static_cast<size_t> (size), colour);

    return {};
}

/** Element colour 2029 of the shared look-and-feel's scheme (transparent when it has none). */
juce::Colour textColour()
{
    return zq::View::Presentation::GetLookAndFeel().getCurrentColourScheme().getUIColour (2029);
}

juce::String formatReleaseDate (juce::int64 millisecondsSince1970)
{
    // juce::Time reads the date in the local time zone, so one moment can show as different days
    // on two machines. 86400000 gives "2 Jan 1970" where local time is UTC.
    const juce::Time time (millisecondsSince1970);
    return juce::String (time.getDayOfMonth()) + " " + time.getMonthName (true) + " " + juce::String (time.getYear());
}
} // namespace

VersionItem::VersionItem (const BuildInfo& buildToShow) :
    zq::View::Utils::MouseListener (static_cast<juce::Component&> (*this)),
    build (buildToShow)
{
    // 2. The address the installer is downloaded from.
    downloadUrl = build.downloadUrl;

    // 3. Channel flags; an add-on with a catalog key stands for that product from now on.
    rollback = build.channel == Channel::Rollback;
    earlyAccess = build.channel == Channel::EarlyAccess;
    addOn = build.channel == Channel::AddOns;
    beta = build.channel == Channel::Beta;

    // This has to come before refresh: the installed version, the early-access test and the
    // product name are all looked up by productClientId, and would otherwise describe the product
    // the add-on belongs to. Without a key the row keeps the id it was given.
    if (addOn && build.addOnKey.isNotEmpty())
        build.productClientId = UpdateManager::clientIdFromKey (build.addOnKey);

    // 4-5. The name, version and installed mark labels.
    for (auto* label : { &nameLabel, &versionLabel })
    {
        label->setJustificationType (juce::Justification::centredLeft);
        // The labels let clicks through, so the row beneath receives them.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    installedLabel.setJustificationType (juce::Justification::centredLeft);
    installedLabel.setInterceptsMouseClicks (false, false);
    // Added hidden; updateLabels shows it once there is a mark to show.
    addChildComponent (installedLabel);

    // 6-7. The status decides the main button and the status icon, which are added after it.
    refresh();
    // addChildComponent leaves the visible flag alone, so the button and the icon keep what
    // refresh has just decided. addAndMakeVisible would show the button even on the row of the
    // installed build.
    addChildComponent (mainButton);
    addChildComponent (statusIcon);

    // 8. The menu button.
    const auto dots = ButtonIcons::threeDots();
    kebabButton.setIconSvg (dots.data, dots.size);
    kebabButton.setColour (zq::View::Components::Button::faceColourId, juce::Colours::transparentBlack);
    kebabButton.setColour (zq::View::Components::Button::onFaceColourId, juce::Colours::transparentBlack);
    kebabButton.onClick = [this] { showKebabPopupMenu(); };
    addAndMakeVisible (kebabButton);

    // 9. The expand chevron.
    expandButton.cornerRadius = 12.0f;
    expandButton.setPadding (4.0f);
    expandButton.setButtonText ({});
    expandButton.setColour (zq::View::Components::Button::faceColourId, juce::Colours::transparentBlack);
    expandButton.setColour (zq::View::Components::Button::onFaceColourId, juce::Colours::transparentBlack);
    const auto right = ButtonIcons::chevronRight();
    expandButton.setIconSvg (right.data, right.size);
    expandButton.onClick = [this] { toggleExpanded(); };
    addAndMakeVisible (expandButton);

    // 10-11.
    updateLabels();
    addAndMakeVisible (productIcon);

    // 12. The release-notes link, shown while expanded.
    releaseNotesButton.setButtonText ("Release Notes");
    releaseNotesButton.setIconSvg (DorvaneResources::externallink_svg, static_cast<size_t> (DorvaneResources::externallink_svgSize));
    releaseNotesButton.setColour (zq::View::Components::Button::faceColourId, juce::Colours::transparentBlack);
    releaseNotesButton.setColour (zq::View::Components::Button::onFaceColourId, juce::Colours::transparentBlack);
    releaseNotesButton.onClick = [this] {
        if (auto* app = DorvaneApplication::getInstance())
            app->showReleaseNotes (build);
    };
    addChildComponent (releaseNotesButton);

    // 13-14. The details.
    detailsVersionLabel.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain).withTypefaceStyle ("Medium"));
    detailsVersionLabel.setJustificationType (juce::Justification::centredLeft);
    addChildComponent (detailsVersionLabel);

    // The notes are measured in this font for the expanded height.
    notesLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    notesLabel.setJustificationType (juce::Justification::topLeft);
    addChildComponent (notesLabel);

    // 15. Text is never squeezed.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setMinimumHorizontalScale (1.0f);
}

VersionItem::~VersionItem() = default;

//==============================================================================
juce::String VersionItem::readInstalledVersion() const
{
    // An empty text stands for "nothing installed" and also for "no update manager"; callers treat
    // both alike.
    if (UpdateManager::getInstance() == nullptr)
        return {};

    return UpdateManager::getInstalledProductVersion (build.productClientId);
}

bool VersionItem::isWorkstation() const noexcept
{
    return build.productClientId == ClientId::Orvix || build.productClientId == ClientId::Lumo;
}

void VersionItem::refresh()
{
    // The install status.
    const auto installed = readInstalledVersion();

    if (UpdateManager::getInstance() == nullptr || installed.isEmpty() || build.version.isEmpty())
        status = VersionStatus::NotInstalled;
    else if (installed == build.version)
        status = VersionStatus::Installed;
    else if (zq::Features::isVersionLess (installed, build.version))
        status = VersionStatus::UpdateAvailable;
    else
        status = VersionStatus::InstalledNewer;

    // The button state: the first rule that applies.
    auto state = ButtonStatus::DownloadAndInstall;
    auto* app = DorvaneApplication::getInstance();

    // The order matters twice. A running download wins even if a file is already on disk, and the
    // queue test relies on installerFile, which installerExists sets as a side effect: that test
    // is reached only after installerExists has run and returned false. Installed also maps to
    // RunInstaller, but setButtonStatus then hides the button.
    if (downloadFraction > 0.0f)
        state = ButtonStatus::Downloading;
    else if (status == VersionStatus::Installed || installerExists())
        state = ButtonStatus::RunInstaller;
    else if (app != nullptr && installerFile != juce::File() && app->isDownloadQueued (installerFile))
        state = ButtonStatus::Queued;

    // The status has to be settled by now, since updateLabels picks the tooltip and icon from it.
    // setButtonStatus still applies the icon flag of the previous pass; updateLabels then renews
    // the flag and applies it again.
    setButtonStatus (state);
    updateLabels();
    resized();
}

juce::File VersionItem::getInstallerFileFor (const juce::File& folder, const juce::URL& address)
{
    return zq::Features::Update::DownloadFileName::getDestination (folder, address);
}

bool VersionItem::isInstallerPresent (const juce::File& file)
{
    // A folder or anything else that is not a regular file is no installer to run.
    return file != juce::File() && file.existsAsFile();
}

bool VersionItem::installerExists()
{
    // Computed anew and stored on each call, so a changed downloads folder is picked up and
    // refresh can ask the queue about the same file.
    installerFile = getInstallerFileFor (DorvaneApplication::getDownloadsFolder(), downloadUrl);
    return isInstallerPresent (installerFile);
}

bool VersionItem::isEarlyAccessInstalled() const
{
    if (auto* app = DorvaneApplication::getInstance())
        return app->buildModel.isEarlyAccessInstalled (build.productClientId);

    return false;
}

juce::String VersionItem::getActionButtonText()
{
    // With the installer on disk the button names an action; before that it shows the size of the
    // download. A production build says "Update" unless early access of the product is installed.
    if (installerExists())
        return build.channel == Channel::Production && ! isEarlyAccessInstalled() ? "Update" : "Install";

    // With no known size the button has no text, just its download image.
    if (build.fileSize <= 0)
        return {};

    // One MB is 1048576 bytes here, so 157286400 bytes show as "150 MB".
    return juce::String (build.fileSize / 1048576) + " MB";
}

void VersionItem::setButtonStatus (ButtonStatus newStatus)
{
    // 1. Clicks come back; the queued flag only holds for Queued.
    queued = false;
    mainButton.setInterceptsMouseClicks (true, false);

    // The installed version is read afresh instead of using the status field, because a click can
    // bring control here without a refresh. The button of the installed build has nothing to offer
    // and is hidden, except while downloading or queued.
    const auto visibleUnlessInstalled = readInstalledVersion() != build.version;
    auto visible = true;

    // Shared by the download and the run state, which differ in their tooltip; the text, image and
    // file test follow from whether the installer exists. It must run before buttonStatus is
    // overwritten, since it reads the state being left.
    const auto setUpInstall = [this] (const juce::String& tooltip) {
        mainButton.setTooltip (tooltip);
        mainButton.setButtonText (getActionButtonText());

        if (! installerExists())
        {
            const auto& icon = DorvaneResources::download_svg;
            mainButton.setIconSvg (icon, static_cast<size_t> (DorvaneResources::download_svgSize));
            mainButton.showImage = true;
        }
        else if (buttonStatus == ButtonStatus::Downloading)
        {
            // The cancel image belongs to the download that has just ended: a button that runs
            // the installer shows its text alone, as it does on a row built with the installer.
            mainButton.showImage = false;
        }

        mainButton.onClick = [this] { onInstallClicked(); };
    };

    switch (newStatus)
    {
        case ButtonStatus::DownloadAndInstall:
            // A hidden button keeps its earlier text and click handler; they are replaced the next
            // time it is shown in one of these states.
            visible = visibleUnlessInstalled;

            if (visible)
                setUpInstall ("Download And Install");
            break;

        case ButtonStatus::Downloading:
            mainButton.setTooltip ("Cancel Download");
            mainButton.setButtonText ({});
            mainButton.setIconSvg (DorvaneResources::cancel_svg, static_cast<size_t> (DorvaneResources::cancel_svgSize));
            mainButton.showImage = true;
            // Needs nothing from the row, so it captures nothing; the application knows which
            // download is running.
            mainButton.onClick = [] {
                if (auto* app = DorvaneApplication::getInstance())
                    app->cancelDownload();
            };
            break;

        case ButtonStatus::RunInstaller:
            visible = visibleUnlessInstalled;

            if (visible)
                setUpInstall ("Run Installer");
            break;

        case ButtonStatus::Queued:
            mainButton.setTooltip ("Waiting to Download");
            mainButton.setButtonText ("Waiting...");
            mainButton.showImage = false;
            // A click ends the waiting state of this row: setButtonStatus clears queued at its
            // start, and the button offers to run the installer if the file has arrived meanwhile,
            // or else to download.
            mainButton.onClick = [this] { setButtonStatus (installerExists() ? ButtonStatus::RunInstaller : ButtonStatus::DownloadAndInstall); };
            queued = true;
            break;
    }

    // Stored only after the switch, because setUpInstall compares the old value with Downloading
    // to tell whether a cancel image has to go.
    buttonStatus = newStatus;

    // 3. The status icon by its flag, the button by the rule above.
    statusIcon.setVisible (statusIconShown);
    mainButton.setVisible (visible);

    if (visible)
        mainButton.repaint();
}

void VersionItem::updateLabels()
{
    // Without the update manager the labels, tooltip and icon stay as they are.
    if (UpdateManager::getInstance() == nullptr)
        return;

    auto* app = DorvaneApplication::getInstance();
    const auto product = build.productClientId;

    // 1-2.
    installedVersion = readInstalledVersion();
    installedIsLatest = app != nullptr && installedVersion == app->getLatestVersion (product);

    // 3. The name: the product's short name, with the installed version where it tells something.
    auto name = DorvaneApplication::getProductName (product, true);

    if (name.isNotEmpty())
    {
        thisIsInstalledBuild = installedVersion.isNotEmpty() && installedVersion == build.version;

        // Plain rows are those of production builds and add-ons. With 1.2.0 installed and a
        // production build 1.3.0, the name ends in "1.2.0" while the version label says "1.3.0",
        // so both ends of the update are visible. A rollback row gets the number only when it is
        // the very version installed.
        const auto plainRow = ! beta && ! earlyAccess && ! rollback;

        if ((plainRow && installedVersion.isNotEmpty() && installedVersion != build.version) || (rollback && build.version == installedVersion))
            name << " " << installedVersion;
    }
    else
    {
        // A product without a short name is called by its build's display version.
        name = build.displayVersion;
    }

    // 4. Colours.
    const auto colour = textColour();
    // 0xbf is 191 of 255, about three quarters opaque.
    const auto dimmed = colour.withAlpha (static_cast<juce::uint8> (0xbf));
    detailsVersionLabel.setColour (juce::Label::textColourId, colour);

    // The installed mark is dimmed along with the others on every pass, so its green has to be set
    // after this loop.
    for (auto* label : { &nameLabel, &versionLabel, &installedLabel })
        label->setColour (juce::Label::textColourId, dimmed);

    mainButton.setColour (zq::View::Components::Button::foregroundColourId, dimmed);

    // 5. The version.
    auto versionText = build.version;

    // Only a production build equal to the product's latest version is marked; without the
    // application there is nothing to compare with and the mark is left out.
    if (build.channel == Channel::Production && app != nullptr && build.version == app->getLatestVersion (product))
        versionText << " (Stable)";

    versionLabel.setText (versionText, juce::dontSendNotification);

    // 6. The installed mark: once shown, it stays for the row's life.
    if (thisIsInstalledBuild)
    {
        installedLabel.setText ("Installed", juce::dontSendNotification);
        installedLabel.setColour (juce::Label::textColourId, juce::Colour (installedGreen));
        installedMarkShown = true;
    }
    else if (build.channel == Channel::Production && ! earlyAccess && ! beta && isEarlyAccessInstalled())
    {
        // A production row shows this mark when the product's early access is installed; it keeps
        // the dimmed colour, and green stays reserved for the installed build.
        installedLabel.setText ("Early Access Installed", juce::dontSendNotification);
        installedMarkShown = true;
    }

    installedLabel.setVisible (installedMarkShown);

    // 7.
    if (earlyAccess)
        name << " (Early Access)";
    else if (beta)
        name << " (Beta)";

    // Set only now, because the channel suffix goes behind any version number added above.
    nameLabel.setText (name, juce::dontSendNotification);

    // 8-9.
    updateProductIcon();
    detailsVersionLabel.setText (build.displayVersion, juce::dontSendNotification);
    notesLabel.setText (build.description, juce::dontSendNotification);

    // 10. The row's tooltip and the status icon.
    juce::String tooltip;
    std::unique_ptr<juce::Drawable> icon;

    // Rollback is tested before the status, so such a row keeps its tooltip and history icon
    // whatever is installed.
    if (rollback)
    {
        tooltip = "Install an earlier version";
        statusIconShown = true;
        icon = colouredIcon (DorvaneResources::history_svg, DorvaneResources::history_svgSize, juce::Colours::white.withAlpha (0.75f));
    }
    else if (status == VersionStatus::UpdateAvailable)
    {
        tooltip = "Update Available";
        // The warning is for plain rows: early-access and beta rows do not show it for an update,
        // nor does any row of a product whose early access is installed.
        statusIconShown = ! earlyAccess && ! beta && ! isEarlyAccessInstalled();
    }
    else if (status == VersionStatus::Installed)
    {
        tooltip = "Currently Installed Version";
        statusIconShown = false;
    }
    else if (status == VersionStatus::InstalledNewer)
    {
        // Here the tooltip stays empty, which clears an earlier one. The warning appears on
        // early-access and beta rows, whose build is older than what is installed.
        statusIconShown = earlyAccess || beta;
    }
    else
    {
        tooltip = "Not Installed";
        statusIconShown = false;
    }

    if (! rollback && statusIconShown)
        icon = colouredIcon (DorvaneResources::warning_svg, DorvaneResources::warning_svgSize, juce::Colour (warningYellow));

    // If no icon could be made, the drawable from an earlier pass stays in place.
    if (statusIconShown && icon != nullptr)
        statusIcon.setDrawable (std::move (icon));

    // setButtonStatus applies the same flag, so a later change of button state leaves the icon as
    // decided here.
    statusIcon.setVisible (statusIconShown);
    setTooltip (tooltip);

    // 11. The release date.
    if (build.releaseDate > 0)
        versionLabel.setTooltip ("Released " + formatReleaseDate (build.releaseDate));

    repaint();
}

void VersionItem::hoverStarted()
{
    // No hover state is stored here; the row is just drawn again.
    repaint();
}

void VersionItem::hoverEnded()
{
    repaint();
}
