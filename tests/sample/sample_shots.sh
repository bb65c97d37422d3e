#!/bin/sh
# Runs the program on a copy of the sample product under a virtual X server with a window
# manager and drives it with xdotool as a trainee would, keeping a screenshot of each step in
# OUTDIR: the splash, the user list, a scene filling its area with a formatted question, the
# explanation panel, the options dialog, the about box and the password prompt.
# Usage: sample_shots.sh PROGRAM OUTDIR. 77 = skipped where the X tools are missing.
program="$1"
out="$2"
for tool in Xvfb openbox xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "sample_shots: $tool is missing"; exit 77; }
done

set -e
work=$(mktemp -d)
trap 'kill $app $wm $server 2>/dev/null; rm -rf "$work"' EXIT
# A display Xvfb finds free itself: tests and X servers started beside this one keep theirs.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "sample_shots: Xvfb did not start"; exit 77; }
export DISPLAY=":$(cat "$work/display")"
folder=$(dirname "$program")
for item in AVI BMP CTX CURSORS DEMO LDE MSG SND PRODUCT.DAT FLUID.DAT PWD.DAT orvane.INI; do
  cp -r "$folder/$item" "$work/"
done
cp "$program" "$work/orvane"
mkdir -p "$out"
rm -f "$out"/*.png

openbox >/dev/null 2>&1 &
wm=$!
sleep 1
cd "$work"
# A real window on the virtual display, whatever the test environment asks of Qt.
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy ./orvane >/dev/null 2>&1 &
app=$!

# One step: after the pause the step needs, screenshots are taken until every check holds
# (bounded, for a loaded machine) and the last one is kept.
#   window TITLE                   a window with that title (a pattern) is shown
#   colour TITLE X Y W H RRGGBB N  at least N pixels near that colour in the area, counted from
#                                  the top left corner of the window's client area
#   none TITLE X Y W H RRGGBB      no pixel near that colour there
shot() {
  name=$1
  sleep "$2"
  shift 2
  for _ in $(seq 80); do
    import -window root "$out/$name.png"
    reason=$(holds "$out/$name.png" "$@") && return 0
    sleep 0.5
  done
  echo "sample_shots: $name: $reason"
  exit 1
}
holds() {
  picture=$1
  shift
  for check in "$@"; do
    set -- $check
    kind=$1
    title=$(echo "$2" | tr '_' ' ')
    window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)
    [ -n "$window" ] || { echo "no window \"$title\" is shown"; return 1; }
    [ "$kind" = window ] && continue
    left=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
    top=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
    found=$(convert "$picture" -crop "$5x$6+$((left + $3))+$((top + $4))" +repage -depth 8 txt:- |
      awk -v want="$7" 'function v(h) { return index("0123456789ABCDEF", h) - 1 }
        function byte(t, i) { return v(substr(t, i, 1)) * 16 + v(substr(t, i + 1, 1)) }
        NR > 1 { c = toupper(substr($3, 2, 6)); w = toupper(want); near = 1
                 for (i = 1; i <= 5; i += 2) { d = byte(c, i) - byte(w, i); if (d < -40 || d > 40) near = 0 }
                 n += near }
        END { print n + 0 }')
    if [ "$kind" = none ]; then
      [ "$found" -eq 0 ] || { echo "$found pixels of colour $7 at $3,$4 in \"$title\""; return 1; }
    else
      [ "$found" -ge "$8" ] || { echo "only $found pixels of colour $7 at $3,$4 in \"$title\""; return 1; }
    fi
  done
}
# Clicks at a position of the main window's client area.
click() {
  window=$(xdotool search --name "^Orvane training" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click "${3:-1}"
}

# The main window, once it is there (a loaded machine starts slowly).
for _ in $(seq 60); do
  xdotool search --name "^Orvane training" >/dev/null 2>&1 && break
  sleep 0.5
done
xdotool search --name "^Orvane training" >/dev/null || { echo "sample_shots: the program did not start"; exit 1; }
main="^Orvane_training_\[Sample_product"
# The splash lies over the background's light circle in blue, with its title in black.
shot 01-splash 1 "colour $main 301 240 40 20 7fa3cf 700" "colour $main 331 325 350 30 000000 1000"
shot 02-user-list 4 "window $main" "colour ^Choose_your_name$ 0 2 200 20 0000ff 700"
# ALICE, who may open the options dialog; "Are you ALICE?" Yes; the welcome box.
click 491 277
shot 03-confirm-name 1 "window ^DAY_SHIFT$"
xdotool key Return
shot 04-welcome 1.5 "window ^Welcome$"
xdotool key Return
# The information page: its scene's blue ball and the green "Next" of its text.
shot 05-information-page 3 "colour $main 341 175 25 20 2050a0 400" "colour $main 815 58 45 18 4aff4a 20" \
  "none $main 191 210 16 16 d02020"
click 914 498
# The question's scene: the gauge's red centre and the display's green digits.
shot 06-scene-and-formatted-question 6 "colour $main 191 210 16 16 d02020 100" \
  "colour $main 381 188 55 40 30ff30 200" "none $main 45 454 46 12 ff2020"
xdotool key 1
# A wrong answer: the red verdict above the question and the red start of the explanation.
shot 07-explanation-panel 1.5 "colour $main 751 24 240 12 ff2020 30" "colour $main 45 454 46 12 ff2020 10"
# Settings: the options dialog.
click 100 -12
shot 08-options-dialog 1.5 "window ^Settings$"
xdotool key Return
# Help > About: the menu with the yellow picture of About.
click 192 -12
shot 09-help-menu 1 "colour $main 184 45 16 16 f0c000 60"
xdotool key Up Return
shot 10-about-box 1.5 "colour ^About_Orvane_sample_training$ 61 20 260 25 ff0000 600"
xdotool key Escape
# Stop, Yes: back to the user list; BRUNO, who has a password.
click 794 498
shot 11-stop-question 1 "window ^Quit$"
xdotool key Return
shot 12-user-list-again 1.5 "window ^Choose_your_name$"
click 495 294
sleep 1
xdotool key Return
shot 13-password-prompt 1.5 "window ^Password$"
xdotool type VALVE
xdotool key Return
shot 14-after-password 1.5 "window ^Welcome$"
echo "sample_shots: screenshots in $out"
