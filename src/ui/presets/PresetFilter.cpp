#include "ui/presets/PresetFilter.h"

#include "library/TagBrowserDataModel.h"

juce::StringArray PresetFilter::filter (const TagBrowserDataModel& model)
{
    juce::StringArray result;

    for (juce::HashMap<juce::String, FileInfo>::Iterator i (model.files); i.next();)
        if (passes (model, i.getKey(), i.getValue()))
            result.add (fullPathOf (model, i.getKey()));

    result.sort (false);
    return result;
}

bool PresetFilter::passes (const TagBrowserDataModel& model, const juce::String& relativePath, const FileInfo& info)
{
    if (model.searchString.isNotEmpty()
        && ! relativePath.toLowerCase().contains (model.searchString.toLowerCase()))
        return false;

    for (const auto& category : model.categories)
        for (const auto& tag : model.getActiveSearchTagsForCategory (category))
            if (! info.tags.contains (tag))
                return false;

    return true;
}

juce::String PresetFilter::fullPathOf (const TagBrowserDataModel& model, const juce::String& relativePath)
{
    return model.baseDirectory.getFullPathName() + "/" + relativePath;
}
