/*
 * Implements the script subcommand. parse turns the options into files and numbers with
 * ToolArguments. run builds a plugin model, passes the page file through the model's loader to get
 * a page data string, and can load a chord progression whose chord changes, time format and length
 * come from rendering a preset with no pages. It then gives the page data string plus the script
 * text to a page record's interpreter. The page data string and chord inputs must be ready before
 * the record is added and run, and printing reads the data string that the run left in the record.
 */
#include "ScriptCommand.h"

#include <iostream>

#include "ToolArguments.h"
#include "ToolBuildConfig.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "generator/PatchPageModel.h"
#include "generator/RenderSettings.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "storage/LoadSave.h"
#include "tools/FileBytes.h"
#include "tools/RecordingUserInteraction.h"
#include "tools/StringTools.h"
#include "tools/XmlInput.h"
#include "tools/TextInput.h"

namespace
{
// Shared formatting for the doubles printed below: swing, speed and the preset's gain.
juce::String number (double value)
{
    return StringTools::toGeneralNumberText (value);
}

// Loads a data string into a fresh scratch page of the model and prints every active pattern,
// keyed by its slot. A slot whose id resolves to no pattern, or whose pattern has active 0, is
// skipped, so the printed slot numbers can have gaps. The page's own settings are printed last,
// once.
void printPage (PluginModel& model, const juce::String& dataString)
{
    PageModel page (&model, PatchPageModel::scratchPageIndex);
    LoadSave::loadFirstPageDataString (&page, dataString);

    for (int slot = 0; slot < page.patternIds.size(); ++slot)
    {
        const auto* pattern = model.getPatternModelForId (page.patternIds[slot]);

        if (pattern == nullptr || pattern->active == 0)
            continue;

        // The area from 0 to the pattern's length covers the whole pattern.
        std::cout << "pattern " << slot << ": " << pattern->getPatternStringForArea (0, pattern->length)
                  << "\n  noteLength " << pattern->noteLength << " octShift " << pattern->octShift
                  << " mode " << pattern->mode << " weight " << pattern->weight << " repeat " << pattern->repeat
                  << " inputSource " << pattern->inputSource << " inputTransform \"" << pattern->inputTransformer.dataString
                  << "\"\n";
    }

    std::cout << "page: triggerType " << page.patternTriggerType << " arpType " << page.arpType << " swing "
              << number (page.swing) << " swingType " << page.swingType << " speed " << number (page.speedModificator)
              << " octaveShift " << page.octaveShift << " inputTransform \"" << page.inputTransformer.dataString << "\"\n";
}
}

juce::String ScriptCommand::usage()
{
    return "usage: tonalyx script --page FILE.pge --script FILE.txt [--name NAME] [--index N]\n"
           "                      [--length TICKS] [--chords FILE.cps] [--hash N] [--home DIR]\n"
           "\n"
           "Runs one page script as the generator does before it renders a preset: the page file is\n"
           "read into a scratch page whose page data string comes before the script's text.\n"
           "  --name NAME      the preset's name (default: the script file's name without extension);\n"
           "                   with --index it seeds the page's randomness\n"
           "  --index N        the page's index in its preset (default 0)\n"
           "  --length TICKS   the render's length (default: the whole bars of --chords, else 0)\n"
           "  --chords FILE    a chord-progression file (\".cps\" text) whose chord changes the\n"
           "                   script's events see\n"
           "  --hash N         the hash code of chords and scale (default 0: none set)\n"
           "Prints \"pattern SLOT: STRING\" and its settings for every active pattern, then the page's\n"
           "settings and the page record's fields. A file that cannot be read, or a script that stops\n"
           "before its end (a tmp var, a statement or the debug display would pass its bound of\n"
           "64 kB), prints why and fails.";
}

// Both --page and --script are required. The name defaults to the script file's name without its
// extension. --index and --length must be 0 or more, while --hash takes any value readInt accepts,
// negative ones included.
juce::String ScriptCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    if (auto error = arguments.parse (args, { { "--page", true }, { "--script", true }, { "--name", true },
                                              { "--index", true }, { "--length", true }, { "--chords", true },
                                              { "--hash", true } });
        error.isNotEmpty())
        return error;

    if (! arguments.has ("--page") || ! arguments.has ("--script"))
        return "--page and --script are required";

    pageFile = ToolArguments::fileArgument (arguments.value ("--page"));
    scriptFile = ToolArguments::fileArgument (arguments.value ("--script"));
    name = arguments.has ("--name") ? arguments.value ("--name") : scriptFile.getFileNameWithoutExtension();

    if (arguments.has ("--chords"))
        chordsFile = ToolArguments::fileArgument (arguments.value ("--chords"));

    if (arguments.has ("--index") && (! ToolArguments::readInt (arguments.value ("--index"), index) || index < 0))
        return "bad value for --index: '" + arguments.value ("--index") + "' (expected 0 or more)";

    // Kept apart from length because an explicit --length 0 must still override the length taken
    // from the chord progression in run.
    hasLength = arguments.has ("--length");
    if (hasLength && (! ToolArguments::readInt (arguments.value ("--length"), length) || length < 0))
        return "bad value for --length: '" + arguments.value ("--length") + "' (expected ticks, 0 or more)";

    if (arguments.has ("--hash") && ! ToolArguments::readInt (arguments.value ("--hash"), hash))
        return "bad value for --hash: '" + arguments.value ("--hash") + "' (expected an integer)";

    return {};
}

int ScriptCommand::run()
{
    // Run-time failures exit with 1; errors returned from parse make main exit with 2 instead.
    auto fail = [] (const juce::String& reason)
    {
        std::cerr << "tonalyx script: " << reason << std::endl;
        return 1;
    };

    // Any message box raised while loading is recorded here; the chord step below reads the last
    // one as its failure reason.
    RecordingUserInteraction interaction;   // nothing of this run asks or tells anybody
    // Must come before the model is built, because the model reads toolBuildConfig, which returns
    // the same shared config that this call changes.
    useToolFlavour ("2");
    PluginModel model (toolBuildConfig());
    auto& generator = *model.generatorModel;
    // Links the progression model to its generator before any progression is loaded into it below.
    generator.chordProgressionModel.generatorModel = &generator;

    if (! pageFile.existsAsFile())
        return fail ("no such page file: " + pageFile.getFullPathName());

    if (! scriptFile.existsAsFile())
        return fail ("no such script file: " + scriptFile.getFullPathName());

    // The page is read from XML into a scratch page, written back to XML and converted to a data
    // string. This gives the page data string in the loader's own form, whatever form the file
    // used. The block ends the scratch page before the preset is built.
    juce::String pageDataString;
    {
        auto xml = XmlInput::parseFile (pageFile);
        PageModel page (&model, PatchPageModel::scratchPageIndex);

        if (xml == nullptr)
            return fail ("not an XML document: " + pageFile.getFullPathName());

        // On refusal the loader leaves its reason in errorText, which becomes the failure text.
        if (! model.loadSave->setPageModelFromXmlUnlessRefused (&page, xml.get(), true, true))
            return fail ("the page file was refused: " + model.loadSave->errorText);

        pageDataString = LoadSave::convertStringToDatastring (model.loadSave->getXmlForPageModel (&page, 0, true)->toString(),
                                                              "emp1");
    }

    // Time format 96 holds only when no chords are given; a chord progression replaces it with the
    // probe's.
    PatchModel preset (&model.getRenderModel(), &generator);
    preset.name = name;
    preset.generationLength = length;
    preset.generationTimeFormat = 96;

    if (chordsFile != juce::File())
    {
        if (! chordsFile.existsAsFile())
            return fail ("no such chord-progression file: " + chordsFile.getFullPathName());

        auto& chords = generator.chordProgressionModel;

        juce::String text;
        // The box count taken before loading tells whether the load raised a box: a larger count
        // afterwards makes that box's message the reason. An empty transformed sequence fails even
        // when loading succeeded.
        const int boxes = interaction.boxes.size();

        // A progression beyond the longest one is refused with its reason in a box.
        if (! TextInput::readFile (chordsFile, text) || ! chords.loadChordProgressionFromDataString (text.trim(), false)
            || chords.transformedSequence.getNumEvents() == 0)
            return fail (interaction.boxes.size() > boxes ? interaction.lastBox()->message
                                                          : "no chord progression with notes in " + chordsFile.getFullPathName());

        // A render of a preset without pages gives the render inputs the generator would.
        PatchModel probe (&model.getRenderModel(), &generator);
        // Only three results of this render are copied to the preset: its chord changes, time
        // format and length.
        generator.generateMidiDataForPatch (&probe, chords.transformedMidiFile, chords.transformedSequence);
        preset.chordChanges = probe.chordChanges;
        preset.generationTimeFormat = probe.generationTimeFormat;

        // A given --length wins, even when it is 0.
        if (! hasLength)
            preset.generationLength = probe.generationLength;
    }

    juce::String scriptText;

    if (! TextInput::readFile (scriptFile, scriptText))
        return fail ("cannot read the script file " + scriptFile.getFullPathName() + ": "
                     + FileBytes::whyNotRead (scriptFile, TextInput::defaultMaxFileBytes));

    // The record's text is the page data string on its first line, followed by the script.
    auto* record = preset.pages.add (new PatchPageModel (&preset, index, pageDataString + "\n" + scriptText));
    // What the interpreter reads of a render's settings.
    RenderSettings settings;
    settings.hashCodeForChordsAndScale = hash;
    settings.collections = generator.patternCollections;
    settings.developerMap = generator.developerMap;
    settings.devMode = model.devMode;
    record->generateTvlStringEtcFromOriginalScript (model.getRenderModel(), &settings);

    // The script's own lines follow the page data string's line.
    if (record->errorLine != 0)
        return fail ("the script stopped at line " + juce::String (juce::jmax (1, record->errorLine - 1)) + ": "
                     + record->errorText);

    // Prints the page as the script left it, read from the record's data string, not the page
    // file's.
    printPage (model, record->getDataString());
    std::cout << "record: fixed " << (record->isFixed ? "true" : "false") << " pitch " << record->pitch
              << " velocity \"" << record->velocity << "\" input \"" << record->input << "\" gain "
              << number (preset.gainModificator) << std::endl;
    return 0;
}
