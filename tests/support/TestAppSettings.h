#pragma once

#include <zq/settings/AppSettings.h>

namespace dorvane::test
{
/**
    Dorvane's settings as the library tests make them: the program's product and version, the
    settings file in the test's private config folder, its properties read at once.
*/
class TestAppSettings : public zq::Settings::AppSettings
{
public:
    TestAppSettings() :
        AppSettings ("KPX100", "Dorvane", "1.2.0.024", {})
    {
        initialiseProperties();
    }
};
} // namespace dorvane::test
