/*
 * Fills a page with values that only survive if every field is stored, and renders a page as one
 * text so that a saved-and-loaded copy can be compared in a single check. fillPage sets the
 * page-wide fields and the scale. It fills the patterns in slots 0 and 1 through fillPattern, with
 * seeds one apart, and changes slot 29 without activating it. describePage walks every slot
 * through patternInSlot, describePattern lists the steps up to each pattern's length, and
 * describeStep adds the note fields only for note steps.
 */
#pragma once

#include <juce_core/juce_core.h>

#include "core/PluginModel.h"
#include "model/PageModel.h"
#include "model/PatternModel.h"
#include "model/StepData.h"

// Small helpers for the storage tests: fill a page with values that differ from every
// reset value, and describe everything the page XML carries as one text, so that two
// pages can be compared field by field.
namespace pagefixtures
{
// Resolves a slot through the page's owner, using the id stored at that index, so slot must be a
// valid index into patternIds.
inline PatternModel* patternInSlot (PageModel& page, int slot)
{
    return page.owner->getPatternModelForId (page.patternIds[slot]);
}

// Steps: 0 note (all note fields and an effect), 1 stop, 2 empty with an effect,
// 3 note with a negative value, then notes / empties to the length.
inline void fillPattern (PatternModel& p, int seed)
{
    p.setActive (1, true);
    // Length is 6 to 8 (seed 0 gives 6, seed 1 gives 7, seed 2 gives 8), so steps 0 to 3 set below
    // always exist and the two filled slots never share a length.
    p.setLength (6 + seed % 3);
    p.setWeight (7 + seed);
    p.setStartHere (1);
    // Even seeds give input source 0 and odd seeds give -1, so slots 0 and 1, filled with seeds
    // one apart, always differ here.
    p.setInputSource (seed % 2 == 0 ? 0 : -1);
    p.setRepeat (3);
    p.inputTransformer.setValuesFromString ("3,5,0,0,0,0,0_1000");
    p.setOctShift (-1);
    p.setGate (0.8);
    p.setMode (2);
    p.setNoteLength (12);
    p.setChannel (5 + seed % 4);

    auto* s0 = p.steps[0];
    s0->setAsNote();
    s0->setNoteValue (2 + seed);
    s0->setOctaveShift (1);
    s0->setStrum (30);
    s0->setVelocityD (0.75);
    s0->setExtraDataValuesFromString ("{n(50,2)}");

    p.steps[1]->setAsStop();

    p.steps[2]->setAsEmpty();
    p.steps[2]->setExtraDataValuesFromString ("{v(100,-1)}");

    auto* s3 = p.steps[3];
    s3->setAsNote();
    s3->setNoteValue (-3);
    s3->setVelocityD (0.25);

    // Fills the steps after 3 in turn: with length 7, step 4 is a note of value 4, step 5 is empty
    // and step 6 is a note of value 6.
    for (int i = 4; i < p.length; ++i)
    {
        if (i % 2 == 0)
        {
            p.steps[i]->setAsNote();
            p.steps[i]->setNoteValue (i);
        }
        else
        {
            p.steps[i]->setAsEmpty();
        }
    }
}

inline void fillPage (PageModel& page, int seed)
{
    page.setPatternTriggerType (2);
    page.setArpType (1);
    page.setSwing (0.6);
    page.setSpeedModificator (2.0);
    page.setSwingType (8);
    page.inputTransformer.setValuesFromString ("7,0,0,0,0,0,0_1001");
    // The seed is part of the name, so pages filled with different seeds also differ in their
    // preset text.
    page.setPresetName ("Piano/Soft keys " + juce::String (seed));
    page.subProjectGeneratedDataBefore = true;
    page.setTags ("piano,soft");
    page.setOctaveShift (-1);
    page.setDeterministicFactor (7 + seed);
    page.scaleModel.setRootNote (9);
    page.scaleModel.setScaleNumber (3);                          // "User defined"
    page.scaleModel.setScaleNoteJumpArrayFromString ("0331221");

    fillPattern (*patternInSlot (page, 0), seed);
    fillPattern (*patternInSlot (page, 1), seed + 1);

    // Slot 29: touched but inactive, still written in full.
    auto* touched = patternInSlot (page, 29);
    touched->setWeight (3);
    touched->setLength (2);
    touched->steps[1]->setAsNote();
    touched->hasBeenTouched = 1;
}

inline juce::String describeStep (const StepData& s)
{
    juce::String d;
    // Flags are cast to int so they print as 0 or 1.
    d << "type " << s.stepType << " empty " << (int) s.isEmpty << " stop " << (int) s.isStop
      << " note " << (int) s.isNote << " fx " << s.getExtraDataString();

    // Note fields enter the text only for note steps; velocity is written with six decimals, so
    // the compared text does not depend on digits beyond that.
    if (s.isNote)
        d << " value " << s.noteValue << " oct " << s.octaveShift << " strum " << s.strum
          << " vel " << juce::String (s.velocity, 6);

    return d;
}

inline juce::String describePattern (const PatternModel& p)
{
    juce::String d;
    d << "active " << p.active << " touched " << p.hasBeenTouched << " length " << p.length
      << " weight " << p.weight << " startHere " << p.startHere << " inputSource " << p.inputSource
      << " repeat " << p.repeat << " transform " << p.inputTransformer.dataString
      << " octShift " << p.octShift << " gate " << juce::String (p.gate, 6) << " mode " << p.mode
      << " noteLength " << p.noteLength << " channel " << p.channel << "\n";

    // Only steps below the length are listed, so steps past it never affect the comparison.
    for (int i = 0; i < p.length; ++i)
        d << "  step " << i << ": " << describeStep (*p.steps[i]) << "\n";

    return d;
}

// Takes a non-const page because patternInSlot needs one.
inline juce::String describePage (PageModel& page)
{
    juce::String d;
    d << "trigger " << page.patternTriggerType << " arp " << page.arpType
      << " swing " << juce::String (page.swing, 6) << " speed " << juce::String (page.speedModificator, 6)
      << " swingType " << page.swingType << " transform " << page.inputTransformer.dataString
      << " preset " << page.presetName << " generated " << (int) page.subProjectGeneratedDataBefore
      << " tags " << page.tags << " octave " << page.octaveShift << " determinism " << page.deterministicFactor
      << " root " << page.scaleModel.rootNote << " scale " << page.scaleModel.scaleNumber
      << " jumps " << page.scaleModel.getScaleNoteJumpArrayAsString() << "\n";

    // Every slot is listed, active or not, so an untouched slot that loads differently also shows
    // up.
    for (int slot = 0; slot < page.patternIds.size(); ++slot)
        d << "slot " << slot << ": " << describePattern (*patternInSlot (page, slot));

    return d;
}

inline juce::String documentText (const juce::XmlElement& xml)
{
    return xml.toString();
}
}
