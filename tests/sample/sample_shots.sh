#!/bin/sh
# Runs the program on a copy of the sample product under a virtual X server with a window
# manager and drives it with xdotool as a trainee would, keeping a screenshot of each step in
# OUTDIR: the splash, the user list, a scene filling its area with a formatted question, the
# explanation panel, the options dialog, the about box and the password prompt.
# Usage: sample_shots.sh PROGRAM OUTDIR. 77 = skipped where the X tools are missing.
program="$1"
out="$2"
for tool in xvfb-run openbox xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "sample_shots: $tool is missing"; exit 77; }
done
[ -n "$DISPLAY_INSIDE" ] || exec env DISPLAY_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"

set -e
work=$(mktemp -d)
trap 'kill $app $wm 2>/dev/null; rm -rf "$work"' EXIT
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

shot() { sleep "$2"; import -window root "$out/$1.png"; }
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
shot 01-splash 1
shot 02-user-list 4
# ALICE, who may open the options dialog; "Are you ALICE?" Yes; the welcome box.
click 491 277
shot 03-confirm-name 1
xdotool key Return
shot 04-welcome 1.5
xdotool key Return
shot 05-information-page 3
click 914 498
shot 06-scene-and-formatted-question 6
xdotool key 1
shot 07-explanation-panel 1.5
# Settings: the options dialog.
click 100 -12
shot 08-options-dialog 1.5
xdotool key Return
# Help > About.
click 192 -12
shot 09-help-menu 1
xdotool key Up Return
shot 10-about-box 1.5
xdotool key Escape
# Stop, Yes: back to the user list; BRUNO, who has a password.
click 794 498
shot 11-stop-question 1
xdotool key Return
shot 12-user-list-again 1.5
click 495 294
sleep 1
xdotool key Return
shot 13-password-prompt 1.5
xdotool type VALVE
xdotool key Return
shot 14-after-password 1.5
# Every step left a picture with something on it.
[ "$(ls "$out"/*.png | wc -l)" -eq 14 ]
for picture in "$out"/*.png; do
  [ "$(identify -format %k "$picture")" -gt 16 ] || { echo "sample_shots: $picture is blank"; exit 1; }
done
echo "sample_shots: screenshots in $out"
