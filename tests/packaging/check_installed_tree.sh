#!/usr/bin/env bash
# Checks an installed tree (below ROOT/usr) for what a user's system needs: the programs, the
# manual pages, the menu entry with its icon in every size, the metadata, the README, the user
# guide, the licence and the service unit; the menu entry and the metadata must name files that
# the tree holds. With --licence-from-package the tree is a build's that leaves the licence to
# its package's own copyright file: it must then hold no licence of its own.
# Usage: check_installed_tree.sh [--licence-from-package] ROOT
set -euo pipefail
licence_from_package=0
if [[ ${1:-} == --licence-from-package ]]; then
    licence_from_package=1
    shift
fi
root=$(cd "$1" && pwd)
cd "$root"

status=0
fail() {
    echo "$*"
    status=1
}

for file in usr/bin/konnexa usr/bin/konnexa-log; do
    [[ -x $file ]] || fail "missing program: /$file"
done
for page in konnexa konnexa-log; do
    compgen -G "usr/share/man/man1/$page.1*" >/dev/null || fail "missing: the manual page $page(1)"
done
for file in usr/share/applications/invalid.konnexa.konnexa.desktop \
    usr/share/icons/hicolor/scalable/apps/konnexa.svg \
    usr/share/metainfo/invalid.konnexa.konnexa.metainfo.xml; do
    [[ -s $file ]] || fail "missing: /$file"
done
compgen -G 'usr/share/doc/*/README.md' >/dev/null || fail "missing: the README"
compgen -G 'usr/share/doc/*/Handbuch.txt' >/dev/null || fail "missing: the user guide"
# The licence: Debian's copyright file or the LICENSE of a plain installation.
if ((licence_from_package)); then
    ! compgen -G 'usr/share/doc/*/LICENSE' >/dev/null ||
        fail "a LICENSE beside the package's copyright file"
else
    grep -qs 'Permission is hereby granted' usr/share/doc/*/copyright usr/share/doc/*/LICENSE ||
        fail "missing: the licence"
fi

# The icon as PNGs in the sizes that desktops look for before the SVG.
for size in 16 32 48 256; do
    png=usr/share/icons/hicolor/${size}x$size/apps/konnexa.png
    if [[ ! -f $png ]]; then
        fail "missing: /$png"
    elif [[ $(od -An -tx1 -j12 -N12 "$png" | tr -d ' \n') != 49484452$(printf '%08x%08x' "$size" "$size") ]]; then
        fail "/$png is not a PNG of $size x $size pixels"
    fi
done

# The service unit where debhelper and systemd look for it.
[[ -f lib/systemd/system/konnexa-log.service || -f usr/lib/systemd/system/konnexa-log.service ]] ||
    fail "missing: the service unit konnexa-log.service"

desktop=usr/share/applications/invalid.konnexa.konnexa.desktop
if [[ -f $desktop ]]; then
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [[ -x usr/bin/$exec_name ]] || fail "the menu entry starts \"$exec_name\", not installed"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    compgen -G "usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null ||
        fail "the menu entry's icon \"$icon\" is not installed"
fi

for metainfo in usr/share/metainfo/*.xml; do
    [[ -f $metainfo ]] || continue
    # The software centres find the desktop entry by the component's id.
    id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
    [[ $metainfo == usr/share/metainfo/$id.metainfo.xml ]] ||
        fail "$metainfo holds the id \"$id\", not its file's name"
    [[ -f usr/share/applications/$id.desktop ]] || fail "no desktop entry $id.desktop for $metainfo"
    while read -r id; do
        [[ -f usr/share/applications/$id ]] || fail "$metainfo launches $id, not installed"
    done < <(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
    while read -r binary; do
        [[ -x usr/bin/$binary ]] || fail "$metainfo provides $binary, not installed"
    done < <(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
done

# The software centres read the installed tree as a whole.
report=$(appstreamcli validate-tree --no-net --no-color "$root" 2>&1) || fail "$report"
if grep -qE '^[WE]:' <<<"$report"; then
    fail "$report"
fi

((status == 0)) && echo "installed tree in $root complete"
exit "$status"
