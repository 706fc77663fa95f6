/*
 * Declares a controller that takes the base class's constructor arguments and overrides the start
 * and end of a session.
 */
#pragma once

#include "AnalyticsController.h"

/** Dorvane's analytics controller. */
class KPXAnalyticsController : public AnalyticsController
{
public:
    KPXAnalyticsController (const AnalyticsConfig& config, const juce::String& productFolder, const juce::String& makerFolder, AnalyticsEnvironment environment);

    void startSession() override;
    void endSession() override;
};
