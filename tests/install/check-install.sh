#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop and a user get from it:
#   check-install.sh CMAKE BUILD-DIR HELPPROBE VERSION
set -euo pipefail
cmake=$1 build=$2 probe=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

# Exactly the listed files: nothing missing, nothing stray (a library or a test would show up here).
diff -u "$here/installed-files.txt" <(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) ||
    fail "installed files differ from installed-files.txt"

desktop-file-validate "$prefix/share/applications/de.quarkwerk.Domfalke.desktop" ||
    fail "desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/de.quarkwerk.Domfalke.metainfo.xml" >/dev/null ||
    fail "AppStream metadata does not validate: $(appstreamcli validate --no-net \
        "$prefix/share/metainfo/de.quarkwerk.Domfalke.metainfo.xml" 2>&1)"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/de.quarkwerk.Domfalke.metainfo.xml" ||
    fail "AppStream metadata names no release $version"

for size in 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/de.quarkwerk.Domfalke.png
    file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not $size x $size: $(file -b "$icon")"
done

# Manual pages and the changelog as Debian keeps them: gzip without a name or time stamp (gzip -9n), so that the
# same source makes the same bytes.
for gzipped in "$prefix"/share/man/man1/*.1.gz "$prefix/share/doc/domfalke/changelog.gz"; do
    header=$(od -An -tx1 -N8 "$gzipped" | tr -d ' \n')
    [ "${header:0:6}" = 1f8b08 ] || fail "$gzipped is not gzipped"
    (( (16#${header:6:2} & 8) == 0 )) && [ "${header:8:8}" = 00000000 ] ||
        fail "$gzipped keeps a name or a time stamp (gzip -9n)"
done
for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "$page: $warnings"
    [ -z "$warnings" ] || fail "$page: $warnings"
done
zgrep -qF -- '\-\-tld' "$prefix/share/man/man1/domfalke-cli.1.gz" || fail "domfalke-cli.1 lacks the options"
zgrep -q '^\.SH ENVIRONMENT' "$prefix/share/man/man1/domfalke-cli.1.gz" || fail "domfalke-cli.1 lacks its added sections"
zgrep -q "^\\.TH DOMFALKE 1 .*\"Domfalke $version\"" "$prefix/share/man/man1/domfalke.1.gz" ||
    fail "domfalke.1 names another version"
for option in '\-platform' '\-\-version' '\-\-help'; do
    zgrep -qF -- "$option" "$prefix/share/man/man1/domfalke.1.gz" || fail "domfalke.1 lacks $option"
done
zcat "$prefix/share/doc/domfalke/changelog.gz" | head -1 | grep -q "^domfalke ($version) " ||
    fail "the changelog's latest entry is not $version"

got=$("$prefix/bin/domfalke-cli" --version) || fail "installed domfalke-cli --version failed"
[ "$got" = "domfalke-cli $version" ] || fail "installed domfalke-cli --version says '$got'"

# The window program answers --version and --help without a display, and says in German that it needs one when
# there is none (instead of opening nothing, or Qt's advice to reinstall).
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM)
got=$("${nodisplay[@]}" "$prefix/bin/domfalke" --version) || fail "domfalke --version failed"
[ "$got" = "Domfalke $version" ] || fail "domfalke --version says '$got'"
got=$("${nodisplay[@]}" "$prefix/bin/domfalke" --help) || fail "domfalke --help failed"
for option in --help --version -platform; do
    grep -qe "^ *\(-., \)\?$option" <<<"$got" || fail "domfalke --help lacks $option: $got"
done
expected="Domfalke braucht eine grafische Oberfläche"
for display in '' 'DISPLAY=:77'; do
    status=0
    got=$("${nodisplay[@]}" $display timeout 20 "$prefix/bin/domfalke" 2>&1 >/dev/null) || status=$?
    [ "$status" -eq 1 ] || fail "domfalke with '${display:-no display}' ended with status $status: $got"
    grep -qF "$expected" <<<"$got" && grep -qF domfalke-cli <<<"$got" && ! grep -qi reinstall <<<"$got" ||
        fail "domfalke with '${display:-no display}' says: $got"
done

# The help button of a program in bin/ opens the installed help page.
cp "$probe" "$prefix/bin/"
got=$("$prefix/bin/$(basename "$probe")")
[ "$got" = "$prefix/share/domfalke/hilfe.htm" ] || fail "help lookup from bin/ gives '$got'"
echo "install into $prefix: ok"
