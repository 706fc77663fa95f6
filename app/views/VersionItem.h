#pragma once

#include "MultiButton.h"

#include <app/BuildModel.h>
#include <zq/features/update/UpdateManager.h>
#include <zq/view/ZDNComponentT.h>
#include <zq/view/components/Button.h>
#include <zq/view/components/DrawableImage.h>
#include <zq/view/utils/MouseListener.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One row of the build list: one build of the current product, or one of its add-ons. It shows
    an expand chevron, the product's icon, name, "Installed" mark and version, a status icon, the
    main button (download, cancel, install or wait) and a menu button; expanded, also the display
    version, the release notes and a "Release Notes" link.

    A row is made from a copy of one build and never changes build. Everything it shows is
    recomputed from the disk (the installed-version file and the installer file) and from the
    application's download queue on each refresh; only the download fraction, the queued flag and
    the expanded flag carry over. Its buttons go through the application: downloadInstaller,
    queueDownload, cancelDownload, installBuild and showReleaseNotes. Message thread only.

    Implementation: VersionItem.cpp (status, texts, buttons), VersionItemActions.cpp
    (confirmations, downloads, menu), VersionItemLayout.cpp (icon, expansion, layout, painting).
*/
class VersionItem : public zq::View::ZDNComponentT<juce::Component>, public zq::View::Utils::MouseListener, public juce::SettableTooltipClient
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;
    using ClientId = zq::Features::UpdateManager::ClientId;
    using Channel = zq::Features::UpdateManager::Channel;

    /** The state of the main button. */
    enum class ButtonStatus
    {
        DownloadAndInstall = 0,
        Downloading = 1,
        RunInstaller = 2,
        Queued = 3
    };

    /** Told when a row expands or collapses. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void versionItemExpanded (VersionItem* row) = 0;
    };

    explicit VersionItem (const BuildInfo& build);
    ~VersionItem() override;

    /** The row's build (an add-on's product id replaced by its key's catalog id). */
    [[nodiscard]] const BuildInfo& getBuild() const noexcept { return build; }

    //==============================================================================
    /** Recomputes the status and the button state, then the texts, then the layout. */
    void refresh();

    /** Texts, colours, tooltips and icons. */
    void updateLabels();

    /** The size ("512 MB") without an installer; "Install" or "Update" with one. */
    [[nodiscard]] juce::String getActionButtonText();

    /** Whether the installer is in the download folder (a regular file); sets the installer file. */
    bool installerExists();

    /** Whether the product's newest early-access build is the installed one. */
    [[nodiscard]] bool isEarlyAccessInstalled() const;

    /**
        Where the installer of an address lies in a folder: the address's file name, checked, in
        the folder. An empty file when the folder is not set or the name is refused.
    */
    [[nodiscard]] static juce::File getInstallerFileFor (const juce::File& folder, const juce::URL& address);

    /** Whether an installer file counts as present: an existing regular file. */
    [[nodiscard]] static bool isInstallerPresent (const juce::File& file);

    //==============================================================================
    // Actions (VersionItemActions.cpp).

    /** The main button in DownloadAndInstall and RunInstaller, and menu item 3. */
    void onInstallClicked();

    /** Asks Yes / No / Cancel before replacing an installation; true only for Yes. */
    bool confirmInstallation (const juce::String& newVersion, const juce::String& installedVersion);

    /** The title and the message of that question. */
    [[nodiscard]] std::pair<juce::String, juce::String> describeConfirmation (const juce::String& newVersion, const juce::String& installedVersion) const;

    /** Downloads now, or offers to queue behind the running download. */
    void startDownload();

    /** Hands the build to installBuild, now or one second later. */
    void install (bool deferred);

    /** Shows the installer, or the download folder, in the file manager. */
    void revealInstaller();

    void onDownloadStarted (const juce::Uuid& id);
    void onDownloadProgress (const juce::Uuid& id, float fraction);
    void onDownloadCompleted (const juce::Uuid& id, bool failed);

    /** The texts of the menu's two items (ids 3 and 2) and whether each is enabled. */
    [[nodiscard]] juce::PopupMenu createKebabMenu();

    //==============================================================================
    // Icon, expansion, layout and painting (VersionItemLayout.cpp).

    /** Sets the product icon's image and tint. */
    void updateProductIcon();

    /** 48 collapsed; expanded, what the details need at the current width. */
    [[nodiscard]] int getPreferredHeight() const;

    /** Expands or collapses the row (the chevron's icon is left alone). */
    void setExpanded (bool shouldBeExpanded);

    [[nodiscard]] bool isExpanded() const noexcept { return expanded; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    //==============================================================================
    // What the row holds and shows, for the list and for tests.

    /** The row's download fraction, 0 to 1; 0 when it is not downloading. */
    [[nodiscard]] float getDownloadFraction() const noexcept { return downloadFraction; }
    void setDownloadFraction (float fraction) { downloadFraction = fraction; }

    [[nodiscard]] VersionStatus getStatus() const noexcept { return status; }
    [[nodiscard]] ButtonStatus getButtonStatus() const noexcept { return buttonStatus; }
    [[nodiscard]] bool isQueued() const noexcept { return queued; }
    [[nodiscard]] const juce::File& getInstallerFile() const noexcept { return installerFile; }
    [[nodiscard]] const juce::String& getInstalledVersion() const noexcept { return installedVersion; }

    [[nodiscard]] MultiButton& getMainButton() noexcept { return mainButton; }
    [[nodiscard]] zq::View::Components::Button& getKebabButton() noexcept { return kebabButton; }
    [[nodiscard]] zq::View::Components::Button& getExpandButton() noexcept { return expandButton; }
    [[nodiscard]] zq::View::Components::Button& getReleaseNotesButton() noexcept { return releaseNotesButton; }
    [[nodiscard]] zq::View::Components::DrawableImage& getProductIcon() noexcept { return productIcon; }
    [[nodiscard]] zq::View::Components::DrawableImage& getStatusIcon() noexcept { return statusIcon; }
    [[nodiscard]] juce::Label& getNameLabel() noexcept { return nameLabel; }
    [[nodiscard]] juce::Label& getInstalledLabel() noexcept { return installedLabel; }
    [[nodiscard]] juce::Label& getVersionLabel() noexcept { return versionLabel; }
    [[nodiscard]] juce::Label& getDetailsVersionLabel() noexcept { return detailsVersionLabel; }
    [[nodiscard]] juce::Label& getNotesLabel() noexcept { return notesLabel; }

    /** The ribbon's text ("Early Access", "Beta"), empty for rows without one. */
    [[nodiscard]] juce::String getRibbonText() const;

    /** The colour the product icon was last drawn in; transparent for untinted icons. */
    [[nodiscard]] juce::Colour getProductIconTint() const noexcept { return productIconTint; }

private:
    void setButtonStatus (ButtonStatus newStatus);

    /** Downloads the build now, or asks to queue it; after the question only the copies and the safe pointer are used. */
    static void startDownloadOf (BuildInfo buildToGet, juce::File installer, juce::Component::SafePointer<VersionItem> row, juce::Component* boxOwner);

    void showKebabPopupMenu();
    void onKebabMenuResult (int result);
    void toggleExpanded();
    void hoverStarted() override;
    void hoverEnded() override;

    /** The installed version of the row's product; empty without an update manager. */
    [[nodiscard]] juce::String readInstalledVersion() const;

    /** The left edge of the "Release Notes" link in the expanded layout at the current width. */
    [[nodiscard]] int getReleaseNotesX() const;

    /** The main button's bounds in the header band of a row of the given size. */
    [[nodiscard]] static juce::Rectangle<int> getMainButtonArea (int width, int height);

    [[nodiscard]] bool isWorkstation() const noexcept;

    BuildInfo build;
    MultiButton mainButton;
    zq::View::Components::Button kebabButton;
    zq::View::Components::Button expandButton;
    zq::View::Components::Button releaseNotesButton;
    zq::View::Components::DrawableImage productIcon;
    zq::View::Components::DrawableImage statusIcon;
    juce::Label nameLabel;
    juce::Label installedLabel;
    juce::Label versionLabel;
    juce::Label detailsVersionLabel;
    juce::Label notesLabel;
    juce::File installerFile;
    juce::URL downloadUrl;
    juce::String installedVersion;
    float downloadFraction = 0.0f;
    bool rollback = false;
    bool earlyAccess = false;
    bool addOn = false;
    bool beta = false;
    bool thisIsInstalledBuild = false;
    bool installedIsLatest = false;
    bool installedMarkShown = false;
    bool statusIconShown = false;
    bool queued = false;
    bool expanded = false;
    VersionStatus status = VersionStatus::NotInstalled;
    ButtonStatus buttonStatus = ButtonStatus::DownloadAndInstall;
    juce::Colour productIconTint;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionItem)
};
