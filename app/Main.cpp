/*
 * Registers the application factory first, because JUCE's main uses it to build the application.
 */
#include "DorvaneApplication.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &DorvaneApplication::createApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
