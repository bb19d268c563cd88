#!/usr/bin/env bash
# Builds Qt for Windows (mingw-w64, static Core/Gui/Widgets/Test with the Windows platform plugin)
# from Debian's qt6-base source, once per machine: the result is kept outside the clone, keyed by
# the Qt version and the options below, and later runs reuse it. Prints the install prefix last.
#
#   scripts/build-windows-qt.sh            build if needed, print the prefix
#   ZELVAR_QT_CACHE=DIR scripts/...        keep the cache in DIR (default /var/cache/zelvar-qt)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZELVAR_QT_CACHE:-/var/cache/zelvar-qt}
jobs=$(nproc)

fail() {
    echo "build-windows-qt: $*" >&2
    exit 1
}
say() { echo "build-windows-qt: $*" >&2; }

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
    fail "qt6-base-dev is not installed; the host Qt's moc, rcc and uic are needed (scripts/install-deps.sh)"

# Everything that changes the build goes into the key, so a changed option builds afresh.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    # Debian's copy leaves out the tablet headers (wintab.h).
    -DFEATURE_tabletevent=OFF
    # Modules and features the programs do not use.
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    # (OpenGL stays: the Windows platform plugin of 6.4 does not build without it.)
    -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    # Text shaping beyond what the Windows and FreeType engines do alone (the programs show short
    # Latin texts), the Markdown and ODF writers and readers, PDF output, the Direct2D platform
    # plugin (a second copy of the Windows one), DirectWrite (the GDI font engine draws the same
    # texts; 6.4's Windows plugin does not link with DirectWrite but without Direct2D) and the
    # Vista style (the programs use Fusion). FreeType stays: the offscreen platform the widget
    # tests run on needs it.
    -DFEATURE_harfbuzz=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_textodfwriter=OFF -DFEATURE_pdf=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF
    -DFEATURE_style_windowsvista=OFF
)
toolchain_hash=$(sha256sum "$root/cmake/mingw-w64-x86_64.cmake" | cut -c1-8)
key_hash=$(printf '%s\n' "${options[@]}" "$toolchain_hash" | sha256sum | cut -c1-12)
key="qt-${version//[^A-Za-z0-9.]/_}-mingw-$key_hash"
prefix="$cache/$key/install"

if [ -f "$prefix/.complete" ]; then
    say "reusing $prefix"
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache/$key" || fail "cannot create the cache folder $cache/$key"
# One build at a time per key; a second run waits and then reuses the first one's result.
exec 9>"$cache/$key/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    say "reusing $prefix"
    echo "$prefix"
    exit 0
fi

started=$SECONDS
step() {
    say "$1 ($((SECONDS - started)) s so far)"
}

src_root="$cache/$key/source"
if [ ! -f "$src_root/.unpacked" ]; then
    step "fetching Debian's qt6-base $version source"
    if ! apt-get source --print-uris qt6-base="$version" >/dev/null 2>&1; then
        # The source index needs a deb-src entry beside the machine's own binary entry.
        cat >/etc/apt/sources.list.d/zelvar-deb-src.sources <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        apt-get update -qq || fail "apt-get update failed after adding the deb-src entry"
    fi
    rm -rf "$src_root"
    mkdir -p "$src_root"
    (cd "$src_root" && apt-get source -qq qt6-base="$version" >/dev/null) ||
        fail "apt-get source qt6-base=$version failed"
    touch "$src_root/.unpacked"
fi
source_dir=$(find "$src_root" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[ -n "$source_dir" ] || fail "no qt6-base source folder under $src_root"

# An interrupted build is taken up where it stopped.
build_dir="$cache/$key/build"
step "configuring in $build_dir"
rm -rf "$prefix"
cmake -G Ninja -S "$source_dir" -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${options[@]}" >"$cache/$key/configure.log" 2>&1 ||
    fail "configuring Qt failed; see $cache/$key/configure.log"

step "building (about 970 steps; some 20 minutes on two cores)"
cmake --build "$build_dir" -j"$jobs" >"$cache/$key/build.log" 2>&1 ||
    fail "building Qt failed; the end of $cache/$key/build.log says where"

step "installing into $prefix"
cmake --install "$build_dir" >"$cache/$key/install.log" 2>&1 ||
    fail "installing Qt failed; see $cache/$key/install.log"
touch "$prefix/.complete"
rm -rf "$build_dir"
say "Qt for Windows built in $((SECONDS - started)) s"
echo "$prefix"
