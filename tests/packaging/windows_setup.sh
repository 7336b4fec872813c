#!/usr/bin/env bash
# Runs the setup program silently under Wine and checks what an administrator gets: the
# programs in Program Files, the Start-menu entries, the uninstaller registered with Windows and
# an installed konnexa-log that runs; then the silent uninstaller, which must remove all of that
# and leave the user's settings alone.
# Usage: windows_setup.sh SETUP.EXE VERSION PROGRAM.exe...
set -euo pipefail
setup=$1
version=$2
shift 2
programs=("$@")

# The prefix of scripts/build-win32 --test, or one of this build's own.
export WINEPREFIX=${WINEPREFIX:-$(dirname "$setup")/wineprefix}
# winemenubuilder would copy the Start-menu entries into the host's own menus.
export WINEDEBUG=-all WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    wineboot -i >/dev/null 2>&1
fi

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Konnexa"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
settings_dir="$drive/users/$(id -un)/AppData/Roaming/Konnexa"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Konnexa'

status=0
fail() {
    echo "FAILED: $*"
    status=1
}

# What an earlier, interrupted run left.
rm -rf "$folder" "$menu/Konnexa-Protokoll.lnk" "$menu/Konnexa.lnk"
wine reg delete "$key" /f >/dev/null 2>&1 || true

wine "$setup" /S || fail "the silent installation ended with $?"

for file in "${programs[@]}" README.md uninstall.exe; do
    [[ -f $folder/$file ]] || fail "not installed: Program Files/Konnexa/$file"
done
entries=(Konnexa-Protokoll.lnk)
if [[ " ${programs[*]} " == *" konnexa.exe "* ]]; then
    entries+=(Konnexa.lnk)
fi
for entry in "${entries[@]}"; do
    [[ -f $menu/$entry ]] || fail "no Start-menu entry $entry"
done
registered=$(wine reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r') || true
grep -q "$version" <<<"$registered" || fail "the uninstaller is not registered with version $version"
uninstall=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r') || true
grep -q 'uninstall.exe' <<<"$uninstall" || fail "no UninstallString"

answer=$(wine "C:\\Program Files\\Konnexa\\konnexa-log.exe" --version | tr -d '\r') || true
[[ $answer == "konnexa-log $version" ]] || fail "the installed konnexa-log answers \"$answer\""

# A user's settings, which the uninstaller must not touch.
mkdir -p "$settings_dir"
printf '[MainForm]\r\nLastPage=2\r\n\r\n' >"$settings_dir/konnexa.ini"

# The uninstaller copies itself away and returns at once; its copy removes the folder.
wine "$folder/uninstall.exe" /S || fail "the silent uninstallation ended with $?"
for _ in $(seq 120); do
    [[ -e $folder ]] || break
    sleep 0.5
done
[[ ! -e $folder ]] || fail "the uninstaller left Program Files/Konnexa: $(ls "$folder")"
for entry in "${entries[@]}"; do
    [[ ! -e $menu/$entry ]] || fail "the uninstaller left the Start-menu entry $entry"
done
if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstaller left its registration"
fi
[[ -f $settings_dir/konnexa.ini ]] || fail "the uninstaller removed the user's settings"
rm -rf "$settings_dir"

((status == 0)) && echo "setup installed, ran and uninstalled"
exit "$status"
