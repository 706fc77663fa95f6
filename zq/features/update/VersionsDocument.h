#pragma once

#include "BuildInfo.h"
#include "DownloadableItemData.h"

#include <vector>

namespace zq::Features::Update
{
/**
    Reads the versions document: whether an answer is usable, a product's expiration policy,
    its items in document order, the look-up of a channel and the newest entry of a channel,
    and the build of an item with the older builds of the two workstations.

    The product object is document "updates" / product key. A channel object with a "versions"
    array holds its entries; without one it is itself the channel's one entry. The newest entry
    is the one with the strictly latest "releaseDate" (ties to the earlier one; undated entries
    never). The latest production version is always taken from the product's "production"
    channel. No state; the caller owns what is read.
*/
class VersionsDocument
{
public:
    /** The outcome of looking at an answer. */
    struct Validation
    {
        bool valid = true; ///< the answer is a usable document
        int errorCode = 0; ///< 1 no response, else the service's "errorCode" or the HTTP status
        juce::String message; ///< the first non-empty "errors" message

        /** The text of the "Update Check Error" alert. */
        [[nodiscard]] juce::String getAlertText() const;
    };

    /** A product's expiration policy. */
    struct ExpirationPolicy
    {
        juce::String minSupportedVersion; ///< empty: every version is supported
        juce::StringArray terminalVersions; ///< versions that are not supported any more
        int gracePeriod = 7; ///< days of grace after a build expires
    };

    /** Looks at an answer: void (no response), an HTTP status outside 2xx (0: none known), a non-zero "errorCode" or an "errors" member make it invalid. */
    [[nodiscard]] static Validation validateUpdateResponse (const juce::var& answer, int httpStatus);

    /** The expiration policy of the product; the defaults when the document has none. */
    [[nodiscard]] static ExpirationPolicy readExpirationPolicy (const juce::var& document, ClientId product);

    /** Appends the product's items in document order (add-ons one item each). */
    static void getUpdateItems (const juce::var& document, ClientId product, std::vector<DownloadableItemData>& items);

    /**
        The product object (channel Unknown), one channel's object or one add-on's object; void
        when there is none. Sets latestProductionVersion from the product's "production" channel
        when the product has one, else leaves it alone.
    */
    [[nodiscard]] static juce::var getChannelData (const juce::var& document, ClientId product, Channel channel, const juce::String& addOnKey, juce::String& latestProductionVersion);

    /** The version text of a channel object's newest entry (empty when none qualifies). */
    [[nodiscard]] static juce::String getChannelLatestVersion (const juce::var& channelObject);

    /** The newest entry of a "versions" array; void when no entry is dated. */
    [[nodiscard]] static juce::var findNewestEntry (const juce::var& versions);

    /**
        Fills the build (product, channel, keys and installed version already set) from the
        newest entry of its channel; for Orvix and Lumo collects every supported entry of the
        channel's array into rollbackBuilds (the newest one as channel Production). False when
        no entry was read. Exceptions of the standard library reach the caller.
    */
    static bool getLatestBuildInfo (const juce::var& document, BuildInfo& build, const ExpirationPolicy& policy, juce::String& latestProductionVersion, int nativeMachine);

    /** True for a value with members: an object that is not an array. */
    [[nodiscard]] static bool isPlainObject (const juce::var& value);

private:
    VersionsDocument() = delete;
};
} // namespace zq::Features::Update
