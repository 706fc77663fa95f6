#include "DorvaneApplication.h"

// The profile-picture cache: placeholders until it is built; nothing is cached or shown.

void DorvaneApplication::tryCacheProfileImageForUser (std::string) {}
void DorvaneApplication::updateUserProfileImage() {}
