#!/bin/sh
# Draws the two built-in pictures of the package strip (376 x 190 each) with ImageMagick
# and writes them, with palettes of at most 256 colours, to src/resources/embedded:
#   allPackagesPicture.png  the button that shows every package (an orange field);
#   noCoverPicture.png      a package or preset without a cover (a violet field).
# The strip shows them at 150 x 77, so the words are large and the drawing is plain.
#
# Usage: resources/presets/make-package-pictures.sh [OUTPUT FOLDER]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../src/resources/embedded"}

bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# Four package boxes in a two by two grid, each with a handle.
icon_boxes()
{
    for corner in '34,50' '84,50' '34,100' '84,100'; do
        x=${corner%,*}; y=${corner#*,}
        printf '%s\n' -fill '#ffffff' -draw "roundrectangle $x,$y $((x + 42)),$((y + 42)) 8,8" \
            -fill "$1" -draw "rectangle $((x + 10)),$((y + 18)) $((x + 32)),$((y + 23))"
    done
}

# A picture frame with a mountain and a sun.
icon_frame()
{
    printf '%s\n' -fill none -stroke '#ffffff' -strokewidth 6 -draw 'roundrectangle 34,50 128,140 8,8' \
        -stroke none -fill '#ffffff' -draw 'polygon 40,134 72,92 92,116 104,104 122,134' \
        -draw 'circle 108,72 108,82'
}

# A field with a vertical gradient, a lighter rim, an icon on the left and two lines of text.
# Arguments: top colour, bottom colour, rim colour, line 1, line 2, file; the icon's
# drawing arguments follow, one per line, on standard input.
picture()
{
    top=$1; bottom=$2; rim=$3; line1=$4; line2=$5; file=$6
    # Word splitting of the icon's arguments is wanted: one argument per line.
    IFS='
'
    convert -size 376x190 "gradient:$top-$bottom" \
        -fill none -stroke "$rim" -strokewidth 4 -draw 'roundrectangle 6,6 369,183 14,14' -stroke none \
        $(cat) \
        -font "$bold" -fill '#ffffff' -pointsize 36 -annotate +152+88 "$line1" -annotate +152+134 "$line2" \
        -strip -dither None -colors 256 "PNG8:$out/$file"
    unset IFS
    echo "$out/$file"
}

icon_boxes '#d9741a' | picture '#f29a3f' '#c25f12' '#ffc584' 'View all' 'packages' allPackagesPicture.png
icon_frame | picture '#8e62c4' '#4f2f7e' '#c3a6e8' 'No cover' 'available' noCoverPicture.png
