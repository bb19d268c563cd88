#!/bin/sh
# headless-gnome.sh HOME [ROOT]: GNOME Shell without a screen, for the user that owns HOME, with a
# session bus of its own at HOME/runtime/bus; writes the bus's address to HOME/runtime/session-bus
# once it is up. With ROOT, the shell and its buses are those of the system tree there (a newer
# Debian's), and see HOME and this machine's data folders (ZELVAR_DATA_DIRS), where the
# extensions are.
# Run as root: GNOME Shell asks logind for a seat wherever /run/systemd/seats exists, so it gets
# a mount namespace of its own with /run/systemd hidden, and a system bus of its own, where no
# logind answers. The session lives in a process namespace of its own, so that everything it
# started ends with it, however this script is ended, and gets a /tmp of its own: its XWayland
# finds a free X display there whatever locks other X servers left (X11 programs outside reach
# it by its abstract socket).
set -eu
home=$1
root=${2:-}
owner=$(stat -c %u "$home")
exec unshare --mount --propagation private --pid --fork --kill-child sh -c '
    set -eu
    home=$1 owner=$2 root=$3
    mount -t tmpfs -o mode=755 tmpfs /run/systemd
    # The data folders (a build tree may lie in /tmp) are kept aside and put back into the new /tmp.
    data_folders=$(echo "$ZELVAR_DATA_DIRS" | tr : " ")
    kept=0
    for folder in $data_folders; do
        case $folder in /tmp/*) ;; *) continue ;; esac
        kept=$((kept + 1))
        mkdir -p "/run/systemd/kept/$kept"
        mount --bind "$folder" "/run/systemd/kept/$kept"
    done
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    mkdir -m 1777 /tmp/.X11-unix
    kept=0
    for folder in $data_folders; do
        case $folder in /tmp/*) ;; *) continue ;; esac
        kept=$((kept + 1))
        mkdir -p "$folder"
        mount --move "/run/systemd/kept/$kept" "$folder"
    done
    if [ -n "$root" ]; then
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        mkdir -m 1777 "$root/tmp/.X11-unix"
        mkdir -p "$root$home"
        mount --bind "$home" "$root$home"
        for folder in $data_folders; do
            case $folder in /usr/*) continue ;; esac
            mkdir -p "$root$folder"
            mount --bind "$folder" "$root$folder"
        done
        in_root="chroot $root"
    else
        in_root=
    fi
    # This shell stays the namespace'"'"'s first process, which the end of this script ends: a
    # process that changes its user would not be.
    $in_root setpriv --reuid="$owner" --regid="$owner" --clear-groups -- env -i \
        HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_DATA_DIRS="$ZELVAR_DATA_DIRS" \
        GSETTINGS_BACKEND=keyfile LANG=C.UTF-8 PATH=/usr/bin:/bin \
        dbus-run-session --config-file="$home/session-bus.conf" -- sh -c "
            set -eu
            dbus-daemon --session --fork --nopidfile \
                --address=unix:path=\$XDG_RUNTIME_DIR/system-bus
            export DBUS_SYSTEM_BUS_ADDRESS=unix:path=\$XDG_RUNTIME_DIR/system-bus
            printf %s \"\$DBUS_SESSION_BUS_ADDRESS\" > \$XDG_RUNTIME_DIR/session-bus
            exec gnome-shell --headless --wayland --virtual-monitor 800x600
        "
    exit $?
' sh "$home" "$owner" "$root"
