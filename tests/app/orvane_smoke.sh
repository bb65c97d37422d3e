#!/bin/sh
# Starts the program in its own folder (where the sample product lies) under a virtual X
# server: its main window and the user list must come up while it keeps running.
# 77 = skipped where the X tools are missing.
program="$1"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "orvane_smoke: $tool is missing"; exit 77; }
done
[ -n "$DISPLAY_INSIDE" ] || exec env DISPLAY_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"

cd "$(dirname "$program")" || exit 1
# A real window on the virtual display, whatever the test environment asks of Qt.
QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy "./$(basename "$program")" &
app=$!
trap 'kill $app 2>/dev/null' EXIT

shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# A loaded machine starts slowly: the bound is far above a normal start of a second or two.
for _ in $(seq 120); do
  kill -0 $app 2>/dev/null || { wait $app; echo "orvane_smoke: the program ended with status $? during start-up"; exit 1; }
  shown "^Orvane training \[Sample product" && shown "^Choose your name$" && break
  sleep 0.5
done
shown "^Orvane training \[Sample product" || { echo "orvane_smoke: no main window after 60 s"; exit 1; }
shown "^Choose your name$" || { echo "orvane_smoke: no user list after 60 s"; exit 1; }
kill -0 $app 2>/dev/null || { echo "orvane_smoke: the program ended once its windows were up"; exit 1; }
echo "orvane_smoke: main window and user list are up"
