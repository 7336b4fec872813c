#!/usr/bin/env bash
# Each manual page reads well in an 80-column terminal: no word is hyphenated at a line's end
# (the pages are German, groff's patterns English), and every line of the examples' literal
# blocks comes out whole, as it can be copied into a shell.
# Usage: man_pages_layout.sh SOURCE.scd PAGE [SOURCE.scd PAGE...]
set -euo pipefail
status=0
while (($# >= 2)); do
    source=$1
    page=$2
    shift 2
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -bx)
    if [[ -z $rendered ]]; then
        echo "$page renders empty"
        status=1
        continue
    fi
    # groff marks a hyphenation break with U+2010; a hyphen the text itself has is U+002D.
    if hyphenated=$(grep -n $'\u2010$' <<<"$rendered"); then
        echo "$page hyphenates words:"
        echo "$hyphenated"
        status=1
    fi
    examples=$(sed -n '/^```$/,/^```$/{/^```$/d;p}' "$source")
    if [[ -z $examples ]] && grep -q '^# BEISPIELE' "$source"; then
        echo "$source gives its examples in no literal block"
        status=1
    fi
    # Compared without the indentation, which the page adds.
    trimmed=$(sed 's/^ *//' <<<"$rendered")
    while read -r line; do
        [[ -n $line ]] || continue
        if ! grep -qxF -- "$line" <<<"$trimmed"; then
            echo "$page: the example line \"$line\" does not come out whole"
            status=1
        fi
    done <<<"$examples"
done
exit "$status"
