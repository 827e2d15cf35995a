// The tags of preset files for the preset database.
#include "storage/LoadSave.h"

#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"
#include "storage/StorageOwner.h"
#include "tools/XmlInput.h"

namespace
{
// The page number given to every scratch page.
constexpr int scratchPageNumber = 42;

bool isTripletNoteLength (int ticks)
{
    // From the quarter-note triplet (64 ticks) down to the 1/128-note triplet (2 ticks).
    switch (ticks)
    {
        case 2: case 4: case 8: case 16: case 32: case 64: return true;
        default: return false;
    }
}

// Leaves out what the page reader would refuse with words in errorText, which a tag scan
// on a worker thread must not write: the sub-project and patterns of a newer version.
void removeElementsTaggingSkips (juce::XmlElement& page)
{
    // The next sibling is fetched before removal, because removeChildElement with true deletes the
    // child.
    for (auto* child = page.getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();

        if (child->getTagName().equalsIgnoreCase ("subProject")
            || (child->getTagName().equalsIgnoreCase ("pattern") && LoadSave::isNewerPatternXml (*child)))
            page.removeChildElement (child, true);

        child = next;
    }
}

// Each flag yields exactly one tag of its pair, so every scanned preset gets a tag from each pair.
const char* containsOrWithout (bool found, const char* contains, const char* without)
{
    return found ? contains : without;
}

// The page that one scan reads its files into.
class ScratchPage : public TagGenerator::Scratch
{
public:
    explicit ScratchPage (StorageOwner* owner) : page (owner, scratchPageNumber) {}

    // The same page is reused by every generateTags call that gets this scratch; each load
    // re-initialises it through setPageModelFromXml.
    PageModel page;
};
}

// Returns null when there is no owner, and generateTags then returns no tags.
std::unique_ptr<TagGenerator::Scratch> LoadSave::makeScratch()
{
    if (owner == nullptr)
        return {};

    return std::make_unique<ScratchPage> (owner);
}

// Reads a preset file into a scratch page and derives tags from it: the page's own tags first,
// then trigger, pattern-group and per-pattern rhythm and melody tags, and finally the package tag.
// When no scratch is passed, a private one lives for this call only. A scratch of another type
// gives no tags.
juce::StringArray LoadSave::generateTags (const juce::File& file, const juce::String&, Scratch* scratch)
{
    std::unique_ptr<Scratch> ownScratch;

    if (scratch == nullptr)
    {
        ownScratch = makeScratch();
        scratch = ownScratch.get();
    }

    auto* scratchPage = dynamic_cast<ScratchPage*> (scratch);

    if (scratchPage == nullptr)
        return {};

    auto& page = scratchPage->page;
    // The page stays muted on every early return below; it is only unmuted after a successful
    // load.
    page.muted = true;

    auto xml = XmlInput::parseFile (file);

    if (xml == nullptr)
        return {};

    // Presets refused by the page loader get no tags. The sub-project values of a preset
    // do not change its tags; leaving them out keeps a scan (possibly on a worker
    // thread) away from the live sub-project.
    if (getRefusalOfPageXml (xml.get()).isNotEmpty())
        return {};

    removeElementsTaggingSkips (*xml);

    // Page settings and channels are loaded as well, unlike a paste, because the trigger type and
    // pattern data decide the tags.
    if (! setPageModelFromXml (&page, xml.get(), true, true))
        return {};

    page.muted = false;

    juce::StringArray tags;

    // The page's own tags: split at ",", quotes protect commas, nothing trimmed or dropped.
    if (page.tags.isNotEmpty())
        tags.addTokens (page.tags, ",", "\"");

    const auto patterns = page.getPatternModels();
    const auto groups = page.getActiveToplevelPatternIDs (false);

    // A page with no active top-level pattern group gets only its own tags, with none of the
    // derived ones.
    if (groups.isEmpty())
        return tags;

    // Only trigger types 0 to 2 have a tag; any other value adds none.
    switch (page.patternTriggerType)
    {
        case 0: tags.add ("Trigger:Single notes"); break;
        case 1: tags.add ("Trigger:Chords (Restart)"); break;
        case 2: tags.add ("Trigger:Chords (Sequence)"); break;
        default: break;
    }

    tags.add (groups.size() == 1 ? "Patterns:One pattern group" : "Patterns:Many pattern groups ");

    int patternsNeedingAScale = 0, activePatterns = 0, melodicPatterns = 0;
    bool triplets = false, stops = false, volumeChanges = false, strum = false, octaveJumps = false, melodicNotes = false;

    for (auto* pattern : patterns)
    {
        // Counted over all patterns before the active test, unlike every other count in this loop.
        if (pattern->needsAScale())
            ++patternsNeedingAScale;

        if (pattern->active == 0)
            continue;

        ++activePatterns;

        if (pattern->mode == 2)
            ++melodicPatterns;

        if (isTripletNoteLength (pattern->noteLength))
            triplets = true;

        const int length = pattern->length;

        // Walks the steps up to the pattern length, stopping early when the step array is shorter.
        for (int i = 0; i < length; ++i)
        {
            const int position = i % length;

            if (position >= pattern->steps.size())
                break;

            const auto* step = pattern->steps.getUnchecked (position);

            if (step->isStop)
            {
                stops = true;
            }
            else if (step->isNote)
            {
                octaveJumps = octaveJumps || step->octaveShift != 0;
                // Any velocity not exactly 1.0 counts as a volume change.
                volumeChanges = volumeChanges || step->velocity != 1.0;
                melodicNotes = melodicNotes || step->noteValue != 0;
                strum = strum || step->strum != 0;
            }
        }
    }

    // Example: 3 active patterns with 1 melodic give "Mixed chords + melodic". Active groups with
    // no active pattern also give "Only chords".
    if (melodicPatterns == 0)
        tags.add ("Patterns:Only chords");
    else if (melodicPatterns < activePatterns)
        tags.add ("Patterns:Mixed chords + melodic");
    else
        tags.add ("Patterns:Only melodic");

    tags.add (containsOrWithout (triplets, "Rhythm:Contains triplets", "Rhythm:Without triplets"));
    tags.add (containsOrWithout (stops, "Rhythm:Contains stop symbols", "Rhythm:Without stop symbols"));
    tags.add (containsOrWithout (volumeChanges, "Rhythm:Contains volume changes", "Rhythm:Without volume changes"));
    tags.add (containsOrWithout (strum, "Rhythm:Contains strum", "Rhythm:Without strum"));
    tags.add (containsOrWithout (octaveJumps, "Melody:Contains octave jumps", "Melody:Without octave jumps"));
    tags.add (containsOrWithout (melodicNotes, "Melody:Contains melodic notes", "Melody:Without melodic notes"));
    tags.add (patternsNeedingAScale > 0 ? "Melody:Needs a scale" : "Melody:Needs no scale");

    const auto package = getPackageTagStringForFileOrDirectory (file);

    if (package.isNotEmpty())
        tags.add (package);

    return tags;
}

// Example: ".../presets/Bass/Deep.pge" and ".../presets/Bass/Sub/Deep.pge" both give
// "Package:Bass", as does the folder ".../presets/Bass". A file directly in "presets" gives an
// empty string. The folder name "presets" is matched case-sensitively.
juce::String LoadSave::getPackageTagStringForFileOrDirectory (const juce::File& item)
{
    const auto parent = item.getParentDirectory();
    const auto grandparent = parent.getParentDirectory();
    const auto greatGrandparent = grandparent.getParentDirectory();
    const juce::String presets ("presets");

    juce::String package;

    if (item.isDirectory())
    {
        if (parent.getFileName() == presets)
            package = item.getFileName();
        else if (grandparent.getFileName() == presets)
            package = parent.getFileName();
    }
    else
    {
        if (grandparent.getFileName() == presets)
            package = parent.getFileName();
        else if (greatGrandparent.getFileName() == presets)
            package = grandparent.getFileName();
    }

    return package.isEmpty() ? juce::String() : "Package:" + package;
}
