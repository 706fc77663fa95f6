#include "VersionItem.h"

VersionItem::VersionItem (const BuildInfo& buildToShow) :
    build (buildToShow)
{
}

VersionItem::~VersionItem() = default;

void VersionItem::onDownloadStarted (const juce::Uuid&)
{
}

void VersionItem::onDownloadProgress (const juce::Uuid&, float fraction)
{
    downloadFraction = fraction;
}

void VersionItem::onDownloadCompleted (const juce::Uuid&, bool)
{
    downloadFraction = 0.0f;
}
