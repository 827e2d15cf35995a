#pragma once

// The outputs a user may name on a program's command line, each with what the shell
// would do there, for the tests of the programs that write them (the host, the tool).
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "support/FolderContents.h"
#include "support/UserNotRoot.h"

#include <climits>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testenv
{
struct UserOutputCase
{
    const char* name;
    // Makes what the case needs in folder; returns the path as the user types it in folder.
    std::function<juce::String (const juce::File& folder)> make;
    const char* shellAfter;                 // redirections after the command
    const char* refusal;                    // null: written
    std::vector<const char*> changed;       // the items that may differ afterwards ("<typed>": the typed path)
    mode_t modeAfter = 0;                   // of the first changed item, when not 0
    // Run after folder was given to the user: what stays another's. A case with it is
    // left out when the tests do not run as root.
    std::function<void (const juce::File& folder)> asRoot = {};
    int umask = -1;                         // the user's umask, when not -1
};

// Gives given (folder or one holding it) to userNotRoot(), then makes what the case keeps
// as another's in folder. False when the case needs root and the tests do not run as root.
inline bool prepareForUser (const UserOutputCase& c, const juce::File& given, const juce::File& folder)
{
    if (c.asRoot && ::geteuid() != 0)
        return false;

    giveToUserNotRoot (given);

    if (c.asRoot)
        c.asRoot (folder);

    return true;
}

// Gives the items below folder to root, in the group gid, with their modes.
inline void giveToRoot (const juce::File& folder, std::vector<std::pair<const char*, mode_t>> items, gid_t gid = 0)
{
    for (const auto& [name, mode] : items)
    {
        const auto path = folder.getChildFile (name).getFullPathName();
        EXPECT_EQ (::chown (path.toRawUTF8(), 0, gid), 0) << name;
        EXPECT_EQ (::chmod (path.toRawUTF8(), mode), 0) << name;
    }
}

inline const char* earlierLog() { return "earlier lines\n"; }

inline juce::File makeFile (const juce::File& folder, const char* name, const char* text, mode_t mode = 0644)
{
    const auto file = folder.getChildFile (name);
    file.replaceWithText (text, false, false, "\n");
    ::chmod (file.getFullPathName().toRawUTF8(), mode);
    return file;
}

// A folder below folder, made, whose absolute path with "/" and a name of one character
// is as long as the system allows.
inline juce::File deepestFolder (const juce::File& folder)
{
    auto path = folder.getFullPathName().toStdString();
    const size_t wanted = PATH_MAX - 1 - 2;

    while (wanted - path.size() > 201)
    {
        path += "/" + std::string (wanted - path.size() - 201 >= 2 ? 200 : 99, 'd');
        ::mkdir (path.c_str(), 0755);
    }

    path += "/" + std::string (wanted - path.size() - 1, 'd');
    ::mkdir (path.c_str(), 0755);
    return juce::File (juce::String (path));
}

inline std::vector<UserOutputCase> userOutputCases()
{
    auto log = [] (const juce::File& f) { makeFile (f, "log.txt", earlierLog()); };

    return {
        { "stdout appended to a log", [log] (const juce::File& f) { log (f); return juce::String ("/dev/stdout"); },
          ">> log.txt", nullptr, { "log.txt" } },
        { "a link to stdout", [log] (const juce::File& f)
          {
              log (f);
              ::symlink ("/dev/stdout", f.getChildFile ("out.mid").getFullPathName().toRawUTF8());
              return juce::String ("out.mid");
          }, ">> log.txt", nullptr, { "log.txt" } },
        { "descriptor 3 appended to a log", [log] (const juce::File& f) { log (f); return juce::String ("/dev/fd/3"); },
          "3>> log.txt", nullptr, { "log.txt" } },
        { "a private file", [] (const juce::File& f) { makeFile (f, "private.mid", "older", 0600); return juce::String ("private.mid"); },
          "", nullptr, { "private.mid" }, 0600 },
        { "a file the user may not write", [] (const juce::File& f) { makeFile (f, "locked.mid", "older", 0444); return juce::String ("locked.mid"); },
          "", "Permission denied", {} },
        { "a file with two names", [] (const juce::File& f)
          {
              makeFile (f, "one.mid", "older");
              ::link (f.getChildFile ("one.mid").getFullPathName().toRawUTF8(), f.getChildFile ("two.mid").getFullPathName().toRawUTF8());
              return juce::String ("one.mid");
          }, "", nullptr, { "one.mid", "two.mid" } },
        { "a trailing slash", [] (const juce::File& f) { makeFile (f, "reg.mid", "older"); return juce::String ("reg.mid/"); },
          "", "names a folder", {} },
        { ".. after a link", [] (const juce::File& f)
          {
              f.getChildFile ("sub/deeper").createDirectory();
              ::symlink ("sub/deeper", f.getChildFile ("link").getFullPathName().toRawUTF8());
              return juce::String ("link/../x.mid");
          }, "", nullptr, { "sub/x.mid" } },
        { ".. after a file", [] (const juce::File& f) { makeFile (f, "notdir.txt", "older"); return juce::String ("notdir.txt/../w.mid"); },
          "", "Not a directory", {} },
        { "a path as long as the system allows", [] (const juce::File& f) { return deepestFolder (f).getFullPathName() + "/a"; },
          "", nullptr, { "<typed>" } },
        { "a writable file in a folder of root's", [] (const juce::File& f)
          {
              f.getChildFile ("shut").createDirectory();
              makeFile (f, "shut/open.mid", "older", 0666);
              return juce::String ("shut/open.mid");
          }, "", nullptr, { "shut/open.mid" }, 0666,
          [] (const juce::File& f) { giveToRoot (f, { { "shut/open.mid", 0666 }, { "shut", 0755 } }); } },
        { "another user's file in a sticky folder", [] (const juce::File& f)
          {
              f.getChildFile ("shared").createDirectory();
              makeFile (f, "shared/theirs.mid", "older", 0666);
              return juce::String ("shared/theirs.mid");
          }, "", nullptr, { "shared/theirs.mid" }, 0666,
          [] (const juce::File& f) { giveToRoot (f, { { "shared/theirs.mid", 0666 }, { "shared", 01777 } }); } },
        { "a file of root's in the user's group", [] (const juce::File& f) { makeFile (f, "group.mid", "older", 0664); return juce::String ("group.mid"); },
          "", nullptr, { "group.mid" }, 0664,
          [] (const juce::File& f) { giveToRoot (f, { { "group.mid", 0664 } }, (gid_t) userNotRoot()); } },
        { "a new file under umask 002", [] (const juce::File&) { return juce::String ("fresh.mid"); },
          "", nullptr, { "fresh.mid" }, 0664, {}, 002 },
    };
}

// After a case ran in folder: only the items it names changed, each holding the output
// (a log: its earlier lines, then the output), with the case's mode; the names of a file
// with two still name one file.
inline void expectOnlyTheOutputChanged (const UserOutputCase& c, const juce::File& folder, const juce::String& typed,
                                        const FolderContents& before, const std::string& label,
                                        const std::function<bool (const std::string& bytes)>& isOutput)
{
    juce::StringArray changed;

    for (const auto* name : c.changed)
        changed.add (juce::String (name) == "<typed>" ? juce::File (typed).getRelativePathFrom (folder) : juce::String (name));

    for (const auto& path : before.differencesTo (FolderContents (folder)))
        EXPECT_TRUE (changed.contains (path)) << label << ": " << path << " changed";

    for (const auto& path : changed)
    {
        juce::MemoryBlock block;
        folder.getChildFile (path).loadFileAsData (block);
        std::string bytes (static_cast<const char*> (block.getData()), block.getSize());

        if (path == "log.txt")
        {
            EXPECT_EQ (bytes.substr (0, std::string (earlierLog()).size()), earlierLog()) << label << ": the log lost its lines";
            bytes.erase (0, std::string (earlierLog()).size());
        }

        EXPECT_TRUE (isOutput (bytes)) << label << ": " << path << " does not hold the output";
    }

    struct stat info {};
    const FolderContents after (folder);

    // A file written over keeps its owner and group, as with the shell's "> file".
    for (const auto& path : changed)
        if (const auto was = before.items.find (path), now = after.items.find (path);
            was != before.items.end() && now != after.items.end())
            EXPECT_TRUE (was->second.owner == now->second.owner && was->second.group == now->second.group)
                << label << ": " << path << " went from " << (int) was->second.owner << ":" << (int) was->second.group
                << " to " << (int) now->second.owner << ":" << (int) now->second.group;

    if (c.modeAfter != 0 && ::lstat (folder.getChildFile (changed[0]).getFullPathName().toRawUTF8(), &info) == 0)
        EXPECT_EQ (info.st_mode & 07777, c.modeAfter) << label;

    if (changed.size() == 2)
    {
        struct stat other {};
        ::stat (folder.getChildFile (changed[0]).getFullPathName().toRawUTF8(), &info);
        ::stat (folder.getChildFile (changed[1]).getFullPathName().toRawUTF8(), &other);
        EXPECT_EQ (info.st_ino, other.st_ino) << label << ": the names no longer name one file";
    }
}
}
