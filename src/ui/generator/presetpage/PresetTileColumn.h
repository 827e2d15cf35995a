#pragma once

#include <algorithm>

// The geometry of the preset page's column of tiles and of the window in which a tile
// counts as seen. Pure arithmetic, shared by the tile list and the page frame.
class PresetTileColumn
{
public:
    PresetTileColumn() = delete;

    static constexpr int tileWidth = 472;
    static constexpr int tileHeight = 85;
    static constexpr int pitch = 95;            // a gap of 10 between tiles
    static constexpr int firstTileY = 17;
    static constexpr int alverineTileX = 30;
    static constexpr int rightMargin = 16;
    static constexpr int minimumTileX = 410;    // never over the side bar
    // The window a tile is tested against: fixed, whatever the viewport's real height.
    static constexpr int plainWindowHeight = 660;
    static constexpr int alverineWindowHeight = 701;

    static int windowHeight (bool alverine) { return alverine ? alverineWindowHeight : plainWindowHeight; }

    // x of every tile in a list of the given width.
    static int tileX (int listWidth, bool alverine)
    {
        return alverine ? alverineTileX : std::max (listWidth - tileWidth - rightMargin, minimumTileX);
    }

    // y of the k-th tile of an available preset, counted from 0.
    static int tileY (int k) { return firstTileY + pitch * k; }

    // A tile is seen when its top edge or its bottom edge lies strictly inside the window.
    static bool isInWindow (int y, int windowTop, int windowHeight)
    {
        const int bottom = windowTop + windowHeight;
        const int tileBottom = y + tileHeight;
        return (windowTop < y && y < bottom) || (windowTop < tileBottom && tileBottom < bottom);
    }

    // Height of the list: at least the viewport's, else as tall as n tiles need.
    static int listHeight (int viewportHeight, int n) { return std::max (viewportHeight, firstTileY + pitch * n); }
};
