#include "tonalyx/OutputFolder.h"

#include "support/NameSwap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace
{
struct Place
{
    juce::File root = juce::File::createTempFile ("outputfolder");
    Place() { root.createDirectory(); }
    ~Place()
    {
        std::error_code error;
        std::filesystem::remove_all (root.getFullPathName().toStdString(), error);
    }
};

bool writeFile (const juce::File& file, const char* text)
{
    return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
}
}

// Another user who may write the folder beside the output swaps the run's hidden staging
// folder for a link to a folder of the run's user, at each moment the run acts on it by
// name: before the new contents go in place, before the hidden folder (holding the earlier
// contents) is removed after that, and before it is removed by a run that failed. The run
// refuses where it can still fail, the linked folder keeps every entry (also one named as
// the staging folder's mark, and one named as its contents), and the output is either as
// it was or the new contents.
TEST (OutputFolderTest, AHiddenFolderSwappedForALinkIsRefusedAndWhatItLinksToStaysAsItWas)
{
    struct Row
    {
        const char* what;
        bool earlier;       // an earlier output is there
        bool finishes;      // the run comes to put the new contents in place
        int atCall;         // the moment the name is swapped: the n-th the run acts on it
        bool refused;       // finish() fails for it
    };

    const Row rows[] = {
        { "before the new contents go in place", false, true, 1, true },
        { "before the new contents go over earlier ones", true, true, 1, true },
        { "before the earlier contents are removed", true, true, 2, false },
        { "before a failed run removes it", true, false, 1, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Place place;
        const auto shared = place.root.getChildFile ("shared");
        const auto victim = place.root.getChildFile ("private");
        ASSERT_TRUE (writeFile (victim.getChildFile ("keys/a.key"), "secret"));
        ASSERT_TRUE (writeFile (victim.getChildFile ("target"), "out"));
        ASSERT_TRUE (writeFile (victim.getChildFile ("contents/b.key"), "secret too"));
        ASSERT_TRUE (shared.createDirectory().wasOk());
        ::chmod (shared.getFullPathName().toRawUTF8(), 0777);

        const auto out = shared.getChildFile ("out");
        if (row.earlier)
        {
            ASSERT_TRUE (writeFile (out.getChildFile ("a.pge"), "earlier"));
        }

        const auto victimBefore = testenv::everythingOf (victim);
        const auto outBefore = testenv::everythingOf (out);
        juce::String why;
        juce::String swapped;

        {
            std::optional<OutputFolder> output;
            output.emplace();
            const auto ownItems = [] (const juce::String&, bool) { return true; };
            ASSERT_TRUE (output->replace (out, {}, ownItems).isEmpty());
            ASSERT_TRUE (writeFile (output->contents().getChildFile ("a.pge"), "new"));
            testenv::NameSwap swap (victim, shared.getFullPathName() + "/.out.tonalyx-", row.atCall);

            if (row.finishes)
                why = output->finish();

            // A run that failed lets it go without a finish.
            output.reset();
            swapped = swap.swapped;
        }

        EXPECT_TRUE (swapped.isNotEmpty()) << "the run never came to its hidden folder";
        EXPECT_EQ (why.isNotEmpty(), row.refused) << why;

        if (row.refused)
        {
            EXPECT_TRUE (why.contains ("is no longer the folder this run made")) << why;
        }

        EXPECT_EQ (testenv::everythingOf (victim), victimBefore);

        if (row.refused || ! row.finishes)
        {
            EXPECT_EQ (testenv::everythingOf (out), outBefore);
        }
        else
        {
            EXPECT_EQ (out.getChildFile ("a.pge").loadFileAsString(), "new");
        }
    }
}
