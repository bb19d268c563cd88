#!/usr/bin/env bash
# Long runs of the listener on a private virtual display, as a benchmark rather than a test:
# 10,000 presses at a steady pace under the us and de layouts, then 100 hand-overs (a new listener
# with the same hotkey, one press after each). Prints a Markdown table of what arrived.
#
#   scripts/long-run.sh            PRESSES=1000 HANDOVERS=10 scripts/long-run.sh for a short run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
presses=${PRESSES:-10000}
handovers=${HANDOVERS:-100}
pace_ms=${PACE_MS:-10}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_BUILD_TESTS=OFF \
    -DZELVAR_BUILD_BENCH=ON >/dev/null
cmake --build "$root/build-bench" -j"$(nproc)" >/dev/null
long_run="$root/build-bench/bench/long_run"
quorvel="$root/build-bench/app/quorvel"

unset DISPLAY
source "$root/scripts/start-xvfb.sh"
work=$(mktemp -d)
mkdir -p "$work/assets"

# Starts a listener for ctrl + alt + s in the work folder; waits until it listens.
started_pid=
start_listener() {
    local output="$work/listener-$1.out"
    (cd "$work" && exec "$quorvel" "ctrl + alt + s") >"$output" 2>&1 &
    started_pid=$!
    for _ in $(seq 200); do
        grep -q "Listening for hotkey" "$output" 2>/dev/null && return 0
        sleep 0.01
    done
    echo "long-run: listener $1 did not start: $(cat "$output")" >&2
    return 1
}

echo "| Run | Presses sent | ß received | Lost | Doubled | Other keys | Listeners left | Older listeners' exit statuses |"
echo "|---|---:|---:|---:|---:|---:|---:|---|"
for layout in us de; do
    setxkbmap -layout "$layout"
    start_listener "$layout"
    listener=$started_pid
    read -r _ sent _ sharp _ lost _ doubled _ other < <("$long_run" "$presses" "$pace_ms")
    alive=$(kill -0 "$listener" 2>/dev/null && echo 1 || echo 0)
    kill "$listener" 2>/dev/null || true
    wait "$listener" 2>/dev/null || true
    echo "| $presses presses every ${pace_ms} ms, $layout layout | $sent | $sharp | $lost | $doubled | $other | $alive | – |"
done

setxkbmap -layout us
start_listener 0
older=$started_pid
all=("$older")
totals=(0 0 0 0 0)
declare -A statuses
for round in $(seq "$handovers"); do
    start_listener "$round"
    newer=$started_pid
    all+=("$newer")
    read -r _ sent _ sharp _ lost _ doubled _ other < <("$long_run" 1 "$pace_ms")
    totals=($((totals[0] + sent)) $((totals[1] + sharp)) $((totals[2] + lost))
        $((totals[3] + doubled)) $((totals[4] + other)))
    status=0
    wait "$older" || status=$?
    statuses[$status]=$((${statuses[$status]:-0} + 1))
    older=$newer
done
alive=0
for pid in "${all[@]}"; do
    kill -0 "$pid" 2>/dev/null && alive=$((alive + 1))
done
summary=""
for status in "${!statuses[@]}"; do
    summary+="${statuses[$status]} × $status "
done
kill "$older" 2>/dev/null || true
echo "| $handovers hand-overs, one press after each | ${totals[0]} | ${totals[1]} | ${totals[2]} | ${totals[3]} | ${totals[4]} | $alive | ${summary% } |"
rm -rf "$work"
