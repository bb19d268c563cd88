#!/usr/bin/env bash
# Builds the Windows installer, and the portable folder: zelvarhotkey.exe and quorvel.exe side
# by side with assets/, ready to unzip and run, and a zip of it. Both programs are single static
# .exe files (no DLLs to ship). The first run on a machine builds Qt for Windows (see
# scripts/build-windows-qt.sh).
#
#   scripts/package-windows.sh      -> dist/zelvar-hotkey-<version>-setup.exe,
#                                      dist/zelvar-hotkey-windows/ and dist/zelvar-hotkey-windows.zip
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
qt_for_windows=$("$root/scripts/build-windows-qt.sh")
build="$root/build-windows-release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZELVAR_BUILD_TESTS=OFF \
    -DCMAKE_PREFIX_PATH="$qt_for_windows" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
cmake --build "$build" -j"$(nproc)" --target zelvarhotkey quorvel

name=zelvar-hotkey-windows
folder="$root/dist/$name"
rm -rf "$folder" "$root/dist/$name.zip"
mkdir -p "$folder/assets/images"
for program in zelvarhotkey quorvel; do
    x86_64-w64-mingw32-strip -o "$folder/$program.exe" "$build/app/$program.exe"
done
cp "$root/assets/images/"* "$folder/assets/images/"
(cd "$root/dist" && zip -qr "$name.zip" "$name")
version=$(sed -n 's/^project(zelvar .*VERSION \([0-9.]*\)).*/\1/p' "$root/CMakeLists.txt")
setup="$root/dist/zelvar-hotkey-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DPROGRAMS="$folder" -DOUTFILE="$setup" \
    "$root/packaging/windows/installer.nsi"
echo "Installer:      $setup ($(du -k "$setup" | cut -f1) KiB)"
echo "Windows folder: $folder"
echo "Zip:            $root/dist/$name.zip ($(du -k "$root/dist/$name.zip" | cut -f1) KiB)"
