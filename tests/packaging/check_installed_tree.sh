#!/usr/bin/env bash
# Checks an installed tree (below ROOT/usr) for what a user's system needs: the programs, the
# manual pages, the menu entry with its icon, the metadata and the README; the menu entry and
# the metadata must name files that the tree holds.
# Usage: check_installed_tree.sh ROOT
set -euo pipefail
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
for file in usr/share/applications/konnexa.desktop usr/share/icons/hicolor/scalable/apps/konnexa.svg \
    usr/share/metainfo/invalid.konnexa.Konnexa.metainfo.xml; do
    [[ -s $file ]] || fail "missing: /$file"
done
compgen -G 'usr/share/doc/*/README.md' >/dev/null || fail "missing: the README"

desktop=usr/share/applications/konnexa.desktop
if [[ -f $desktop ]]; then
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [[ -x usr/bin/$exec_name ]] || fail "the menu entry starts \"$exec_name\", not installed"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    compgen -G "usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null ||
        fail "the menu entry's icon \"$icon\" is not installed"
fi

for metainfo in usr/share/metainfo/*.xml; do
    [[ -f $metainfo ]] || continue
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
