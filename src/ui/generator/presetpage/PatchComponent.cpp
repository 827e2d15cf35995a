/*
 * Shows one preset as a tile: its name, its tag chips, a MIDI drag field, and a column of
 * favourite, type and info icons. It listens to its PatchModel and re-reads it on every message:
 * the drag field is enabled once data is generated, the progress bar shows only while data is
 * pending and the preset is showing, and the star follows the favourite state. resized wraps the
 * chips into rows and picks their size from the row count; paint draws a textured gradient
 * background from the plugin's colour variables, with an outline, a shadow, the active marker and
 * the icon panel. A click makes the preset active, and its package too when that differs.
 */
#include "ui/generator/presetpage/PatchComponent.h"

#include "BinaryData.h"
#include "core/PluginModel.h"
#include "generator/GeneratorModel.h"
#include "generator/PatchModel.h"
#include "ui/generator/presetpage/PatchIcons.h"
#include "ui/shared/Palette.h"

namespace
{
constexpr float cornerRadius = 3.0f;
constexpr int iconSize = 12;

struct ChipRows
{
    // The y of the first chip row, chip height, row step, and how far the name label moves up.
    int firstY, height, step, nameTopShift;
};

ChipRows chipRowsFor (int rows)
{
    // Three rows, for example, put 12-high chips at y 30, 44 and 58 and move the name up by 6.
    if (rows <= 1)
        return { 37, 13, 17, 0 };

    if (rows == 2)
        return { 36, 13, 17, 0 };

    if (rows == 3)
        return { 30, 12, 14, 6 };

    return { 23, 12, 14, 13 };
}

juce::Image backgroundTexture()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (PatchComponent::backgroundResource, size);
    // When the resource is missing the image is invalid, and paint skips the texture.
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}
}

PatchComponent::PatchComponent (PluginModel* model, PatchModel* p)
    : pluginModel (model), generator (model->generatorModel.get()), patch (p)
{
    // Removed in the destructor, which keeps the listener from outliving the tile.
    patch->addActionListener (this);

    // Named after the preset, so that scripts and tests find the parts of a tile.
    setName ("presetTile:" + patch->name);
    nameLabel.setText (patch->name, juce::dontSendNotification);
    nameLabel.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (nameLabel);

    midiDragField = std::make_unique<PatchModelMidiDragDropComponent> (patch, false);
    midiDragField->setName ("midiField:" + patch->name);
    addAndMakeVisible (*midiDragField);

    progressBar.setPercentageDisplay (false);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, pluginModel->getColourVariable ("cProgressBar"));
    addChildComponent (progressBar);

    for (const auto& tag : juce::StringArray (patch->tags))
    {
        if (tag.contains (PatchModel::favoriteTag))
            continue;   // the star shows it

        // The chip's colour comes from the generator, per tag.
        auto* chip = tagLabels.add (new PatchTagLabel (tag, generator->getTagColour (tag)));
        chip->setName ("presetTag:" + patch->name + "/" + tag);
        addAndMakeVisible (chip);
    }

    const auto presetType = patch->getVariableFromScript ("PresetType").toLowerCase();

    // An empty PresetType gives the solid star as the favourite image; any other type gives the
    // half star.
    const auto favouriteImage = PatchIcons::render (presetType.isEmpty() ? PatchIcons::starSolid : PatchIcons::starHalf, starImageSize);
    const auto plainImage = PatchIcons::render (PatchIcons::starOff, starImageSize);
    const auto noOverlay = juce::Colours::white.withAlpha (0.0f);
    // The favourite image is the down image, which ImageButton also shows while the toggle state
    // is on; a hit threshold of 0 makes the whole area clickable.
    favouriteButton.setImages (true, true, true, plainImage, 1.0f, noOverlay, plainImage, 1.0f, noOverlay,
                               favouriteImage, 1.0f, noOverlay, 0.0f);
    favouriteButton.setName ("favouriteStar:" + patch->name);
    // A click never flips the star by itself; its state is set only in setDisplayFromModel.
    favouriteButton.setClickingTogglesState (false);
    favouriteButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    favouriteButton.onClick = [this] { toggleFavourite(); };
    addAndMakeVisible (favouriteButton);

    // The buttons keep copies of the drawables they are given.
    const auto typeIcon = PatchIcons::create (PatchIcons::typeIconFor (presetType));
    presetTypeButton.setImages (typeIcon.get());
    presetTypeButton.setTooltip (PatchIcons::typeTooltipFor (presetType));
    addAndMakeVisible (presetTypeButton);

    const auto infoIcon = PatchIcons::create (PatchIcons::info);
    infoButton.setImages (infoIcon.get());
    infoButton.setTooltip (patch->getInfo());
    addChildComponent (infoButton);
    // Shown only when there is info text; resized reads this visibility to space the icons.
    infoButton.setVisible (patch->getInfo().isNotEmpty());

    // Gives the tile the model's state from the start, before any message arrives.
    setDisplayFromModel();
}

PatchComponent::~PatchComponent()
{
    patch->removeActionListener (this);
}

//==============================================================================
void PatchComponent::setDisplayFromModel()
{
    // Generated data enables dragging; before that the field is disabled and progress shows only
    // for a showing preset.
    if (patch->isDataGenerated)
    {
        midiDragField->setEnabled (true);
        progressBar.setVisible (false);
    }
    else
    {
        midiDragField->setEnabled (false);
        progressBar.setVisible (patch->isShowing);
    }

    favouriteButton.setToggleState (patch->getIsFavorite (false), juce::dontSendNotification);
}

void PatchComponent::actionListenerCallback (const juce::String&)
{
    setDisplayFromModel();
}

//==============================================================================
void PatchComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Clamps guard tiny sizes: H of at least 75 keeps the field at least 48 high.
    const int W = juce::jmax (w, 4), H = juce::jmax (h, 75);

    nameLabel.setBounds (18, 10, W - 191, 20);

    const int fieldHeight = H - 27;
    const int fieldX = W - 144;
    // The field is centred on the real height: h 75 gives a 48-high field at y 13.
    const int fieldY = h / 2 - fieldHeight / 2;
    midiDragField->setBounds (fieldX, fieldY, 130, fieldHeight);
    // Just below the field: with fieldY 13 and H 75 it sits at y 62.
    progressBar.setBounds (W - 142, fieldY + H - 26, 126, 6);

    const int iconX = fieldX - 17;

    // Three icons 18 apart when the info icon is shown, otherwise two 23 apart.
    if (infoButton.isVisible())
    {
        favouriteButton.setBounds (iconX, fieldY + 5, iconSize, iconSize);
        presetTypeButton.setBounds (iconX, fieldY + 23, iconSize, iconSize);
        infoButton.setBounds (iconX, fieldY + 41, iconSize, iconSize);
    }
    else
    {
        favouriteButton.setBounds (iconX, fieldY + 11, iconSize, iconSize);
        presetTypeButton.setBounds (iconX, fieldY + 34, iconSize, iconSize);
    }

    // Chips wrap before W - 156; the number of rows decides their size and where they start.
    const int x0 = nameLabel.getX() + 5;
    const int rightLimit = W - 156;

    // Used twice: once with no placer to count the rows, then to place the chips with the row
    // sizes found.
    auto walkRows = [&] (const std::function<void (PatchTagLabel&, int x, int row, int width)>& place)
    {
        int x = x0, row = 0;
        bool rowHasChip = false;

        for (auto* chip : tagLabels)
        {
            const int width = PatchTagLabel::widthFor (chip->tagText);

            // A chip wider than the space still fills an empty row; a row only breaks once it
            // holds a chip.
            if (rowHasChip && x + width > rightLimit)
            {
                ++row;
                x = x0;
            }

            if (place)
                place (*chip, x, row, width);

            x += width + 5;
            rowHasChip = true;
        }

        // The last row index plus one; no chips still gives 1.
        return row + 1;
    };

    const auto rows = chipRowsFor (walkRows ({}));

    if (rows.nameTopShift > 0)
        nameLabel.setBounds (nameLabel.getBounds().withTop (nameLabel.getY() - rows.nameTopShift));

    walkRows ([&] (PatchTagLabel& chip, int x, int row, int width)
    {
        const int y = rows.firstY + row * rows.step;

        // Rows that start below the tile keep their bounds (none at first) and stay unseen.
        if (y < h)
            chip.setBounds (x, y, width, rows.height);
    });
}

//==============================================================================
void PatchComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float w4 = (float) juce::jmax (w - 4, 0);
    const juce::Rectangle<float> background (0.0f, 0.0f, w4, (float) h);
    const bool isActive = generator->activePatchModel == patch;

    if (const auto texture = backgroundTexture(); texture.isValid())
    {
        g.setTiledImageFill (texture, 0, 0, 1.0f);
        g.fillRoundedRectangle (background, cornerRadius);
    }

    // An alpha of 0, including a missing variable, is taken as fully opaque.
    auto alpha = (float) pluginModel->getDoubleVariable ("patchBackgroundAlpha", 0.0);
    if (alpha == 0.0f)
        alpha = 1.0f;

    const auto left = pluginModel->getColourVariable ("cPatchBackground").withAlpha (alpha);
    const auto brighter = left.brighter (0.072f).withAlpha (alpha);
    auto right = brighter;

    // When active, the right end uses cActivePatchBackground if defined, else the marker colour.
    if (isActive)
        right = (pluginModel->variables.hasColour ("cActivePatchBackground")
                     ? pluginModel->getColourVariable ("cActivePatchBackground")
                     : pluginModel->getColourVariable ("cActivePatchMarker")).withAlpha (alpha);

    // A horizontal gradient over w4; the 4 pixels on the right are left for the shadow.
    g.setGradientFill (juce::ColourGradient (left, 0.0f, 0.0f, right, w4, 0.0f, false));
    g.fillRoundedRectangle (background, cornerRadius);

    auto content = background;
    const auto line = pluginModel->getColourVariable ("cPatchLine");
    // A fully transparent line colour means no outline, and the content area stays the full
    // background.
    const bool outlined = line.getAlpha() != 0;

    if (outlined)
    {
        g.setColour (line);
        g.drawRoundedRectangle ({ 0.75f, 0.75f, juce::jmax (w4 - 1.5f, 0.0f), juce::jmax (h - 1.5f, 0.0f) }, cornerRadius, 1.5f);

        content = { 1.35f, 1.35f, juce::jmax (w4 - 2.7f, 0.0f), juce::jmax (h - 2.7f, 0.0f) };
        // The inner rim runs a vertical gradient from the base colour to the brighter one.
        g.setGradientFill (juce::ColourGradient (left, 0.0f, 1.35f, brighter, 0.0f, content.getHeight(), false));
        g.drawRoundedRectangle (content, cornerRadius, 1.2f);
    }

    // The shadow is 6 pixels wide, starting at the content's right edge and fading out.
    const int shadowX = (int) content.getRight();
    g.setGradientFill (juce::ColourGradient (Palette::PresetTiles::tileShadow, (float) shadowX, 0.0f,
                                             Palette::PresetTiles::tileShadow.withAlpha ((juce::uint8) 0), (float) (shadowX + 6), 0.0f, false));
    g.fillRect (shadowX, 3, 6, (int) (content.getHeight() - 3.0f));

    if (isActive)
    {
        g.setColour (pluginModel->getColourVariable ("cActivePatchMarker"));
        // With an outline the marker is inset one more pixel from top and bottom, to stay inside
        // it.
        g.fillRect (outlined ? juce::Rectangle<int> (1, 2, 4, h - 4) : juce::Rectangle<int> (1, 1, 4, h - 2));
    }

    const auto field = midiDragField->getBounds().toFloat();
    g.setColour (isActive ? Palette::PresetTiles::iconPanelActive : Palette::PresetTiles::iconPanel);
    // The icon panel starts 22 pixels left of the field, behind the icon column.
    g.fillRoundedRectangle ({ field.getX() - 22.0f, field.getY(), 27.0f, field.getHeight() }, 4.0f);

    if (pluginModel->devMode)
    {
        g.setFont (12.0f);
        g.setColour (Palette::PresetTiles::developerText);
        // Only in developer mode: the script's developer string at the tile's lower right.
        g.drawText (patch->getVariableFromScript ("developerInfoString"), w - 140, 71, 130, 11,
                    juce::Justification::centredLeft, true);
    }
}

//==============================================================================
void PatchComponent::mouseDown (const juce::MouseEvent& e)
{
    // The preset is made active first, then its package if that differs from the active one.
    generator->setActivePatchModel (patch, true);

    const auto package = patch->getParentPackage();

    if (package.isNotEmpty() && package != generator->activePackageName)
        generator->setActivePackage (package);

    repaint();

    if (! pluginModel->devMode)
        return;

    // The rest is for developer mode only: open menus close, and a right click opens the developer
    // menu.
    juce::PopupMenu::dismissAllActiveMenus();

    if (e.mods.isRightButtonDown())
        showDeveloperMenu (e);
}

//==============================================================================
void PatchComponent::toggleFavourite()
{
    // The star's shown state changes only when setDisplayFromModel reads the model again.
    patch->toggleFavorite();
}
