#!/usr/bin/env bash
# Builds the Debian package: both programs in /usr/bin, the application menu's entry with its
# icons, AppStream metainfo, man pages, copyright and changelog; its dependencies are computed
# from the programs (dpkg-shlibdeps). Then checks it with lintian.
#
#   scripts/package-linux.sh      -> dist/zelvar-hotkey_<version>_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
build="$root/build-package"
# Debian's hardening flags, all of them (bindnow and PIE too).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELVAR_BUILD_TESTS=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$root/dist"
(cd "$build" && cpack -G DEB -B "$root/dist" >/dev/null)
rm -rf "$root/dist/_CPack_Packages"
package=$(ls -t "$root"/dist/zelvar-hotkey_*_amd64.deb | head -n1)
# The package is built by CMake, not from a Debian source package: the tags for that are
# explained in the README.
lintian --fail-on error "$package"
echo "Debian package: $package ($(du -k "$package" | cut -f1) KiB)"
