/*
 * Creates and places the areas of the main window and passes on to them what the application
 * reports. The status methods post their work through safeThis and take effect in a later turn of
 * the message loop, while model updates and download reports reach the views within the call. A
 * download report goes to the build's row first, and the fraction that results decides whether the
 * progress panel shows. The areas are null until initialiseComponent has run, so the methods test
 * them before use.
 */
#include "MainComponent.h"

#include "BuildsViewContainer.h"
#include "ProgressView.h"
#include "SidebarView.h"
#include "TitleView.h"

#include <zq/view/utils/WindowUtilities.h>

#include <algorithm>

namespace
{
constexpr juce::uint32 backgroundArgb = 0xff242424;
constexpr juce::uint32 separatorArgb = 0xff3b3b3b;
constexpr int sidebarWidth = 160;
constexpr int titleTop = 8;
constexpr int titleHeight = 56;
constexpr int progressHeight = 114;

// These match the plain int phase of updateDownloadProgress, where a value other than 0 or 1 is
// handled as finished.
enum DownloadPhase
{
    started = 0,
    progress = 1,
    finished = 2
};
} // namespace

MainComponent::MainComponent()
{
    // As a child it draws its tips inside this component instead of in a desktop window of their
    // own.
    addChildComponent (tooltipWindow);
}

MainComponent::~MainComponent()
{
    // The application must drop its pointer before the views go, which happens after this body
    // ends.
    if (auto* app = DorvaneApplication::getInstance())
        app->removeAppListener (this);
}

juce::String MainComponent::initialiseComponent()
{
    titleView = std::make_unique<TitleView>();
    buildsView = std::make_unique<BuildsViewContainer>();
    sidebar = std::make_unique<SidebarView>();
    progressView = std::make_unique<ProgressView>();

    addAndMakeVisible (*titleView);
    addAndMakeVisible (*sidebar);
    addAndMakeVisible (*buildsView);
    addChildComponent (*progressView);

    // Last, so that it lies over everything.
    addChildComponent (overlay);

    // The first size runs resized at once. It tests only titleView before using the other areas,
    // so all four have to exist by now.
    setSize (780, 650);

    // The listener list adds nothing that is already in it.
    if (auto* app = DorvaneApplication::getInstance())
        app->addAppListener (this);

    return {};
}

//==============================================================================
void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    // The window notes the start of the drag here, and the moves passed on by mouseDrag are
    // measured from it.
    if (auto* window = zq::View::Utils::findMainDocumentWindow())
        window->handleMouseDown (e);
}

void MainComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* window = zq::View::Utils::findMainDocumentWindow())
        window->handleMouseDrag (e);
}

void MainComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* window = zq::View::Utils::findMainDocumentWindow())
        window->handleMouseUp (e);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundArgb));
    g.setColour (juce::Colour (separatorArgb));

    // The separators lie inside the areas, which paint no background there.
    if (titleView != nullptr)
    {
        const auto title = titleView->getBounds();
        g.fillRect (title.getX(), title.getBottom() - 1, title.getWidth(), 1);
    }

    if (sidebar != nullptr)
    {
        const auto side = sidebar->getBounds();
        g.fillRect (side.getRight() - 1, side.getY(), 1, side.getHeight());
    }

    // A hidden panel keeps its last bounds, so without the visibility test its line would stay on
    // screen.
    if (progressView != nullptr && progressView->isVisible())
    {
        const auto panel = progressView->getBounds();
        g.fillRect (panel.getX(), panel.getY(), panel.getWidth(), 1);
    }
}

void MainComponent::resized()
{
    if (titleView == nullptr)
        return;

    const auto w = getWidth();
    const auto h = getHeight();

    // At 780 x 650 the title takes rows 8 to 63 and leaves 586. A visible panel takes the bottom
    // 114, from row 536, so the sidebar (160 wide) and the builds (620 wide) get 472.
    const auto titleRows = std::min (h - titleTop, titleHeight);
    titleView->setBounds (0, titleTop, w, titleRows);

    const auto top = titleTop + titleRows;
    auto rest = h - top;

    // The panel is served before the sidebar and builds, which shrink to nothing first in a low
    // window.
    if (progressView->isVisible())
    {
        const auto p = std::min (rest, progressHeight);
        progressView->setBounds (0, h - p, w, p);
        rest -= p;
    }

    const auto side = std::min (w, sidebarWidth);
    sidebar->setBounds (0, top, side, rest);
    buildsView->setBounds (side, top, w - side, rest);
    overlay.setBounds (0, 0, w, h);
}

//==============================================================================
void MainComponent::onModelUpdated (const ClientId& product, const std::vector<BuildInfo>& builds)
{
    if (sidebar != nullptr)
        sidebar->selectClientTab (product);

    if (buildsView != nullptr)
        buildsView->showBuilds (product, builds);
}

void MainComponent::onPeriodicRefresh()
{
    if (buildsView != nullptr)
        buildsView->refreshItems();
}

//==============================================================================
void MainComponent::setLoginStatus (bool signedIn, bool sessionExpired, bool prompt)
{
    juce::MessageManager::callAsync ([target = safeThis, signedIn, sessionExpired, prompt] {
        auto* self = target.getComponent();

        if (self == nullptr)
            return;

        // Posted once more: the overlay hides one turn of the message loop later.
        self->showActivitySpinner (false, {});

        if (self->sidebar != nullptr)
            self->sidebar->updateLoginStatus();

        // An expired session prompts even when signedIn is true; without prompt no dialog appears
        // in either case.
        if (prompt && (sessionExpired || ! signedIn))
            self->showSignInDialog (sessionExpired);
    });
}

void MainComponent::setInternetStatus (bool online)
{
    juce::MessageManager::callAsync ([target = safeThis, online] {
        auto* self = target.getComponent();

        if (self == nullptr)
            return;

        // The freed space stays as it is until the next layout.
        if (self->progressView != nullptr && self->progressView->isVisible())
            self->progressView->setVisible (false);

        // The overlay is shared with showActivitySpinner, so the call that runs last decides its
        // text and whether it shows.
        self->overlay.setText (online ? juce::String() : juce::String ("Looking for Internet..."));

        if (online)
            self->overlay.hide();
        else
            self->overlay.show();
    });
}

void MainComponent::showActivitySpinner (bool show, const juce::String& text)
{
    // The text is copied because the caller's string may be gone when the posted work runs.
    juce::MessageManager::callAsync ([target = safeThis, show, copiedText = juce::String (text)] {
        auto* self = target.getComponent();

        if (self == nullptr)
            return;

        const auto shown = copiedText.isNotEmpty() ? copiedText : juce::String ("Getting updates...");
        self->overlay.setText (show ? shown : juce::String());

        // An overlay that is already up only changes its text.
        if (! show)
            self->overlay.hide();
        else if (! self->overlay.isVisible())
            self->overlay.show();
    });
}

//==============================================================================
void MainComponent::showSignInDialog (bool)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle ("Sign-In Required")
                             .withMessage ("Please sign in to your Vantrel account to get product updates and downloads.")
                             .withButton ("Sign In")
                             .withAssociatedComponent (this);

    // The call returns at once. The callback captures nothing of this component, so an answer
    // still works after the component is gone.
    juce::AlertWindow::showAsync (options, [] (int result) {
        juce::MessageManager::callAsync ([result] {
            // The one button answers 0.
            if (result != 0)
                return;

            if (auto* app = DorvaneApplication::getInstance())
                app->OnSignInRequired (-1);
        });
    });
}

void MainComponent::updateDownloadProgress (const BuildInfo& build, int phase, float fraction, bool failed)
{
    // A failed progress report ends the download.
    if (phase == progress && failed)
        phase = finished;

    // Held while it is used: a list rebuild cannot free it meanwhile.
    if (const auto item = buildsView != nullptr ? buildsView->findVersionItem (build.uuid) : nullptr)
    {
        switch (phase)
        {
            case started:
                // Clears what an earlier download left in the row before the new one is announced.
                item->setDownloadFraction (0.0f);
                fraction = 0.0f;
                item->onDownloadStarted (build.uuid);
                break;

            case progress:
                item->onDownloadProgress (build.uuid, fraction);
                // Read back after the report, so that the panel shows the same value as the row.
                fraction = item->getDownloadFraction();
                break;

            default:
                // The row takes the end of its download whatever the connection: an installer
                // that arrived is installed, a failed one removed, even while offline.
                fraction = 0.0f;
                item->onDownloadCompleted (build.uuid, failed);
                break;
        }
    }

    if (progressView != nullptr)
    {
        // A start sets the fraction to 0 and keeps the panel hidden; a row that answers 0.4 brings
        // it up; the end sets 0 again and hides it.
        if (! failed && fraction > 0.0f)
        {
            progressView->setVisible (true);
            progressView->setProgress (build, fraction);
        }
        else
        {
            progressView->setVisible (false);
        }
    }

    // Changing the panel's visibility does not lay out its parent, so its space is taken or given
    // back here.
    resized();
}

void MainComponent::setProfileImage (const juce::Image& image)
{
    // A picture that comes before the sidebar exists is dropped, not kept for later.
    if (sidebar != nullptr)
        sidebar->setProfileImage (image);
}

void MainComponent::setClientTabs (const std::vector<int>& productIds)
{
    // The same holds for the tabs: ids handed over before initialiseComponent have no effect.
    if (sidebar != nullptr)
        sidebar->setClientTabs (productIds);
}
