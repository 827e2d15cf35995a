/*
 * Turns the database's search text and active tags into a sorted list of full preset paths. Both
 * are computed once, then each file is tested against them.
 */
#include "ui/presets/PresetFilter.h"

#include "library/TagBrowserDataModel.h"

#include <algorithm>

juce::StringArray PresetFilter::filter (const TagBrowserDataModel& model)
{
    // The search text and the tags that count are the same for every file.
    const auto search = model.searchString.toLowerCase();
    juce::Array<TagInfo> required;

    for (const auto& category : model.categories)
        required.addArray (model.getActiveSearchTagsForCategory (category));

    juce::StringArray result;

    for (TagBrowserDataModel::FileMap::Iterator i (model.files); i.next();)
    {
        // An empty search text lets every file through this test.
        if (search.isNotEmpty() && ! i.getKey().toLowerCase().contains (search))
            continue;

        const auto& tags = i.getValue().tags;

        // all_of is true on an empty range, so with no active tags every file that passed the
        // search is listed.
        if (std::all_of (required.begin(), required.end(), [&tags] (const TagInfo& tag) { return tags.contains (tag); }))
            result.add (fullPathOf (model, i.getKey()));
    }

    // false makes the sort case-sensitive.
    result.sort (false);
    return result;
}

juce::String PresetFilter::fullPathOf (const TagBrowserDataModel& model, const juce::String& relativePath)
{
    // The separator is always "/", whatever the platform's own separator is.
    return model.baseDirectory.getFullPathName() + "/" + relativePath;
}
