#!/usr/bin/env bash
# Installs the Debian packages that are missing: with "program", those that
# building and running the program need; with "all" (the default), also those
# of the tests and the benchmark.
# Usage: deps.sh [program|all]
set -euo pipefail

program_packages=(
    build-essential cmake pkg-config
    libsqlite3-dev libpq-dev libmariadb-dev
    firebird-dev firebird3.0-server-core
    qt6-base-dev libgl-dev libxcb1-dev
    fonts-dejavu-core sqlite3
)
test_packages=(
    libgtest-dev
    postgresql postgresql-client
    mariadb-server-core mariadb-client-core
    clang libclang-rt-14-dev
    xvfb xdotool x11-apps imagemagick
    openbox x11-utils
    firebird3.0-server firebird3.0-utils
)

case "${1:-all}" in
    program) packages=("${program_packages[@]}") ;;
    all) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [program|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
