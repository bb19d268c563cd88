#!/usr/bin/env bash
# Builds both programs and opens the GUI from the runnable folder on the current display.
# Without a display it opens the GUI on a virtual one, saves a screenshot and says where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target zelvarhotkey quorvel

cd "$root/build/app"
if [ -n "${DISPLAY:-}" ]; then
    exec ./zelvarhotkey
fi

source "$root/scripts/start-xvfb.sh"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1 # a window manager that starts after the window is mapped may leave it unpainted
./zelvarhotkey &
program=$!
trap 'kill "$program" "$wm" 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true' EXIT
sleep 3
screenshot="$root/build/screenshot.png"
import -window root -crop 480x280+400+260 "$screenshot"
echo "No display was set: the program ran on the virtual display $DISPLAY."
echo "Screenshot of its window: $screenshot"
