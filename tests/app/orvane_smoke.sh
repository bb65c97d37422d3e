#!/bin/sh
# Starts the program in its own folder (where the sample product lies) under a virtual X
# server for a few seconds: it must come up and keep running, or end by itself, without
# crashing. 77 = skipped where xvfb-run is missing.
program="$1"
command -v xvfb-run >/dev/null 2>&1 || exit 77
command -v timeout >/dev/null 2>&1 || exit 77
cd "$(dirname "$program")" || exit 1
SDL_AUDIODRIVER=dummy timeout 8 xvfb-run -a "./$(basename "$program")"
status=$?
# 124: still running when the time was up, which is what a started program does.
[ "$status" -eq 0 ] || [ "$status" -eq 124 ]
