#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root or through sudo.
#   scripts/install-deps.sh run    what building and running Pakscope needs
#   scripts/install-deps.sh test   that, what the tests need, and the Khronos glTF
#                                  validator from the npm registry into
#                                  tests/gltf-validator/node_modules
set -euo pipefail

# nlohmann-json3-dev: the JSON chunk of exported glTF files.
# libdeflate-dev: the compressed pixels of exported PNG files.
# libwxgtk-gl3.2-1 and libgl-dev: the OpenGL canvas of the Mesh tab (Debian's
# libwxgtk3.2-dev carries the canvas's headers and link library).
run_packages=(build-essential cmake libwxgtk3.2-dev libwxgtk-gl3.2-1 libgl-dev libpng-dev zlib1g-dev libdeflate-dev
    libsquish-dev liblzo2-dev nlohmann-json3-dev)
# libxml2-utils (xmllint), shared-mime-info and libglib2.0-bin (gio): the
# check of the installed file type.
# clang and libclang-rt-14-dev: libFuzzer, for the fuzz targets ./test.sh runs.
# libgl1-mesa-dri: Mesa's software renderer, which draws OpenGL under Xvfb.
test_packages=(googletest libgtest-dev xvfb xauth xdotool libx11-dev desktop-file-utils appstream man-db dpkg-dev
    libxml2-utils shared-mime-info libglib2.0-bin
    clang libclang-rt-14-dev libgl1-mesa-dri)

mode="${1:-run}"
packages=("${run_packages[@]}")
if [[ "$mode" == test ]]; then
    packages+=("${test_packages[@]}")
    # Node.js runs the glTF validator. Some machines have a Node.js of their
    # own that includes npm, with which Debian's npm conflicts: take Debian's
    # only for a command that is missing.
    command -v node >/dev/null || packages+=(nodejs)
    command -v npm >/dev/null || packages+=(npm)
fi

# The glTF validator, as pinned by tests/gltf-validator/package-lock.json.
install_gltf_validator() {
    [[ "$mode" == test ]] || return 0
    local folder
    folder="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/gltf-validator"
    [[ -d "$folder/node_modules/gltf-validator" ]] && return 0
    echo "Installing the glTF validator into $folder/node_modules"
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
    install_gltf_validator
    exit 0
fi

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
install_gltf_validator
