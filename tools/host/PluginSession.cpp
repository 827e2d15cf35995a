/*
 * Loads a plug-in from a VST3 bundle, reports what it declares, fixes its buses and reads a state
 * XML file. loadPlugin asks every registered format for the bundle's plug-in types and creates the
 * first one found. printPluginInfo writes one fact per line, and it takes program names straight
 * from the VST3 component's unit information through an extensions visitor. useStereoOutputOnly
 * applies a single fixed bus layout. readPluginXmlFile reads the bytes through FileBytes and
 * passes them to PlainXml::parse. Every step that can fail reports its reason as text.
 */
#include "PluginSession.h"

#include "PlainXml.h"

#include <cstring>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#include "tools/FileBytes.h"

namespace
{
// The program names of the component's program lists. JUCE's host lists programs only
// for plug-ins with a program-change parameter, which a plug-in of one program lacks,
// so the names are read from the component's unit information.
juce::StringArray programNames (juce::AudioPluginInstance& plugin)
{
    // Only a VST3 instance calls visitVST3Client, so for any other format the names stay empty.
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            auto* component = client.getIComponentPtr();
            Steinberg::Vst::IUnitInfo* units = nullptr;

            // A component without the unit-information interface has no program lists to read, and
            // the result is an empty list.
            if (component == nullptr
                || component->queryInterface (Steinberg::Vst::IUnitInfo_iid, (void**) &units) != Steinberg::kResultOk
                || units == nullptr)
                return;

            // Names of all lists are appended in list order; a list whose information cannot be
            // read is skipped, and so is a program whose name cannot be read.
            for (Steinberg::int32 list = 0; list < units->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info {};
                if (units->getProgramListInfo (list, info) != Steinberg::kResultOk)
                    continue;

                for (Steinberg::int32 i = 0; i < info.programCount; ++i)
                {
                    Steinberg::Vst::String128 name {};
                    // String128 is a zero-initialised UTF-16 array, so a name is read up to its
                    // terminator.
                    if (units->getProgramName (info.id, i, name) == Steinberg::kResultOk)
                        names.add (juce::String (juce::CharPointer_UTF16 ((juce::CharPointer_UTF16::CharType*) name)));
                }
            }

            // Releases the reference that queryInterface added.
            units->release();
        }

        juce::StringArray names;
    };

    Visitor visitor;
    plugin.getExtensions (visitor);
    return visitor.names;
}
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats,
                                                       const juce::File& bundle,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;

    // Types from every format that might hold the path are collected, and only the first is
    // created.
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (bundle.getFullPathName()))
            format->findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in it";

        // A file inside a bundle (its .so, say): name the bundle to give instead.
        if (! bundle.isDirectory())
        {
            error = "it is a file, not a VST3 bundle: give the bundle's .vst3 folder";
            // Walks up until the filesystem root, which is its own parent; for
            // /x/Foo.vst3/Contents/x86_64-linux/Foo.so the message names /x/Foo.vst3.
            for (auto folder = bundle.getParentDirectory(); folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
                if (folder.getFileName().endsWithIgnoreCase (".vst3"))
                {
                    error << " (" << folder.getFullPathName() << ")";
                    break;
                }
        }

        return nullptr;
    }

    auto instance = formats.createPluginInstance (*types[0], sampleRate, blockSize, error);

    // createPluginInstance can fail without a reason, so a generic one is supplied to keep the
    // contract that null comes with an error.
    if (instance == nullptr && error.isEmpty())
        error = "the plug-in could not be created";

    return instance;
}

void printPluginInfo (juce::AudioPluginInstance& plugin, std::ostream& out)
{
    out << "name: " << plugin.getName() << "\n";

    for (const bool isInput : { true, false })
    {
        const auto count = plugin.getBusCount (isInput);
        out << (isInput ? "inputBuses: " : "outputBuses: ") << count << "\n";

        // Each bus line gives its name and the channel count of its default layout.
        for (int i = 0; i < count; ++i)
            if (auto* bus = plugin.getBus (isInput, i))
                out << (isInput ? "inputBus: " : "outputBus: ") << bus->getName() << " "
                    << bus->getDefaultLayout().size() << "\n";
    }

    out << "acceptsMidi: " << (plugin.acceptsMidi() ? 1 : 0) << "\n";
    out << "producesMidi: " << (plugin.producesMidi() ? 1 : 0) << "\n";

    for (const auto& program : programNames (plugin))
        out << "program: " << program << "\n";

    for (auto* parameter : plugin.getParameters())
    {
        // Names and texts are taken at up to 1024 characters.
        const auto name = parameter->getName (1024);
        if (name.startsWith ("MIDI CC"))
            continue;

        // Each line gives the parameter's text at normalised 0, at 1 and at its default value.
        out << "parameter: " << name << " "
            << parameter->getText (0.0f, 1024) << " "
            << parameter->getText (1.0f, 1024) << " "
            << parameter->getText (parameter->getDefaultValue(), 1024) << "\n";
    }
}

juce::String useStereoOutputOnly (juce::AudioPluginInstance& plugin)
{
    if (plugin.getBusCount (false) < 1)
        return "the plug-in has no output bus";

    // Starts from the current layout so the bus counts are kept, and only each bus's channel set
    // is changed.
    auto layout = plugin.getBusesLayout();

    for (auto& input : layout.inputBuses)
        input = juce::AudioChannelSet::disabled();

    // Bus 0 becomes stereo and every later output bus is disabled.
    for (int i = 0; i < layout.outputBuses.size(); ++i)
        layout.outputBuses.getReference (i) = i == 0 ? juce::AudioChannelSet::stereo()
                                                     : juce::AudioChannelSet::disabled();

    if (! plugin.setBusesLayout (layout))
        return "the plug-in refuses a layout without input and with one stereo output";

    return {};
}

std::unique_ptr<juce::XmlElement> readPluginXmlFile (const juce::File& file, juce::String& error)
{
    juce::MemoryBlock bytes;

    if (! FileBytes::read (file, bytes))
    {
        error = FileBytes::whyNotRead (file);
        return nullptr;
    }

    // A UTF-8 byte-order mark is skipped, as the framework does.
    const auto* text = static_cast<const char*> (bytes.getData());
    // Only a leading three-byte mark is dropped, and a file shorter than three bytes is passed on
    // as it is.
    const size_t mark = bytes.getSize() >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
    return PlainXml::parse (text + mark, bytes.getSize() - mark, error);
}
