#!/usr/bin/env bash
# Every long option that `PROGRAM --help` lists has an entry in the manual page, and every entry
# of the page is an option that --help lists.
# Usage: man_page_matches_help.sh PROGRAM PAGE
set -euo pipefail
program=$1
page=$2

# The options of one listing: lines that begin (after indentation) with an option; only the
# option column counts, which ends where two spaces start the description.
option_column_names() {
    grep -E '^[[:space:]]+-' | sed -E 's/^[[:space:]]+//; s/  .*//' |
        grep -oE -- '--[a-z][a-z0-9-]*' | sort -u
}

help_options=$("$program" --help | option_column_names)
# A wide page, so that no entry is wrapped; col -b removes the terminal's overstrikes.
page_options=$(LC_ALL=C.UTF-8 MANWIDTH=250 man -l "$page" 2>/dev/null | col -b | option_column_names)

if [[ -z $help_options ]]; then
    echo "$program --help lists no options"
    exit 1
fi
if [[ $help_options != "$page_options" ]]; then
    echo "The options of $program --help and of $page differ (< help, > page):"
    diff <(echo "$help_options") <(echo "$page_options") || true
    exit 1
fi
echo "$(wc -l <<<"$help_options") options in both"
