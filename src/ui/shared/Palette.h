#pragma once

#include <juce_graphics/juce_graphics.h>

// Every colour the views draw with, named once. The look and feel sets the framework's
// colour ids from these; views use findColour or a constant from here.
namespace Palette
{
//==============================================================================
// Look and feel

// Window, alert, tooltip, bubble, property-row and popup-menu background.
inline const juce::Colour windowBackground { 0xff3a3a3a };

// Background of progress bars, lists, text editors and the file browser's boxes.
inline const juce::Colour boxBackground { 0xff303030 };

// The one accent: progress bar fill, slider thumb and track, scroll-bar thumb, button when on.
inline const juce::Colour accent { 0xff20828a };

// Slider background and text box, highlighted popup item, button and combo box.
inline const juce::Colour control { 0xff4e4e4e };

// Outline of combo boxes, buttons, lists, text editors, slider text boxes and rotary sliders.
inline const juce::Colour outline { 0xff1c1c1c };

inline const juce::Colour tooltipOutline { 0xff777777 };

// What a disabled button fills with, whatever its own colour.
inline const juce::Colour disabledButton { 0xff303030 };

// Text of a small button joined to a neighbour, toggled on and off.
inline const juce::Colour joinedButtonTextOn { 0xff000000 };
inline const juce::Colour joinedButtonTextOff { 0xe6000000 };

inline const juce::Colour popupMenuSeparator { 0xff5a5a5a };

//==============================================================================
// Caption label
inline const juce::Colour captionBackground { 0xff1d1d1d };   // pill and arrow
inline const juce::Colour captionText { 0xffa5a5a5 };

//==============================================================================
// Border bar of the main screen and its MIDI drag area
inline const juce::Colour borderBarBackground { 0xff3b3f40 };
inline const juce::Colour borderBarOutline { 0xff101010 };
inline const juce::Colour midiDragRecordingBox { 0xff313131 };
inline const juce::Colour midiDragReadyBox { 0xffb44567 };      // also the note bars while recording
inline const juce::Colour midiDragOutline { 0xff1c1c1c };
inline const juce::Colour midiDragText { 0xffffffff };

//==============================================================================
// Controls of the sub-project parameters
inline const juce::Colour parameterSliderTrack { 0xffffd800 };
inline const juce::Colour parameterSliderText { 0xff101010 };
inline const juce::Colour parameterButtonOn { 0xff4a7082 };   // toggle and row button when on

//==============================================================================
// Row editing buttons of the chord-row sub-project ("Edit", "CFX", "Page CFX")
inline const juce::Colour rowButtonActive { 0xff43506d };   // Edit enabled; CFX holding a transformation
inline const juce::Colour rowButtonIdle { 0xff4e4e4e };     // CFX without a transformation

//==============================================================================
// Page header (its background and outline are those of the border bar)
inline const juce::Colour pageHeaderAccent { 0xff45b46a };                 // slider tracks, the swing grid button that is on
inline const juce::Colour pageHeaderSliderTextBoxOutline { 0x004e4e4e };   // none: fully transparent

//==============================================================================
// Chord-row view
inline const juce::Colour generateVariationButton { 0xff5187ad };
inline const juce::Colour rowHintText { 0x80000000 };         // black at half alpha

//==============================================================================
// Step sequencer
inline const juce::Colour stepSequencerPanel { 0xff313131 };
inline const juce::Colour stepSequencerOutline { 0xff1c1c1c };       // panel and effects button
inline const juce::Colour stepPagingButton { 0xff2d2d2d };           // "<" and ">"
inline const juce::Colour stepSliderTrack { 0xff5c87c5 };            // velocity and strum
inline const juce::Colour stepLabelLit { 0x17ffffff };               // number of a sounding step
inline const juce::Colour stepEffectsBackground { 0xff3d3d3d };      // effects button of a step with effects
inline const juce::Colour stepNoEffectsBackground { 0xff454545 };
inline const juce::Colour stepDragHover { 0xffffffff };              // frame and "+" of a drop target

//==============================================================================
// Pattern page editor
inline const juce::Colour patternPageOverlay { 0x99000000 };        // dims the window below
inline const juce::Colour patternPagePanelOutline { 0x80808080 };   // grey at half alpha
inline const juce::Colour patternPageScaleHint { 0xb2ffffff };
inline const juce::Colour patternPageImportButton { 0xffff0000 };

//==============================================================================
// Pages view (the pattern rows of a page and the bar above them)
inline const juce::Colour patternRowGreen { 0xff6cba7a };    // row colours, by pattern id modulo 4
inline const juce::Colour patternRowRed { 0xffd0635f };
inline const juce::Colour patternRowPurple { 0xffba6cac };
inline const juce::Colour patternRowTeal { 0xff4db9be };
inline const juce::Colour patternRowActive { 0xff353535 };      // row background, pattern on
inline const juce::Colour patternRowInactive { 0xff303030 };    // row background, pattern off
inline const juce::Colour patternRowOutline { 0xff3d3d3d };
inline const juce::Colour patternRowChildStrip { 0xff1d1d1d };  // left strip of a child pattern
inline const juce::Colour pagesBodyBackground { 0xff1c1c1c };
inline const juce::Colour patternIconOff { 0xff959595 };        // icons and small image buttons at rest
inline const juce::Colour patternIconOn { 0xffffffff };         // icons of buttons that are on
inline const juce::Colour patternAccent { 0xff5c87c5 };         // slider tracks, image buttons pressed or selected
inline const juce::Colour patternSliderTextBoxOutline { 0x004e4e4e };   // none: fully transparent

//==============================================================================
// Step-effects editor (its effect colours are PatternExtraDataComponent::distinctColors)
inline const juce::Colour stepEffectsOutline { 0xff808080 };
inline const juce::Colour stepEffectsNoColour { 0x00000000 };   // a slider past the effect colours

//==============================================================================
// News banner (its close icon draws itself: resources/icons/close.svg)
inline const juce::Colour newsBannerBackgroundBeforeDisplay { 0xffadd8e6 };   // light blue
inline const juce::Colour newsBannerHeaderBeforeDisplay { 0xff00008b };       // dark blue
inline const juce::Colour newsBannerBackground { 0xff57769d };
inline const juce::Colour newsBannerHeader { 0xff4e6a8c };
inline const juce::Colour newsBannerInfoButton { 0xff415258 };
inline const juce::Colour newsBannerFrame { 0xff000000 };
inline const juce::Colour newsBannerText { 0xffffffff };

//==============================================================================
// Preset browser
inline const juce::Colour presetPackagesHeaderText { 0xffffffff };   // "Available packages:"

//==============================================================================
// Piano roll of the MIDI converter (controller curves take the colour of their event)
inline const juce::Colour pianoRollDropArea { 0x33000000 };            // drop prompt, no file dragged over
inline const juce::Colour pianoRollDropAreaDragOver { 0x1affffff };    // a MIDI file is dragged over
inline const juce::Colour pianoRollText { 0xccffffff };                // prompt, its dashed outline, bar numbers, file name
inline const juce::Colour pianoRollBackground { 0xff808080 };
inline const juce::Colour pianoRollHeader { 0xff6c6f7c };
inline const juce::Colour pianoRollLine { 0xff202020 };                // under the header, above the bottom band, outline
inline const juce::Colour pianoRollBlackKeyRow { 0xff909098 };         // saturation 0.02 or 0.08 by octave
inline const juce::Colour pianoRollWhiteKeyRow { 0xffa0a0a8 };
inline const juce::Colour pianoRollBarLine { 0xcc202020 };
inline const juce::Colour pianoRollBeatLine { 0x1a202020 };
inline const juce::Colour pianoRollSelectedNote { 0xb2000000 };        // outline of the selected note
inline const juce::Colour pianoRollNoteLabel { 0xffffffff };
inline const juce::Colour pianoRollHandle { 0x99ffffff };              // start and end handles
inline const juce::Colour pianoRollMarker { 0xff000000 };              // handle outline and marker line
inline const juce::Colour pianoRollBottomBand { 0xff434343 };
inline const juce::Colour pianoRollNoGroup { 0xff505050 };             // a note in no group

// Notes by group id; ids past the table take pianoRollNoGroup.
inline const juce::Colour pianoRollGroupColours[] {
    juce::Colour (0xffe9325f), juce::Colour (0xfff58231), juce::Colour (0xffffe119), juce::Colour (0xffbfef45),
    juce::Colour (0xff3cb44b), juce::Colour (0xff42d4f4), juce::Colour (0xff4363d8), juce::Colour (0xff911eb4),
    juce::Colour (0xfff032e6), juce::Colour (0xffa9a9a9)
};

// Converter dialog
inline const juce::Colour converterGroupButtonText { 0xff000000 };    // the "x" on the current group

//==============================================================================
// Generator views

// The green accent of the generator's side panels (sliders, grid buttons, the gain knob).
inline const juce::Colour generatorAccent { 0xff45b46a };

// "Edit chords" and "Load package": the button colour and the two colours of its look and feel.
inline const juce::Colour generatorButton { 0xff586c8c };
inline const juce::Colour generatorButtonFirst { 0xff51617a };
inline const juce::Colour generatorButtonSecond { 0xff9572b7 };

// The fixed colours of the side panels; everything else comes from colour variables.
namespace GeneratorPanels
{
// The green accent of the side panels: sliders, grid buttons, the playback bar's fallback.
inline const juce::Colour accent = generatorAccent;
inline const juce::Colour titleText { 0xffd0d0d0 };
// Behind the played part of the playback bar.
inline const juce::Colour playbackTrack { 0xff464646 };
inline const juce::Colour octaveSliderBackground { 0xff404040 };
// Text-box outline of the octave slider: fully transparent.
inline const juce::Colour octaveTextBoxOutline { 0x004e4e4e };
// "Reset" while a search text or a tag is set.
inline const juce::Colour resetActive = generatorButton;
inline const juce::Colour foundText { 0xaaffffff };
inline const juce::Colour favouriteChipSelected { 0xff007f7f };
inline const juce::Colour favouriteStar { 0xfff4db58 };
}

// The fixed colours of the preset page's tiles and drag fields; the rest come from the
// product's colour variables.
namespace PresetTiles
{
inline const juce::Colour tileShadow { 0x33000000 };
inline const juce::Colour iconPanel { 0x72212229 };
inline const juce::Colour iconPanelActive { 0x8b212229 };
inline const juce::Colour developerText { 0xb2ffffff };
inline const juce::Colour chipText { 0xffffffff };

inline const juce::Colour dragFieldDisabled { 0xff313131 };
inline const juce::Colour dragFieldOutline { 0xff1c1c1c };
inline const juce::Colour dragFieldText { 0xffffffff };
inline const juce::Colour dragFieldGridFrom { 0x14ffffff };
inline const juce::Colour dragFieldGridTo { 0x03ffffff };
inline const juce::Colour dragFieldNote { 0xccffffff };
}

// The fixed colours of the generator's side bar and bottom bar.
namespace GeneratorSideBar
{
inline const juce::Colour editChordsButton = generatorButton;
inline const juce::Colour editChordsLeft = generatorButtonFirst;
inline const juce::Colour editChordsRight = generatorButtonSecond;
inline const juce::Colour changeChordsButton { 0xff775451 };
inline const juce::Colour changeChordsLeft { 0xff394a66 };
inline const juce::Colour changeChordsRight { 0xff395b66 };
inline const juce::Colour gainFill { 0xff3b3b3b };
inline const juce::Colour gainOutline { 0xff141414 };
inline const juce::Colour gainThumb = generatorAccent;   // the side panels' green accent
inline const juce::Colour gainLabelText { 0x80ffffff };
inline const juce::Colour packageLabelBackground { 0xff0f1012 };
inline const juce::Colour packageLabelText { 0xff919191 };
}

// The fixed colours of the package views; the scroll bar's come from product variables
// (their names and defaults are here too).
namespace PackageViews
{
// Package browser page
inline const juce::Colour pageShade { 0x80000000 };       // over whatever lies behind the page
inline const juce::Colour pageFrame { 0x16ffffff };       // 2 px around the two panels
inline const juce::Colour coverColumn { 0xff141414 };
inline const juce::Colour infoPanel { 0xff1c1c1c };
inline const juce::Colour coverMissing { 0xffd04040 };    // a browser tile whose cover did not decode
inline const juce::Colour focusFrame { 0xffffffff };      // 3 px around the focused cover
inline const juce::Colour loadButton = generatorButton;
inline const juce::Colour loadButtonLeft = generatorButtonFirst;
inline const juce::Colour loadButtonRight = generatorButtonSecond;

inline constexpr const char* scrollTrackVariable = "packageBrowserScrollColourBackground";
inline constexpr const char* scrollTrackDefault = "#FF181919";
inline constexpr const char* scrollThumbVariable = "packageBrowserScrollColour";
inline constexpr const char* scrollThumbDefault = "#FF20828A";
}

// Fixed colours of the generator view and its preset page frame.
namespace GeneratorView
{
// Behind the vertical scroll bars of the view and of the preset page's viewports.
inline const juce::Colour scrollBarBackground { 0xff353535 };
}

// The other identity's frame around the generator view.
namespace AlverineFrame
{
inline const juce::Colour sideBarBackground { 0xff181818 };
inline const juce::Colour sideBarEdge { 0xff2b2b2b };          // its 1-pixel right edge
inline const juce::Colour topBarTop { 0xff202020 };            // the top bar's gradient
inline const juce::Colour topBarBottom { 0xff2b2b2b };
inline const juce::Colour topBarLine { 0xff525252 };           // its 1-pixel bottom line
}

// The chord lane of the chord editor page.
namespace ChordLane
{
inline const juce::Colour background { 0xff3a3a3a };       // also the gaps, bar and beat lines
inline const juce::Colour headerAndFooter { 0xff5e5e5e };
inline const juce::Colour line { 0xff202020 };             // header and footer edges, frame, note names
inline const juce::Colour barNumber { 0xccffffff };
inline const juce::Colour blackKeyRow { 0xff3e3e3e };
inline const juce::Colour whiteKeyRow { 0xff464646 };
inline const juce::Colour note { 0xffc5a432 };
inline const juce::Colour markedNote { 0xffd33d74 };
inline const juce::Colour footerText { 0xffd4d4d4 };
}

// Buttons of the chord editor page.
namespace GeneratorEditPage
{
inline const juce::Colour okButton { 0xff586c8c };
inline const juce::Colour backToChooserButton { 0xff775451 };
}

// Fixed colours of the chord-progression chooser page and its drop area.
namespace ChordChooser
{
inline const juce::Colour versionLabelBackground { 0xff1a1a1a };
inline const juce::Colour settingsButton { 0xff3a3a3a };
inline constexpr const char* buttonsVariable = "cChooseButtonsColour";
inline constexpr const char* buttonsDefault = "#FF586C8C";
inline const juce::Colour dropAreaIdle { 0x4c000000 };
inline const juce::Colour dropAreaHover { 0x1affffff };
inline const juce::Colour dropAreaInk { 0xccffffff };    // text and dashed border
}

// The onboarding dialog.
namespace Onboarding
{
inline const juce::Colour exampleChordsButton { 0xff586c8c };
}
}
