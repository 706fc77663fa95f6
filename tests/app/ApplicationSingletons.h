#pragma once

#include <app/KPXSettings.h>
#include <zq/features/account/ClientConfiguration.h>

namespace dorvane::test
{
/**
    Deletes what an application object leaves for the framework to delete at process exit: the
    client configuration, which refers to the settings object, and then the settings object. A
    test that starts several application objects in one process calls this after each.
*/
inline void deleteApplicationSingletons()
{
    delete zq::Features::Account::ClientConfiguration::instance;
    delete KPXSettings::getInstance();
}
} // namespace dorvane::test
