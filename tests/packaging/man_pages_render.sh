#!/usr/bin/env bash
# Each manual page renders without a warning from man and groff, the check lintian makes.
# Usage: man_pages_render.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        echo "$page:"
        echo "$warnings"
        status=1
    fi
done
exit "$status"
