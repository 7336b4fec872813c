#!/bin/sh
# Runs a Windows program under Wine in a 64-bit prefix (made on first use), without a screen,
# and ends the prefix's server after it. Its exit status is the program's.
# Usage: in_64_bit_prefix.sh PREFIX PROGRAM.exe [arguments...]
prefix=$(realpath -m -- "$1")
shift
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
status=0
wine "$@" || status=$?
wineserver -k 2>/dev/null
exit "$status"
