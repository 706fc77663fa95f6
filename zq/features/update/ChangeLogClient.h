#pragma once

#include "CatalogTypes.h"

#include <memory>

namespace zq::Features
{
class UpdateManager;

/**
    The release notes of the builds: the address of the change-log page for one build of a
    product, with the build's change-log id ("entry") and a short product code ("clientId") as
    its query. The change-log id comes from a fresh versions request, so getReleaseNotesUrl
    blocks its caller for that request: call it on a worker thread.

    The content-service members are configuration only; nothing here requests from that service.
*/
class ChangeLogClient
{
public:
    using ClientId = Update::ClientId;

    /** The configuration its creator gives it. */
    struct Configuration
    {
        juce::String spaceId; ///< the change-log space at the content service
        juce::String environmentId { "master" }; ///< the space's environment
        juce::String deliveryToken; ///< access token of the content delivery API
        juce::String contentApiUrl; ///< base address of the delivery API's spaces
        juce::String changelogPageUrl; ///< the change-log page of the static web host
        juce::String furtherText; ///< not used
        juce::URL furtherAddress; ///< not used
    };

    /**
        A client whose look-ups go to the given update manager; without one they go to the
        process's manager. A caller on a worker thread hands one in, which keeps it alive for
        the request.
    */
    explicit ChangeLogClient (Configuration configuration, std::shared_ptr<UpdateManager> manager = nullptr);

    /** The change-log page for that build, or the empty address without an id or a product code. */
    [[nodiscard]] juce::URL getReleaseNotesUrl (ClientId product, const juce::String& version) const;

    /** The change-log id of that build; empty when none was found. */
    [[nodiscard]] juce::String getChangelogId (ClientId product, const juce::String& version) const;

    /** The value of "clientId" for a product ("kpx", "orvix", ...); empty for products without one. */
    [[nodiscard]] static juce::String getReleaseNotesProductCode (ClientId product);

    [[nodiscard]] const Configuration& getConfiguration() const noexcept { return configuration; }

private:
    Configuration configuration;
    std::shared_ptr<UpdateManager> updateManager;
};
} // namespace zq::Features
