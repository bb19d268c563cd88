#!/bin/sh
# headless-plasma.sh HOME ROOT: KWin without a screen, with the desktop portal of Plasma, for the
# user that owns HOME, with a session bus of its own at HOME/runtime/bus; writes the bus's address
# to HOME/runtime/session-bus once it is up. KWin, the portal and the buses are those of the system
# tree at ROOT (a newer Debian's), and see HOME.
# Run as root: the session lives in mount and process namespaces of its own, so that everything
# it started ends with it, however this script is ended; logind is hidden from it, and it gets a
# system bus of its own, where no logind answers.
set -eu
home=$1
root=$2
owner=$(stat -c %u "$home")
exec unshare --mount --propagation private --pid --fork --kill-child sh -c '
    set -eu
    home=$1 owner=$2 root=$3
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mkdir -m 1777 "$root/tmp/.X11-unix"
    mkdir -p "$root$home"
    mount --bind "$home" "$root$home"
    # This shell stays the namespace'"'"'s first process, which the end of this script ends: a
    # process that changes its user would not be.
    chroot "$root" setpriv --reuid="$owner" --regid="$owner" --clear-groups -- env -i \
        HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland \
        WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland LANG=C.UTF-8 PATH=/usr/bin:/bin \
        dbus-run-session --config-file="$home/session-bus.conf" -- sh -c "
            set -eu
            dbus-daemon --session --fork --nopidfile \
                --address=unix:path=\$XDG_RUNTIME_DIR/system-bus
            export DBUS_SYSTEM_BUS_ADDRESS=unix:path=\$XDG_RUNTIME_DIR/system-bus
            # KWin offers its remote desktop (and screen casts) with PipeWire only, when it meets
            # PipeWire at its start.
            pipewire &
            while [ ! -S \$XDG_RUNTIME_DIR/pipewire-0 ]; do sleep 0.05; done
            KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 kwin_wayland --virtual --no-lockscreen \
                --socket wayland-0 --width 800 --height 600 &
            kwin=\$!
            # (KWin trusts a client with its restricted protocols, which the portal needs, by the
            # desktop file that names its executable: a check that fails in this tree, whose
            # processes KWin does not find where it looks. It is turned off.)
            # KWin starts the portal before its own plugins are in, and the portal of Plasma looks
            # for the screen casts of KWin, without which it makes no remote desktop session, only
            # once, as it starts: once they are in (with the screenshots of KWin, which come with
            # them), the portal is ended, to start again at the next call.
            # The process that owns a name on the bus, or nothing.
            owner() {
                reply=\$(dbus-send --session --print-reply --dest=org.freedesktop.DBus \
                    /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
                    string:\$1 2>/dev/null) || return 0
                echo \${reply##* }
            }
            until [ -n \"\$(owner org.kde.KWin.NightLight)\" ]; do
                kill -0 \$kwin
                sleep 0.1
            done
            for portal in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.kde; do
                process=\$(owner \$portal)
                if [ -n \"\$process\" ]; then
                    kill \$process
                    while kill -0 \$process 2>/dev/null; do sleep 0.05; done
                fi
            done
            printf %s \"\$DBUS_SESSION_BUS_ADDRESS\" > \$XDG_RUNTIME_DIR/session-bus
            wait \$kwin
        "
    exit $?
' sh "$home" "$owner" "$root"
