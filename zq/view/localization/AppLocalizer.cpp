/*
 * Keeps the English texts in fixed tables in which a text's position is its key. The getters pass
 * their table to lookUp, which checks the key and translates the text. GetLocalizer and
 * GetLocalizedString both use the one shared appLocalizer.
 */
#include "AppLocalizer.h"

#include <array>
#include <string_view>

namespace zq::View::Localization
{
namespace
{
// The order must match the CommonText constants: "Help" is at position 4, as is CommonText::help.
// A text inserted in the middle would shift the keys of those after it.
constexpr std::array<std::string_view, 13> commonTexts {
    "OK", "Cancel", "Yes", "No", "Help", "Expand", "Collapse", "Expand or Collapse",
    "Track", "Bus", "Mute", "Solo", "Search"
};

constexpr std::array<std::string_view, 20> publishProjectTexts {
    "Publish to Vantrel",
    "e.g. Added guitar and bass tracks",
    "Project name",
    "Upload Settings",
    "Audio Tracks",
    "MIDI Tracks",
    "Empty Tracks",
    "",
    "Buses",
    "Project Mixdown",
    "Will upload as new project.",
    "Upload As New Project",
    "Make Public",
    "Upload",
    "Please enter a valid project name",
    "Untitled Project",
    "Uploaded Vantrel projects cannot be empty. \nPlease select some audio/MIDI data and try again.",
    "Parent project doesn't exist or you are unauthorized to upload a revision.\nPlease upload as a new project instead.",
    "Unable to upload revision '",
    "Publish to Vantrel cancelled."
};

// "Public" stands under both key 3 and key 10; dropping either would move the later keys. With
// fewer texts than the stated size, the rest would be empty entries, which lookUp answers with an
// empty string.
constexpr std::array<std::string_view, 50> browseProjectsTexts {
    "Browse Vantrel Projects", "Projects", "Refresh", "Public", "Project", "Modified", "Created",
    "Likes", "Plays", "Forks", "Public", "Other", "Others", "Project Settings", "Name",
    "Project URL", "Project name", "Description", "e.g. \"Added guitar, need vocals\"", "GENRE",
    "Explicit", "Forkable",
    "All public revisions in this project can be forked. Making them private will not affect existing forks by other users",
    "Revision History", "Select Revision", "Date", "Show Revision Tree", "Update",
    "Download Settings", "Track Regions", "Track Mixdown", "Project Mixdown", "Empty Tracks",
    "Import", "Load", "Refreshing Library...", "Downloading revision...", "Retrying download",
    "View Project Online", "[Latest]", "[Not Latest]", "Web Transfer pending. Please try later",
    "Unable to download revision '",
    "Track mixdown files were requested from Vantrel. Please retry downloading the project later.\n\nOpen with missing track mixdowns anyway?",
    "Unable to download some project assets. Open project anyway?",
    "Unable to connect. Check internet connection.",
    "Unable to access user song library, check login credentials.",
    "Only the revision creator can modify this field.", "Revision", "Revision Settings"
};

template <size_t N>
juce::String lookUp (const std::array<std::string_view, N>& table, unsigned key)
{
    // The key is unsigned, so one comparison covers the range: key 13 is already outside the 13
    // common texts.
    if (key >= table.size() || table[key].empty())
        return {};

    const auto text = table[key];
    // The English text is itself the key into the framework's translations, so rewording an entry
    // detaches it from its translation. Without a match the English text comes back. The length is
    // passed in bytes, as a string_view need not end in a zero.
    return juce::translate (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
}

// Initialised at compile time, so it is ready even for static objects elsewhere that ask for a
// text during their own construction.
constinit AppLocalizer appLocalizer;
} // namespace

juce::String AppLocalizer::getPublishProjectText (unsigned key) const { return lookUp (publishProjectTexts, key); }
juce::String AppLocalizer::getBrowseProjectsText (unsigned key) const { return lookUp (browseProjectsTexts, key); }
juce::String AppLocalizer::getCommonText (unsigned key) const { return lookUp (commonTexts, key); }

Localizer& GetLocalizer()
{
    return appLocalizer;
}

juce::String GetLocalizedString (unsigned key)
{
    return appLocalizer.getCommonText (key);
}
} // namespace zq::View::Localization
