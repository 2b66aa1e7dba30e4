#!/usr/bin/env bash
# appstreamcli accepts the installed AppStream data with no issue beyond
# pedantic hints.
# Usage: metainfo.sh BUILD_DIR CMAKE
# shellcheck source=tests/install/lib.sh
source "${BASH_SOURCE%/*}/lib.sh"
need appstreamcli appstream

install_tree "$scratch" /usr
appstreamcli validate --no-net --strict "$scratch/usr/share/metainfo/pakscope.metainfo.xml" >&2 ||
    fail "appstreamcli validate rejects the AppStream data"
