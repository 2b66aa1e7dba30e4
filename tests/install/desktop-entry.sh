#!/usr/bin/env bash
# desktop-file-validate has nothing to say about the installed desktop entry:
# no error, no warning, no hint.
# Usage: desktop-entry.sh BUILD_DIR CMAKE
# shellcheck source=tests/install/lib.sh
source "${BASH_SOURCE%/*}/lib.sh"
need desktop-file-validate desktop-file-utils

install_tree "$scratch" /usr
report=$(desktop-file-validate "$scratch/usr/share/applications/pakscope.desktop" 2>&1) ||
    fail "desktop-file-validate rejects the desktop entry: $report"
[[ -z $report ]] || fail "desktop-file-validate: $report"
