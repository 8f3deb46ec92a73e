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

for page in "$prefix"/share/man/man1/*.1; do
    warnings=$(groff -man -ww -z "$page" 2>&1) || fail "$page: $warnings"
    [ -z "$warnings" ] || fail "$page: $warnings"
done
grep -qF -- '\-\-tld' "$prefix/share/man/man1/domfalke-cli.1" || fail "domfalke-cli.1 lacks the options"
grep -q '^\.SH ENVIRONMENT' "$prefix/share/man/man1/domfalke-cli.1" || fail "domfalke-cli.1 lacks its added sections"

got=$("$prefix/bin/domfalke-cli" --version) || fail "installed domfalke-cli --version failed"
[ "$got" = "domfalke-cli $version" ] || fail "installed domfalke-cli --version says '$got'"

# The help button of a program in bin/ opens the installed help page.
cp "$probe" "$prefix/bin/"
got=$("$prefix/bin/$(basename "$probe")")
[ "$got" = "$prefix/share/domfalke/hilfe.htm" ] || fail "help lookup from bin/ gives '$got'"
echo "install into $prefix: ok"
