/*
 * Creates and owns the embedded sign-in view and keeps it at the wrapper's own size.
 */
#include "WebViewWrapper.h"

namespace zq::Features::Account
{
WebViewWrapper::WebViewWrapper (int requestId, const juce::String& webSiteAddress) :
    webView (std::make_unique<OauthWebView> (requestId, webSiteAddress))
{
    // An opaque component must paint its whole area; paint does, with a full-alpha colour.
    setOpaque (true);
    addAndMakeVisible (*webView);
}

WebViewWrapper::~WebViewWrapper() = default;

void WebViewWrapper::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void WebViewWrapper::resized()
{
    webView->setBounds (getLocalBounds());
}
} // namespace zq::Features::Account
