#!/usr/bin/env bash
# The game in a real window under Xvfb with a window manager: F11 into fullscreen and back, then a
# resize, each followed by a look at the window. By default the game then draws into the window's
# surface with SDL's software renderer. With Mesa's software GL (TWINSTACK_RENDERER=gl) it presents
# only changed rectangles out of its back buffer; a size change the back buffer has not followed used
# to show a torn picture or make the X server refuse the copy, which ends the program.
#   fullscreen-under-wm.sh GAME
set -euo pipefail

game=$1
for tool in Xvfb openbox xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A display of our own: Xvfb picks a free number and writes it once it listens (two runs started
# at once could otherwise take the same number).
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
n=$(tr -dc 0-9 <"$work/display")
[ -n "$n" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$n

HOME=$work openbox --sm-disable >"$work/wm.log" 2>&1 &
pids+=($!)
sleep 0.5

mkdir -p "$work/config/twinstack" "$work/data"
# The lesson has been seen: a first start would open it over the menu this test looks at.
printf '{\n  "lessonDone": 1\n}\n' >"$work/config/twinstack/preferences.json"
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data "$game" --size 1200x750 >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)

fail() {
    echo "FAIL: $*" >&2
    echo "--- game output" >&2
    cat "$work/game.log" >&2
    exit 1
}
alive() { kill -0 "$game_pid" 2>/dev/null || fail "the game ended $1"; }

win=
for _ in $(seq 150); do
    win=$(xdotool search --onlyvisible --class twinstack 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    alive "before its window showed"
    sleep 0.1
done
[ -n "$win" ] || fail "no window within 15 s"

# size W H: waits until the window has that size (the window manager takes its time).
size_is() {
    local w=$1 h=$2
    for _ in $(seq 100); do
        alive "while its window changed size"
        eval "$(xdotool getwindowgeometry --shell "$win")"
        [ "$WIDTH" = "$w" ] && [ "$HEIGHT" = "$h" ] && return 0
        sleep 0.1
    done
    fail "the window is ${WIDTH}x$HEIGHT, not ${w}x$h"
}

# look NAME: after the game has had time to draw, the window shows the menu's light table: its
# picture is bright on the whole, and its top and bottom strips alike (a torn picture keeps a strip
# of the old frame, or black). The bottom strip holds the row of small buttons under the cards, so
# it may be a little darker than the top one.
look() {
    sleep 1.5
    alive "after $1"
    import -window "$win" "$work/$1.png" 2>/dev/null || fail "no picture of the window after $1"
    local mean top bottom
    mean=$(convert "$work/$1.png" -colorspace Gray -format "%[fx:mean]" info:)
    top=$(convert "$work/$1.png" -gravity North -crop 100%x8%+0+0 +repage -colorspace Gray -format "%[fx:mean]" info:)
    bottom=$(convert "$work/$1.png" -gravity South -crop 100%x8%+0+0 +repage -colorspace Gray -format "%[fx:mean]" info:)
    awk -v m="$mean" -v t="$top" -v b="$bottom" 'BEGIN { exit !(m > 0.5 && t > 0.5 && b > 0.5 && t - b < 0.2 && b - t < 0.2) }' ||
        fail "after $1 the window's picture is wrong: mean $mean, top strip $top, bottom strip $bottom"
    echo "$1: mean $mean, top $top, bottom $bottom"
}

look start
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --window "$win" F11
size_is 1600 1000
look fullscreen
xdotool key --window "$win" F11
size_is 1200 750
look windowed
xdotool windowsize "$win" 900 700
size_is 900 700
look resized
# Dragging the window's edge: a burst of sizes, growing and shrinking, faster than the frames. The
# driver's back buffer then and again takes another size than the one the game last read, and a
# copy out of it was refused with an X error that ended the program.
for i in $(seq 40); do
    xdotool windowsize "$win" $((700 + i * 17 % 500)) $((500 + i * 29 % 400)) 2>/dev/null || true
    [ $((i % 4)) = 0 ] && sleep 0.02
    alive "while its window was dragged to other sizes"
done
xdotool windowsize "$win" 1000 640
size_is 1000 640
look dragged
echo "the game kept its window through fullscreen, back, a resize and a drag of its edge"
