#!/usr/bin/env bash
# Measures the programs beside the tools a user would otherwise pick, on a private virtual display,
# and prints a Markdown table: press-to-ß latency (quorvel, sxhkd + xdotool, and the floor of a
# plain key with no listener), the listeners' memory and idle CPU time, and the GUI's start.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
presses=${PRESSES:-500}
idle_seconds=${IDLE_SECONDS:-30}
starts=${STARTS:-5}

"$root/scripts/install-deps.sh"
export DEBIAN_FRONTEND=noninteractive
for package in sxhkd xdotool; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        apt-get install -y -qq --no-install-recommends "$package" >/dev/null
done
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_BUILD_TESTS=OFF \
    -DZELVAR_BUILD_BENCH=ON >/dev/null
cmake --build "$root/build-bench" -j"$(nproc)" >/dev/null
bench="$root/build-bench/bench"
app="$root/build-bench/app"

unset DISPLAY
source "$root/scripts/start-xvfb.sh"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
work=$(mktemp -d)
mkdir -p "$work/assets"
printf 'false' >"$work/assets/newuser.txt"
# A layout with ß on a key of its own, so that xdotool types it without remapping a key.
setxkbmap -layout de

# p50 and p99 of the latencies (µs) on standard input.
percentiles() { sort -n | awk '{v[NR]=$1} END {if (NR == 0) {print "- -"} else {
    p50 = v[int((NR - 1) * 0.50) + 1]; p99 = v[int((NR - 1) * 0.99) + 1]; print p50, p99}}'; }
# User plus system CPU time of a process in milliseconds, and its peak resident memory in KiB.
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / hz)}' "/proc/$1/stat"; }
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# How many presses of a run gave nothing (press_latency says so on standard error).
lost() { grep -o '[0-9]* of' "$work/lost-$1" 2>/dev/null | grep -o '[0-9]*' || echo 0; }

read -r floor_p50 floor_p99 < <("$bench/press_latency" "$presses" a a 2>"$work/lost-floor" | percentiles)

(cd "$work" && exec "$app/quorvel" "ctrl + alt + s") >/dev/null &
quorvel=$!
sleep 1
read -r quorvel_p50 quorvel_p99 < <("$bench/press_latency" "$presses" ssharp Control_L Alt_L s \
    2>"$work/lost-quorvel" | percentiles)
kill "$quorvel"; wait "$quorvel" 2>/dev/null || true

printf 'ctrl + alt + s\n    xdotool key ssharp\n' >"$work/sxhkdrc"
sxhkd -c "$work/sxhkdrc" >/dev/null 2>&1 &
sxhkd=$!
sleep 1
read -r sxhkd_p50 sxhkd_p99 < <("$bench/press_latency" "$presses" ssharp Control_L Alt_L s \
    2>"$work/lost-sxhkd" | percentiles)
kill "$sxhkd"; wait "$sxhkd" 2>/dev/null || true

# Both listeners waiting side by side, untouched, each for a hotkey of its own.
(cd "$work" && exec "$app/quorvel" "ctrl + alt + s") >/dev/null &
quorvel=$!
printf 'ctrl + alt + d\n    xdotool key ssharp\n' >"$work/sxhkdrc-idle"
sxhkd -c "$work/sxhkdrc-idle" >/dev/null 2>&1 &
sxhkd=$!
sleep 1
quorvel_cpu0=$(cpu_ms "$quorvel"); sxhkd_cpu0=$(cpu_ms "$sxhkd")
sleep "$idle_seconds"
quorvel_cpu=$(($(cpu_ms "$quorvel") - quorvel_cpu0)); sxhkd_cpu=$(($(cpu_ms "$sxhkd") - sxhkd_cpu0))
quorvel_kib=$(peak_kib "$quorvel"); sxhkd_kib=$(peak_kib "$sxhkd")
kill "$quorvel" "$sxhkd"; wait "$quorvel" "$sxhkd" 2>/dev/null || true
setxkbmap -layout us

# Start to first painted frame: the page's colour at a point of the window's middle.
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }
measure_start() {
    local results=()
    for _ in $(seq "$starts"); do
        results+=("$(cd "$work" && "$bench/first_frame" 740 450 222222 "$@")")
    done
    printf '%s\n' "${results[@]}" | awk '{print $1}' | median
    printf '%s\n' "${results[@]}" | awk '{print $2}' | median
}
{ read -r gui_ms; read -r gui_kib; } < <(measure_start "$app/zelvarhotkey")
{ read -r qt_ms; read -r qt_kib; } < <(measure_start "$bench/minimal_qt_window")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -sm), $cpu, $(nproc) cores, Xvfb."
echo
echo "| measure | quorvel / zelvarhotkey | beside it | ratio |"
echo "|---|---|---|---|"
echo "| press-to-ß latency p50, µs ($presses presses) | $quorvel_p50 | sxhkd + xdotool $sxhkd_p50; floor $floor_p50 | $(ratio "$quorvel_p50" "$floor_p50") × floor (sxhkd $(ratio "$sxhkd_p50" "$floor_p50") ×) |"
echo "| press-to-ß latency p99, µs | $quorvel_p99 | sxhkd + xdotool $sxhkd_p99; floor $floor_p99 | $(ratio "$quorvel_p99" "$floor_p99") × floor (sxhkd $(ratio "$sxhkd_p99" "$floor_p99") ×) |"
echo "| presses that gave no ß | $(lost quorvel) | sxhkd + xdotool $(lost sxhkd); floor $(lost floor) | - |"
echo "| listener peak resident memory, KiB | $quorvel_kib | sxhkd $sxhkd_kib | $(ratio "$quorvel_kib" "$sxhkd_kib") |"
echo "| listener CPU time over ${idle_seconds} s idle, ms | $quorvel_cpu | sxhkd $sxhkd_cpu | - |"
echo "| GUI start to first frame, ms (median of $starts) | $gui_ms | minimal Qt window $qt_ms | $(ratio "$gui_ms" "$qt_ms") |"
echo "| GUI peak resident memory, KiB | $gui_kib | minimal Qt window $qt_kib | $(ratio "$gui_kib" "$qt_kib") |"
rm -rf "$work"
