/*
 * Implements the "ui" subcommand, which opens one flavour's editor without a window and writes a
 * PNG of what it shows. parse checks every option into the command's fields and turns the --click,
 * --menu and --file options, in their command-line order, into a list of steps. run must come
 * after parse: it checks the paths, installs a RecordingUserInteraction before the processor
 * exists, and builds the processor from the chosen flavour and identity. It then restores state or
 * MIDI and opens the editor, and plays each step through an EditorClicker while pumping the
 * message loop and waiting for generator renders. It ends by painting the editor to the PNG and
 * printing every box, menu, dialog and drag that was recorded. Every failure prints one "tonalyx
 * ui:" line on stderr and exits with 1.
 */
#include "UiCommand.h"

#include <juce_cryptography/juce_cryptography.h>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "EditorClicker.h"
#include "EditorPicture.h"
#include "RenderCommand.h"
#include "ToolArguments.h"
#include "ToolBuildConfig.h"
#include "converter/MidiConverterModel.h"
#include "core/PluginProcessor.h"
#include "core/StateRestoreRefusals.h"
#include "generator/GeneratorModel.h"
#include "generator/RenderExecutor.h"
#include "model/PageModel.h"
#include "storage/LoadSave.h"
#include "tools/FileBytes.h"
#include "tools/MadeOutputFolder.h"
#include "tools/OutputFile.h"
#include "tools/RecordingUserInteraction.h"
#include "tools/XmlInput.h"

namespace
{
// Digits only and at most six of them, so getIntValue cannot overflow; "" and "-1" are refused,
// while "007" passes and reads as 7.
bool isWholeNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() <= 6;
}

// Lets timers and posted callbacks (a button's click among them) run.
void pumpMessages()
{
    // Called after each change so that callbacks posted by that change have run before the next
    // step looks at the editor.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

// Returns the exit code so that callers can write "return fail (...)".
int fail (const juce::String& message)
{
    std::cerr << "tonalyx ui: " << message << std::endl;
    return 1;
}

// A fingerprint of the current page as it would be saved: it changes when the page does.
juce::String pageChecksum (PluginModel& model)
{
    // The page's own index goes with it, so the XML matches what saving this page would write.
    const int index = model.currentPageNumber.load();
    const auto xml = model.loadSave->getXmlForPageModel (model.getCurrentPage(), index, true);
    // Two states that save the same XML give the same hex digest. "none" keeps the printed line
    // filled when no XML could be made.
    return xml != nullptr ? juce::MD5 (xml->toString().toUTF8()).toHexString() : juce::String ("none");
}

double millisecondsSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// The generator's renders run in the background: the picture waits for them through the
// message loop (their results arrive there), for at most the given time.
bool waitForGeneratorRenders (GeneratorModel& generator, double timeoutMs)
{
    // Timed from the call, so each waiter gets the whole timeout for itself.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto& executor = *generator.renderExecutor;

    // A do-while, so the loop always runs at least one 5 ms slice. Results that arrive through the
    // loop are delivered before the executor's state is read.
    do
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        // All three must be idle at the same moment: a pending request or a preview would start
        // new work after a render ends.
        if (! executor.isRunning() && ! executor.isRequestPending() && ! executor.isPreviewRendering())
            return true;
    }
    while (millisecondsSince (start) < timeoutMs);

    return false;
}

// Whether every preset whose tile is in view has its MIDI.
bool tilesInViewAreRendered (const GeneratorModel& generator)
{
    // A count of the tiles in view, so that "none in view yet" is not taken as "all rendered".
    int showing = 0;

    for (auto* patch : generator.patchModels)
    {
        if (patch->isCurrentlyAvailable && patch->isShowing)
        {
            ++showing;

            // Example: with two tiles showing and one of them without MIDI, the answer is false at
            // once.
            if (! patch->isDataGenerated)
                return false;
        }
    }

    // False when no tile shows at all, such as before the presets page has laid out its tiles.
    return showing > 0;
}

// One minute, shared by the timing wait and every wait after a step.
constexpr double generatorRenderTimeoutMs = 60000.0;

// Why a file given to an open dialog cannot be opened; empty when it can. No reader of
// the plug-in reads more than FileBytes::defaultMaxBytes from one file.
juce::String whyNotOpenable (const juce::File& file, int dialogFlags)
{
    // exists() follows links, so a dangling link fails it; isSymbolicLink still sees the link and
    // gives the clearer message.
    if (! file.exists())
        return file.isSymbolicLink() ? "it is a link to nothing" : "no such file";

    // A folder counts as an answer only for dialogs that may choose folders.
    if (file.isDirectory())
        return (dialogFlags & juce::FileBrowserComponent::canSelectDirectories) != 0 ? juce::String() : "it is a folder";

    if (! FileBytes::isRegularFile (file))
        return "it is not a regular file";

    // The size cap applies only when the dialog chooses files; a regular file given to a
    // folder-only dialog passes on to the plug-in.
    if ((dialogFlags & juce::FileBrowserComponent::canSelectFiles) != 0 && file.getSize() > FileBytes::defaultMaxBytes)
        return "it is larger than " + juce::String (FileBytes::defaultMaxBytes) + " bytes, the most the plug-in reads from a file";

    return {};
}

// The files answered to the open dialogs shown from index first on that cannot be
// opened: the step did not do what it was asked.
juce::String unopenedAnswers (const RecordingUserInteraction& interaction, int first)
{
    // Starting at first limits the check to dialogs shown during the current step.
    for (int i = first; i < interaction.choosers.size(); ++i)
    {
        const auto& chooser = interaction.choosers.getReference (i);

        // Save dialogs are skipped: their answer is a file the plug-in will write, so it may not
        // exist yet.
        if ((chooser.request.flags & juce::FileBrowserComponent::saveMode) != 0)
            continue;

        for (const auto& file : chooser.answer)
            if (const auto why = whyNotOpenable (file, chooser.request.flags); why.isNotEmpty())
                return "cannot open --file " + file.getFullPathName() + ": " + why;
    }

    return {};
}
// The plug-in's log while it exists: what a restore refused, as the plug-in writes it; any
// other line goes on to stderr.
class RefusalLog : public juce::Logger
{
public:
    // Installs itself on construction and puts the previous logger back on destruction. Only
    // messages logged while the object exists are gathered.
    RefusalLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~RefusalLog() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        // The text after the prefix is kept; all other messages still reach the debug output.
        if (message.startsWith (StateRestoreRefusals::logPrefix))
            refusals.add (message.substring ((int) std::strlen (StateRestoreRefusals::logPrefix)));
        else
            juce::Logger::outputDebugString (message);
    }

    juce::StringArray refusals;

private:
    juce::Logger* previous;
};

// The plug-in says that it refused a file in a box of this kind.
bool saysRefused (const RecordingUserInteraction::Box& box)
{
    // Any one of a warning icon or these two titles is enough.
    return box.icon == juce::MessageBoxIconType::WarningIcon || box.title == "Error" || box.title == "Attention";
}

// Why the files a step answered its open dialogs with were refused: the first box that
// says so after them; empty when none does.
juce::String refusedAnswer (const RecordingUserInteraction& interaction, const juce::Array<juce::File>& files,
                            int firstChooser, int firstBox)
{
    // Nothing to blame when the step gave no files or no dialog was opened during it.
    if (files.isEmpty() || interaction.choosers.size() == firstChooser)
        return {};

    // Starts at the step's first box, so boxes from earlier steps are not blamed; the first
    // refusing box wins.
    for (int i = firstBox; i < interaction.boxes.size(); ++i)
    {
        const auto& box = interaction.boxes.getReference (i);

        if (saysRefused (box))
        {
            juce::StringArray paths;
            for (const auto& file : files)
                paths.add (file.getFullPathName());

            // Lists every file of the step, since the box does not say which one it refused.
            return "the plug-in refused --file " + paths.joinIntoString (", ") + ": " + box.message;
        }
    }

    return {};
}

// What went through the seam, a line each. A menu shows its first level and the size of
// each submenu: the whole tree of a large one runs to tens of thousands of characters.
void printLines (const RecordingUserInteraction& interaction)
{
    // Lines and menus were recorded in the same order, so the n-th "menu: " line gets the n-th
    // menu, described one level deep; any extra menu line is printed as it is.
    int menu = 0;

    for (const auto& line : interaction.lines)
    {
        if (line.startsWith ("menu: ") && menu < interaction.menus.size())
            std::cout << RecordingUserInteraction::describe (interaction.menus.getReference (menu++), 1) << "\n";
        else
            std::cout << line << "\n";
    }
}

// Ends the run after printing what it showed, the box that says why among it.
int failAfterBoxes (RecordingUserInteraction& interaction, const juce::String& message)
{
    // Boxes posted after the failing step are recorded before the lines are printed.
    pumpMessages();
    printLines (interaction);

    // stdout is flushed before stderr is written, so the printed boxes come before the error when
    // both go to the same terminal.
    std::cout.flush();
    return fail (message);
}
}

juce::String UiCommand::usage()
{
    return "usage: tonalyx ui --flavour 0|1|2|3 --png FILE [--size WxH] [--scale F] [--wrapper vst3|other]\n"
           "                  [--identity NAME] [--page N] [--state-xml FILE] [--midi FILE]\n"
           "                  [--click NAME | --menu PATH | --file FILE]... [--drop DIR] [--time] [--home DIR]\n"
           "\n"
           "Opens the editor of a flavour without a window and writes what it shows as a PNG.\n"
           "  --flavour F       the build flavour of the instance\n"
           "  --identity NAME   the product identity of the instance (default Tonalyx); Alverine\n"
           "                    with flavour 2 shows the generator in that identity's frame\n"
           "  --png FILE        where the picture goes; prints \"png: FILE WxH\"\n"
           "  --size WxH        resizes the editor; in flavour 2 the product's size it opens at\n"
           "  --scale F         the editor's zoom, set as the user would (0.5 to 2)\n"
           "  --wrapper W       the plug-in format the instance believes it runs in (default vst3)\n"
           "  --page N          the main screen page the editor shows (0 to 2); in flavour 2 the\n"
           "                    generator's page (0 to 3: 2 presets, 3 packages), shown once its\n"
           "                    background renders end\n"
           "  --state-xml FILE  a plug-in state as XML, restored before the editor opens; fails after\n"
           "                    printing the box that says so when the plug-in refuses any of it\n"
           "  --midi FILE       a MIDI file loaded into the MIDI converter before the editor opens;\n"
           "                    fails with the converter's message when it cannot be loaded\n"
           "  --click NAME      clicks the component with this component ID or name, or the button\n"
           "                    with this text, in order: a left press and release at its centre,\n"
           "                    scrolled into view, that every mouse listener hears; fails when nothing\n"
           "                    matches or it is disabled or covered; prints a checksum of the current\n"
           "                    page before and after each. Named parts of the generator's pages:\n"
           "                    presetTile:PRESET, favouriteStar:PRESET, midiField:PRESET (drags the\n"
           "                    preset's MIDI), presetTag:PRESET/TAG, tagChip:TAG, packageCover:PACKAGE,\n"
           "                    titleStrip:TITLE, versionInformationLabel\n"
           "  --menu PATH       answers the next popup menu with the item at PATH, its submenus and the\n"
           "                    item joined by \"/\"; given after a --click, it answers a menu that click\n"
           "                    opens (a first part that repeats the click's name is left out); given\n"
           "                    before any --click, its first part is clicked to open the menu:\n"
           "                    \"Generate chord progression/Generate for random scale/Pop 4 chords\".\n"
           "                    Fails when no menu is shown or PATH names no enabled item\n"
           "  --file FILE       answers the next file dialog with FILE, like --menu; fails when no file\n"
           "                    dialog is shown, or when an open dialog gets a FILE that cannot be\n"
           "                    opened (missing, a folder, no regular file, larger than 64 MB), and\n"
           "                    after printing the box when the plug-in says that it refused FILE\n"
           "  --drop DIR        copies every file dragged out of the editor into DIR, as a host that\n"
           "                    takes the drop would; prints \"dropped: FILE\" for each\n"
           "  --time            prints the milliseconds of a first and of a second opening; in\n"
           "                    flavour 2 also those until the first preset tiles show rendered\n"
           "  --home DIR        the user folder to work in (default: a fresh temporary folder)\n"
           "Waits after each step, through the message loop, until the generator's renders end (at\n"
           "most a minute). Prints one line per box, menu, window, URL, drag or file dialog the\n"
           "editor asked for.";
}

juce::String UiCommand::parse (const juce::StringArray& args)
{
    ToolArguments arguments;
    // Only --time is a plain switch; every other declared option needs a value.
    if (auto error = arguments.parse (args, { { "--flavour", true }, { "--png", true }, { "--size", true },
                                              { "--scale", true }, { "--wrapper", true }, { "--page", true }, { "--identity", true },
                                              { "--state-xml", true }, { "--midi", true }, { "--click", true }, { "--menu", true },
                                              { "--file", true }, { "--drop", true }, { "--time", false } });
        error.isNotEmpty())
        return error;

    // value is empty when the option is missing, so the same check catches both cases, and has()
    // picks the message.
    flavour = arguments.value ("--flavour");
    if (! juce::StringArray { "0", "1", "2", "3" }.contains (flavour))
        return arguments.has ("--flavour") ? "bad value for --flavour: '" + flavour + "' (expected 0, 1, 2 or 3)"
                                           : juce::String ("--flavour is required");

    if (arguments.has ("--identity"))
    {
        identity = arguments.value ("--identity");
        // From 1 to 40 ASCII letters and digits.
        if (identity.isEmpty() || identity.length() > 40
            || ! identity.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))
            return "bad value for --identity: '" + identity + "' (expected a name of letters and digits)";
    }

    if (! arguments.has ("--png"))
        return "--png is required";
    // Fills png with the file the path names, or refuses the path.
    if (const auto error = arguments.outputFile ("--png", png); error.isNotEmpty())
        return error;

    if (arguments.has ("--size"))
    {
        const auto size = arguments.value ("--size");
        // "640x480" splits into "640" and "480". Without an "x", h is empty and fails
        // isWholeNumber. "1x2x3" leaves "2x3" as h, which fails too.
        const auto w = size.upToFirstOccurrenceOf ("x", false, false);
        const auto h = size.fromFirstOccurrenceOf ("x", false, false);
        if (! isWholeNumber (w) || ! isWholeNumber (h) || w.getIntValue() < 1 || h.getIntValue() < 1
            || w.getIntValue() > 8192 || h.getIntValue() > 8192)
            return "bad value for --size: '" + size + "' (expected WxH, each from 1 to 8192)";
        width = w.getIntValue();
        height = h.getIntValue();
    }

    if (arguments.has ("--scale"))
    {
        const auto text = arguments.value ("--scale");
        scale = text.getDoubleValue();
        // Only digits and at most one dot, so "-1", "1e0" and "1.2.3" are refused even where
        // getDoubleValue reads a number.
        if (! text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.')
            || scale < 0.5 || scale > 2.0)
            return "bad value for --scale: '" + text + "' (expected 0.5 to 2)";
    }

    if (arguments.has ("--wrapper"))
    {
        const auto wrapper = arguments.value ("--wrapper");
        if (wrapper != "vst3" && wrapper != "other")
            return "bad value for --wrapper: '" + wrapper + "' (expected vst3 or other)";
        // vst3Wrapper changes only when --wrapper is given.
        vst3Wrapper = wrapper == "vst3";
    }

    if (arguments.has ("--page"))
    {
        // The main screen's three pages (sequencer, presets, more); the generator's four
        // (chooser, chord editor, presets, packages).
        const auto text = arguments.value ("--page");
        // Example: "3" passes with flavour 2 but is refused with flavour 0; negatives never pass
        // isWholeNumber.
        const int lastPage = flavour == "2" ? 3 : 2;
        if (! isWholeNumber (text) || text.getIntValue() > lastPage)
            return "bad value for --page: '" + text + "' (expected 0 to " + juce::String (lastPage)
                   + (flavour == "2" ? " in flavour 2)" : ")");
        page = text.getIntValue();
    }

    if (arguments.has ("--state-xml"))
        stateXml = ToolArguments::fileArgument (arguments.value ("--state-xml"));

    if (arguments.has ("--midi"))
        midiFile = ToolArguments::fileArgument (arguments.value ("--midi"));

    // inOrder keeps the three options in command-line order, and the steps depend on that order.
    if (auto error = stepsFrom (arguments.inOrder ({ "--click", "--menu", "--file" }), steps); error.isNotEmpty())
        return error;

    if (arguments.has ("--drop"))
        dropFolder = ToolArguments::fileArgument (arguments.value ("--drop"));

    time = arguments.has ("--time");

    // A --file answers an open dialog or a save dialog: either way apart from the outputs,
    // and a save dialog writes it.
    files.input (stateXml, "the input given with --state-xml");
    files.input (midiFile, "the input given with --midi");
    for (const auto& given : arguments.values ("--file"))
        files.answer (ToolArguments::fileArgument (given), "the file given with --file");
    files.output (png, arguments.value ("--png"), "the output given with --png");
    files.outputFolder (dropFolder, arguments.value ("--drop"), "the folder given with --drop");

    return {};
}

// result[0] is a placeholder step without a click that collects any --file given before the first
// --click. Example: "--file a --click X --menu X/Y --file b" gives the steps placeholder{a} and
// {X, [Y], [b]}, and then one step {X, [Y], [a, b]}.
juce::String UiCommand::stepsFrom (const std::vector<std::pair<juce::String, juce::String>>& given, std::vector<Step>& result)
{
    result.clear();
    result.emplace_back();
    bool clicked = false;

    for (const auto& [option, value] : given)
    {
        if (option == "--click")
        {
            // A new step with no menus or files yet; the --menu and --file options that follow
            // attach to it.
            result.push_back ({ value, {}, {} });
            clicked = true;
            continue;
        }

        if (option == "--file")
        {
            // Before any click this is the placeholder.
            result.back().files.add (ToolArguments::fileArgument (value));
            continue;
        }

        auto parts = juce::StringArray::fromTokens (value, "/", {});

        // Refused when the value is empty or any part between slashes is empty.
        if (value.isEmpty() || parts.contains ({}))
            return "bad value for --menu: '" + value + "' (expected item texts joined by \"/\")";

        // Before any click the path starts with what opens the menu.
        if (! clicked)
        {
            // "Generate chord progression/Generate for random scale/Pop 4 chords" becomes a click
            // on "Generate chord progression" that answers the menu with "Generate for random
            // scale/Pop 4 chords".
            if (parts.size() < 2)
                return "--menu '" + value + "' before any --click needs what to click first: 'NAME/ITEM'";

            result.push_back ({ parts[0], {}, {} });
            parts.remove (0);
            clicked = true;
        }
        else if (parts.size() > 1 && parts[0] == result.back().click)
        {
            // After "--click Options", "--menu Options/Save" answers with "Save". A one-part path
            // equal to the click name is kept, because it needs more than one part to be cut.
            parts.remove (0);
        }

        result.back().menus.add (parts.joinIntoString ("/"));
    }

    // Files given before the first click answer the dialogs of that click.
    if (result.size() > 1)
    {
        // The placeholder's files go before the first click's own files, so the dialogs are
        // answered in command-line order.
        result[1].files.insertArray (0, result.front().files.getRawDataPointer(), result.front().files.size());
        result.erase (result.begin());
    }
    else if (result.front().files.isEmpty())
    {
        // Neither clicks nor files: no steps, and run skips the step loop. Files alone stay as one
        // step without a click that only queues answers.
        result.clear();
    }

    return {};
}

juce::String UiCommand::restoreState (ArdentixAudioProcessor& processor) const
{
    // Checked in order (existence, regular file, size, XML), so each refusal names the first thing
    // that is wrong.
    if (! stateXml.exists())
        return "cannot read state XML " + stateXml.getFullPathName() + ": no such file";

    if (! FileBytes::isRegularFile (stateXml))
        return "cannot read state XML " + stateXml.getFullPathName() + ": not a regular file";

    if (stateXml.getSize() > (juce::int64) XmlInput::maxTextBytes)
        return "cannot read state XML " + stateXml.getFullPathName() + ": larger than "
               + juce::String ((juce::int64) XmlInput::maxTextBytes) + " bytes, the most a state document may have";

    const auto xml = XmlInput::parseFile (stateXml);
    if (xml == nullptr)
        return "cannot read state XML " + stateXml.getFullPathName() + ": not a plain XML document";

    juce::MemoryBlock block;
    // The document is handed to the processor in the binary form that
    // juce::AudioProcessor::copyXmlToBinary makes.
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    // Made just before the restore and gone at the end of the function, so only this restore's
    // refusals are gathered.
    RefusalLog log;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // All refusals, joined by spaces.
    if (! log.refusals.isEmpty())
        return "the plug-in refused the state in --state-xml " + stateXml.getFullPathName() + ": "
               + log.refusals.joinIntoString (" ");

    return {};
}

int UiCommand::run()
{
    // Never a display, whatever the environment has: the framework then sees the same
    // machine as the recorder below, and the picture is the same everywhere.
    ::unsetenv ("DISPLAY");

    // Paths are compared before any instance is made, so a conflict costs no work.
    if (const auto why = files.check(); why.isNotEmpty())
        return fail (why);

    // Where the picture goes is checked before the work that makes it.
    if (const auto target = OutputFile::inspect (png); target.refusal.isNotEmpty())
        return fail ("cannot write " + png.getFullPathName() + ": " + target.refusal);

    // A missing drop folder is allowed; it is made at the first drop.
    if (dropFolder.exists() && ! dropFolder.isDirectory())
        return fail ("cannot copy dragged files into " + dropFolder.getFullPathName() + ": it is not a folder");

    // Installed before the instance exists: whatever it asks of the user is recorded.
    RecordingUserInteraction interaction;

    // Both must be chosen before the processor is constructed, since it is built from
    // toolBuildConfig().
    useToolFlavour (flavour);
    useToolIdentity (identity);
    ArdentixAudioProcessor processor (toolBuildConfig());
    auto& model = processor.pluginModel;

    // Restored before the MIDI and the editor. A refusal prints the boxes first, so the plug-in's
    // own explanation appears.
    if (stateXml != juce::File())
        if (const auto error = restoreState (processor); error.isNotEmpty())
            return failAfterBoxes (interaction, error);

    if (midiFile != juce::File())
        if (! model.midiConverterModel->loadMidiFile (midiFile, false))
            return fail (model.midiConverterModel->lastLoadError);

    // Set on the model before the editor is made; the AU flag is always cleared.
    model.isVst3Wrapper = vst3Wrapper;
    model.isAudioUnitWrapper = false;

    auto* generator = model.generatorModel.get();
    // Only when the flavour has a generator and a page was chosen.
    const bool generatorPage = generator != nullptr && page >= 0;

    // The generator keeps its page in its own state: set before the editor shows it. Its
    // presets render over the default progression unless a restored state brought one.
    if (generatorPage)
    {
        auto& chords = generator->chordProgressionModel;

        // A progression brought by a restored state is kept; the default loads only when there is
        // none.
        if (! chords.chordProgressionAvailable && ! chords.loadChordProgressionFromDataString (RenderCommand::defaultProgressionText(), false))
            return fail ("the default progression did not load");

        // Confirmed as the chord editor's OK does: every preset is to be rendered anew.
        chords.transformedChordProgressionIsOK();
        // Callbacks posted by the confirmation run before the page changes.
        pumpMessages();
        generator->setCurrentPageIndex (page);
    }

    // The generator's views lay themselves out for the product's size: a product of that
    // size opens its editor so.
    if (generator != nullptr && width > 0)
    {
        // Only the generator reads these variables; every flavour is resized through setSize
        // further on.
        model.variables.setInt ("uiWidth", width);
        model.variables.setInt ("uiHeight", height);
    }

    auto start = juce::Time::getMillisecondCounterHiRes();
    // The tool owns the editor. firstOpenMs covers only the creation call.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    const auto firstOpenMs = millisecondsSince (start);
    if (editor == nullptr)
        return fail ("the processor made no editor");

    // Waits only when timing and the generator opened on its presets page (index 2).
    if (time && generator != nullptr && generator->currentPageIndex == 2)
    {
        // Polled in 2 ms slices. The minute is counted from before the editor was created, so the
        // figure includes the opening.
        while (! tilesInViewAreRendered (*generator) && millisecondsSince (start) < generatorRenderTimeoutMs)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

        if (! tilesInViewAreRendered (*generator))
            return fail ("the preset tiles in view were not rendered");

        std::cout << "presetPageRenderedMs: " << juce::String (millisecondsSince (start), 1) << "\n";
    }

    pumpMessages();

    if (time)
    {
        // The first editor is deleted and a second one made for timing; the steps below use the
        // second one.
        editor.reset();
        pumpMessages();

        start = juce::Time::getMillisecondCounterHiRes();
        editor.reset (processor.createEditorIfNeeded());
        const auto secondOpenMs = millisecondsSince (start);
        if (editor == nullptr)
            return fail ("the processor made no second editor");

        std::cout << "firstOpenMs: " << juce::String (firstOpenMs, 1) << "\n"
                  << "secondOpenMs: " << juce::String (secondOpenMs, 1) << "\n";
        pumpMessages();
    }

    // Set after opening: the first opening in a home shows the welcome page.
    if (page >= 0 && ! generatorPage)
    {
        // The main screen page, for flavours without a generator.
        model.setMainScreenPage (page);
        pumpMessages();
    }

    if (scale > 0.0)
    {
        // Any --scale that parse accepted is at least 0.5, so this runs exactly when the option
        // was given.
        model.setUiScaling (scale, false);
        pumpMessages();
    }

    if (width > 0)
    {
        // Resized after the zoom is set, so the requested size is the one kept.
        editor->setSize (width, height);
        pumpMessages();
    }

    // Renders started by opening, zooming or resizing end before the first click.
    if (generator != nullptr && ! waitForGeneratorRenders (*generator, generatorRenderTimeoutMs))
        return fail ("the generator's renders did not end");

    auto clicker = std::make_unique<EditorClicker> (*editor);
    bool rendersEnded = true;

    // Tiles scrolled into view render first, as they would before a user could drag them.
    clicker->afterScrolling = [&]
    {
        pumpMessages();
        rendersEnded = generator == nullptr || waitForGeneratorRenders (*generator, generatorRenderTimeoutMs);
    };

    bool clicked = false;
    int dragsKept = 0;
    // Made at the first drop; a stop meanwhile takes it away again.
    MadeOutputFolder dropFolderMade;

    // The starting checksum is printed only when some step clicks, so it can be compared with the
    // ones printed after each click.
    for (const auto& step : steps)
        if (step.click.isNotEmpty())
            clicked = true;

    // Taken before any step, so the first "page after" line has something to compare with.
    if (clicked)
        std::cout << "page: " << pageChecksum (model) << "\n";

    for (const auto& step : steps)
    {
        // Answers are queued before the click, ready for any menu or dialog the click opens.
        for (const auto& path : step.menus)
            interaction.chooseMenuPath (path);

        for (const auto& file : step.files)
            interaction.chooseFile (file);

        // Counts before the step, so the checks below look only at what this step added.
        const auto unmatchedBefore = interaction.unmatchedMenuPaths.size();
        const auto choosersBefore = interaction.choosers.size();
        const auto boxesBefore = interaction.boxes.size();

        if (step.click.isNotEmpty())
        {
            // The click's error is enough; the answers still queued for it are never used.
            if (const auto error = clicker->click (step.click); error.isNotEmpty())
                return fail ("cannot click: " + error);

            if (! rendersEnded)
                return fail ("the generator's renders did not end");
        }

        pumpMessages();

        if (generator != nullptr && ! waitForGeneratorRenders (*generator, generatorRenderTimeoutMs))
            return fail ("the generator's renders did not end");

        // Names the first unmatched path of this step. When a menu was shown, the last recorded
        // line is added to show it.
        if (interaction.unmatchedMenuPaths.size() > unmatchedBefore)
            return fail ("the menu has no enabled item '" + interaction.unmatchedMenuPaths[unmatchedBefore] + "'"
                         + (interaction.lastMenu() != nullptr ? "\n" + interaction.lines[interaction.lines.size() - 1] : juce::String()));

        // With N answers left, the first unused path is at size - N. Example: three menus with two
        // left gives index 1, the second path.
        if (interaction.pendingMenuAnswers() > 0)
            return fail ("no menu was shown for --menu '" + step.menus[step.menus.size() - interaction.pendingMenuAnswers()] + "'");

        // The same arithmetic for file answers: N left points at the first file no dialog asked
        // for.
        if (interaction.pendingChooserAnswers() > 0)
            return fail ("no file dialog was shown for --file "
                         + step.files[step.files.size() - interaction.pendingChooserAnswers()].getFullPathName());

        // Checked before the refusal boxes: a file that cannot be opened is reported without
        // blaming the plug-in.
        if (const auto error = unopenedAnswers (interaction, choosersBefore); error.isNotEmpty())
            return fail (error);

        if (const auto refusal = refusedAnswer (interaction, step.files, choosersBefore, boxesBefore); refusal.isNotEmpty())
            return failAfterBoxes (interaction, refusal);

        // Printed after the renders and checks, so the checksum shows the page the step settled
        // on.
        if (step.click.isNotEmpty())
            std::cout << "page after " << step.click << ": " << pageChecksum (model) << "\n";

        // dragsKept carries over between steps, so each recorded drag is copied once, however many
        // steps follow.
        if (dropFolder != juce::File())
            for (; dragsKept < interaction.drags.size(); ++dragsKept)
                for (const auto& path : interaction.drags.getReference (dragsKept).files)
                {
                    const juce::File dragged (path);
                    // Each copy is named after the dragged file's own name, inside the drop
                    // folder.
                    const auto target = dropFolder.getChildFile (dragged.getFileName());
                    juce::MemoryBlock bytes;
                    juce::String error;

                    if (const auto why = dropFolderMade.make (dropFolder); why.isNotEmpty())
                        error = "cannot make the folder: " + why;
                    else if (! FileBytes::read (dragged, bytes))
                        error = "cannot read it";
                    else
                        error = OutputFile::write (target, bytes, OutputFile::Fifo::waitForReader);

                    // The first file that cannot be copied stops the run.
                    if (error.isNotEmpty())
                        return fail ("cannot copy the dragged file " + path + " to " + dropFolder.getFullPathName() + ": " + error);

                    std::cout << "dropped: " << target.getFullPathName() << "\n";
                }
    }

    // A clicked button shows itself pressed until it has been painted once and its
    // 100 ms timer has run; a display would have painted it long before.
    if (clicked)
    {
        // This first paint is thrown away. Each pump runs the loop for 100 ms, so the button's
        // timer has run before the painting that is kept.
        EditorPicture::paint (*editor);
        pumpMessages();
        pumpMessages();
    }

    // The image's own size is printed, which may differ from --size.
    const auto image = EditorPicture::paint (*editor);
    if (const auto error = EditorPicture::writePng (image, png); error.isNotEmpty())
        return fail ("cannot write " + png.getFullPathName() + ": " + error);

    std::cout << "png: " << png.getFullPathName() << " " << image.getWidth() << "x" << image.getHeight() << "\n";
    printLines (interaction);

    std::cout.flush();
    // The clicker was made from the editor, so it goes first. The last pump runs callbacks posted
    // by the teardown while the processor still exists.
    clicker.reset();
    editor.reset();
    pumpMessages();
    return 0;
}
