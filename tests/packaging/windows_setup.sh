#!/usr/bin/env bash
# Runs the setup program silently under Wine and checks what an administrator gets: the
# programs with the user guide, licence and notices in Program Files, the Start-menu entries,
# the uninstaller registered with Windows and an installed konnexa-log that runs. While Konnexa
# runs (the window, or konnexa-log), a silent reinstall and a silent uninstall must end with
# status 2 and change nothing. Then the silent uninstaller must remove everything and leave the
# user's settings alone.
# With --x64, in a 64-bit prefix: the setup must install the x64 programs into the 64-bit
# Program Files folder and register them in the 64-bit registry view, and first replace an
# earlier x86 installation (its folder and registration go, the user's settings stay).
# Without it, in a 32-bit prefix: the x86 programs.
# Usage: windows_setup.sh [--x64] SETUP.EXE VERSION PROGRAM.exe...
set -euo pipefail
x64=0
if [[ $1 == --x64 ]]; then
    x64=1
    shift
fi
setup=$1
version=$2
shift 2
programs=("$@")

# The window needs a screen to run: everything happens on a virtual one, in a Wine prefix of
# this test's own, so that no server of a prefix without a screen is shared. winemenubuilder
# would copy the Start-menu entries into the host's own menus.
if [[ -z ${KONNEXA_SETUP_ON_SCREEN:-} ]]; then
    export KONNEXA_SETUP_ON_SCREEN=1 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    setup=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")
    if ((x64)); then
        export WINEARCH=win64
        exec "$(dirname "$0")/../../scripts/on-xvfb" \
            --wine-prefix "$(dirname "$setup")/wineprefix-setup-x64" \
            "$0" --x64 "$setup" "$version" "${programs[@]}"
    fi
    export WINEARCH=win32
    exec "$(dirname "$0")/../../scripts/on-xvfb" --wine-prefix "$(dirname "$setup")/wineprefix-setup" \
        "$0" "$setup" "$version" "${programs[@]}"
fi

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Konnexa"
stage="$(dirname "$setup")/packaging/windows/stage"
# The registry view of the uninstaller's registration, and the machine of the programs that
# belong into the folder (the PE file's machine field).
if ((x64)); then
    view=/reg:64
    machine=8664
    stage="$stage-x64"
else
    view=
    machine=014c
fi
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
# Named after the program file, as the window names it.
settings_dir="$drive/users/$(id -un)/AppData/Roaming/konnexa"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Konnexa'

status=0
fail() {
    echo "FAILED: $*"
    status=1
}
reg() {
    wine reg "$@" ${view:+"$view"}
}
pe_machine() {
    local header
    header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    od -An -tx2 -j$((header + 4)) -N2 "$1" | tr -d ' '
}

# What an earlier, interrupted run left.
rm -rf "$folder" "$menu/Konnexa-Protokoll.lnk" "$menu/Konnexa.lnk" "$menu/Konnexa-Handbuch.lnk"
reg delete "$key" /f >/dev/null 2>&1 || true

if ((x64)); then
    # An earlier installation by an x86 setup: its programs in the 32-bit Program Files folder,
    # its registration in the 32-bit view, and the user's settings, which outlive the update.
    x86_folder="$drive/Program Files (x86)/Konnexa"
    rm -rf "$x86_folder"
    mkdir -p "$x86_folder"
    for file in "${programs[@]}" Handbuch.txt LICENSE.txt; do
        printf 'x86' >"$x86_folder/$file"
    done
    wine reg add "$key" /v DisplayVersion /d 0.9 /f /reg:32 >/dev/null 2>&1
    wine reg add "$key" /v InstallLocation /d 'C:\Program Files (x86)\Konnexa' /f /reg:32 \
        >/dev/null 2>&1
    mkdir -p "$settings_dir"
    printf '[MainForm]\r\nLastPage=3\r\n\r\n' >"$settings_dir/konnexa.ini"
    settings_before=$(md5sum <"$settings_dir/konnexa.ini")
fi

wine "$setup" /S || fail "the silent installation ended with $?"

for file in "${programs[@]}" README.md Handbuch.txt LICENSE.txt THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [[ -f $folder/$file ]] || fail "not installed: Program Files/Konnexa/$file"
done
for file in "${programs[@]}"; do
    if [[ -f $folder/$file ]]; then
        [[ $(pe_machine "$folder/$file") == "$machine" ]] ||
            fail "$file is not the program for this system (machine $(pe_machine "$folder/$file"))"
        cmp -s "$folder/$file" "$stage/$file" || fail "$file is not the one built for this system"
    fi
done
if ((x64)); then
    [[ ! -e $x86_folder ]] ||
        fail "the update left the x86 installation: $(ls "$x86_folder" | tr '\n' ' ')"
    if wine reg query "$key" /reg:32 >/dev/null 2>&1; then
        fail "the update left the x86 installation's registration"
    fi
    [[ $(md5sum <"$settings_dir/konnexa.ini" 2>/dev/null) == "$settings_before" ]] ||
        fail "the update changed the user's settings"
    rm -rf "$settings_dir"
fi
entries=(Konnexa-Protokoll.lnk Konnexa-Handbuch.lnk)
if [[ " ${programs[*]} " == *" konnexa.exe "* ]]; then
    entries+=(Konnexa.lnk)
fi
for entry in "${entries[@]}"; do
    [[ -f $menu/$entry ]] || fail "no Start-menu entry $entry"
done
registered=$(reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r') || true
grep -q "$version" <<<"$registered" || fail "the uninstaller is not registered with version $version"
uninstall=$(reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r') || true
grep -q 'uninstall.exe' <<<"$uninstall" || fail "no UninstallString"

answer=$(wine "C:\\Program Files\\Konnexa\\konnexa-log.exe" --version | tr -d '\r') || true
[[ $answer == "konnexa-log $version" ]] || fail "the installed konnexa-log answers \"$answer\""

# "Apps" shows the size and a link for more about the program.
size=$(reg query "$key" /v EstimatedSize 2>/dev/null | tr -d '\r' |
    sed -n 's/.*REG_DWORD[[:space:]]*//p') || true
if [[ ! $size =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] || ((size < 100)); then
    fail "EstimatedSize is \"$size\", not the size of the programs in KiB"
fi
about=$(reg query "$key" /v URLInfoAbout 2>/dev/null | tr -d '\r') || true
grep -q 'Handbuch.txt' <<<"$about" || fail "URLInfoAbout does not lead to the user guide"
# The texts beside the programs open in Windows' own editor: CR LF and a byte order mark.
if [[ $(head -c 3 "$folder/Handbuch.txt" | od -An -tx1 | tr -d ' \n') != efbbbf ]] ||
    ! grep -q $'\r$' "$folder/Handbuch.txt"; then
    fail "Handbuch.txt is not written for Windows' editors"
fi
grep -q 'Konnexa Developers' "$folder/LICENSE.txt" || fail "LICENSE.txt does not name the holder"
grep -q 'winpthreads' "$folder/THIRD-PARTY-NOTICES.txt" ||
    fail "THIRD-PARTY-NOTICES.txt lacks the notice of winpthreads"

# While a program runs, the setup and the uninstaller must change nothing. An older version
# stands in for what is installed: its registration and a marked konnexa-log.exe.
program_pid=
end_program() {
    if [[ -n $program_pid ]]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
        program_pid=
    fi
}
trap end_program EXIT
refused_while_running() {
    local what=$1 result=0
    reg add "$key" /v DisplayVersion /d 0.9 /f >/dev/null 2>&1
    printf 'older' >>"$folder/konnexa-log.exe"
    local marked
    marked=$(md5sum <"$folder/konnexa-log.exe")

    wine "$setup" /S || result=$?
    ((result == 2)) || fail "a silent reinstall while $what runs ended with $result, not 2"
    # Run in place (_?=), so that its status comes back; the copy it would otherwise start
    # returns at once with 0. The folder must follow unquoted, as a Windows command line
    # gives it: Wine would quote one argument with a blank, so it gets two.
    result=0
    wine "$folder/uninstall.exe" /S '_?=C:\Program' 'Files\Konnexa' || result=$?
    ((result == 2)) || fail "a silent uninstall while $what runs ended with $result, not 2"

    [[ $(md5sum <"$folder/konnexa-log.exe") == "$marked" ]] ||
        fail "konnexa-log.exe was changed while $what runs"
    for file in "${programs[@]}" uninstall.exe; do
        [[ -f $folder/$file ]] || fail "Program Files/Konnexa/$file was removed while $what runs"
    done
    reg query "$key" /v DisplayVersion 2>/dev/null | grep -q '0\.9' ||
        fail "the registration was changed while $what runs"
}

if [[ " ${programs[*]} " == *" konnexa.exe "* ]]; then
    # The window, started as a person would; it holds the named mutex "Konnexa" from its start
    # on, before it makes its settings folder.
    rm -rf "$settings_dir"
    wine "$folder/konnexa.exe" >/dev/null 2>&1 &
    program_pid=$!
    for _ in $(seq 150); do
        [[ -d $settings_dir ]] && break
        sleep 0.2
    done
    if [[ -d $settings_dir ]]; then
        refused_while_running "the window"
    else
        fail "the installed konnexa.exe did not start"
    fi
    end_program
    rm -rf "$settings_dir"
fi

# konnexa-log, which holds no mutex, writing blocks until it is stopped.
wine "$folder/konnexa-log.exe" --numeric --count 0 --interval 1 >/dev/null 2>&1 &
program_pid=$!
sleep 3
refused_while_running "konnexa-log"
end_program

# With the programs ended, a silent reinstall goes through again.
wine "$setup" /S || fail "the silent reinstallation ended with $?"
reg query "$key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
    fail "the reinstallation did not register version $version"
cmp -s "$folder/konnexa-log.exe" "$stage/konnexa-log.exe" ||
    fail "the reinstallation did not replace konnexa-log.exe"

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
if reg query "$key" >/dev/null 2>&1; then
    fail "the uninstaller left its registration"
fi
[[ -f $settings_dir/konnexa.ini ]] || fail "the uninstaller removed the user's settings"
rm -rf "$settings_dir"

((status == 0)) && echo "setup installed, ran and uninstalled"
exit "$status"
