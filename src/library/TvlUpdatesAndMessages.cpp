#include "library/TvlUpdatesAndMessages.h"

TvlUpdatesAndMessages::TvlUpdatesAndMessages()
    : juce::Thread ("TvlUpdatesAndMessages")
{
}

TvlUpdatesAndMessages::~TvlUpdatesAndMessages()
{
    stopThread (2000);
}

void TvlUpdatesAndMessages::addTag (const juce::String& tag)
{
    tags.add (tag);
    if (tag == "devMode")
        devMode = true;
}

void TvlUpdatesAndMessages::run()
{
    // The message fetch itself belongs to the news subsystem; a disabled service fetches nothing.
    ++passCounter;
}
