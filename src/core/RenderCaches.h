#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/PageCount.h"

class PageModel;
class CancellationToken;

// What the renders of a render context keep on its model from one render to the next,
// and what the render in progress lends it. Empty and unused outside render contexts.
struct RenderCaches
{
    // The generator's hash code of chords and scale as the sequencers of a render context
    // see it (set for each render).
    int hashCodeForChordsAndScale = 0;
    // The seed of a render's random draws (from the preset and the chords) and the number
    // of sequencers started in it: a render context's sequencers draw repeatably from
    // both, so the same preset and chords render the same file in any context.
    juce::uint64 seed = 0;
    juce::uint32 sequencersStarted = 0;

    // What each page of a render context was last loaded from (a data text, or a page
    // element), with the octave shift that data carries: loading the same page data
    // again is skipped.
    struct PageSource
    {
        juce::String dataString;
        std::shared_ptr<const juce::XmlElement> xml;
        int octaveShift = 0;
        bool valid = false;
    };
    std::array<PageSource, numberOfPluginPages> pageSources {};

    // Page data texts a render context decoded (the text, its hash, its page element, null
    // when it held none, and when it was last used): presets share pages, and decoding
    // goes through the framework's process-wide name pool, which render threads would
    // queue for. The least recently used entry makes room.
    struct ParsedPage
    {
        juce::String text;
        juce::int64 hash = 0;
        std::shared_ptr<const juce::XmlElement> xml;
        juce::uint64 lastUse = 0;
    };
    static constexpr size_t maxParsedPages = 256;
    std::vector<ParsedPage> parsedPages;
    juce::uint64 parsedPagesUses = 0;

    // The scratch page of a render context's page-script runs, given as a new page would
    // be (set by the render context; null: each run makes a page of its own).
    std::function<PageModel& ()> scratchPage;
    // The cancellation of the render in progress (a render context sets it around its
    // block); the block ends early once it is cancelled. Null outside renders.
    const CancellationToken* cancellation = nullptr;
};
