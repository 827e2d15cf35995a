#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <unistd.h>

namespace testenv
{
// The ways a command line can name a file that it names already: each makes, in folder,
// what it needs (a link) and returns the spelling of the file at path below folder; empty
// when it could not be made.
struct PathSpelling
{
    const char* what;
    std::function<juce::String (const juce::File& folder, const juce::String& path)> make;
};

inline const PathSpelling pathSpellings[] = {
    { "the same name", [] (const juce::File&, const juce::String& path) { return path; } },
    { "another relative spelling", [] (const juce::File&, const juce::String& path) { return "./" + path; } },
    { "an absolute spelling", [] (const juce::File& folder, const juce::String& path)
      { return folder.getFullPathName() + "/" + path; } },
    { "a symbolic link", [] (const juce::File& folder, const juce::String& path)
      {
          return folder.getChildFile (path).createSymbolicLink (folder.getChildFile ("link"), true) ? juce::String ("link")
                                                                                                     : juce::String();
      } },
    { "a hard link", [] (const juce::File& folder, const juce::String& path)
      {
          return ::link (folder.getChildFile (path).getFullPathName().toRawUTF8(),
                         folder.getChildFile ("hard").getFullPathName().toRawUTF8()) == 0 ? juce::String ("hard") : juce::String();
      } },
};
}
