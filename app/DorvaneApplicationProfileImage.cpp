#include "DorvaneApplication.h"

#include "KPXSettings.h"
#include "views/MainComponent.h"

#include <platform/FileAttributes.h>
#include <zq/utils/ScopedTemporaryFile.h>
#include <zq/view/presentation/ImageCache.h>

#include <mutex>
#include <thread>

// The signed-in user's profile picture, cached as a PNG file in the user's cache folder.

namespace
{
constexpr auto profileImageName = "ProfileImage.png";
constexpr int placeholderSize = 200;
constexpr int largestStoredSide = 256;
constexpr int pngBufferSize = 32768;

// Five bars in the brand colour: two in the left column, three in the right.
constexpr char placeholderSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 22 22" fill="none">)"
    R"(<rect x="0.666656" y="11.7333" width="8.9333" height="2.8" fill="#FF8626"/>)"
    R"(<rect x="0.666656" y="18.6667" width="8.9333" height="2.8" fill="#FF8626"/>)"
    R"(<rect x="12.8" y="4.8" width="8.9333" height="2.8" fill="#FF8626"/>)"
    R"(<rect x="12.8" y="11.7333" width="8.9333" height="2.8" fill="#FF8626"/>)"
    R"(<rect x="12.8" y="18.6667" width="8.9333" height="2.8" fill="#FF8626"/>)"
    R"(</svg>)";

/** One write of the picture at a time, whichever worker or the message thread does it. */
std::mutex& pictureWriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

/**
    Writes the image as PNG beside the file and renames it over the file, so the file is either
    the old picture or the whole new one. False when nothing was replaced.
*/
bool writePngReplacing (const juce::File& file, const juce::Image& image)
{
    if (! image.isValid())
        return false;

    const std::scoped_lock lock (pictureWriteMutex());

    const auto partialFile = file.getSiblingFile (file.getFileName() + ".tmp");

    // A leftover of an interrupted write goes; anything else there (a folder) stops the write.
    if (partialFile.exists() && ! partialFile.deleteFile())
        return false;

    // Deleted on the way out unless it replaced the file.
    zq::Utils::ScopedTemporaryFile partial (partialFile);
    auto written = false;

    {
        juce::FileOutputStream stream (partialFile, pngBufferSize);

        if (stream.openedOk())
        {
            juce::PNGImageFormat png;
            written = png.writeImageToStream (image, stream);
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }

    // One rename over the old picture: the framework's move would delete it first.
    return written && partial.commitTo (file);
}

/** A picture larger than 256 pixels on a side, fitted and centred into 256 by 256. */
juce::Image fitForStorage (const juce::Image& picture)
{
    if (picture.getWidth() <= largestStoredSide && picture.getHeight() <= largestStoredSide)
        return picture;

    juce::Image fitted (juce::Image::ARGB, largestStoredSide, largestStoredSide, true, juce::SoftwareImageType());
    juce::Graphics g (fitted);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageWithin (picture, 0, 0, largestStoredSide, largestStoredSide, juce::RectanglePlacement::centred, false);
    return fitted;
}
} // namespace

//==============================================================================
juce::File DorvaneApplication::getProfileImageFile() const
{
    if (settings == nullptr)
        return {};

    const auto folder = settings->getUserImagesFolder();

    if (folder.empty())
        return {};

    return juce::File (juce::String::fromUTF8 (folder.c_str())).getChildFile (profileImageName);
}

juce::Image DorvaneApplication::createProfilePlaceholderImage()
{
    // The image cache belongs to the message thread.
    const juce::MessageManagerLock lock;

    juce::Image image (juce::Image::ARGB, placeholderSize, placeholderSize, true, juce::NativeImageType());

    auto* cache = zq::View::Presentation::ImageCache::getInstance();

    if (cache == nullptr)
        return image;

    if (auto drawable = cache->getColouredDrawable (placeholderSvg, sizeof (placeholderSvg) - 1))
    {
        const auto inset = (float) placeholderSize * 0.2f;
        const juce::Rectangle<float> area (inset, inset, (float) placeholderSize - 2.0f * inset, (float) placeholderSize - 2.0f * inset);

        juce::Graphics g (image);
        drawable->drawWithin (g, area, juce::RectanglePlacement::fillDestination, 1.0f);
    }

    return image;
}

juce::Image DorvaneApplication::loadCachedProfileImage() const
{
    if (settings == nullptr)
        return {};

    const auto file = getProfileImageFile();

    if (file == juce::File() || ! platform::fileExists (file) || file.isDirectory())
        return createProfilePlaceholderImage();

    return juce::ImageFileFormat::loadFrom (file);
}

void DorvaneApplication::updateUserProfileImage()
{
    const std::weak_ptr<DorvaneApplication*> token = lifetimeToken;

    juce::MessageManager::callAsync ([token] {
        auto app = token.lock();

        if (app == nullptr)
            return;

        const auto image = (*app)->loadCachedProfileImage();

        if (! image.isValid())
            return;

        if (auto* mainComponent = (*app)->getMainComponent())
            mainComponent->setProfileImage (image);
    });
}

void DorvaneApplication::tryCacheProfileImageForUser (std::string userName)
{
    // 1. Nothing to cache into without settings.
    if (settings == nullptr)
        return;

    // 2. The picture file (its folders made).
    const auto file = getProfileImageFile();

    // 3. Not cached until the user's own picture is written.
    settings->setProfileImageCached (userName, false);

    if (file == juce::File())
        return;

    // 4. The placeholder, unless a picture is there already (an earlier one stays until the
    // new one is written).
    if (! platform::fileExists (file))
        (void) writePngReplacing (file, createProfilePlaceholderImage());

    // 5. The user's picture, fetched on a worker; what it found comes back as a posted call,
    // which does nothing once the application is gone. The worker leaves the shared web-API
    // client's state alone: other requests may be running on it.
    const std::weak_ptr<DorvaneApplication*> token = lifetimeToken;

    std::thread ([token, file, userName] {
        auto* client = zq::VQAPI::ApiClient::GetInstance();

        if (client == nullptr || ! client->HasCredentials())
            return;

        const auto userId = client->GetUserId (true);
        const auto picture = client->RequestProfilePicture (userId);

        if (! picture.isValid())
            return;

        if (! writePngReplacing (file, fitForStorage (picture)))
            return;

        juce::MessageManager::callAsync ([token, userName] {
            auto app = token.lock();

            if (app == nullptr)
                return;

            if ((*app)->settings != nullptr)
                (*app)->settings->setProfileImageCached (userName, true);

            (*app)->updateUserProfileImage();
        });
    }).detach();
}
