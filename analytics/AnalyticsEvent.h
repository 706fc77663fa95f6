#pragma once

#include <juce_core/juce_core.h>

/**
    One analytics event as the controller, the hub and the trackers store and pass it. Copying
    an event shares its properties object; the hub deep-clones it for every tracker.
*/
struct AnalyticsEvent
{
    /** The wire name (see getEventName); an event with an empty name is never posted. */
    juce::String name;

    /** A juce::DynamicObject of event properties, or void. */
    juce::var properties;

    /** Milliseconds since 1970. */
    juce::int64 timestamp = 0;

    /** The session start of the run the event belongs to; 0 until assigned. */
    juce::int64 sessionId = 0;
};
