#!/usr/bin/env bash
# cmake --install puts exactly the program's files under the prefix and
# nothing elsewhere; the names they give each other lead to files that are
# there, and the installed programs run from there.
# Usage: files.sh BUILD_DIR CMAKE SAMPLE_PACKAGE_PROGRAM VERSION
# shellcheck source=tests/install/lib.sh
source "${BASH_SOURCE%/*}/lib.sh"
sample_package=$1
version=$2

root=$scratch/root
prefix=/opt/pakscope
install_tree "$root" "$prefix"
top=$root$prefix

expected=(
    bin/pakscope
    bin/pakscope-dump
    share/applications/pakscope.desktop
    share/icons/hicolor/16x16/apps/pakscope.png
    share/icons/hicolor/24x24/apps/pakscope.png
    share/icons/hicolor/32x32/apps/pakscope.png
    share/icons/hicolor/48x48/apps/pakscope.png
    share/icons/hicolor/scalable/apps/pakscope.svg
    share/man/man1/pakscope-dump.1
    share/man/man1/pakscope.1
    share/metainfo/pakscope.metainfo.xml
    share/mime/packages/pakscope.xml
)
want=$(printf "${prefix#/}/%s\n" "${expected[@]}" | sort)
got=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
diff <(echo "$want") <(echo "$got") >&2 ||
    fail "the installed files are not the expected ones (<: missing, >: not expected)"

for program in pakscope pakscope-dump; do
    [[ -x $top/bin/$program ]] || fail "bin/$program is not executable"
    # A run path into the build would load the build's libraries, or none.
    if readelf -d "$top/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
        fail "bin/$program has a run path into the build directory"
    fi
done

# Each PNG icon: an RGBA image of the size its directory names.
for size in 16 24 32 48; do
    png=$top/share/icons/hicolor/${size}x${size}/apps/pakscope.png
    read -r -a bytes <<<"$(od -An -v -tu1 -N26 "$png" | tr '\n' ' ')"
    [[ ${bytes[*]:0:8} == "137 80 78 71 13 10 26 10" ]] || fail "$png is not a PNG file"
    width=$(((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]))
    height=$(((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23]))
    [[ $width == "$size" && $height == "$size" ]] || fail "$png is ${width}x${height}"
    [[ ${bytes[25]} == 6 ]] || fail "$png has no alpha channel (colour type ${bytes[25]})"
done

# The desktop entry starts an installed program and names an installed icon,
# and the AppStream data launches that desktop entry.
desktop=$top/share/applications/pakscope.desktop
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x $top/bin/$exec ]] || fail "the desktop entry starts '$exec', which is not in bin/"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $top/share/icons/hicolor/48x48/apps/$icon.png &&
    -f $top/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
    fail "the desktop entry names the icon '$icon', which is not installed"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' \
    "$top/share/metainfo/pakscope.metainfo.xml")
[[ $launchable == pakscope.desktop ]] ||
    fail "the AppStream data launches '$launchable', not the installed pakscope.desktop"

# The installed pakscope-dump tells the version the package files carry,
# and reads a package.
dump=$top/bin/pakscope-dump
[[ $("$dump" --version) == "pakscope-dump (Pakscope v$version)" ]] ||
    fail "pakscope-dump --version prints '$("$dump" --version)', not version $version"
"$sample_package" "$scratch/DemoGame.u"
header=$("$dump" --header "$scratch/DemoGame.u") || fail "pakscope-dump cannot read the sample package"
[[ $header == Signature$'\t'0x9E2A83C1$'\n'Version$'\t'69$'\n'* ]] || fail "pakscope-dump --header printed: $header"
