#!/usr/bin/env bash
# Builds the Debian package from this build tree, unpacks it into a scratch root, checks its
# dependencies, files, desktop entry, event file type, manual pages and metadata, runs lintian on it,
# and starts both installed programs from there, the window with an event file to open.
# Usage: test_package.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1
build=$2
app_id=org.vezuvuzid.VeZuvuzid
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The Debian package that holds a library, under either name of a merged /usr (/lib or /usr/lib).
package_of() {
    local real path
    real=$(readlink -f "$1")
    for path in "$1" "$real" "${real#/usr}" "/usr${1}"; do
        if dpkg -S "$path" >/dev/null 2>&1; then
            dpkg -S "$path" | head -n1 | cut -d: -f1
            return
        fi
    done
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $work/out"
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"

# Files: both programs and nothing else in bin/; the logo, the examples, the desktop entry,
# the metadata and the icons under share/.
[ "$(ls "$root/usr/bin" | tr '\n' ' ')" = "ve-zuvuzid ve-zuvuzid-cli " ] ||
    fail "usr/bin holds: $(ls "$root/usr/bin" | tr '\n' ' ')"
for f in "share/ve-zuvuzid/VE Zuvuzid.png" \
    share/ve-zuvuzid/examples/raduno-delle-colline-2026.vqr.json \
    share/ve-zuvuzid/examples/meta-lines.txt share/ve-zuvuzid/examples/README.md \
    share/ve-zuvuzid/examples/raduno-delle-colline-2026-iscritti.csv \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" "share/icons/hicolor/48x48/apps/$app_id.png" \
    "share/icons/hicolor/256x256/apps/$app_id.png" "share/mime/packages/$app_id.xml" \
    share/man/man1/ve-zuvuzid.1.gz share/man/man1/ve-zuvuzid-cli.1.gz \
    share/doc/ve-zuvuzid/copyright share/doc/ve-zuvuzid/changelog.gz share/ve-zuvuzid/doc/guide.md \
    share/ve-zuvuzid/doc/guide/01-criteria.png; do
    [ -f "$root/usr/$f" ] || fail "missing in the package: /usr/$f"
done

# Dependencies: every library the two programs link directly comes from a package the .deb
# depends on.
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
for prog in ve-zuvuzid ve-zuvuzid-cli; do
    needed=$(objdump -p "$root/usr/bin/$prog" | awk '$1 == "NEEDED" { print $2 }')
    grep -q libQt6Core <<<"$needed" || fail "$prog links no Qt library"
    for name in $needed; do
        lib=$(ldd "$root/usr/bin/$prog" | awk -v n="$name" '$1 == n { print $3 }')
        [ -n "$lib" ] || fail "$prog: $name not found"
        pkg=$(package_of "$lib")
        [ -n "$pkg" ] || fail "$prog: no Debian package holds $lib"
        grep -qxF "$pkg" <<<"$depends_names" || fail "$prog links $name from $pkg, which Depends lacks: $depends"
    done
done
grep -qxF fonts-liberation <<<"$depends_names" || fail "Depends lacks fonts-liberation: $depends"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "metainfo does not validate"
}
# The entry starts a program of the package with the file opened from the file manager, names an
# icon it installs, matches the program's window (its class is the program's name) and opens the
# event file type the package defines.
entry=$root/usr/share/applications/$app_id.desktop
grep -qx 'Exec=ve-zuvuzid %f' "$entry" || fail "Exec is not 've-zuvuzid %f'"
grep -qx "Icon=$app_id" "$entry" || fail "Icon is not $app_id"
grep -qx 'StartupWMClass=ve-zuvuzid' "$entry" || fail "StartupWMClass is not the window's class ve-zuvuzid"
grep -qx 'MimeType=application/x-ve-zuvuzid-event;' "$entry" || fail "MimeType is not the event file type"

# The event file type: the MIME database built from the package's XML gives *.vqr.json that type,
# a kind of JSON.
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || {
    cat "$work/mime.log" >&2
    fail "the MIME XML does not build a MIME database"
}
grep -qx '[0-9]*:application/x-ve-zuvuzid-event:\*\.vqr\.json' "$work/mime/globs2" ||
    fail "*.vqr.json is not application/x-ve-zuvuzid-event: $(cat "$work/mime/globs2")"
grep -qx 'application/x-ve-zuvuzid-event application/json' "$work/mime/subclasses" ||
    fail "the event file type is not a kind of JSON"

# The manual pages render without a warning and name their program.
for prog in ve-zuvuzid ve-zuvuzid-cli; do
    page=$root/usr/share/man/man1/$prog.1.gz
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/$prog.man" 2>"$work/$prog.man.err" ||
        fail "man cannot render $page"
    [ ! -s "$work/$prog.man.err" ] || fail "$page: $(cat "$work/$prog.man.err")"
    grep -Eq "^ *$prog +- " "$work/$prog.man" || fail "$page does not name $prog"
done

# lintian finds nothing to say: no error, no warning (informational tags are not asked for).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || true
grep -v 'running with root privileges is not recommended' "$work/lintian.err" >>"$work/lintian.log" || true
[ ! -s "$work/lintian.log" ] || fail "lintian: $(cat "$work/lintian.log")"

version=$("$root/usr/bin/ve-zuvuzid-cli" --version) || fail "ve-zuvuzid-cli --version failed"
[ "$version" = "ve-zuvuzid-cli $(dpkg-deb -f "$deb" Version)" ] || fail "unexpected version line: $version"
"$root/usr/bin/ve-zuvuzid-cli" rank "$root/usr/share/ve-zuvuzid/examples/raduno-delle-colline-2026.vqr.json" \
    >"$work/rank.json" || fail "ve-zuvuzid-cli rank refused the installed sample event"
grep -q '"RANKING"' "$work/rank.json" || fail "rank printed no RANKING column"
# The entry list is read through libcsv as installed.
cp "$root/usr/share/ve-zuvuzid/examples/raduno-delle-colline-2026.vqr.json" "$work/event.vqr.json"
"$root/usr/bin/ve-zuvuzid-cli" entries "$work/event.vqr.json" \
    "$root/usr/share/ve-zuvuzid/examples/raduno-delle-colline-2026-iscritti.csv" >"$work/entries.out" ||
    fail "ve-zuvuzid-cli entries refused the installed sample list"
grep -q '^42 equipaggi' "$work/entries.out" || fail "entries stored: $(cat "$work/entries.out")"

# The installed program comes up offscreen, builds its window, runs its event loop and leaves by
# itself, without a word on stderr.
status=0
VZ_QUIT_AFTER_START=1 timeout 60 "$root/usr/bin/ve-zuvuzid" >"$work/app.out" 2>"$work/app.err" || status=$?
[ "$status" -eq 0 ] || fail "the installed program ended with status $status: $(cat "$work/app.err")"
# The offscreen platform itself says that it cannot pass size hints on; that is not the program's.
grep -vx 'This plugin does not support propagateSizeHints()' "$work/app.err" >"$work/app.errors" || true
[ ! -s "$work/app.errors" ] || fail "the installed program wrote to stderr: $(cat "$work/app.errors")"

# An event file given on the command line (as the desktop entry's %f gives it) is opened as OPEN…
# opens it: it becomes the first of the recent events, and the lock it held is gone once the
# program has left. A second file is refused with the usage line.
mkdir "$work/events"
event=$work/events/raduno-delle-colline-2026.vqr.json
cp "$root/usr/share/ve-zuvuzid/examples/raduno-delle-colline-2026.vqr.json" "$event"
settings=${XDG_CONFIG_HOME:-$HOME/.config}/VE_Zuvuzid/App.conf
rm -f "$settings"
status=0
VZ_QUIT_AFTER_START=1 timeout 60 "$root/usr/bin/ve-zuvuzid" "$event" >"$work/open.out" 2>"$work/open.err" || status=$?
[ "$status" -eq 0 ] || fail "the program given an event ended with status $status: $(cat "$work/open.err")"
grep -qF "events=$event" "$settings" 2>/dev/null || fail "the event given on the command line was not opened: $(cat "$settings" 2>&1)"
[ ! -e "$event.lock" ] || fail "the opened event's lock was left behind"
"$root/usr/bin/ve-zuvuzid-cli" rank "$event" >/dev/null || fail "the opened event no longer reads"
status=0
timeout 60 "$root/usr/bin/ve-zuvuzid" "$event" "$event" >/dev/null 2>"$work/two.err" || status=$?
[ "$status" -eq 2 ] && grep -qx 'Uso: ve-zuvuzid \[FILE\]' "$work/two.err" ||
    fail "two files on the command line: status $status, $(cat "$work/two.err")"
echo "package $(basename "$deb") checked"
