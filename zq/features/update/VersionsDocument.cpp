/*
 * Answers questions about a parsed versions document. Look-ups go from "updates" through the
 * product key to a channel and, for an add-on, one level deeper; a missing step yields a void var,
 * and indexing a void var gives void again, so chained look-ups need few checks.
 * getLatestBuildInfo joins the pieces: getChannelData finds the channel and sets the latest
 * production version, findNewestEntry picks the entry, and BuildEntryParser fills the build from
 * it.
 */
#include "VersionsDocument.h"

#include "BuildEntryParser.h"
#include "VersionCompare.h"

namespace zq::Features::Update
{
namespace
{
juce::var getProduct (const juce::var& document, ClientId product)
{
    const auto key = keyFromClientId (product);

    // juce::Identifier asserts on an empty name, so a product without a key stops here; member()
    // guards its look-up the same way.
    if (key.isEmpty() || ! VersionsDocument::isPlainObject (document))
        return {};

    return document["updates"][juce::Identifier (key)];
}

juce::var member (const juce::var& object, const juce::String& name)
{
    if (name.isEmpty())
        return {};

    return object[juce::Identifier (name)];
}

bool isTerminal (const juce::String& version, const juce::StringArray& terminalVersions)
{
    for (const auto& terminal : terminalVersions)
        if (isVersionEqual (terminal, version))
            return true;

    return false;
}

void walkItems (const juce::var& object, const juce::String& parentKey, std::vector<DownloadableItemData>& items)
{
    auto* dynamicObject = object.getDynamicObject();

    if (! VersionsDocument::isPlainObject (object) || dynamicObject == nullptr)
        return;

    for (const auto& property : dynamicObject->getProperties())
    {
        // Texts, numbers and arrays among the members are not items.
        if (! VersionsDocument::isPlainObject (property.value))
            continue;

        const auto name = property.name.toString();

        DownloadableItemData item;
        juce::String keyLookedAt;

        // At the top level the member's name is the channel key. Below "addOns" it is the add-on
        // key and the channel comes from the parent: "addOns" holding "x" gives channelKey
        // "addOns" and addOnKey "x".
        if (parentKey.isEmpty())
        {
            item.channelKey = name.toStdString();
            keyLookedAt = name;
        }
        else
        {
            item.channelKey = parentKey.toStdString();
            item.addOnKey = name.toStdString();
            keyLookedAt = parentKey;
        }

        item.channel = keyToChannel (keyLookedAt);

        // Only a top-level "addOns" is entered, and it gives no item itself. The nested call has a
        // parent key, so the walk never goes deeper than that one level.
        if (parentKey.isEmpty() && name == "addOns")
            walkItems (property.value, "addOns", items);
        else
            items.push_back (item);
    }
}
} // namespace

juce::String VersionsDocument::Validation::getAlertText() const
{
    auto text = "Update check request failed or timed out (" + juce::String (errorCode) + ").\nPlease try again later.";

    if (message.isNotEmpty())
        text << "\n\nError: " << message;

    return text;
}

bool VersionsDocument::isPlainObject (const juce::var& value)
{
    // An object var can hold something other than a DynamicObject, for which getDynamicObject
    // returns null; after this test a caller can go through the members.
    return value.isObject() && ! value.isArray() && value.getDynamicObject() != nullptr;
}

VersionsDocument::Validation VersionsDocument::validateUpdateResponse (const juce::var& answer, int httpStatus)
{
    Validation result;

    // Entries without a message are passed over: [{}, {"message": "busy"}] gives "busy". An
    // "errors" value that is not an array gives an empty text.
    const auto firstMessage = [&answer] {
        const auto errors = answer["errors"];

        if (const auto* array = errors.getArray())
            for (const auto& error : *array)
                if (const auto text = error["message"].toString(); text.isNotEmpty())
                    return text;

        return juce::String();
    };

    // A status outside 2xx is an error whatever the body says (a gateway's own error object
    // has no "errorCode").
    if (httpStatus != 0 && (httpStatus < 200 || httpStatus > 299))
    {
        result.valid = false;
        result.errorCode = httpStatus;
        result.message = firstMessage();
        return result;
    }

    // The status check has to come first: an empty answer with status 503 then reports 503 and not
    // the 1 set here.
    if (answer.isVoid())
    {
        result.valid = false;
        result.errorCode = 1;
        result.message = "No Response";
        return result;
    }

    // A missing "errorCode" converts to 0, which counts as no error.
    result.errorCode = static_cast<int> (answer["errorCode"]);

    if (result.errorCode != 0)
    {
        result.valid = false;
        return result;
    }

    const auto errors = answer["errors"];

    if (errors.isVoid())
        return result;

    // The presence of "errors" is enough to make the answer invalid, even as an empty array;
    // errorCode stays 0 in that case.
    result.valid = false;

    if (errors.isArray())
        result.message = firstMessage();

    return result;
}

VersionsDocument::ExpirationPolicy VersionsDocument::readExpirationPolicy (const juce::var& document, ClientId product)
{
    ExpirationPolicy policy;
    const auto expiration = getProduct (document, product)["expiration"];

    if (! isPlainObject (expiration))
        return policy;

    policy.minSupportedVersion = expiration["minSupportedVersion"].toString();

    // Only an integer from 0 up replaces the default: 0 is accepted, while -1, 2.5 or the text
    // "14" leave the 7 days in place.
    if (const auto grace = expiration["gracePeriod"]; grace.isInt() && static_cast<int> (grace) >= 0)
        policy.gracePeriod = static_cast<int> (grace);

    if (const auto* terminal = expiration["terminalVersions"].getArray())
        for (const auto& version : *terminal)
            policy.terminalVersions.add (version.toString());

    return policy;
}

void VersionsDocument::getUpdateItems (const juce::var& document, ClientId product, std::vector<DownloadableItemData>& items)
{
    juce::String unusedLatest;
    // Channel Unknown makes getChannelData return the whole product object before it sets a latest
    // version, so unusedLatest stays empty.
    walkItems (getChannelData (document, product, Channel::Unknown, {}, unusedLatest), {}, items);
}

juce::var VersionsDocument::getChannelData (const juce::var& document, ClientId product, Channel channel, const juce::String& addOnKey, juce::String& latestProductionVersion)
{
    if (! isPlainObject (document))
        return {};

    const auto productObject = getProduct (document, product);

    if (channel == Channel::Unknown)
        return productObject;

    auto data = member (productObject, channelToKey (channel));

    // Add-on objects sit inside the channel object, so this look-up starts from the result of the
    // first one.
    if (addOnKey.isNotEmpty())
        data = member (data, addOnKey);

    // Only the product's own production channel tells its latest production version (an
    // add-on's channel would tell the add-on's).
    if (const auto production = productObject["production"]; isPlainObject (production))
        latestProductionVersion = getChannelLatestVersion (production);

    return data;
}

juce::var VersionsDocument::findNewestEntry (const juce::var& versions)
{
    juce::var newest;
    juce::int64 best = 0;

    if (const auto* array = versions.getArray())
    {
        for (const auto& entry : *array)
        {
            const auto date = entry["releaseDate"].toString();

            if (date.isEmpty())
                continue;

            // fromISO8601 gives time 0 for a text it cannot read, and best starts at 0, so an
            // entry with such a date never wins.
            if (const auto time = juce::Time::fromISO8601 (date).toMilliseconds(); time > best)
            {
                newest = entry;
                best = time;
            }
        }
    }

    return newest;
}

juce::String VersionsDocument::getChannelLatestVersion (const juce::var& channelObject)
{
    const auto versions = channelObject["versions"];

    if (! versions.isArray())
        return channelObject["version"].toString();

    // When no entry qualifies, the void result is indexed, which reads as an empty text.
    return findNewestEntry (versions)["version"].toString();
}

bool VersionsDocument::getLatestBuildInfo (const juce::var& document, BuildInfo& build, const ExpirationPolicy& policy, juce::String& latestProductionVersion, int nativeMachine)
{
    const auto data = getChannelData (document, build.productClientId, build.channel, build.addOnKey, latestProductionVersion);
    const auto versions = data["versions"];
    const auto newest = versions.isArray() ? findNewestEntry (versions) : data;
    const auto newestVersion = newest["version"].toString();

    // This runs before the test for a void newest entry, so rollbackBuilds can gain entries even
    // when the method returns false. The builds are appended to what the list already holds.
    if ((build.productClientId == ClientId::Orvix || build.productClientId == ClientId::Lumo) && versions.isArray())
    {
        for (const auto& entry : *versions.getArray())
        {
            const auto version = entry["version"].toString();

            // An entry without a version is no build; unsupported and terminal versions are not offered.
            if (version.isEmpty()
                || isVersionLess (version, policy.minSupportedVersion)
                || isTerminal (version, policy.terminalVersions))
                continue;

            BuildInfo older (build.productClientId);

            if (isVersionEqual (version, newestVersion) && newestVersion.isNotEmpty())
                older.channel = Channel::Production;

            BuildEntryParser::parseBuild (entry, older, nativeMachine);
            build.rollbackBuilds.push_back (std::move (older));
        }
    }

    // Void when the channel is missing or none of the entries in its array has a usable date.
    if (newest.isVoid())
        return false;

    // The early access parser gets the production version that getChannelData set above; for a
    // product without a "production" object that is still the value the caller passed in.
    switch (build.channel)
    {
        case Channel::Production:
        case Channel::Beta:
        case Channel::AddOns: return BuildEntryParser::parseBuild (newest, build, nativeMachine);
        case Channel::EarlyAccess: return BuildEntryParser::parseEarlyAccessBuild (newest, build, latestProductionVersion, nativeMachine);
        case Channel::Rollback:
        case Channel::Unknown:
        default: return false;
    }
}
} // namespace zq::Features::Update
