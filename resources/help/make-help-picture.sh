#!/bin/sh
# Draws the picture of the help view (1100 x 610) with ImageMagick and writes it, with a
# palette of at most 256 colours, to src/resources/embedded/helpPicture.png.
#
# Usage: resources/help/make-help-picture.sh [OUTPUT]
#
# The link areas must stay where the help view puts its clickable overlays:
#   video frame (389, 38, 316, 344); links (29, 169, 294, 56), (29, 245, 294, 56), (29, 326, 294, 56).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../src/resources/embedded/helpPicture.png"}

fonts=/usr/share/fonts/truetype/dejavu
regular="$fonts/DejaVuSans.ttf"
bold="$fonts/DejaVuSans-Bold.ttf"
condensedBold="$fonts/DejaVuSansCondensed-Bold.ttf"

background='#3a3a3a'
panel='#2f2f2f'
panelEdge='#4a4a4a'
accent='#20828a'
accentLight='#3fb3bb'
text='#f2f2f2'
muted='#a9a9a9'

# A link entry: top edge, icon drawing, title, subtitle.
entry()
{
    y=$1; icon=$2; title=$3; subtitle=$4
    bottom=$((y + 55)); mid=$((y + 28))
    printf '%s\n' \
        -fill "$panel" -stroke "$panelEdge" -strokewidth 1 -draw "roundrectangle 29,$y 322,$bottom 6,6" \
        -stroke none -fill "$accent" -draw "roundrectangle 29,$y 35,$bottom 3,3" \
        -fill none -stroke "$accent" -strokewidth 2 -draw "circle 64,$mid 78,$mid" \
        -stroke none -fill "$accentLight" -draw "$(icon_$icon "$mid")" \
        -fill "$muted" -draw "polygon 308,$((mid - 6)) 314,$mid 308,$((mid + 6)) 306,$((mid + 4)) 310,$mid 306,$((mid - 4))" \
        -font "$condensedBold" -pointsize 15 -fill "$text" -annotate "+90+$((y + 26))" "$title" \
        -font "$regular" -pointsize 12 -fill "$muted" -annotate "+90+$((y + 44))" "$subtitle"
}

icon_play() { echo "polygon 60,$(($1 - 7)) 60,$(($1 + 7)) 71,$1"; }
icon_grid() { m=$1; echo "rectangle 56,$((m - 7)) 60,$((m - 3)) rectangle 63,$((m - 7)) 67,$((m - 3)) rectangle 70,$((m - 7)) 74,$((m - 3)) rectangle 56,$((m - 2)) 60,$((m + 2)) rectangle 70,$((m - 2)) 74,$((m + 2)) rectangle 63,$((m + 3)) 67,$((m + 7))"; }
icon_book() { m=$1; echo "polygon 55,$((m - 7)) 63,$((m - 5)) 63,$((m + 8)) 55,$((m + 6)) polygon 65,$((m - 5)) 73,$((m - 7)) 73,$((m + 6)) 65,$((m + 8))"; }

# A button name as the border bar shows it, with what it does underneath.
tip()
{
    y=$1; width=$2; name=$3; line1=$4; line2=$5
    printf '%s\n' \
        -fill "$panel" -stroke "$accent" -strokewidth 1 -draw "roundrectangle 760,$y $((760 + width)),$((y + 24)) 5,5" \
        -stroke none -font "$bold" -pointsize 13 -fill "$text" -annotate "+770+$((y + 17))" "$name" \
        -font "$regular" -pointsize 13 -fill "$muted" -annotate "+760+$((y + 44))" "$line1" \
        -annotate "+760+$((y + 61))" "$line2"
}

# The mock sequencer inside the video frame: rows of step cells, some lit.
steps()
{
    row=0
    for pattern in 1000100010001000 0010001000100010 1010000010100000 0000100100001001 1001001000100100; do
        y=$((70 + row * 22))
        i=0
        while [ $i -lt 16 ]; do
            x=$((413 + i * 17))
            case $(echo "$pattern" | cut -c$((i + 1))) in
                1) colour="$accent" ;;
                *) colour='#3b3b3b' ;;
            esac
            printf '%s\n' -fill "$colour" -draw "roundrectangle $x,$y $((x + 13)),$((y + 15)) 2,2"
            i=$((i + 1))
        done
        row=$((row + 1))
    done
}

# Word splitting of the helpers' output is wanted: one argument per line.
IFS='
'
convert -size 1100x610 "xc:$background" \
    -font "$bold" -pointsize 28 -fill "$text" -annotate +29+66 'Welcome to Tonalyx' \
    -font "$regular" -pointsize 15 -fill "$muted" -annotate +29+96 'Chords in, patterns out: learn the basics' \
    -annotate +29+116 'in a few minutes.' \
    -font "$bold" -pointsize 11 -fill "$accentLight" -annotate +29+158 'TUTORIALS' \
    $(entry 169 play 'Quick start' 'Your first chords and patterns') \
    $(entry 245 grid 'Create your own sequences' 'Steps, patterns and pages') \
    $(entry 326 book 'Manual' 'Every control explained') \
    -fill '#262626' -stroke "$accent" -strokewidth 2 -draw 'roundrectangle 390,39 703,380 8,8' \
    -stroke none \
    $(steps) \
    -fill 'rgba(38,38,38,0.55)' -draw 'rectangle 400,60 694,190' \
    -fill "$accent" -draw 'circle 547,210 587,210' \
    -fill '#ffffff' -draw 'polygon 535,190 535,230 569,210' \
    -fill '#4a4a4a' -draw 'roundrectangle 405,340 689,344 2,2' \
    -fill "$accentLight" -draw 'roundrectangle 405,340 470,344 2,2' \
    -fill "$accentLight" -draw 'circle 470,342 475,342' \
    -font "$regular" -pointsize 11 -fill "$muted" -annotate +405+364 '0:00 / 4:12' \
    -font "$bold" -pointsize 15 -fill "$text" -gravity North -annotate -3+288 'Quick-start video' \
    -font "$regular" -pointsize 12 -fill "$muted" -annotate -3+308 'Play it in your web browser' \
    +gravity \
    -fill '#333333' -stroke "$panelEdge" -strokewidth 1 -draw 'roundrectangle 740,38 1071,381 8,8' -stroke none \
    -font "$bold" -pointsize 11 -fill "$accentLight" -annotate +760+70 'ON THE BAR ABOVE' \
    $(tip 92 92 'Sequencer' 'Edit the step patterns of the' 'current page.') \
    $(tip 187 70 'Presets' 'Browse the preset library by' 'tags and load a preset.') \
    $(tip 282 52 'More' 'Brings you back to this page' 'whenever you need help.') \
    -fill '#444444' -draw 'rectangle 29,505 1070,505' \
    -strip -dither None -colors 256 "PNG8:$out"

echo "$out"
