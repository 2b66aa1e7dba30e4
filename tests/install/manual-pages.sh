#!/usr/bin/env bash
# The installed manual pages render with man and no warning, the page of
# pakscope-dump describes the options and the columns the program has, and
# that of pakscope its options.
# Usage: manual-pages.sh BUILD_DIR CMAKE SAMPLE_PACKAGE_PROGRAM
# shellcheck source=tests/install/lib.sh
source "${BASH_SOURCE%/*}/lib.sh"
sample_package=$1
need man man-db

install_tree "$scratch/root" /usr
pages=$scratch/root/usr/share/man/man1
for page in "$pages"/*.1; do
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/warnings") ||
        fail "man cannot render $(basename "$page")"
    [[ ! -s $scratch/warnings ]] || fail "man warns about $(basename "$page"): $(<"$scratch/warnings")"
    [[ $text == *NAME* ]] || fail "$(basename "$page") renders without a NAME section"
done

# Every option in the usage text, as troff writes its hyphens.
dump=$scratch/root/usr/bin/pakscope-dump
source_text=$(<"$pages/pakscope-dump.1")
for option in $("$dump" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    [[ $source_text == *"${option//-/\\-}"* ]] || fail "pakscope-dump.1 does not describe $option"
done

# pakscope's options likewise, where the program is built.
if [[ -x $scratch/root/usr/bin/pakscope ]]; then
    viewer_text=$(<"$pages/pakscope.1")
    for option in $("$scratch/root/usr/bin/pakscope" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        [[ $viewer_text == *"${option//-/\\-}"* ]] || fail "pakscope.1 does not describe $option"
    done
fi
# The COLUMNS section lists each page's columns as '0\~Title, 1\~Title, ...'.
"$sample_package" "$scratch/DemoGame.u"
for page in tables names exports imports; do
    titles=$("$dump" --page "$page" "$scratch/DemoGame.u" | head -n 1)
    want=$(echo "$titles" | tr '\t' '\n' | awk '{ printf "%s%d %s", (NR > 1 ? ", " : ""), NR - 1, $0 }')
    got=$(awk -v page=".B $page" 'found { print; exit } $0 == page { found = 1 }' \
        "$pages/pakscope-dump.1" | sed 's/\\~/ /g')
    [[ $got == "$want" ]] || fail "pakscope-dump.1 lists the $page columns as '$got', the program has '$want'"
done
