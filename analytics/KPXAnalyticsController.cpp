/*
 * Passes construction and both session calls straight on to AnalyticsController, adding no
 * behaviour or state of its own. The environment is taken by value and moved into the base class.
 */
#include "KPXAnalyticsController.h"

KPXAnalyticsController::KPXAnalyticsController (const AnalyticsConfig& configToUse,
                                                const juce::String& productFolder,
                                                const juce::String& makerFolder,
                                                AnalyticsEnvironment environmentToUse) :
    AnalyticsController (configToUse, productFolder, makerFolder, std::move (environmentToUse))
{
}

void KPXAnalyticsController::startSession()
{
    AnalyticsController::startSession();
}

void KPXAnalyticsController::endSession()
{
    AnalyticsController::endSession();
}
