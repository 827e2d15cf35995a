#pragma once

#include <initializer_list>

#include "GeneratorFixture.h"

// The plug-in's generator with its library loaded from texts of the test, without a preset
// folder or the developer tag run unless a test sets them.
class LibraryFixture : public GeneratorFixture
{
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        plugin->variables.setString ("loadPatchesInTvlDirectory", {});
        plugin->variables.setInt ("generateTagsAndWriteThemToFile", 0);
        plugin->variables.setInt ("loadTheOtherPatchesAsWellThen", 0);
    }

    void load (const juce::String& text) { gen().loadFullListOfPatches (text); }

    static juce::String lines (std::initializer_list<juce::String> items)
    {
        juce::StringArray all;

        for (const auto& item : items)
            all.add (item);

        return all.joinIntoString ("\n");
    }

    juce::StringArray names()
    {
        juce::StringArray list;

        for (const auto* patch : gen().patchModels)
            list.add (patch->name);

        return list;
    }

    PatchModel* find (const juce::String& name)
    {
        for (auto* patch : gen().patchModels)
            if (patch->name == name)
                return patch;

        return nullptr;
    }

    // The texts of the preset's page records, in order.
    static juce::StringArray pageTexts (const PatchModel& patch)
    {
        juce::StringArray texts;

        for (const auto* page : patch.pages)
            texts.add (page->originalScript);

        return texts;
    }
};
