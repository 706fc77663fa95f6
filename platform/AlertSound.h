#pragma once

/*
    Alert sound: the short system sound that draws the user's attention.

    On Linux it is the X11 bell of the display named by DISPLAY; without a display nothing happens.
*/

namespace platform
{
/** Rings the system's alert sound, if there is a display to ring it on. */
void playAlertSound();
} // namespace platform
