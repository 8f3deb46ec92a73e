# Shared by scripts/run and scripts/test: install what is missing, configure, build.
# Sourced, not run.

DOMFALKE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DOMFALKE_BUILD=${DOMFALKE_BUILD:-$DOMFALKE_ROOT/build}

# Debian packages needed to build and run the program (help2man writes domfalke-cli's manual page).
DOMFALKE_PACKAGES_RUN=(cmake g++ ninja-build pkg-config qt6-base-dev libqt6sql6-sqlite libc-ares-dev libpsl-dev libgl-dev help2man)
# Extra packages the tests use: a real DNS server on loopback; the openssl tool for the registry tests' key pairs;
# the checkers of the installation (desktop entry, AppStream metadata, icons, manual pages) and what the Debian
# package is made with and held against (lintian).
DOMFALKE_PACKAGES_TEST=(dnsmasq-base openssl desktop-file-utils appstream file groff-base dpkg-dev lintian)
# Extra packages scripts/package uses: CPack's DEB generator computes dependencies with dpkg-shlibdeps and file.
DOMFALKE_PACKAGES_PACKAGE=(dpkg-dev file)

# Installs the given Debian packages when any of them is missing. As root it runs apt-get itself;
# otherwise it prints the one command to run and fails.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Please run as root:" >&2
        echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq </dev/null
    apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

# Configures (only once) and builds into $1 (default build/) with extra cmake arguments after it.
build_project() {
    local dir=${1:-$DOMFALKE_BUILD}
    shift || true
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        # ccache, where someone installed it, makes a build in a second clone cheap; nothing needs it.
        local launcher=()
        command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S "$DOMFALKE_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" || return 1
    fi
    cmake --build "$dir" --parallel "$(nproc)"
}
