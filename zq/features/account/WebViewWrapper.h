#pragma once

#include <zq/features/account/OauthWebView.h>

#include <memory>

namespace zq::Features::Account
{
/**
    The component that holds an embedded sign-in view: a dark frame that the view fills
    completely. The view is deleted with the wrapper. Message thread only.
*/
class WebViewWrapper : public juce::Component
{
public:
    /** The colour around the view while it has no size yet. */
    static constexpr juce::uint32 backgroundColour = 0xff121212;

    /** Holds a new view with this request id and public web site (see OauthWebView). */
    WebViewWrapper (int requestId, const juce::String& webSiteAddress);

    ~WebViewWrapper() override;

    /** The view it holds. */
    [[nodiscard]] OauthWebView& getWebView() const noexcept { return *webView; }

    /** Opaque dark grey. */
    void paint (juce::Graphics& g) override;

    /** The view takes the whole area. */
    void resized() override;

private:
    std::unique_ptr<OauthWebView> webView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebViewWrapper)
};
} // namespace zq::Features::Account
