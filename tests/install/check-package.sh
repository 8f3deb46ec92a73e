#!/usr/bin/env bash
# Makes the Debian package from the build with CPack and checks its control fields and contents:
#   check-package.sh CPACK BUILD-DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    fail "cpack failed"
}
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, got: ${debs[*]}"
deb=${debs[0]}
[ "$(basename "$deb")" = "domfalke_${version}_$(dpkg --print-architecture).deb" ] || fail "package file $deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = domfalke ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
[ "$(field Recommends)" = "xdg-utils, qt6-translations-l10n, publicsuffix" ] || fail "Recommends: $(field Recommends)"

# What no scan of the programs finds, and what dpkg-shlibdeps must have found in them.
depends=$(field Depends)
for package in qt6-qpa-plugins ca-certificates libqt6sql6-sqlite libc-ares2 libpsl5 libqt6core6 libqt6gui6 libqt6widgets6; do
    grep -Eq "(^|, )$package( \(|,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# The installation's files under /usr, nothing else.
diff -u <(sed 's|^|usr/|' "$here/installed-files.txt") \
    <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '/$' | LC_ALL=C sort) ||
    fail "package files differ from installed-files.txt"

# What a Debian maintainer holds every package against: no error, no warning (an accepted tag goes into an override
# file in the package, with its reason). Where lintian is missing (scripts/test installs it) the check is skipped.
if command -v lintian >/dev/null; then
    findings=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $findings"
    [ -z "$findings" ] || echo "lintian: $findings"
else
    echo "lintian not installed: the package is not held against it" >&2
fi
echo "$(basename "$deb"): ok"
