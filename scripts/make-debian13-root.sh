#!/usr/bin/env bash
# make-debian13-root.sh [gnome|plasma]: makes, once per machine, a Debian 13 tree with a newer
# desktop and D-Bus in it, where that desktop's tests run (the tests' other programs stay this
# machine's): GNOME Shell 48, or KWin and the desktop portal of Plasma 6.3. It comes from the
# Debian archive that this machine's apt already uses. Prints the tree's path on its last line.
# Run as root (debootstrap); keeps the tree under /var/cache/zelvar-debian13.
set -euo pipefail
suite=trixie
desktop=${1:-gnome}
# debootstrap takes no alternatives: the providers of logind and of the session bus are named.
common=(dbus dbus-daemon dbus-user-session libpam-systemd util-linux)
case $desktop in
    gnome) packages=(gnome-shell xwayland "${common[@]}") ;;
    # KWin with its plugins (its remote desktop among them), Qt's Wayland platform, and PipeWire,
    # without which KWin offers no remote desktop.
    plasma) packages=(kwin-wayland kwin-common kglobalacceld qt6-wayland pipewire pipewire-bin
                      xdg-desktop-portal xdg-desktop-portal-kde "${common[@]}") ;;
    *) echo "make-debian13-root: no desktop \"$desktop\" (gnome or plasma)" >&2; exit 2 ;;
esac
key=$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c1-12)
cache=/var/cache/zelvar-debian13/$suite-$key
root=$cache/root
if [ -f "$cache/done" ]; then
    echo "$root"
    exit 0
fi
# One making at a time; a second run waits and then takes the first one's tree.
mkdir -p "$cache"
exec 9>"$cache.lock"
flock 9
if [ -f "$cache/done" ]; then
    echo "$root"
    exit 0
fi

# The archive of this machine's own Debian release, from its apt sources: a deb822 stanza or a
# one-line entry for that release that is not the security archive's.
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
archive=$(
    {
        for file in /etc/apt/sources.list.d/*.sources; do
            if [ -f "$file" ]; then
                awk -v release="$release" '
                    function stanza() {
                        if (uris != "" && types ~ /(^| )deb( |$)/ && suites ~ "(^| )" release "( |$)")
                            print uris
                        uris = suites = types = ""
                    }
                    /^[[:space:]]*$/ { stanza(); next }
                    /^URIs:/ { uris = $2 }
                    /^Types:/ { $1 = ""; types = $0 }
                    /^Suites:/ { $1 = ""; suites = $0 }
                    END { stanza() }' "$file"
            fi
        done
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            if [ -f "$file" ]; then
                awk -v release="$release" '
                    $1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                                  if ($(i + 1) == release) print $i }' "$file"
            fi
        done
    } | grep -v -- '-security' | head -n 1
)
if [ -z "$archive" ]; then
    echo "make-debian13-root: no Debian archive for $release in this machine's apt sources" >&2
    exit 1
fi

# The packages downloaded are kept beside the tree, so that a making cut short starts again
# without them.
rm -rf "$root.partial"
mkdir -p "$cache/packages"
debootstrap --variant=minbase --cache-dir="$cache/packages" \
    --include="$(IFS=,; echo "${packages[*]}")" \
    "$suite" "$root.partial" "$archive" >"$cache/debootstrap.log" 2>&1 || {
    tail -n 20 "$cache/debootstrap.log" >&2
    exit 1
}
mv "$root.partial" "$root"
touch "$cache/done"
echo "$root"
