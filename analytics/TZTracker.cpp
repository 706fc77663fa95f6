/*
 * Turns analytics events into the JSON body of one service and hands it to the web client.
 * sendEvent and postBatch drop events without a name, buildBody picks the Amplitude or GA4 builder
 * by the tracker's kind, and that builder adds one event at a time to the shared body. Amplitude
 * events each carry their device data and user properties, while GA4 keeps the user properties
 * once, at the top of the body. Building a body also reads the displays, which needs the message
 * manager lock.
 */
#include "TZTracker.h"

#include "AnalyticsCredentials.h"
#include "AnalyticsFieldNames.h"
#include "AnalyticsNames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <charconv>

namespace
{
namespace Amp = AnalyticsFieldNames::Amplitude;
namespace Ga4 = AnalyticsFieldNames::Ga4;

/** Appends to the body's "events" array, creating it with this first event. */
void appendToEvents (juce::DynamicObject& body, const juce::Identifier& key, juce::var event)
{
    // The pointer leads to the array the body already holds, so adding here changes the body in
    // place. It is null while the key is missing, which leads to the creation below.
    if (auto* events = body.getProperty (key).getArray())
    {
        events->add (std::move (event));
        return;
    }

    juce::Array<juce::var> events;
    events.add (std::move (event));
    body.setProperty (key, events);
}

/** General notation, at most six significant digits, point separator, no trailing zeros. */
juce::String formatGeneral (double value)
{
    // The last byte is kept back because to_chars writes no terminator. 1920.0 gives "1920",
    // 1921.25 gives "1921.25" and 1234567.0 gives "1.23457e+06".
    char text[64] {};
    const auto result = std::to_chars (std::begin (text), std::end (text) - 1, value, std::chars_format::general, 6);
    *result.ptr = 0;
    return juce::String (text);
}

// Declared ahead because flattenMembers and flattenInto call each other.
void flattenInto (juce::DynamicObject& target, const juce::String& prefix, const juce::var& value);

// Joins each member's name to the prefix with "_" and lets flattenInto decide whether to go
// deeper. With an empty prefix the name stands alone, so no key starts with a stray "_".
void flattenMembers (juce::DynamicObject& target, const juce::String& prefix, juce::DynamicObject& object)
{
    for (const auto& member : object.getProperties())
    {
        const auto memberName = member.name.toString();
        flattenInto (target, prefix.isEmpty() ? memberName : prefix + "_" + memberName, member.value);
    }
}

// Writes plain values under the key built so far and goes down into objects and arrays. With key
// "a", the value {b: {c: 1}, d: [5, {e: 6}]} gives a_b_c = 1, a_d_0 = 5 and a_d_1_e = 6. An empty
// object or array leaves no entry, and if two paths join to the same key, the later one wins.
void flattenInto (juce::DynamicObject& target, const juce::String& key, const juce::var& value)
{
    if (auto* object = value.getDynamicObject())
    {
        flattenMembers (target, key, *object);
    }
    else if (auto* array = value.getArray())
    {
        for (int i = 0; i < array->size(); ++i)
        {
            const auto& element = array->getReference (i);
            const auto elementKey = key + "_" + juce::String (i);

            // Numbers count from 0 by position in the array. An element that is itself an array is
            // left out, yet it still uses up its number.
            if (auto* elementObject = element.getDynamicObject())
                flattenMembers (target, elementKey, *elementObject);
            else if (! element.isArray())
                target.setProperty (elementKey, element);
        }
    }
    else
    {
        target.setProperty (key, value);
    }
}
} // namespace

// The name is read from the config member, not from the parameter, which has been moved from by
// then. This relies on config being declared before name in the class.
TZTracker::TZTracker (AnalyticsConfig configToUse, TZAnalytics* ownerHub) :
    config (std::move (configToUse)),
    owner (ownerHub),
    name (config.trackerName.toString())
{
}

TZWebClient::Delivery TZTracker::sendEvent (TZWebClient& client, AnalyticsEvent event, bool synchronous)
{
    if (event.name.isEmpty())
    {
        // The promise is fulfilled before its future is handed out, so the caller's get() returns
        // true at once. The future keeps the result after this local promise is gone.
        std::promise<bool> nothingToSend;
        nothingToSend.set_value (true);
        return nothingToSend.get_future().share();
    }

    return client.post (config, buildBody (client, { event }), synchronous);
}

bool TZTracker::sendBatch (TZWebClient& client, std::vector<AnalyticsEvent> events)
{
    // A synchronous post has finished by the time postBatch returns, so get() does not wait any
    // further.
    return postBatch (client, std::move (events), true).get();
}

TZWebClient::Delivery TZTracker::postBatch (TZWebClient& client, std::vector<AnalyticsEvent> events, bool synchronous)
{
    // An event without a name makes the whole batch be refused: it is never posted.
    events.erase (std::remove_if (events.begin(), events.end(), [] (const AnalyticsEvent& e) { return e.name.isEmpty(); }), events.end());

    if (events.empty())
    {
        std::promise<bool> nothingToSend;
        nothingToSend.set_value (true);
        return nothingToSend.get_future().share();
    }

    return client.post (config, buildBody (client, events), synchronous);
}

juce::var TZTracker::buildBody (const TZWebClient& client, const std::vector<AnalyticsEvent>& events) const
{
    // The extras are the same for the whole body, so they are gathered once and then copied into
    // each event by the builders.
    juce::DynamicObject::Ptr extra (new juce::DynamicObject());
    getExtraEventProperties (*extra);

    juce::DynamicObject::Ptr body (new juce::DynamicObject());

    if (isAmplitudeKind (config.trackerKind))
    {
        for (const auto& event : events)
            buildAmplitudeEvent (client, event, *extra, *body);
    }
    else if (isGa4Kind (config.trackerKind))
    {
        // GA4 gets the device id as its client id, once for the whole body rather than per event.
        body->setProperty (Ga4::clientId, config.deviceId);

        // An empty user id is left out here as well as a void one; the Amplitude builder leaves
        // out only a void one.
        if (! config.userId.isVoid() && config.userId.toString().isNotEmpty())
            body->setProperty (Ga4::userId, config.userId);

        for (const auto& event : events)
            buildGa4Event (event, *extra, *body);
    }

    return juce::var (body.get());
}

void TZTracker::buildAmplitudeEvent (const TZWebClient& client, const AnalyticsEvent& event, juce::DynamicObject& extraProperties, juce::DynamicObject& body) const
{
    // Runs again for each event of a batch and just sets the same key again, since kind and
    // product are fixed for the tracker.
    body.setProperty (Amp::apiKey, getTrackerKey (client.getCredentials(), getKind(), config.productId.toString()));

    juce::DynamicObject::Ptr object (new juce::DynamicObject());

    if (! config.userId.isVoid())
        object->setProperty (Amp::userId, config.userId);

    object->setProperty (Amp::deviceId, config.deviceId);
    object->setProperty (Amp::sessionId, event.sessionId);
    object->setProperty (Amp::eventType, event.name);

    auto properties = event.properties;

    // Void or non-object properties are replaced with an empty object, so the loop below has
    // something to write into.
    if (properties.getDynamicObject() == nullptr)
        properties = juce::var (new juce::DynamicObject());

    // This writes into the event's own properties object, not into a copy, and an extra replaces
    // an event property of the same name. The hub's clone per tracker keeps the change away from
    // other trackers.
    for (const auto& extra : extraProperties.getProperties())
        properties.getDynamicObject()->setProperty (extra.name, extra.value);

    object->setProperty (Amp::eventProperties, properties);
    // Asks Amplitude to take the address from the connection the request arrives on.
    object->setProperty ("ip", "$remote");
    object->setProperty (getPropertyName (PropertyTime, getKind()), event.timestamp);
    object->setProperty (Amp::appVersion, config.appVersion);
    object->setProperty (Amp::platform, config.platform);
    object->setProperty (Amp::osName, config.osName);
    object->setProperty (Amp::osVersion, config.osVersion);
    object->setProperty (Amp::deviceManufacturer, config.deviceManufacturer);
    object->setProperty (Amp::deviceModel, config.deviceModel);
    object->setProperty (Amp::language, config.language);

    // The array holds a reference to the object, not a copy, so the user properties set on it
    // below still reach the body.
    appendToEvents (body, Amp::events, juce::var (object.get()));

    juce::DynamicObject::Ptr userProperties (new juce::DynamicObject());

    for (const auto& [propertyName, value] : getUserProperties())
        userProperties->setProperty (propertyName, value);

    object->setProperty (getPropertyName (PropertyUserProperties, getKind()), juce::var (userProperties.get()));
}

void TZTracker::buildGa4Event (const AnalyticsEvent& event, juce::DynamicObject& extraProperties, juce::DynamicObject& body) const
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty (Ga4::name, event.name);
    // Timestamps are kept in milliseconds and GA4 wants microseconds: 1700000000000 becomes
    // 1700000000000000, well within 64 bits.
    object->setProperty (Ga4::timestampMicros, event.timestamp * 1000);

    juce::DynamicObject::Ptr params (new juce::DynamicObject());

    if (auto* properties = event.properties.getDynamicObject())
    {
        for (const auto& property : properties->getProperties())
        {
            // Only object values are flattened, and their entries are sent as text, so {size: {w:
            // 5}} becomes size_w = "5". Other values, arrays included, keep their name and type.
            if (property.value.getDynamicObject() != nullptr)
            {
                const auto flat = flattenJson (property);

                for (const auto& entry : flat.getDynamicObject()->getProperties())
                    params->setProperty (entry.name, entry.value.toString());
            }
            else
            {
                params->setProperty (property.name, property.value);
            }
        }
    }

    // Set after the event's own properties, so it replaces one of the same name; the extras that
    // follow can replace either.
    params->setProperty (Ga4::engagementTimeMsec, 1000);

    for (const auto& extra : extraProperties.getProperties())
        params->setProperty (extra.name, extra.value);

    object->setProperty (getPropertyName (PropertyEventProperties, getKind()), juce::var (params.get()));
    appendToEvents (body, Ga4::events, juce::var (object.get()));

    juce::DynamicObject::Ptr userProperties (new juce::DynamicObject());

    for (const auto& [propertyName, value] : getUserProperties())
    {
        // An empty name can't serve as a property identifier.
        if (propertyName.isEmpty())
            continue;

        // GA4 expects each user property wrapped in an object, such as "language": {"value":
        // "en"}; Amplitude takes the bare value.
        juce::DynamicObject::Ptr wrapped (new juce::DynamicObject());
        wrapped->setProperty ("value", value);
        userProperties->setProperty (propertyName, juce::var (wrapped.get()));
    }

    // Set on the body, not on the event, so in a batch each event replaces the set before it and
    // the last one stands.
    body.setProperty (getPropertyName (PropertyUserProperties, getKind()), juce::var (userProperties.get()));
}

juce::var TZTracker::flattenJson (const juce::NamedValueSet::NamedValue& pair)
{
    juce::DynamicObject::Ptr result (new juce::DynamicObject());

    // A pair whose value is not an object gives an empty result, so the caller can always read the
    // members.
    if (auto* object = pair.value.getDynamicObject())
        flattenMembers (*result, pair.name.toString(), *object);

    return juce::var (result.get());
}

void TZTracker::getExtraEventProperties (juce::DynamicObject& target) const
{
    for (const auto& [id, value] : config.properties)
    {
        // Amplitude events already carry the app version and platform as fields of their own, so
        // only the product id is added there. GA4 events have no such fields here and get all
        // three as parameters.
        const auto wanted = isAmplitudeKind (config.trackerKind)
                                ? id == PropertyProductId
                                : (id == PropertyProductId || id == PropertyAppVersion || id == PropertyPlatform);

        if (wanted)
            target.setProperty (getPropertyName (static_cast<AnalyticsPropertyId> (id), getKind()), value);
    }
}

TZTracker::Properties TZTracker::getUserProperties() const
{
    auto result = getDisplayProperties();
    result.emplace_back ("product_id", config.productId);
    result.emplace_back ("language", config.language);

    if (isGa4Kind (config.trackerKind))
    {
        result.emplace_back ("region", config.region);
    }
    else if (isAmplitudeKind (config.trackerKind))
    {
        result.emplace_back ("user_id", config.userId);
        result.emplace_back ("email", config.email);
    }

    return result;
}

TZTracker::Properties TZTracker::getDisplayProperties()
{
    // The desktop's display list may be read only with the message manager locked. On the message
    // thread the lock is granted without waiting.
    const juce::MessageManagerLock lock;
    Properties result;
    int n = 0;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        ++n;
        // The main display is named "primary" but still uses up a number: with the main one first,
        // the second gets "display_2_"; with the main one second, the first gets "display_1_".
        const auto prefix = (display.isMain ? juce::String ("display_primary") : "display_" + juce::String (n)) + "_";
        // The area is rounded before it is scaled: 1536 by 864 at scale 1.25 is reported as "1920
        // x 1080".
        const auto width = juce::roundToInt (display.totalArea.getWidth()) * display.scale;
        const auto height = juce::roundToInt (display.totalArea.getHeight()) * display.scale;

        result.emplace_back (prefix + "dpi", display.dpi);
        result.emplace_back (prefix + "scale", display.scale);
        result.emplace_back (prefix + "resolution", formatGeneral (width) + " x " + formatGeneral (height));
    }

    // Added even when no display is found, in which case this count of 0 is the only entry.
    result.emplace_back ("display_count", n);
    return result;
}
