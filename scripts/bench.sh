#!/usr/bin/env bash
# Measures the programs beside the tools a user would otherwise pick, on a private virtual display,
# and prints a Markdown table: press-to-ß latency against the floor of a plain key into the same
# window in the same run (quorvel, sxhkd + xdotool, and quorvel.exe under Wine), the listeners'
# memory and idle CPU time, and the GUI's start beside a minimal Qt window.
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

# p50 and p99 (µs) of the lines of one kind ("floor" or "hotkey") in a round's output.
percentiles() { awk -v kind="$1" '$1 == kind {print $2}' "$2" | sort -n | awk '{v[NR]=$1} END {
    if (NR == 0) {print "- -"} else {print v[int((NR - 1) * 0.50) + 1], v[int((NR - 1) * 0.99) + 1]}}'; }
# User plus system CPU time of a process in milliseconds, and its peak resident memory in KiB.
cpu_ms() { awk -v hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / hz)}' "/proc/$1/stat"; }
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }

# Three rounds of `presses` pairs, each pair a plain key (the floor) and then the hotkey, into the
# same window: both see the same load. Per round: floor and hotkey p50 and p99 and their ratios,
# then the same for the plain key typed right after the hotkey's keys are up.
measure_latency() {
    local name=$1
    shift
    for round in 1 2 3; do
        "$bench/press_latency" "$presses" "$@" >"$work/$name-$round" 2>>"$work/lost-$name"
        read -r fp50 fp99 < <(percentiles floor "$work/$name-$round")
        read -r hp50 hp99 < <(percentiles hotkey "$work/$name-$round")
        read -r ap50 ap99 < <(percentiles after "$work/$name-$round")
        echo "$fp50 $fp99 $hp50 $hp99 $(ratio "$hp50" "$fp50") $(ratio "$hp99" "$fp99")" \
            "$ap50 $ap99 $(ratio "$ap50" "$fp50") $(ratio "$ap99" "$fp99")"
    done >"$work/$name-rounds"
}
# Column `n` of a measurement's rounds: the median, and the spread as "lowest–highest".
median_of() { awk -v n="$2" '{print $n}' "$work/$1-rounds" | sort -g | sed -n 2p; }
spread_of() { awk -v n="$2" '{print $n}' "$work/$1-rounds" | sort -g | sed -n '1p;3p' | paste -sd' ' | sed 's/ / to /'; }
# Presses that gave nothing, over all rounds (press_latency says so on standard error).
lost() { awk '{h += $2; f += $8} END {print h + 0 " of the hotkey presses, " f + 0 " of the plain keys"}' \
    "$work/lost-$1"; }

(cd "$work" && exec "$app/quorvel" "ctrl + alt + s") >/dev/null &
quorvel=$!
sleep 1
measure_latency quorvel a ssharp Control_L Alt_L s
# The same with the hands on the display's own keyboard device, as a person's: the listener tells
# it from XTest's and treats its keys as the user's.
measure_latency quorvel-keyboard --display-keyboard a ssharp Control_L Alt_L s
kill "$quorvel"; wait "$quorvel" 2>/dev/null || true

printf 'ctrl + alt + s\n    xdotool key ssharp\n' >"$work/sxhkdrc"
sxhkd -c "$work/sxhkdrc" >/dev/null 2>&1 &
sxhkd=$!
sleep 1
measure_latency sxhkd a ssharp Control_L Alt_L s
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
{ read -r text_ms; read -r text_kib; } < <(measure_start "$bench/minimal_qt_window" --label)

# The Windows listener under Wine, into the Windows test receiver: its floor is a plain key to the
# same window. Only the listener and the receiver are built, with mingw-w64.
wine_build="$root/build-bench-windows"
cmake -S "$root" -B "$wine_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZELVAR_BUILD_GUI=OFF \
    -DZELVAR_DISPLAY_TESTS=OFF >/dev/null
cmake --build "$wine_build" -j"$(nproc)" --target quorvel win32_receiver >/dev/null
export WINEPREFIX="$wine_build/wine" WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || wineboot --init >/dev/null 2>&1
(cd "$work" && exec wine "$wine_build/app/quorvel.exe" "ctrl + alt + s") >/dev/null 2>&1 &
wine_quorvel=$!
sleep 3
measure_latency wine a ssharp Control_L Alt_L s -- wine "$wine_build/tests/listener/win32_receiver.exe"
kill "$wine_quorvel"; wait "$wine_quorvel" 2>/dev/null || true
wineserver -k 2>/dev/null || true
setxkbmap -layout us

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(uname -sm), $cpu, $(nproc) cores, Xvfb."
echo
echo "| measure | quorvel / zelvarhotkey | beside it | ratio |"
echo "|---|---|---|---|"
rounds="3 rounds of $presses pairs"
row() {  # label, name, column of the hotkey, column of the floor, column of the ratio
    echo "| $1 | $(median_of "$2" "$3") | floor $(median_of "$2" "$4") | $(median_of "$2" "$5") × floor (rounds $(spread_of "$2" "$5")) |"
}
row "press-to-ß latency p50, µs, quorvel ($rounds)" quorvel 3 1 5
row "press-to-ß latency p99, µs, quorvel" quorvel 4 2 6
row "press-to-ß latency p50, µs, quorvel, hands on the display's keyboard" quorvel-keyboard 3 1 5
row "press-to-ß latency p99, µs, quorvel, hands on the display's keyboard" quorvel-keyboard 4 2 6
row "the plain key right after the ß, p50, µs, quorvel" quorvel 7 1 9
row "the plain key right after the ß, p99, µs, quorvel" quorvel 8 2 10
row "the plain key right after the ß, p50, µs, quorvel, hands on the display's keyboard" quorvel-keyboard 7 1 9
row "the plain key right after the ß, p99, µs, quorvel, hands on the display's keyboard" quorvel-keyboard 8 2 10
row "press-to-ß latency p50, µs, sxhkd + xdotool" sxhkd 3 1 5
row "press-to-ß latency p99, µs, sxhkd + xdotool" sxhkd 4 2 6
row "press-to-ß latency p50, µs, quorvel.exe under Wine" wine 3 1 5
row "press-to-ß latency p99, µs, quorvel.exe under Wine" wine 4 2 6
echo "| presses that gave nothing | quorvel $(lost quorvel), on the display's keyboard $(lost quorvel-keyboard) | sxhkd $(lost sxhkd) | Wine $(lost wine) |"
echo "| listener peak resident memory, KiB | $quorvel_kib | sxhkd $sxhkd_kib | $(ratio "$quorvel_kib" "$sxhkd_kib") |"
echo "| listener CPU time over ${idle_seconds} s idle, ms | $quorvel_cpu | sxhkd $sxhkd_cpu | - |"
echo "| GUI start to first frame, ms (median of $starts) | $gui_ms | minimal Qt window $qt_ms; with one label $text_ms | $(ratio "$gui_ms" "$qt_ms") (with a label $(ratio "$gui_ms" "$text_ms")) |"
echo "| GUI peak resident memory, KiB | $gui_kib | minimal Qt window $qt_kib; with one label $text_kib | $(ratio "$gui_kib" "$qt_kib") (with a label $(ratio "$gui_kib" "$text_kib")) |"
rm -rf "$work"
