#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root or through sudo.
#   scripts/install-deps.sh run    what building and running Pakscope needs
#   scripts/install-deps.sh test   that, and what the tests need
set -euo pipefail

# libwxgtk-gl3.2-1 and libgl-dev: the OpenGL canvas of the Mesh tab (Debian's
# libwxgtk3.2-dev carries the canvas's headers and link library).
run_packages=(build-essential cmake libwxgtk3.2-dev libwxgtk-gl3.2-1 libgl-dev libpng-dev zlib1g-dev
    libsquish-dev liblzo2-dev)
# clang and libclang-rt-14-dev: libFuzzer, for the fuzz targets ./test.sh runs.
# libgl1-mesa-dri: Mesa's software renderer, which draws OpenGL under Xvfb.
test_packages=(googletest libgtest-dev xvfb xauth xdotool libx11-dev desktop-file-utils appstream man-db dpkg-dev
    clang libclang-rt-14-dev libgl1-mesa-dri)

packages=("${run_packages[@]}")
if [[ "${1:-run}" == test ]]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is at hand: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
