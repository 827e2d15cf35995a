#!/bin/sh
# Draws the preset browser's help picture (368 x 186): four hints on how to use the
# browser, shown in its cover area until a package is chosen. Needs ImageMagick; writes a
# PNG with at most 256 colours to src/resources/embedded/presetBrowserHelp.png.
#
# Usage: resources/presets/make-browser-help-picture.sh [OUTPUT]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../src/resources/embedded/presetBrowserHelp.png"}

fonts=/usr/share/fonts/truetype/dejavu
regular="$fonts/DejaVuSans.ttf"
bold="$fonts/DejaVuSans-Bold.ttf"

background='#303030'
edge='#4a4a4a'
accent='#20828a'
accentLight='#3fb3bb'
text='#f2f2f2'
muted='#b4b4b4'

# One hint: its row's top edge, the number in the disc, the action and what follows it.
hint()
{
    y=$1; number=$2; action=$3; rest=$4
    mid=$((y + 16))
    printf '%s\n' \
        -fill "$accent" -draw "circle 26,$mid 37,$mid" \
        -font "$bold" -pointsize 13 -fill "$text" -gravity NorthWest -annotate "+$((22))+$((y + 8))" "$number" \
        -font "$bold" -pointsize 12 -fill "$text" -annotate "+48+$((y + 2))" "$action" \
        -font "$regular" -pointsize 11 -fill "$muted" -annotate "+48+$((y + 17))" "$rest"
}

IFS='
'
convert -size 368x186 "xc:$background" \
    -fill none -stroke "$edge" -strokewidth 1 -draw 'rectangle 0,0 367,185' -stroke none \
    -fill "$accentLight" -font "$bold" -pointsize 11 -gravity NorthWest -annotate +14+8 'HOW TO BROWSE THE PRESETS' \
    $(hint 28 1 'Click on a file name' 'to load the preset into the current page.') \
    $(hint 66 2 'Double-click on a file name' 'to open the sequencer page instantly.') \
    $(hint 104 3 'Hover the mouse over the preset cover' 'to see some info text about its package.') \
    $(hint 142 4 'Click on one of the package covers' 'to see only the files of that package.') \
    -strip -dither None -colors 256 "PNG8:$out"

echo "$out"
