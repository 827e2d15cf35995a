// The XML of pages and patterns.
#include "storage/LoadSave.h"

#include "harmony/InputTransformer.h"
#include "harmony/ScaleModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"
#include "storage/PageXmlPart.h"
#include "storage/StorageOwner.h"
#include "tools/LeadingNumbers.h"
#include "tools/Tools.h"

namespace
{
// Written into every pattern element and compared by isNewerPatternXml when patterns are read.
const char* const patternVersionCode = "1.0";

// Tag names are compared ignoring case.
bool hasTag (const juce::XmlElement& xml, const char* tag)
{
    return xml.getTagName().equalsIgnoreCase (tag);
}

// Every integer field in this file is read through this, as text passed to
// LeadingNumbers::readInt.
int intAttribute (const juce::XmlElement& xml, const char* name)
{
    return LeadingNumbers::readInt (xml.getStringAttribute (name));
}

double doubleAttribute (const juce::XmlElement& xml, const char* name)
{
    return LeadingNumbers::readDoubleAttribute (xml, name);
}

// True when the file's version differs from ours and is the bigger one.
bool isNewerVersion (const juce::String& fileVersion, const juce::String& ownVersion)
{
    return fileVersion != ownVersion && Tools::isVersionString1BiggerThanVersionString2 (fileVersion, ownVersion);
}

// The names of the page and pattern elements, made once: an Identifier or element made
// from text goes through the framework's process-wide name pool and its lock, which
// render threads writing pages at once would queue for.
struct XmlNames
{
    const juce::Identifier pageTag { LoadSave::pageTag }, patternTag { "pattern" }, patternstepsTag { "patternsteps" }, stepTag { "step" };
    const juce::Identifier active { "active" };
    const juce::Identifier arpType { "arpType" };
    const juce::Identifier channel { "channel" };
    const juce::Identifier deterministicFactor { "deterministicFactor" };
    const juce::Identifier extraData { "extraData" };
    const juce::Identifier gate { "gate" };
    const juce::Identifier hasBeenTouched { "hasBeenTouched" };
    const juce::Identifier index { LoadSave::indexKey };
    const juce::Identifier inputSource { "inputSource" };
    const juce::Identifier inputTransform { "inputTransform" };
    const juce::Identifier length { "length" };
    const juce::Identifier mode { "mode" };
    const juce::Identifier noteLength { "noteLength" };
    const juce::Identifier noteValue { "noteValue" };
    const juce::Identifier octShift { "octShift" };
    const juce::Identifier octaveShift { "octaveShift" };
    const juce::Identifier patternTriggerType { "patternTriggerType" };
    const juce::Identifier presetName { "presetName" };
    const juce::Identifier repeat { "repeat" };
    const juce::Identifier scaleNoteJumpArray { "scaleNoteJumpArray" };
    const juce::Identifier scaleNumber { "scaleNumber" };
    const juce::Identifier scaleRootNote { "scaleRootNote" };
    const juce::Identifier speedModificator { "speedModificator" };
    const juce::Identifier startHere { "startHere" };
    const juce::Identifier stepType { "stepType" };
    const juce::Identifier strum { "strum" };
    const juce::Identifier subProjectGeneratedDataBefore { "subProjectGeneratedDataBefore" };
    const juce::Identifier swing { "swing" };
    const juce::Identifier swingType { "swingType" };
    const juce::Identifier tags { "tags" };
    const juce::Identifier velocity { "velocity" };
    const juce::Identifier version { "version" };
    const juce::Identifier versionCode { "versionCode" };
    const juce::Identifier weight { "weight" };
};

// A function-local static is built once, on the first call; C++ makes that first initialisation
// thread-safe, so concurrent first writers do not race.
const XmlNames& xmlNames()
{
    static const XmlNames names;
    return names;
}
}

//==============================================================================
// Writers

std::unique_ptr<juce::XmlElement> LoadSave::getXmlForPageModel (PageModel* page, int index, bool includePresetName)
{
    // Always writes versionCode and index; a null page gets only those two attributes. Each
    // pattern slot gets one child, even when its pattern cannot be found, so child index matches
    // slot. The sub-project part comes last.
    const auto& n = xmlNames();
    auto xml = std::make_unique<juce::XmlElement> (n.pageTag);
    xml->setAttribute (n.versionCode, getPageVersionCode());
    xml->setAttribute (n.index, index);

    if (page == nullptr)
        return xml;

    xml->setAttribute (n.patternTriggerType, page->patternTriggerType);
    xml->setAttribute (n.arpType, page->arpType);
    xml->setAttribute (n.swing, page->swing);
    xml->setAttribute (n.speedModificator, page->speedModificator);
    xml->setAttribute (n.swingType, page->swingType);
    xml->setAttribute (n.inputTransform, page->inputTransformer.dataString);
    // The attribute is always written, empty when excluded, so a reader with page settings will
    // set an empty preset name.
    xml->setAttribute (n.presetName, includePresetName ? page->presetName : juce::String());
    xml->setAttribute (n.subProjectGeneratedDataBefore, page->subProjectGeneratedDataBefore ? 1 : 0);
    xml->setAttribute (n.tags, page->tags);
    xml->setAttribute (n.octaveShift, page->octaveShift);
    xml->setAttribute (n.deterministicFactor, page->deterministicFactor);
    xml->setAttribute (n.scaleRootNote, page->scaleModel.rootNote);
    xml->setAttribute (n.scaleNumber, page->scaleModel.scaleNumber);
    xml->setAttribute (n.scaleNoteJumpArray, page->scaleModel.getScaleNoteJumpArrayAsString());

    // The page's own owner is preferred to this LoadSave's owner, for both the pattern lookup and
    // the sub-project part.
    auto* model = page->owner != nullptr ? StorageOwner::of (page->owner) : owner;

    for (int slot = 0; slot < page->patternIds.size(); ++slot)
    {
        auto* pattern = model != nullptr ? model->getPatternModelForId (page->patternIds[slot]) : nullptr;
        xml->addChildElement (getXmlForPatternModel (pattern, slot).release());
    }

    if (auto* part = model != nullptr ? model->getPageXmlPart() : nullptr)
        xml->addChildElement (part->getXmlForPage (index).release());

    return xml;
}

std::unique_ptr<juce::XmlElement> LoadSave::getXmlForPatternModel (PatternModel* pattern, int index)
{
    // Writes versionCode and index, then, for a pattern that is active or touched, its attributes
    // and a patternsteps child with one step per index up to the length.
    const auto& n = xmlNames();
    auto xml = std::make_unique<juce::XmlElement> (n.patternTag);
    xml->setAttribute (n.versionCode, patternVersionCode);
    xml->setAttribute (n.index, index);

    // Any non-zero active value plays the pattern, so it is kept as well as the value 1.
    if (pattern == nullptr || (pattern->active == 0 && pattern->hasBeenTouched == 0))
        return xml;

    xml->setAttribute (n.version, version);
    xml->setAttribute (n.active, pattern->active);
    xml->setAttribute (n.hasBeenTouched, pattern->hasBeenTouched);
    xml->setAttribute (n.length, pattern->length);
    xml->setAttribute (n.weight, pattern->weight);
    xml->setAttribute (n.startHere, pattern->startHere);
    xml->setAttribute (n.inputSource, pattern->inputSource);
    xml->setAttribute (n.repeat, pattern->repeat);
    xml->setAttribute (n.inputTransform, pattern->inputTransformer.dataString);
    xml->setAttribute (n.octShift, pattern->octShift);
    xml->setAttribute (n.gate, pattern->gate);
    xml->setAttribute (n.mode, pattern->mode);
    xml->setAttribute (n.noteLength, pattern->noteLength);
    xml->setAttribute (n.channel, pattern->channel);

    // The steps element is owned by xml once added, so its pointer stays valid while attributes
    // are set after adding it.
    auto* stepsXml = new juce::XmlElement (n.patternstepsTag);
    xml->addChildElement (stepsXml);
    stepsXml->setAttribute (n.length, pattern->length);
    stepsXml->setAttribute (n.version, version);

    const int length = pattern->length;
    const int available = pattern->steps.size();

    // Steps wrap when the array is shorter than the length: length 8 with 4 steps writes steps 0
    // to 3 twice, at indices 0 to 7. The check on available prevents a modulo by zero.
    for (int i = 0; i < length && available > 0; ++i)
    {
        const auto* step = pattern->steps[(i % length) % available];

        auto* stepXml = new juce::XmlElement (n.stepTag);
        stepsXml->addChildElement (stepXml);
        stepXml->setAttribute (n.index, i);
        stepXml->setAttribute (n.stepType, step->stepType);

        // Left out when empty; the reader only sets extra data when the attribute is present.
        const auto extra = step->getExtraDataString();
        if (extra.isNotEmpty())
            stepXml->setAttribute (n.extraData, extra);

        // Note values are written only for note steps, matching the reader, which reads them only
        // for notes.
        if (step->isNote)
        {
            stepXml->setAttribute (n.noteValue, step->noteValue);
            stepXml->setAttribute (n.octaveShift, step->octaveShift);
            stepXml->setAttribute (n.strum, step->strum);
            stepXml->setAttribute (n.velocity, step->velocity);
        }
    }

    return xml;
}

//==============================================================================
// Readers

bool LoadSave::setPageModelFromXml (PageModel* page, const juce::XmlElement* xml, bool withPageSettings, bool withChannels)
{
    // An empty reader lets subProject children go to the PageXmlPart.
    return setPageModelFromXml (page, xml, withPageSettings, withChannels, {});
}

bool LoadSave::setPageModelFromXml (PageModel* page, const juce::XmlElement* xml, bool withPageSettings, bool withChannels,
                                    const SubProjectReader& readSubProject)
{
    if (xml == nullptr || ! hasTag (*xml, pageTag))
    {
        errorText = fileFormatNotCompatibleText;
        return false;
    }

    // A null page fails without setting errorText, which keeps whatever it held before.
    if (page == nullptr)
        return false;

    const auto fileVersion = xml->getStringAttribute ("versionCode", "1.0");

    // The version is checked here as well, so direct callers get the same refusal as
    // getRefusalOfPageXml gives; the generator flavour skips it.
    if (! isGeneratorFlavour() && isNewerVersion (fileVersion, getPageVersionCode()))
    {
        errorText = newerVersionText;
        return false;
    }

    // init runs before any attribute is read, so fields the XML does not name keep the values init
    // gives them, not the page's earlier state.
    page->init (withPageSettings, withChannels);

    if (xml->hasAttribute ("patternTriggerType"))
        page->setPatternTriggerType (intAttribute (*xml, "patternTriggerType"));
    if (xml->hasAttribute ("tags"))
        page->setTags (xml->getStringAttribute ("tags"));
    if (xml->hasAttribute ("inputTransform"))
        page->inputTransformer.setValuesFromString (xml->getStringAttribute ("inputTransform"));
    if (xml->hasAttribute ("arpType"))
        page->setArpType (intAttribute (*xml, "arpType"));

    // Without page settings these attributes are ignored; loadPageXml then applies octaveShift
    // itself.
    if (withPageSettings)
    {
        if (xml->hasAttribute ("swing"))
            page->setSwing (doubleAttribute (*xml, "swing"));
        if (xml->hasAttribute ("swingType"))
            page->setSwingType (intAttribute (*xml, "swingType"));
        if (xml->hasAttribute ("speedModificator"))
            page->setSpeedModificator (doubleAttribute (*xml, "speedModificator"));
        if (xml->hasAttribute ("presetName"))
            page->setPresetName (xml->getStringAttribute ("presetName"));
        if (xml->hasAttribute ("octaveShift"))
            page->setOctaveShift (intAttribute (*xml, "octaveShift"));
        if (xml->hasAttribute ("deterministicFactor"))
            page->setDeterministicFactor (intAttribute (*xml, "deterministicFactor"));
        if (xml->hasAttribute ("subProjectGeneratedDataBefore"))
            page->subProjectGeneratedDataBefore = intAttribute (*xml, "subProjectGeneratedDataBefore") != 0;
        if (xml->hasAttribute ("scaleRootNote"))
            page->scaleModel.setRootNote (intAttribute (*xml, "scaleRootNote"));
        if (xml->hasAttribute ("scaleNumber"))
            page->scaleModel.setScaleNumber (intAttribute (*xml, "scaleNumber"));
        if (xml->hasAttribute ("scaleNoteJumpArray"))
            page->scaleModel.setScaleNoteJumpArrayFromString (xml->getStringAttribute ("scaleNoteJumpArray"));
    }

    auto* model = page->owner != nullptr ? StorageOwner::of (page->owner) : owner;
    auto* part = model != nullptr ? model->getPageXmlPart() : nullptr;
    const int numSlots = page->patternIds.size();

    for (auto* child : xml->getChildIterator())
    {
        if (hasTag (*child, "pattern"))
        {
            // Patterns without an index are skipped, and so are all patterns when there is no
            // model.
            if (! child->hasAttribute ("index") || model == nullptr)
                continue;

            const int slot = intAttribute (*child, "index");

            // Example: with 4 slots, a pattern with index 5 or -1 is skipped.
            if (slot < 0 || slot >= numSlots)
                continue;

            if (auto* pattern = page->getPatternInSlot (slot))
                setPatternModelFromXml (pattern, child, false, withChannels);   // a refusal is ignored
        }
        else if (hasTag (*child, "subProject") && part != nullptr)
        {
            // A given reader replaces part->setFromXml. On failure, loading stops and later
            // children are not read, though patterns read earlier stay applied; the error text
            // always comes from the part.
            const bool read = readSubProject ? readSubProject (*child) : part->setFromXml (*child, page->index);

            if (! read)
            {
                errorText = part->getLoadErrorText();
                return false;
            }
        }
    }

    // Also true for a page element with no children.
    return true;
}

// A missing versionCode counts as "1.0", the same as the pattern version, so it is not newer.
bool LoadSave::isNewerPatternXml (const juce::XmlElement& xml)
{
    return isNewerVersion (xml.getStringAttribute ("versionCode", "1.0"), patternVersionCode);
}

// Refuses a wrong tag or a newer version, re-initialises the pattern, then reads its attributes
// unless stepsOnly is set, then its length and steps. A refusal leaves the pattern untouched.
bool LoadSave::setPatternModelFromXml (PatternModel* pattern, const juce::XmlElement* xml, bool stepsOnly, bool withChannel)
{
    if (xml == nullptr || ! hasTag (*xml, "pattern"))
    {
        errorText = fileFormatNotCompatibleText;
        return false;
    }

    if (pattern == nullptr)
        return false;

    if (isNewerPatternXml (*xml))
    {
        errorText = newerVersionText;
        return false;
    }

    pattern->init (stepsOnly, withChannel);

    if (xml->getNumAttributes() < 3)   // an unfilled pattern: versionCode and index only
        return true;

    // With stepsOnly, the pattern's own attributes are kept, and only the length and steps are
    // read.
    if (! stepsOnly)
    {
        if (xml->hasAttribute ("active"))
            pattern->setActive (intAttribute (*xml, "active"), true);
        if (xml->hasAttribute ("hasBeenTouched"))
            pattern->hasBeenTouched = intAttribute (*xml, "hasBeenTouched");
        if (xml->hasAttribute ("weight"))
            pattern->setWeight (intAttribute (*xml, "weight"));
        if (xml->hasAttribute ("startHere"))
            pattern->setStartHere (intAttribute (*xml, "startHere"));
        if (xml->hasAttribute ("inputSource"))
            pattern->setInputSource (intAttribute (*xml, "inputSource"));
        if (xml->hasAttribute ("repeat"))
            pattern->setRepeat (intAttribute (*xml, "repeat"));
        if (xml->hasAttribute ("inputTransform"))
            pattern->inputTransformer.setValuesFromString (xml->getStringAttribute ("inputTransform"));
        if (xml->hasAttribute ("octShift"))
            pattern->setOctShift (intAttribute (*xml, "octShift"));
        if (xml->hasAttribute ("gate"))
            pattern->setGate (doubleAttribute (*xml, "gate"));
        if (xml->hasAttribute ("mode"))
            pattern->setMode (intAttribute (*xml, "mode"));
        if (xml->hasAttribute ("noteLength"))
            pattern->setNoteLength (intAttribute (*xml, "noteLength"));
        // The channel is read only when withChannel is set, matching init's second argument.
        if (withChannel && xml->hasAttribute ("channel"))
            pattern->setChannel (intAttribute (*xml, "channel"));
    }

    // The length is set before the steps, so step positions wrap by the new length.
    if (xml->hasAttribute ("length"))
        pattern->setLength (intAttribute (*xml, "length"));

    for (auto* stepsXml : xml->getChildIterator())
    {
        // The patternsteps length only has to be present; its value is not read, since the
        // pattern's length decides.
        if (! hasTag (*stepsXml, "patternsteps") || ! stepsXml->hasAttribute ("length"))
            continue;

        for (auto* stepXml : stepsXml->getChildIterator())
        {
            if (! hasTag (*stepXml, "step") || ! stepXml->hasAttribute ("index"))
                continue;

            const int index = intAttribute (*stepXml, "index");
            const int length = pattern->length;

            if (index < 0 || length < 1)
                continue;

            // Example: length 4 and index 6 give position 2; a position beyond the step array is
            // skipped.
            const int position = index % length;

            if (position >= pattern->steps.size())
                continue;

            auto* step = pattern->steps[position];

            if (stepXml->hasAttribute ("stepType"))
            {
                // 2 makes a note, 1 a stop and 0 an empty step; any other value leaves the step's
                // type unchanged.
                switch (intAttribute (*stepXml, "stepType"))
                {
                    case 2: step->setAsNote(); break;
                    case 1: step->setAsStop(); break;
                    case 0: step->setAsEmpty(); break;
                    default: break;
                }
            }

            if (stepXml->hasAttribute ("extraData"))
                step->setExtraDataValuesFromString (stepXml->getStringAttribute ("extraData"));

            // Tested after the type is set, so the XML's stepType decides whether note values are
            // read.
            if (step->isNote)
            {
                if (stepXml->hasAttribute ("noteValue"))
                    step->setNoteValue (intAttribute (*stepXml, "noteValue"));
                if (stepXml->hasAttribute ("octaveShift"))
                    step->setOctaveShift (intAttribute (*stepXml, "octaveShift"));
                // Strum is reset to 0 when the attribute is absent, whereas the other note fields
                // keep their value.
                step->setStrum (stepXml->hasAttribute ("strum") ? intAttribute (*stepXml, "strum") : 0);
                if (stepXml->hasAttribute ("velocity"))
                    step->setVelocityD (doubleAttribute (*stepXml, "velocity"));
            }
        }
    }

    return true;
}
