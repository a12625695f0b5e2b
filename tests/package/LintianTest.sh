#!/usr/bin/env bash
# lintian on the Debian package from the tree under test: any error or warning fails, and what
# it says is printed either way.
# Arguments: source folder, build folder.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=$("$1/scripts/package" --from "$2" --out "$work" | grep '\.deb$')
lintian --fail-on error,warning --display-info "$deb"
