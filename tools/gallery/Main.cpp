#include "GalleryApplication.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new GalleryApplication(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
