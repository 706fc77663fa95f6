#pragma once

#include <zq/features/update/UpdateManager.h>

#include <array>
#include <map>
#include <vector>

/** The install state of a product or add-on against one build. */
enum class VersionStatus
{
    NotInstalled = 0, ///< no installed version known, or the build has no version
    UpdateAvailable = 1, ///< the installed version is lower than the build's
    Installed = 2, ///< the installed version reads as the build's version
    InstalledNewer = 3 ///< the installed version is higher
};

/**
    The catalogue of downloadable builds of the products the views list (0 the free workstation,
    1 Orvix, 2 Lumo): the builds of each product's last check filed by channel, an install status
    per product and per add-on, and the expiration data of each product. Message thread only.

    A product's statuses are dropped when its builds are refiled (clearProduct), so a later check
    with newer builds records fresh ones. Add-ons the catalog does not know are kept under their
    add-on key.
*/
class BuildModel
{
public:
    using BuildInfo = zq::Features::UpdateManager::BuildInfo;
    using ClientId = zq::Features::UpdateManager::ClientId;
    using Builds = std::vector<BuildInfo>;

    /** The expiration data of one product. */
    struct ExpirationInfo
    {
        std::wstring minSupportedVersion; ///< empty when the check gave none
        juce::StringArray terminalVersions; ///< versions not supported any more
    };

    BuildModel();
    BuildModel (const BuildModel&) = default;
    BuildModel& operator= (const BuildModel&) = default;
    ~BuildModel() = default;

    /** Forgets every build and status (the expiration records stay). */
    void clear();

    /** Files one build; rollback marks the older builds nested in a production build. */
    void addBuild (const BuildInfo& build, bool rollback);

    /** Forgets a product's builds and statuses before it is refiled. */
    void clearProduct (const ClientId& product);

    /** The list shown for the product; valid until the next call for it or the next change. */
    const Builds& getFilteredBuilds (const ClientId& product, bool showEarlyAccess, bool showRollbacks, bool showBeta);

    /** The recorded status of a product or known add-on; NotInstalled when none. */
    [[nodiscard]] VersionStatus getStatus (const ClientId& id) const;

    /** Records a status. */
    void setStatus (const ClientId& id, VersionStatus status);

    /** The recorded status of an add-on by its key (known or not). */
    [[nodiscard]] VersionStatus getAddOnStatus (const juce::String& addOnKey) const;

    /** Records an add-on's status by its key. */
    void setAddOnStatus (const juce::String& addOnKey, VersionStatus status);

    /** The version of the product's first production, add-on or older build; empty when none. */
    [[nodiscard]] juce::String getLatestVersion (const ClientId& product) const;

    /** Whether the installed version of product 1 or 2 is its first early-access build. */
    [[nodiscard]] bool isEarlyAccessInstalled (const ClientId& product) const;

    /** The version of the first early-access build of product 1 or 2. */
    [[nodiscard]] juce::String getLatestEarlyAccessVersion (const ClientId& product) const;

    /** The version of the first production build of product 1 or 2. */
    [[nodiscard]] juce::String getLatestProductionVersion (const ClientId& product) const;

    [[nodiscard]] bool hasBetaBuilds (const ClientId& product) const;
    [[nodiscard]] bool hasEarlyAccessBuilds (const ClientId& product) const;
    [[nodiscard]] bool hasRollbackBuilds (const ClientId& product) const;

    /** Copies the update manager's expiration data into the record of its last check's product. */
    void updateExpirationInfo();

    /** The expiration record of product 0, 1 or 2, or the spare record for any other. */
    [[nodiscard]] const ExpirationInfo& getExpirationInfo (const ClientId& product) const;

    /** The status rule: installed I against build version V (numeric comparison). */
    [[nodiscard]] static VersionStatus getVersionStatus (const juce::String& installed, const juce::String& version);

private:
    static juce::String statusKey (ClientId id);
    static juce::String addOnStatusKey (const juce::String& addOnKey);
    static int indexOf (const ClientId& product);
    static int workstationIndexOf (const ClientId& product);
    static juce::String installedVersionOfAddOn (const juce::String& addOnKey);

    std::array<Builds, 3> builds;
    std::array<Builds, 3> addOns;
    std::array<Builds, 2> earlyAccess;
    std::array<Builds, 2> beta;
    std::array<Builds, 2> rollbacks;
    std::array<Builds, 3> filtered;
    std::array<ExpirationInfo, 4> expiration;
    Builds latestBuilds;
    Builds noBuilds;
    std::map<juce::String, VersionStatus> statuses;
};
