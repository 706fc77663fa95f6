#pragma once

/*
    Known folders: where the program keeps its settings, where product installers record what
    they installed, and where downloads go.

    On Linux these follow the XDG base-directory and user-directory conventions:
    - user application data: $XDG_CONFIG_HOME when it holds an absolute path, else ~/.config;
    - common application data: the machine-wide data of locally installed software, which is
      where the product installers write their installed-version files (under
      "Brindlex/Versions"); the program only reads there. It is the first absolute entry of
      $XDG_DATA_DIRS, else /usr/local/share;
    - downloads: the XDG_DOWNLOAD_DIR entry of user-dirs.dirs in the user's configuration folder
      (as xdg-user-dirs writes it), else ~/Downloads.
    None of these functions creates a folder.
*/

#include <juce_core/juce_core.h>

namespace platform
{
/** The per-user folder for application settings ($XDG_CONFIG_HOME or ~/.config). */
juce::File getUserApplicationDataFolder();

/** The machine-wide folder of locally installed software's data (read-only for the program). */
juce::File getCommonApplicationDataFolder();

/** The user's downloads folder (XDG_DOWNLOAD_DIR, else ~/Downloads); it may not exist. */
juce::File getDownloadsFolder();
} // namespace platform
