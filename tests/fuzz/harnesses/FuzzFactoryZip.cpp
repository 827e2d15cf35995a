// The factory installer: VersionManager::copyFiles unpacking an archive built from the
// input into a base folder. An input that starts like a zip file is the archive;
// otherwise its lines alternate entry path and entry text.
#include "fuzz/FolderSnapshot.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/FuzzSupport.h"
#include "storage/VersionManager.h"
#include "support/TestEnvironment.h"

namespace
{
// The embedded factory archive is a few hundred kB.
constexpr size_t maxInputBytes = 1 << 20;
constexpr int maxEntries = 64;

bool looksLikeZip (const uint8_t* data, size_t size)
{
    return size >= 4 && data[0] == 'P' && data[1] == 'K';
}

juce::MemoryBlock archiveOf (const uint8_t* data, size_t size)
{
    if (looksLikeZip (data, size))
        return { data, size };

    const auto lines = juce::StringArray::fromLines (fuzzsupport::textOf (data, size));
    juce::ZipFile::Builder builder;

    for (int i = 0; i + 1 < lines.size() && i < 2 * maxEntries; i += 2)
    {
        const auto& text = lines[i + 1];
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true),
                          6, lines[i], juce::Time (2024, 0, 1, 0, 0));
    }

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}
}

int fuzzFactoryZip (const uint8_t* data, size_t size)
{
    if (size > maxInputBytes)
        return 0;

    // Deep enough below the home folder that an entry climbing out of the base folder
    // lands where the snapshot sees it.
    static const auto base = fuzzsupport::emptyFolder ("factoryZip").getChildFile ("a").getChildFile ("b").getChildFile ("base");
    base.deleteRecursively();
    base.createDirectory();

    const auto archive = archiveOf (data, size);
    const FolderSnapshot outside (testenv::homeFolder(), base);

    {
        VersionManager installer (base, base.getChildFile ("settings"), { "2.6.0" }, "Tonalyx", "1");
        installer.setArchive (archive.getData(), archive.getSize());
        installer.copyFiles (nullptr);
    }

    if (const auto change = outside.firstChange(); change.isNotEmpty())
        fuzzsupport::fail ("factoryZip", "written outside the base folder: " + change);

    base.deleteRecursively();
    return 0;
}
