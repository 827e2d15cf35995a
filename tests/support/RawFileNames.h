#pragma once

// Files whose names are bytes that need not be UTF-8, as another program may leave them.
#include <juce_core/juce_core.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testenv
{
inline std::string rawPath (const juce::File& folder, const std::string& nameBytes)
{
    return folder.getFullPathName().toStdString() + "/" + nameBytes;
}

// Makes files and folders of such names and removes them again when it goes, before the
// framework's own clean-up walks over their folders.
struct RawNamedFiles
{
    ~RawNamedFiles()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            ::remove (it->c_str());
    }

    bool file (const juce::File& folder, const std::string& nameBytes, const std::string& content = "<page/>")
    {
        const auto path = rawPath (folder, nameBytes);
        const int fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);

        if (fd < 0)
            return false;

        made.push_back (path);
        const bool written = ::write (fd, content.data(), content.size()) == (ssize_t) content.size();
        return ::close (fd) == 0 && written;
    }

    bool folder (const juce::File& parent, const std::string& nameBytes)
    {
        const auto path = rawPath (parent, nameBytes);

        if (::mkdir (path.c_str(), 0755) != 0)
            return false;

        made.push_back (path);
        return true;
    }

    std::vector<std::string> made;
};

// The first bytes of a name for a test message, those outside ASCII as "\xNN".
inline std::string printableBytes (const std::string& bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < 60; ++i)
    {
        const auto b = (unsigned char) bytes[i];
        text += b < 0x80 ? std::string (1, (char) b) : "\\x" + juce::String::toHexString ((int) b).toStdString();
    }
    return "\"" + text + "\"";
}

// A juce::String holding exactly these bytes, as the framework makes one from a file
// name or a zip entry (it copies UTF-8 without checking it).
inline juce::String stringOfBytes (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

inline bool isValidUtf8Text (const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    return juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw));
}
}
