#!/usr/bin/env bash
# Installs the build into a throwaway root below /usr and checks the tree as a package would
# install it.
# Usage: installed_tree.sh BUILD-DIR [--licence-from-package]
set -euo pipefail
build=$1
shift
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
"$(dirname "$0")/check_installed_tree.sh" "$@" "$root"
