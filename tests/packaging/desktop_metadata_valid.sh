#!/usr/bin/env bash
# The desktop entry and the software-centre metadata validate without errors or warnings.
# Usage: desktop_metadata_valid.sh DESKTOP-FILE METAINFO-FILE
set -euo pipefail
desktop=$1
metainfo=$2

# desktop-file-validate exits 0 on mere warnings; any message counts as a failure here.
messages=$(desktop-file-validate "$desktop" 2>&1) || true
if [[ -n $messages ]]; then
    echo "$messages"
    exit 1
fi
# Infos and pedantic notes are allowed; warnings and errors are not.
report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || {
    echo "$report"
    exit 1
}
if grep -qE '^[WE]:' <<<"$report"; then
    echo "$report"
    exit 1
fi
echo "$report"
