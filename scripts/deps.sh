# Installs the Debian packages the build, the tests and the program need, when they are missing.
# Sourced by scripts/run and scripts/test.

VZ_PACKAGES=(
    build-essential cmake ninja-build pkg-config lld
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-tools-dev qt6-l10n-tools
    qt6-serialport-dev
    nlohmann-json3-dev libcsv-dev
    fonts-liberation poppler-utils qt6-translations-l10n
    dpkg-dev file desktop-file-utils appstream shared-mime-info lintian man-db
    clang-format
    libmicrohttpd-dev libqrencode-dev
    chromium chromium-driver
    zbar-tools
)

# What scripts/bench needs beyond the build.
VZ_BENCH_PACKAGES=(libbenchmark-dev wrk curl)

vz_install_missing() {
    local missing=()
    local pkg
    for pkg in "${VZ_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "error: these Debian packages are missing and this user can neither install them" >&2
            echo "       (not root, no sudo): ${missing[*]}" >&2
            echo "       Ask an administrator to run: apt-get install ${missing[*]}" >&2
            exit 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    # Waits for another installation running at the same time instead of failing on its lock.
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq || { echo "error: apt-get update failed" >&2; exit 1; }
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" ||
        { echo "error: could not install: ${missing[*]}" >&2; exit 1; }
}
