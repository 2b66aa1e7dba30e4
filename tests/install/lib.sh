# shellcheck shell=bash
# Helpers of the install tests, sourced by each of them; every test script
# takes the build directory and the cmake program as its first arguments.
set -euo pipefail

build=$1
cmake=$2
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# CTest counts this exit status as a skip (SKIP_RETURN_CODE).
skip()
{
    echo "SKIPPED: $*"
    exit 77
}

need()
{
    command -v "$1" >/dev/null || skip "$1 is not installed (Debian package $2)"
}

# Installs the build as a package would: into the staging directory $1, with
# the prefix $2.
install_tree()
{
    DESTDIR="$1" "$cmake" --install "$build" --prefix "$2" >/dev/null
}
