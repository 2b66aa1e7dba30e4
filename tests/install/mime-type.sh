#!/usr/bin/env bash
# The installed file type is valid shared-mime-info data; a MIME database
# made from it knows a package by each extension and, without one, by its
# first four bytes; the desktop entry opens that type.
# Usage: mime-type.sh BUILD_DIR CMAKE SAMPLE_PACKAGE_PROGRAM
# shellcheck source=tests/install/lib.sh
source "${BASH_SOURCE%/*}/lib.sh"
sample_package=$1
need xmllint libxml2-utils
need update-mime-database shared-mime-info
need gio libglib2.0-bin

install_tree "$scratch/root" /usr
share=$scratch/root/usr/share
xml=$share/mime/packages/pakscope.xml
[[ -f $xml ]] || fail "share/mime/packages/pakscope.xml is not installed"
report=$(xmllint --noout "$xml" 2>&1) || fail "xmllint rejects $xml: $report"

type=application/x-unreal-package
grep -qx "MimeType=$type;" "$share/applications/pakscope.desktop" ||
    fail "the desktop entry does not open $type"

# The database as Debian's trigger makes it, from the installed file alone.
# It warns on stderr of what it does not understand.
export XDG_DATA_DIRS=$share XDG_DATA_HOME=$scratch/nowhere
report=$(update-mime-database "$share/mime" 2>&1) || fail "update-mime-database fails: $report"
[[ -z $report ]] || fail "update-mime-database: $report"

content_type()
{
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}

mkdir "$scratch/files"
"$sample_package" "$scratch/files/DemoGame.u"
for extension in u utx uax umx unr ut2 usx ukx upk udk; do
    file=$scratch/files/Named.$extension
    echo "any bytes" >"$file"
    [[ $(content_type "$file") == "$type" ]] || fail "*.$extension is $(content_type "$file")"
done
# The signatures C1 83 2A 9E and C2 83 2A 9E, in a file with no extension.
for first in '\xc1' '\xc2'; do
    file=$scratch/files/NoExtension
    { printf '%b\x83\x2a\x9e' "$first"; tail -c +5 "$scratch/files/DemoGame.u"; } >"$file"
    [[ $(content_type "$file") == "$type" ]] || fail "a package without extension starting with $first is $(content_type "$file")"
done
# Nothing else is taken for a package.
echo "plain text" >"$scratch/files/notes"
[[ $(content_type "$scratch/files/notes") != "$type" ]] || fail "a text file is taken for a package"
